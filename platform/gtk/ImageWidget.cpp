#include "ImageWidget.h"

#include <algorithm>

#include "Exception.h"
#include "FormWindow.h"
#include "GtkBackend.h"
#include "TImage.h"

namespace gtkb {

ImageWidget::ImageWidget(FormWindow& Window, TImage& Image) : WidgetOf(Window, Image, gtk_image_new(), true) {
    if (GdkPixbuf* picture = Image.Picture ? Gtk().Pictures().Picture(*Image.Picture) : nullptr) {
        int w = Image.Stretch ? Px(Image.Width) : Px(gdk_pixbuf_get_width(picture));
        int h = Image.Stretch ? Px(Image.Height) : Px(gdk_pixbuf_get_height(picture));
        // Drawn in the screen's own pixels (GDK_SCALE), from the picture
        // drawn nearest that size: crisp on a scaled screen.
        int scale = std::max(gtk_widget_get_scale_factor(GTK_WIDGET(Window.Window())), 1);
        w = std::max(w, 1) * scale, h = std::max(h, 1) * scale;
        picture = Gtk().Pictures().Picture(*Image.Picture, w);
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(picture, w, h, GDK_INTERP_BILINEAR);
        if (!scaled) throw Exception("Not enough memory to scale the picture of '" + Image.Name + "'");
        cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(scaled, scale, nullptr);
        gtk_image_set_from_surface(GTK_IMAGE(Widget()), surface);
        cairo_surface_destroy(surface);
        g_object_unref(scaled);
    }
    gtk_widget_set_halign(Widget(), GTK_ALIGN_START);
    gtk_widget_set_valign(Widget(), GTK_ALIGN_START);
}

}  // namespace gtkb
