#include "StartupId.h"

#include <gdk/gdk.h>
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>

namespace gtkb {

namespace {

constexpr const char* Variable = "DESKTOP_STARTUP_ID";
// What a Wayland launcher sets; some set only the older one above.
constexpr const char* ActivationVariable = "XDG_ACTIVATION_TOKEN";

}  // namespace

void StartupId::Take() {
    if (const char* id = g_getenv(Variable)) id_ = id;
    if (const char* token = g_getenv(ActivationVariable)) activation_ = token;
    // Not for the programs this one starts either (GTK does the same).
    g_unsetenv(Variable);
    g_unsetenv(ActivationVariable);
}

void StartupId::Hand() {
    GdkDisplay* display = gdk_display_get_default();
    if (GDK_IS_X11_DISPLAY(display)) {
        // GTK may have read the id before the program could take it.
        if (const char* id = gdk_x11_display_get_startup_notification_id(display)) id_ = id;
        // None: the window manager sees a window started without one.
        gdk_x11_display_set_startup_notification_id(display, nullptr);
    } else if (GDK_IS_WAYLAND_DISPLAY(display)) {
        token_ = !activation_.empty() ? activation_ : id_;
        if (!id_.empty()) gdk_wayland_display_set_startup_notification_id(display, id_.c_str());
        id_.clear();
    }
}

void StartupId::Complete() {
    if (id_.empty()) return;
    gdk_notify_startup_complete_with_id(id_.c_str());
    id_.clear();
}

}  // namespace gtkb

namespace gtkb {

void StartupId::Activate(GtkWindow* Window, const std::string& Token) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(Window));
    if (Token.empty() || !GDK_IS_WAYLAND_DISPLAY(display)) return;
    gtk_window_set_startup_id(Window, Token.c_str());
    // Last: setting the window's id may count as the end of a start and
    // drop the display's. GTK sends xdg_activation_v1.activate with the
    // display's token when the window is next presented without a time,
    // as a request from the socket is.
    gdk_wayland_display_set_startup_notification_id(display, Token.c_str());
}

}  // namespace gtkb
