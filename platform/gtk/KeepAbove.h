#ifndef PLATFORM_GTK_KEEPABOVE_H
#define PLATFORM_GTK_KEEPABOVE_H

#include <gtk/gtk.h>

namespace gtkb {

// Keeps a box above every other window, in whatever way the desktop offers.
//
// - X11 (also Xwayland): the window manager's keep-above state. Window
//   managers stack a focused full-screen window above that (EWMH), and
//   openbox, marco, fluxbox and KWin show nothing over it: a box that comes
//   while one is focused is made transient for it, which every one of them
//   keeps above the window it is for.
// - A Wayland compositor with the layer-shell protocol (wlroots ones, KDE):
//   the box is a surface on the overlay layer, above every window, even a
//   full-screen one, until it is closed.
// - Any other Wayland compositor: no protocol lets a client stay above, so
//   the box is an ordinary window that asks to be shown and activated.
class KeepAbove {
public:
    // Before the window is realized.
    static void Apply(GtkWindow* Window);
    // Once it is realized, before it maps (X11).
    static void OverFullScreen(GtkWindow* Window);
};

}  // namespace gtkb

#endif
