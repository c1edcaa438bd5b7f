#ifndef PLATFORM_GTK_BEVELWIDGET_H
#define PLATFORM_GTK_BEVELWIDGET_H

#include "WidgetPeer.h"

class TBevel;

namespace gtkb {

// A sunken line or frame, drawn beneath the windowed controls.
class BevelWidget : public WidgetOf<ControlPeer> {
public:
    BevelWidget(FormWindow& Window, TBevel& Bevel);

private:
    static gboolean OnDraw(GtkWidget* Widget, cairo_t* Cr, gpointer Self);

    TBevel& bevel_;
};

}  // namespace gtkb

#endif
