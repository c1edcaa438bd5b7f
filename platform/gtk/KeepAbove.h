#ifndef PLATFORM_GTK_KEEPABOVE_H
#define PLATFORM_GTK_KEEPABOVE_H

#include <gtk/gtk.h>

namespace gtkb {

// Keeps a box above every other window, in whatever way the desktop offers.
//
// - X11 (also Xwayland): the window manager's keep-above state.
// - A Wayland compositor with the layer-shell protocol (wlroots ones, KDE):
//   the box is a surface on the overlay layer, above every window, even a
//   full-screen one, until it is closed.
// - Any other Wayland compositor: no protocol lets a client stay above, so
//   the box is an ordinary window that asks to be shown and activated.
class KeepAbove {
public:
    // Before the window is realized.
    static void Apply(GtkWindow* Window);
};

}  // namespace gtkb

#endif
