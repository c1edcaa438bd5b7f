#include "ImageWidget.h"

#include <algorithm>

#include "Exception.h"
#include "GtkBackend.h"
#include "TImage.h"

namespace gtkb {

ImageWidget::ImageWidget(FormWindow& Window, TImage& Image) : WidgetOf(Window, Image, gtk_image_new(), true) {
    if (GdkPixbuf* picture = Image.Picture ? Gtk().Picture(*Image.Picture) : nullptr) {
        int w = Image.Stretch ? Px(Image.Width) : Px(gdk_pixbuf_get_width(picture));
        int h = Image.Stretch ? Px(Image.Height) : Px(gdk_pixbuf_get_height(picture));
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(picture, std::max(w, 1), std::max(h, 1), GDK_INTERP_BILINEAR);
        if (!scaled) throw Exception("Not enough memory to scale the picture of '" + Image.Name + "'");
        gtk_image_set_from_pixbuf(GTK_IMAGE(Widget()), scaled);
        g_object_unref(scaled);
    }
    gtk_widget_set_halign(Widget(), GTK_ALIGN_START);
    gtk_widget_set_valign(Widget(), GTK_ALIGN_START);
}

}  // namespace gtkb
