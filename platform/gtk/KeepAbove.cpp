#include "KeepAbove.h"

#include <string>
#include <vector>

#include <dlfcn.h>

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk-layer-shell/gtk-layer-shell.h>

#include "DisplayBackend.h"
#include "Exception.h"

namespace gtkb {

namespace {

// The layer-shell library is loaded only on Wayland, the one place it is
// called: on X11 its mapped pages would stay resident all day for nothing.
// The package still depends on it, so where it cannot be loaded the
// installation is broken, and that is said rather than passed over.
struct LayerShell {
    decltype(&gtk_layer_is_supported) IsSupported;
    decltype(&gtk_layer_init_for_window) InitForWindow;
    decltype(&gtk_layer_set_layer) SetLayer;
    decltype(&gtk_layer_set_namespace) SetNamespace;
    decltype(&gtk_layer_set_keyboard_mode) SetKeyboardMode;
};

template <typename F>
void Resolve(void* Library, const char* Name, F& Function) {
    Function = reinterpret_cast<F>(dlsym(Library, Name));
    if (!Function) throw Exception(std::string("Cannot find ") + Name + " in " + VELK_LAYER_SHELL_LIBRARY);
}

const LayerShell& Layer() {
    static const LayerShell layer = [] {
        void* library = dlopen(VELK_LAYER_SHELL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) throw Exception(std::string("Cannot load ") + VELK_LAYER_SHELL_LIBRARY + ": " + dlerror());
        LayerShell l;
        Resolve(library, "gtk_layer_is_supported", l.IsSupported);
        Resolve(library, "gtk_layer_init_for_window", l.InitForWindow);
        Resolve(library, "gtk_layer_set_layer", l.SetLayer);
        Resolve(library, "gtk_layer_set_namespace", l.SetNamespace);
        Resolve(library, "gtk_layer_set_keyboard_mode", l.SetKeyboardMode);
        return l;  // the library stays loaded for the life of the process
    }();
    return layer;
}

gboolean Clicked(GtkWidget* Window, GdkEventButton*, gpointer) {
    Layer().SetKeyboardMode(GTK_WINDOW(Window), GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
    return FALSE;  // the click goes on to whatever it was on
}

// The window the window manager has focused, if it is full-screen. Either
// may be gone by the time it is read: then there is none.
Window FocusedFullScreen(Display* X, Window Root) {
    auto read = [X](Window W, const char* Name, Atom Type, long Length) {
        std::vector<unsigned long> values;
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(X, W, XInternAtom(X, Name, False), 0, Length, False, Type, &type, &format, &n, &after,
                               &data) == Success && data && format == 32)
            values.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + n);
        if (data) XFree(data);
        return values;
    };
    std::vector<unsigned long> active = read(Root, "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
    if (active.empty() || !active[0]) return None;
    Atom fullScreen = XInternAtom(X, "_NET_WM_STATE_FULLSCREEN", False);
    for (unsigned long state : read(active[0], "_NET_WM_STATE", XA_ATOM, 64))
        if (state == fullScreen) return active[0];
    return None;
}

}  // namespace

void KeepAbove::OverFullScreen(GtkWindow* Box) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(Box));
    if (!window || !GDK_IS_X11_WINDOW(window)) return;
    GdkDisplay* display = gdk_window_get_display(window);
    Display* x = gdk_x11_display_get_xdisplay(display);
    gdk_x11_display_error_trap_push(display);
    Window owner = FocusedFullScreen(x, gdk_x11_window_get_xid(gdk_screen_get_root_window(gdk_window_get_screen(window))));
    gdk_x11_display_error_trap_pop_ignored(display);
    if (owner == None) return;
    gdk_x11_display_error_trap_push(display);
    XSetTransientForHint(x, gdk_x11_window_get_xid(window), owner);
    if (gdk_x11_display_error_trap_pop(display)) throw Exception("Cannot put the box over the full-screen window");
}

void KeepAbove::Apply(GtkWindow* Window) {
    if (!DisplayBackend::Wayland()) {
        gtk_window_set_keep_above(Window, TRUE);
        return;
    }
    // The caller presents the window, which is all that is left to do.
    const LayerShell& layer = Layer();
    if (!layer.IsSupported()) return;
    layer.InitForWindow(Window);
    layer.SetLayer(Window, GTK_LAYER_SHELL_LAYER_OVERLAY);
    // Compositors match their rules against this name.
    if (const char* name = g_get_application_name()) layer.SetNamespace(Window, name);
    // No edge is anchored: the compositor centres the box on the output.
    // The box must not take the keyboard from the window the user types
    // in: a key meant for that window would dismiss the box unseen. Asking
    // for the keyboard "on demand" does not do it: sway before 1.9 gives
    // such a surface the keyboard as soon as it maps and keeps it there
    // until the box goes. So the box takes no keys until the user clicks
    // it, and then all of them, so that Enter, Space and Escape answer it
    // as they would a window the user clicked.
    layer.SetKeyboardMode(Window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
    g_signal_connect(Window, "button-press-event", G_CALLBACK(Clicked), nullptr);
    // A layer surface has no title bar or frame: without a border of its
    // own the box would be text floating over whatever window is below.
    static GtkCssProvider* frame = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, "window { border: 1px solid @borders; }", -1, nullptr);
        return css;
    }();
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(Window)), GTK_STYLE_PROVIDER(frame),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace gtkb
