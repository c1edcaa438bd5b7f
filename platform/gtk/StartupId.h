#ifndef PLATFORM_GTK_STARTUPID_H
#define PLATFORM_GTK_STARTUPID_H

#include <string>

#include <gtk/gtk.h>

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
    // On Wayland, the token this start was launched with, for the copy that
    // runs to activate its window with: a compositor brings a window to the
    // front only for a token from the launch the user asked for. Empty on
    // X11, where the window manager needs none.
    const std::string& ActivationToken() const { return token_; }
    // Brings Window to the front with a later start's token (Wayland).
    static void Activate(GtkWindow* Window, const std::string& Token);

private:
    std::string id_;
    std::string activation_;
    std::string token_;
};

}  // namespace gtkb

#endif
