#ifndef PLATFORM_TRADIOGROUP_H
#define PLATFORM_TRADIOGROUP_H

#include <string>
#include <vector>

#include "TControl.h"

// A captioned frame of radio buttons, one per item; ItemIndex -1 selects none.
class TRadioGroup : public TControl {
public:
    explicit TRadioGroup(TComponent* AOwner) : TControl(AOwner) {}
    const char* ClassName() const override { return "TRadioGroup"; }

    std::vector<std::string> Items;
    Property<int> ItemIndex{-1, [this] { Clamp(); }};

    void LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) override;

protected:
    std::unique_ptr<ControlPeer> MakePeer(FormPeer& Form) override;

private:
    void Clamp();

    RadioGroupPeer* group_ = nullptr;  // owned as the control's peer
};

#endif
