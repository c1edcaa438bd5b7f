#include "BevelWidget.h"

#include "Edge3D.h"
#include "TBevel.h"

namespace gtkb {

BevelWidget::BevelWidget(FormWindow& Window, TBevel& Bevel)
    : WidgetOf(Window, Bevel, gtk_drawing_area_new(), true), bevel_(Bevel) {
    g_signal_connect(Widget(), "draw", G_CALLBACK(OnDraw), this);
}

gboolean BevelWidget::OnDraw(GtkWidget* W, cairo_t* cr, gpointer Self) {
    auto* self = static_cast<BevelWidget*>(Self);
    double w = gtk_widget_get_allocated_width(W), h = gtk_widget_get_allocated_height(W);
    switch (self->bevel_.Shape) {
        case bsBox:
            Edge3D(cr, 0, 0, w, h, Shadow, Highlight);
            break;
        case bsFrame:  // an etched frame: a sunken line with a lit one inside it
            Edge3D(cr, 0, 0, w - 1, h - 1, Shadow, Shadow);
            Edge3D(cr, 1, 1, w - 1, h - 1, Highlight, Highlight);
            break;
        case bsTopLine:
            Line(cr, 0, w, Shadow);
            Line(cr, 1, w, Highlight);
            break;
        case bsBottomLine:
            Line(cr, h - 2, w, Shadow);
            Line(cr, h - 1, w, Highlight);
            break;
    }
    return FALSE;
}

}  // namespace gtkb
