#include "PanelWidget.h"

#include "Edge3D.h"
#include "TPanel.h"

namespace gtkb {

namespace {

double EdgeTL(TBevelCut cut) { return cut == bvRaised ? Highlight : Shadow; }
double EdgeBR(TBevelCut cut) { return cut == bvRaised ? Shadow : Highlight; }

}  // namespace

PanelWidget::PanelWidget(FormWindow& Window, TPanel& Panel)
    : WidgetOf(Window, Panel, gtk_fixed_new(), false), panel_(Panel) {
    g_signal_connect(Widget(), "draw", G_CALLBACK(OnDraw), this);
}

gboolean PanelWidget::OnDraw(GtkWidget* W, cairo_t* cr, gpointer Self) {
    const TPanel& panel = static_cast<PanelWidget*>(Self)->panel_;
    double w = gtk_widget_get_allocated_width(W), h = gtk_widget_get_allocated_height(W);
    double inset = 0;
    if (panel.BevelOuter != bvNone) {
        Edge3D(cr, 0, 0, w, h, EdgeTL(panel.BevelOuter), EdgeBR(panel.BevelOuter));
        inset = 1;
    }
    if (panel.BevelInner != bvNone)
        Edge3D(cr, inset, inset, w - 2 * inset, h - 2 * inset, EdgeTL(panel.BevelInner), EdgeBR(panel.BevelInner));
    return FALSE;  // the children are drawn on top
}

}  // namespace gtkb
