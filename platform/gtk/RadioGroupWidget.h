#ifndef PLATFORM_GTK_RADIOGROUPWIDGET_H
#define PLATFORM_GTK_RADIOGROUPWIDGET_H

#include <vector>

#include "WidgetPeer.h"

class TRadioGroup;

namespace gtkb {

// A captioned frame of radio buttons, one per item, plus a hidden one that
// stands for "none selected": GTK always has one radio of a group on.
class RadioGroupWidget : public WidgetOf<RadioGroupPeer> {
public:
    RadioGroupWidget(FormWindow& Window, TRadioGroup& Group);
    ~RadioGroupWidget() override;

    void SetCaption(const std::string& Caption) override;
    void SetItemIndex(int Index) override;
    // The "none" radio stays hidden when the window shows everything.
    GtkWidget* NoRadio() const { return noRadio_; }
    // The size in pixels the caption needs to fit its frame, and showing it
    // at a size (see FormWindow::ControlsCreated).
    double CaptionSize() const { return captionSize_; }
    void ShowCaptionAt(double Size);

private:
    void ShowCaption(const std::string& Caption);
    void GroupRelation();
    static void OnToggled(GtkToggleButton* Radio, gpointer Self);

    TRadioGroup& group_;
    GtkWidget* text_;
    GtkWidget* noRadio_;
    std::vector<GtkWidget*> radios_;
    double captionSize_ = 0;
    int shown_ = -2;
    bool updating_ = false;  // set while the layer's index is shown, so it does not echo back
};

}  // namespace gtkb

#endif
