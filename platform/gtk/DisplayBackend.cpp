#include "DisplayBackend.h"

#include <gdk/gdk.h>
#include <gdk/gdkwayland.h>

namespace gtkb {

void DisplayBackend::Choose() {
    // The user's choice wins.
    if (g_getenv("GDK_BACKEND")) return;
    const char* display = g_getenv("DISPLAY");
    if (!display || !*display) return;
    // X11 first; should its server be gone, whatever else GDK can open
    // rather than no window at all.
    gdk_set_allowed_backends("x11,*");
}

bool DisplayBackend::Wayland() {
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_WAYLAND_DISPLAY(display);
}

}  // namespace gtkb
