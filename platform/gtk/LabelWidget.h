#ifndef PLATFORM_GTK_LABELWIDGET_H
#define PLATFORM_GTK_LABELWIDGET_H

#include "WidgetPeer.h"

class TLabel;

namespace gtkb {

// A line of text, drawn beneath the windowed controls.
class LabelWidget : public WidgetOf<ControlPeer> {
public:
    LabelWidget(FormWindow& Window, TLabel& Label);

    void SetCaption(const std::string& Caption) override;
    GtkWidget* HeadingText() const override { return Widget(); }

private:
    void ShowCaption(const std::string& Caption);
};

}  // namespace gtkb

#endif
