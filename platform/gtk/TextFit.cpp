#include "TextFit.h"

#include "GtkBackend.h"

namespace gtkb {

namespace {

constexpr double SmallestFont = 0.6;  // of the layout's size, when shrinking to fit

}  // namespace

void FitText(GtkWidget* Label, const std::string& Text, int Width, const TFont& Font, GtkWidget* Window) {
    ShowAtSize(Label, FittingSize(Text, Width, Font, Window), Font);
}

double FittingSize(const std::string& Text, int Width, const TFont& Font, GtkWidget* Window) {
    double px = Gtk().Fonts().Pixels(Font);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, Gtk().Fonts().Families(Font).c_str());
    // Measured in the window's context: the label may not be in the window
    // yet, and its own context would load the toolkit's default face too.
    PangoLayout* layout = gtk_widget_create_pango_layout(Window, Text.c_str());
    double size = px;
    for (; size > px * SmallestFont; size -= 0.25) {
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        if (w <= Width) break;
    }
    g_object_unref(layout);
    pango_font_description_free(font);
    return size;
}

void ShowAtSize(GtkWidget* Label, double Size, const TFont& Font) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (Size < Gtk().Fonts().Pixels(Font))
        pango_attr_list_insert(attrs, pango_attr_size_new_absolute(static_cast<int>(Size * PANGO_SCALE)));
    gtk_label_set_attributes(GTK_LABEL(Label), attrs);
    pango_attr_list_unref(attrs);
}

}  // namespace gtkb
