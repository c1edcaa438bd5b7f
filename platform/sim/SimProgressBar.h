#ifndef PLATFORM_SIM_SIMPROGRESSBAR_H
#define PLATFORM_SIM_SIMPROGRESSBAR_H

#include "SimControl.h"

class TProgressBar;

namespace sim {

class SimProgressBar : public SimPeer<ProgressBarPeer> {
public:
    explicit SimProgressBar(const TProgressBar& Bar);
    void SetRange(int, int) override {}
    void SetPosition(int Position) override { State.Position = Position; }
};

}  // namespace sim

#endif
