#include "SimControl.h"

#include "TControl.h"

namespace sim {

SimControl::SimControl(const TControl& Control) {
    State.Caption = Control.Caption;
    State.Enabled = Control.Enabled;
}

}  // namespace sim
