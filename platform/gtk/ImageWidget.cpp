#include "ImageWidget.h"

#include <algorithm>

#include "Exception.h"
#include "FormWindow.h"
#include "GtkBackend.h"
#include "TImage.h"

namespace gtkb {

ImageWidget::ImageWidget(FormWindow& Window, TImage& Image)
    : WidgetOf(Window, Image, gtk_image_new(), true), image_(Image) {
    gtk_widget_set_halign(Widget(), GTK_ALIGN_START);
    gtk_widget_set_valign(Widget(), GTK_ALIGN_START);
}

bool ImageWidget::SetPicture(const TIcon& Picture, bool Stretch) {
    GdkPixbuf* picture = Gtk().Pictures().Picture(Picture);
    if (!picture) return false;
    int w = Stretch ? Px(image_.Width) : Px(gdk_pixbuf_get_width(picture));
    int h = Stretch ? Px(image_.Height) : Px(gdk_pixbuf_get_height(picture));
    // Drawn in the screen's own pixels (GDK_SCALE), from the picture drawn
    // nearest that size: crisp on a scaled screen.
    int scale = std::max(gtk_widget_get_scale_factor(GTK_WIDGET(window_.Window())), 1);
    w = std::max(w, 1) * scale, h = std::max(h, 1) * scale;
    picture = Gtk().Pictures().Picture(Picture, w);
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(picture, w, h, GDK_INTERP_BILINEAR);
    if (!scaled) throw Exception("Not enough memory to scale the picture of '" + image_.Name + "'");
    cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(scaled, scale, nullptr);
    gtk_image_set_from_surface(GTK_IMAGE(Widget()), surface);
    cairo_surface_destroy(surface);
    g_object_unref(scaled);
    return true;
}

}  // namespace gtkb
