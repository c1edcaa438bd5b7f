#ifndef PLATFORM_GTK_BEVELWIDGET_H
#define PLATFORM_GTK_BEVELWIDGET_H

#include "WidgetPeer.h"

class TBevel;

namespace gtkb {

// A sunken line or frame, drawn beneath the windowed controls on its
// parent's GtkFixed: a widget of its own would be an empty item for a
// screen reader.
class BevelWidget : public WidgetOf<ControlPeer> {
public:
    BevelWidget(FormWindow& Window, TBevel& Bevel);

    void SetBounds(const TRect& Bounds) override;
    void SetVisible(bool Visible) override;

private:
    static gboolean OnDraw(GtkWidget* Widget, cairo_t* Cr, gpointer Self);

    TBevel& bevel_;
};

}  // namespace gtkb

#endif
