#ifndef PLATFORM_GTK_DISPLAYBACKEND_H
#define PLATFORM_GTK_DISPLAYBACKEND_H

namespace gtkb {

// Which of GTK's display backends the program's windows live on.
//
// Under a Wayland session that also offers X11 (Xwayland: DISPLAY is set),
// GNOME's and KDE's window managers keep an X11 window above the others and
// start it iconified when it asks, while no protocol these compositors offer
// a Wayland client does either. So the program asks GTK for X11 first there,
// unless the user chose a backend with GDK_BACKEND.
class DisplayBackend {
public:
    // Before GTK starts.
    static void Choose();
    // After GTK started: the windows are Wayland surfaces.
    static bool Wayland();
};

}  // namespace gtkb

#endif
