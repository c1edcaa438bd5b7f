#ifndef PLATFORM_GTK_BUTTONWIDGET_H
#define PLATFORM_GTK_BUTTONWIDGET_H

#include "WidgetPeer.h"

class TButton;

namespace gtkb {

// A push button. Its TButton rides on the widget, so that a key handler
// can tell which button has the focus.
class ButtonWidget : public WidgetOf<ControlPeer> {
public:
    ButtonWidget(FormWindow& Window, TButton& Button);
    ~ButtonWidget() override;

    void SetCaption(const std::string& Caption) override;

    static TButton* ButtonOf(GtkWidget* Widget);

private:
    void ShowCaption(const std::string& Caption);
    static void OnClicked(GtkButton*, gpointer Self);

    TButton& button_;
    GtkWidget* text_;
};

}  // namespace gtkb

#endif
