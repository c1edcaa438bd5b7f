#ifndef PLATFORM_TIMAGE_H
#define PLATFORM_TIMAGE_H

#include "Exception.h"
#include "TControl.h"

// Shows a picture compiled into the program, stretched to the control's size
// when Stretch is set.
class TImage : public TControl {
public:
    explicit TImage(TComponent* AOwner) : TControl(AOwner) {}
    const char* ClassName() const override { return "TImage"; }

    const TIcon* Picture = nullptr;
    bool Stretch = false;

    void LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) override;
    // What a picture that cannot be shown raises, on every window system:
    // the program carries its pictures, so a blank instead would hide a
    // broken build.
    Exception Unreadable() const;

protected:
    std::unique_ptr<ControlPeer> MakePeer(FormPeer& Form) override;
};

#endif
