#include "SimTimer.h"

#include <algorithm>

#include "SimBackend.h"

namespace sim {

SimTimer::SimTimer(SimBackend& Owner, TTimer& ATimer) : Timer(ATimer), owner_(Owner) {
    owner_.timers_.push_back(this);
}

SimTimer::~SimTimer() {
    auto& v = owner_.timers_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void SimTimer::Start(unsigned IntervalMs) {
    Running = true;
    Interval = IntervalMs;
    Due = owner_.Now() + IntervalMs;
}

}  // namespace sim
