#ifndef PLATFORM_GTK_PROGRESSBARWIDGET_H
#define PLATFORM_GTK_PROGRESSBARWIDGET_H

#include "WidgetPeer.h"

class TProgressBar;

namespace gtkb {

// A GtkProgressBar that fills its whole box, named for a screen reader by
// the label that heads it.
class ProgressBarWidget : public WidgetOf<ProgressBarPeer> {
public:
    ProgressBarWidget(FormWindow& Window, TProgressBar& Bar);

    void SetRange(int Min, int Max) override;
    void SetPosition(int Position) override;

private:
    void ShowFraction();

    int min_, max_, position_;
};

}  // namespace gtkb

#endif
