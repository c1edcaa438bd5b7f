#include "BevelWidget.h"

#include "Edge3D.h"
#include "FormWindow.h"
#include "TBevel.h"

namespace gtkb {

// The widget stands for the bevel in the peer and is never shown.
BevelWidget::BevelWidget(FormWindow& Window, TBevel& Bevel)
    : WidgetOf(Window, Bevel, gtk_drawing_area_new(), true), bevel_(Bevel) {
    DrawOnParent(G_CALLBACK(OnDraw), this);
}

void BevelWidget::SetBounds(const TRect& Bounds) {
    ApplyBounds(Bounds);
    gtk_widget_queue_draw(ParentFixed());
}

void BevelWidget::SetVisible(bool) { gtk_widget_queue_draw(ParentFixed()); }

gboolean BevelWidget::OnDraw(GtkWidget*, cairo_t* cr, gpointer Self) {
    auto* self = static_cast<BevelWidget*>(Self);
    if (!self->Control().Showing()) return FALSE;
    const auto& at = self->Shown();
    cairo_save(cr);
    cairo_translate(cr, at[0], at[1]);
    double w = at[2], h = at[3];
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
    cairo_restore(cr);
    return FALSE;
}

}  // namespace gtkb
