#include "TProgressBar.h"

#include <algorithm>

#include "Layout.h"

void TProgressBar::LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) {
    TControl::LoadLayout(AParent, Bounds, Props);
    if (Props.Min) Min = *Props.Min;
    if (Props.Max) Max = *Props.Max;
    if (Props.Position) Position = *Props.Position;
}

std::unique_ptr<ControlPeer> TProgressBar::MakePeer(FormPeer& Form) {
    auto peer = Form.Create(*this);
    bar_ = peer.get();
    return peer;
}

void TProgressBar::Clamp() {
    Position.Store(std::clamp<int>(Position, Min, std::max<int>(Min, Max)));
    if (Peer() && bar_) {
        bar_->SetRange(Min, Max);
        bar_->SetPosition(Position);
    }
}
