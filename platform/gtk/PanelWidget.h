#ifndef PLATFORM_GTK_PANELWIDGET_H
#define PLATFORM_GTK_PANELWIDGET_H

#include "WidgetPeer.h"

class TPanel;

namespace gtkb {

// A bevelled GtkFixed that holds the controls placed in the panel.
class PanelWidget : public WidgetOf<ControlPeer> {
public:
    PanelWidget(FormWindow& Window, TPanel& Panel);

    GtkWidget* Container() const override { return Widget(); }

private:
    static gboolean OnDraw(GtkWidget* Widget, cairo_t* Cr, gpointer Self);

    TPanel& panel_;
};

}  // namespace gtkb

#endif
