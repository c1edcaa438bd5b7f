#ifndef PLATFORM_GTK_PANELWIDGET_H
#define PLATFORM_GTK_PANELWIDGET_H

#include "WidgetPeer.h"

class TPanel;

namespace gtkb {

// A bevelled panel. Its edges are drawn on its parent's GtkFixed and its
// controls are placed there too, off by the panel's place: a container
// widget would be an empty item around them for a screen reader.
class PanelWidget : public WidgetOf<ControlPeer> {
public:
    PanelWidget(FormWindow& Window, TPanel& Panel);

    GtkWidget* Container() const override { return ParentFixed(); }
    void SetBounds(const TRect& Bounds) override;
    void SetVisible(bool Visible) override;

private:
    static gboolean OnDraw(GtkWidget* Widget, cairo_t* Cr, gpointer Self);

    TPanel& panel_;
};

}  // namespace gtkb

#endif
