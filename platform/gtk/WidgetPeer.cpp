#include "WidgetPeer.h"

#include <algorithm>

#include "Exception.h"
#include "FormWindow.h"
#include "GtkBackend.h"
#include "TControl.h"
#include "TWinControl.h"

namespace gtkb {

WidgetPeer::WidgetPeer(FormWindow& Window, TControl& AControl, GtkWidget* AWidget, bool AGraphic)
    : window_(Window), control_(AControl), widget_(AWidget), parent_(Window.FixedFor(AControl)), graphic_(AGraphic) {
    if (!widget_) throw Exception("Cannot create the control '" + control_.Name + "'");
    ApplyBounds(control_.BoundsRect());
    ApplyEnabled(control_.ShowsEnabled());
    window_.Add(this);
}

WidgetPeer::~WidgetPeer() {
    window_.Remove(this);
    // The widget goes with its window; nothing it signals may reach this
    // peer any more.
    g_signal_handlers_disconnect_matched(widget_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    if (drawData_) g_signal_handlers_disconnect_by_data(parent_, drawData_);
}

void WidgetPeer::DrawOnParent(GCallback Draw, gpointer Self) {
    g_object_ref_sink(widget_);
    window_.KeepUntilDestroyed(widget_);
    g_signal_connect(parent_, "draw", Draw, Self);
    drawData_ = Self;
}

int WidgetPeer::Px(int LayoutPixels) const { return Gtk().Px(LayoutPixels); }

void WidgetPeer::Place() {
    if (DrawnOnParent()) return;
    gtk_fixed_put(GTK_FIXED(parent_), widget_, shown_[0], shown_[1]);
    placed_ = true;
}

// The peer of the panel Control is on, if its controls are placed on the
// panel's parent.
static WidgetPeer* PanelOf(const TControl& Control) {
    auto* peer = Control.Parent() ? dynamic_cast<WidgetPeer*>(Control.Parent()->Peer()) : nullptr;
    return peer && peer->DrawnOnParent() ? peer : nullptr;
}

void WidgetPeer::ApplyEnabled(bool Enabled) { gtk_widget_set_sensitive(widget_, Enabled); }

void WidgetPeer::ApplyVisible(bool Visible) {
    if (!DrawnOnParent()) gtk_widget_set_visible(widget_, Visible);
}

void WidgetPeer::PlaceAgain() {
    shown_ = {};
    ApplyBounds(layout_);
}

void WidgetPeer::ApplyBounds(const TRect& Bounds) {
    layout_ = Bounds;
    // A panel that is drawn on its parent places its controls there, off
    // by its own place.
    int x = 0, y = 0;
    for (WidgetPeer* panel = PanelOf(control_); panel; panel = PanelOf(panel->Control()))
        x += panel->Layout().Left, y += panel->Layout().Top;
    // Moving a child makes GtkFixed lay out and redraw everything, even to
    // the same place: only a real change of geometry is passed on.
    std::array<int, 4> shown{Px(x + Bounds.Left), Px(y + Bounds.Top), Px(Bounds.Width), Px(Bounds.Height)};
    if (shown == shown_ && placed_) return;
    shown_ = shown;
    if (placed_) gtk_fixed_move(GTK_FIXED(parent_), widget_, shown[0], shown[1]);
    gtk_widget_set_size_request(widget_, std::max(shown[2], 1), std::max(shown[3], 1));
}

}  // namespace gtkb
