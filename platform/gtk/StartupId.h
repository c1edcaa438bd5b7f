#ifndef PLATFORM_GTK_STARTUPID_H
#define PLATFORM_GTK_STARTUPID_H

#include <string>

namespace gtkb {

// The launcher's startup id (DESKTOP_STARTUP_ID), which a menu or a login
// runner gives the program it starts. GTK puts it on the program's windows
// (_NET_STARTUP_ID), and GNOME Shell, mutter and Cinnamon then show the
// window that belongs to that start even when it maps iconic: the program
// must start minimized however it is started. So on X11 the windows carry
// no startup id, and the program only tells the launcher when its start is
// over (its window is mapped minimized, or a second copy maps none). On
// Wayland, where the window shows anyway, GTK keeps the id to activate the
// window with.
class StartupId {
public:
    // Before GTK opens the display.
    void Take();
    // Once it has.
    void Hand();
    // The launcher stops showing the start as busy (X11; GTK does it on
    // Wayland).
    void Complete();

private:
    std::string id_;
};

}  // namespace gtkb

#endif
