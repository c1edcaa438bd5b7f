#ifndef PLATFORM_SIM_SIMCONTROL_H
#define PLATFORM_SIM_SIMCONTROL_H

#include <string>

#include "Backend.h"

class TControl;

namespace sim {

// What a control last showed on screen.
struct Shown {
    std::string Caption;
    int Position = 0;
    int ItemIndex = -1;
    bool Enabled = true;
    bool Visible = true;
    std::string Heading;  // the label a screen reader names it by
    const TIcon* Picture = nullptr;
};

// The on-screen state of one control; the peer of every control class that
// shows no more than its caption, bounds and states.
class SimControl {
public:
    explicit SimControl(const TControl& Control);
    virtual ~SimControl() = default;

    Shown State;
};

// One of these per control class keeps its own part of the state.
template <class Peer>
class SimPeer : public Peer, public SimControl {
public:
    using SimControl::SimControl;
    void SetBounds(const TRect&) override {}
    void SetCaption(const std::string& Caption) override { State.Caption = Caption; }
    void SetEnabled(bool Enabled) override { State.Enabled = Enabled; }
    void SetVisible(bool Visible) override { State.Visible = Visible; }
};

}  // namespace sim

#endif
