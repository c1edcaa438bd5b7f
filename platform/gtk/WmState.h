#ifndef PLATFORM_GTK_WMSTATE_H
#define PLATFORM_GTK_WMSTATE_H

#include <gtk/gtk.h>

namespace gtkb {

// What the window manager says of an X11 window: its WM_STATE, which it
// sets to IconicState while the window is minimized. GDK takes a window
// for shown as soon as the window itself is mapped, but mutter (GNOME
// Shell) and muffin (Cinnamon) keep a minimized window mapped inside a
// hidden frame: for them only WM_STATE tells.
class WmState {
public:
    // Whether the window manager keeps Window iconic. False where it has
    // said nothing (yet), and on Wayland.
    static bool Iconic(GdkWindow* Window);
    // Whether Window has one to follow (X11).
    static bool Kept(GdkWindow* Window);
    // Whether Event (a GDK filter's X event) changed Window's WM_STATE.
    static bool Changed(GdkXEvent* Event, GdkWindow* Window);
};

}  // namespace gtkb

#endif
