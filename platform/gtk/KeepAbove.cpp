#include "KeepAbove.h"

#include <gtk-layer-shell/gtk-layer-shell.h>

#include "DisplayBackend.h"

namespace gtkb {

namespace {

gboolean Clicked(GtkWidget* Window, GdkEventButton*, gpointer) {
    gtk_layer_set_keyboard_mode(GTK_WINDOW(Window), GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
    return FALSE;  // the click goes on to whatever it was on
}

}  // namespace

void KeepAbove::Apply(GtkWindow* Window) {
    if (!DisplayBackend::Wayland()) {
        gtk_window_set_keep_above(Window, TRUE);
        return;
    }
    // The caller presents the window, which is all that is left to do.
    if (!gtk_layer_is_supported()) return;
    gtk_layer_init_for_window(Window);
    gtk_layer_set_layer(Window, GTK_LAYER_SHELL_LAYER_OVERLAY);
    // Compositors match their rules against this name.
    if (const char* name = g_get_application_name()) gtk_layer_set_namespace(Window, name);
    // No edge is anchored: the compositor centres the box on the output.
    // The box must not take the keyboard from the window the user types
    // in: a key meant for that window would dismiss the box unseen. Asking
    // for the keyboard "on demand" does not do it: sway before 1.9 gives
    // such a surface the keyboard as soon as it maps and keeps it there
    // until the box goes. So the box takes no keys until the user clicks
    // it, and then all of them, so that Enter, Space and Escape answer it
    // as they would a window the user clicked.
    gtk_layer_set_keyboard_mode(Window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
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
