#include "StartupId.h"

#include <gdk/gdk.h>
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>

namespace gtkb {

namespace {

constexpr const char* Variable = "DESKTOP_STARTUP_ID";

}  // namespace

void StartupId::Take() {
    if (const char* id = g_getenv(Variable)) id_ = id;
    // Not for the programs this one starts either (GTK does the same).
    g_unsetenv(Variable);
}

void StartupId::Hand() {
    GdkDisplay* display = gdk_display_get_default();
    if (GDK_IS_X11_DISPLAY(display)) {
        // GTK may have read the id before the program could take it.
        if (const char* id = gdk_x11_display_get_startup_notification_id(display)) id_ = id;
        // None: the window manager sees a window started without one.
        gdk_x11_display_set_startup_notification_id(display, nullptr);
    } else if (GDK_IS_WAYLAND_DISPLAY(display) && !id_.empty()) {
        gdk_wayland_display_set_startup_notification_id(display, id_.c_str());
        id_.clear();
    }
}

void StartupId::Complete() {
    if (id_.empty()) return;
    gdk_notify_startup_complete_with_id(id_.c_str());
    id_.clear();
}

}  // namespace gtkb
