#ifndef PLATFORM_GTK_PROGRESSBARWIDGET_H
#define PLATFORM_GTK_PROGRESSBARWIDGET_H

#include "WidgetPeer.h"

class TProgressBar;

namespace gtkb {

// A GtkProgressBar that fills its whole box, named for a screen reader by
// the label that heads it. Tab reaches it, so that a screen reader reads
// its name and value.
class ProgressBarWidget : public WidgetOf<ProgressBarPeer> {
public:
    ProgressBarWidget(FormWindow& Window, TProgressBar& Bar);

    void SetRange(int Min, int Max) override;
    void SetPosition(int Position) override;
    void WindowActive(bool Active) override;

private:
    void ShowFraction();

    int min_, max_, position_;
    bool quiet_ = false;
};

}  // namespace gtkb

#endif
