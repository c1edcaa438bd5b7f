#ifndef PLATFORM_WIN32_BUTTONCONTROL_H
#define PLATFORM_WIN32_BUTTONCONTROL_H

#include "ControlWindow.h"

class TButton;

namespace win32 {

// A push button; the form marks the one Enter would press.
class ButtonControl : public ControlOf<ControlPeer> {
public:
    ButtonControl(Win32Form& Form, TButton& Button);
    ~ButtonControl() override;

    TButton& Button() const { return button_; }
    void Command(HWND From, int Code) override;

private:
    TButton& button_;
};

}  // namespace win32

#endif
