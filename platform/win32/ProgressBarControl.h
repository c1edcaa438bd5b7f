#ifndef PLATFORM_WIN32_PROGRESSBARCONTROL_H
#define PLATFORM_WIN32_PROGRESSBARCONTROL_H

#include "ControlWindow.h"

class TProgressBar;

namespace win32 {

// A common-controls progress bar; only a real change is sent to it.
class ProgressBarControl : public ControlOf<ProgressBarPeer> {
public:
    ProgressBarControl(Win32Form& Form, TProgressBar& Bar);

    void SetRange(int Min, int Max) override;
    void SetPosition(int Position) override;

private:
    int min_ = 0, max_ = 0, position_ = 0;
};

}  // namespace win32

#endif
