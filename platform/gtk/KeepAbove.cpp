#include "KeepAbove.h"

#include <gtk-layer-shell/gtk-layer-shell.h>

#include "DisplayBackend.h"

namespace gtkb {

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
    // The box takes the keyboard when the user clicks it, as a window would,
    // and not the moment it appears: keys typed into another window go on
    // arriving there. Before version 4 the protocol knows only "always" or
    // "never"; "always" would take every key until the box is dismissed,
    // so there the box is answered with the pointer.
    gtk_layer_set_keyboard_mode(Window, gtk_layer_get_protocol_version() >= 4 ? GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND
                                                                              : GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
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
