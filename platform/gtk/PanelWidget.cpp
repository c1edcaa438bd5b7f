#include "PanelWidget.h"

#include "Edge3D.h"
#include "FormWindow.h"
#include "TPanel.h"

namespace gtkb {

namespace {

double EdgeTL(TBevelCut cut) { return cut == bvRaised ? Highlight : Shadow; }
double EdgeBR(TBevelCut cut) { return cut == bvRaised ? Shadow : Highlight; }

}  // namespace

// The widget stands for the panel in the peer and is never shown.
PanelWidget::PanelWidget(FormWindow& Window, TPanel& Panel)
    : WidgetOf(Window, Panel, gtk_fixed_new(), false), panel_(Panel) {
    DrawOnParent(G_CALLBACK(OnDraw), this);
}

void PanelWidget::SetBounds(const TRect& Bounds) {
    ApplyBounds(Bounds);
    // Its controls, drawn on the same GtkFixed, move with it. (The layer
    // tells them itself when it hides or disables them with it.)
    for (WidgetPeer* peer : window_.Peers())
        if (peer->Control().Parent() == &panel_) peer->PlaceAgain();
    gtk_widget_queue_draw(ParentFixed());
}

void PanelWidget::SetVisible(bool) { gtk_widget_queue_draw(ParentFixed()); }

gboolean PanelWidget::OnDraw(GtkWidget*, cairo_t* cr, gpointer Self) {
    auto* self = static_cast<PanelWidget*>(Self);
    const TPanel& panel = self->panel_;
    if (!panel.Showing()) return FALSE;
    const auto& at = self->Shown();
    cairo_save(cr);
    cairo_translate(cr, at[0], at[1]);
    double w = at[2], h = at[3];
    double inset = 0;
    if (panel.BevelOuter != bvNone) {
        Edge3D(cr, 0, 0, w, h, EdgeTL(panel.BevelOuter), EdgeBR(panel.BevelOuter));
        inset = 1;
    }
    if (panel.BevelInner != bvNone)
        Edge3D(cr, inset, inset, w - 2 * inset, h - 2 * inset, EdgeTL(panel.BevelInner), EdgeBR(panel.BevelInner));
    cairo_restore(cr);
    return FALSE;  // the controls are drawn on top
}

}  // namespace gtkb
