#ifndef PLATFORM_TPANEL_H
#define PLATFORM_TPANEL_H

#include "TWinControl.h"

// A bevelled area that holds other controls.
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner) : TWinControl(AOwner) {}
    const char* ClassName() const override { return "TPanel"; }

    TBevelCut BevelInner = bvNone;
    TBevelCut BevelOuter = bvRaised;
    bool ParentColor = false;

    void LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) override;

protected:
    std::unique_ptr<ControlPeer> MakePeer(FormPeer& Form) override { return Form.Create(*this); }
};

#endif
