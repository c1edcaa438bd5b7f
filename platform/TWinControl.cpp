#include "TWinControl.h"

#include <algorithm>
#include <climits>

TWinControl::~TWinControl() {
    // The children are deleted later by their owner; they must not reach back
    // into this half-destroyed container then.
    for (TControl* c : controls_) c->parent_ = nullptr;
}

void TWinControl::RemoveControl(TControl* Control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), Control), controls_.end());
}

void TWinControl::ShowingChanged() {
    TControl::ShowingChanged();
    for (TControl* c : controls_)
        if (c->Visible) c->ShowingChanged();
}

void TWinControl::ShowsEnabledChanged() {
    TControl::ShowsEnabledChanged();
    for (TControl* c : controls_)
        if (c->Enabled) c->ShowsEnabledChanged();
}

std::vector<TControl*> TWinControl::ControlsInTabOrder() const {
    std::vector<TControl*> v = controls_;
    auto key = [](const TControl* c) { return c->TabOrder < 0 ? INT_MAX : c->TabOrder.Get(); };
    std::stable_sort(v.begin(), v.end(), [&](const TControl* a, const TControl* b) { return key(a) < key(b); });
    return v;
}

void TWinControl::CreatePeers(FormPeer& Form) {
    for (TControl* c : ControlsInTabOrder()) {
        c->CreatePeer(Form);
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->CreatePeers(Form);
    }
}

void TWinControl::ReleasePeers() {
    // Children first: a native widget goes before the one that holds it.
    for (TControl* c : controls_) {
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->ReleasePeers();
        c->ReleasePeer();
    }
}
