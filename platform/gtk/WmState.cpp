/*
 * Asks the X server for a window's WM_STATE and recognises the events that announce a change to
 * it; such an event carries no value, so only a new call of Iconic tells the state.
 */
#include "WmState.h"

#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace gtkb {

namespace {

Atom WmStateAtom(GdkWindow* Window) {
    return gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(Window), "WM_STATE");
}

}  // namespace

bool WmState::Kept(GdkWindow* Window) { return Window && GDK_IS_X11_WINDOW(Window); }

bool WmState::Iconic(GdkWindow* Window) {
    if (!Kept(Window)) return false;
    GdkDisplay* display = gdk_window_get_display(Window);
    Atom state = WmStateAtom(Window);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // The window may be gone by the time its event is read: then it keeps
    // no state.
    gdk_x11_display_error_trap_push(display);
    int read = XGetWindowProperty(gdk_x11_display_get_xdisplay(display), gdk_x11_window_get_xid(Window), state, 0, 2,
                                  False, state, &type, &format, &n, &after, &data);
    gdk_x11_display_error_trap_pop_ignored(display);
    // An absent property gives format 0 and one of another type gives no items, so both count as
    // not iconic. Xlib returns 32-bit items as longs, hence the cast.
    bool iconic = read == Success && data && format == 32 && n >= 1 &&
                  reinterpret_cast<unsigned long*>(data)[0] == IconicState;
    if (data) XFree(data);
    return iconic;
}

// Window must be an X11 window: unlike Iconic, this does not ask Kept first. Deleting the property
// counts as a change too.
bool WmState::Changed(GdkXEvent* Event, GdkWindow* Window) {
    const XEvent* x = static_cast<const XEvent*>(Event);
    return x->type == PropertyNotify && x->xproperty.window == gdk_x11_window_get_xid(Window) &&
           x->xproperty.atom == WmStateAtom(Window);
}

}  // namespace gtkb
