#include "SimControl.h"

#include "TControl.h"

namespace sim {

SimControl::SimControl(const TControl& Control) {
    State.Caption = Control.Caption;
    State.Enabled = Control.ShowsEnabled();
    State.Visible = Control.Showing();
}

}  // namespace sim
