#ifndef PLATFORM_GTK_WINDOWICON_H
#define PLATFORM_GTK_WINDOWICON_H

#include <gtk/gtk.h>

namespace gtkb {

// The program's icon at every size on each window, as panels and docks read
// it on X11 (_NET_WM_ICON). GTK's own icon list would keep its eight decoded
// pictures and a pixmap for the old-style icon hint all day, and convert the
// list again for every window made, reminder boxes too. Instead the pictures
// are decoded once, written to the group leader window (which every window
// of the program names and the X server keeps for it) and freed; each window
// then gets a copy of the property from the server, a piece at a time.
// Wayland compositors take the icon from the desktop entry the app id names.
class WindowIcon {
public:
    // For a realized window, before it maps.
    static void Give(GtkWidget* Window);
};

}  // namespace gtkb

#endif
