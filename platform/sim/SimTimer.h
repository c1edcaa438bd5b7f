#ifndef PLATFORM_SIM_SIMTIMER_H
#define PLATFORM_SIM_SIMTIMER_H

#include <cstdint>

#include "Backend.h"

class TTimer;

namespace sim {

class SimBackend;

// A timer on the virtual clock; the next tick is due a full period after
// Start and then every period.
class SimTimer : public TimerPeer {
public:
    SimTimer(SimBackend& Owner, TTimer& Timer);
    ~SimTimer() override;

    void Start(unsigned IntervalMs) override;
    void Stop() override { Running = false; }

    TTimer& Timer;
    bool Running = false;
    std::int64_t Due = 0;
    unsigned Interval = 0;

private:
    SimBackend& owner_;
};

}  // namespace sim

#endif
