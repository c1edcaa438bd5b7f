#ifndef PLATFORM_TBEVEL_H
#define PLATFORM_TBEVEL_H

#include "TControl.h"

// A sunken line or frame, drawn only.
class TBevel : public TControl {
public:
    explicit TBevel(TComponent* AOwner) : TControl(AOwner) {}
    const char* ClassName() const override { return "TBevel"; }

    TBevelShape Shape = bsBox;

    void LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) override;

protected:
    std::unique_ptr<ControlPeer> MakePeer(FormPeer& Form) override { return Form.Create(*this); }
};

#endif
