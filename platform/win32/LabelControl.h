#ifndef PLATFORM_WIN32_LABELCONTROL_H
#define PLATFORM_WIN32_LABELCONTROL_H

#include "ControlWindow.h"

class TLabel;

namespace win32 {

// A static text that grows to its text, which this screen's font may draw
// wider than the layout's.
class LabelControl : public ControlOf<ControlPeer> {
public:
    LabelControl(Win32Form& Form, TLabel& Label);

    void SetCaption(const std::string& Caption) override;

protected:
    RECT Place(const TRect& Layout) const override;
};

}  // namespace win32

#endif
