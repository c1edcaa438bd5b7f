#ifndef PLATFORM_WIN32_RADIOGROUPCONTROL_H
#define PLATFORM_WIN32_RADIOGROUPCONTROL_H

#include <vector>

#include "ControlWindow.h"

class TRadioGroup;

namespace win32 {

// A group box with one radio button per item, laid out below its caption
// as siblings of the box, so that the dialog keys move between them.
class RadioGroupControl : public ControlOf<RadioGroupPeer> {
public:
    RadioGroupControl(Win32Form& Form, TRadioGroup& Group);

    void SetEnabled(bool Enabled) override;
    void SetVisible(bool Visible) override;
    void SetItemIndex(int Index) override;
    void Rescale() override;
    void Command(HWND From, int Code) override;

protected:
    void Moved() override;

private:
    TRadioGroup& group_;
    std::vector<HWND> items_;
    int shown_ = -2;
};

}  // namespace win32

#endif
