#ifndef PLATFORM_TIMAGE_H
#define PLATFORM_TIMAGE_H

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

protected:
    std::unique_ptr<ControlPeer> MakePeer(FormPeer& Form) override { return Form.Create(*this); }
};

#endif
