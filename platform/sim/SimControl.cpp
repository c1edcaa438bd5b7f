#include "SimControl.h"

#include "TControl.h"

namespace sim {

SimControl::SimControl(const TControl& Control) {
    State.Caption = Control.Caption;
    State.Enabled = Control.Enabled;
    State.Visible = Control.Visible;
    State.Bounds = Control.BoundsRect();
}

}  // namespace sim
