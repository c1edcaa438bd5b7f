#include "TRadioGroup.h"

#include "Layout.h"

void TRadioGroup::LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) {
    TControl::LoadLayout(AParent, Bounds, Props);
    Items = Props.Items;
    if (Props.ItemIndex) ItemIndex = *Props.ItemIndex;
}

std::unique_ptr<ControlPeer> TRadioGroup::MakePeer(FormPeer& Form) {
    auto peer = Form.Create(*this);
    group_ = peer.get();
    return peer;
}

void TRadioGroup::Clamp() {
    if (ItemIndex < -1 || ItemIndex >= static_cast<int>(Items.size())) ItemIndex.Store(-1);
    if (Peer() && group_) group_->SetItemIndex(ItemIndex);
}
