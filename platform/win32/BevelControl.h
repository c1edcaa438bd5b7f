#ifndef PLATFORM_WIN32_BEVELCONTROL_H
#define PLATFORM_WIN32_BEVELCONTROL_H

#include "ControlWindow.h"

class TBevel;

namespace win32 {

// An etched line or frame; it shows no caption and keeps its first place.
class BevelControl : public ControlOf<ControlPeer> {
public:
    BevelControl(Win32Form& Form, TBevel& Bevel);

    void SetBounds(const TRect&) override {}
    void SetCaption(const std::string&) override {}

protected:
    RECT Place(const TRect& Layout) const override;

private:
    TBevel& bevel_;
};

}  // namespace win32

#endif
