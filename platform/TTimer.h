#ifndef PLATFORM_TTIMER_H
#define PLATFORM_TTIMER_H

#include <cstdint>
#include <memory>

#include "Property.h"
#include "TComponent.h"

class TimerPeer;

// Fires OnTimer every Interval ms on the GUI thread while Enabled; runs only
// once it has a handler. Enabling restarts the period.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    const char* ClassName() const override { return "TTimer"; }

    Property<unsigned> Interval{1000, [this] { UpdateTimer(); }};
    Property<bool> Enabled{true, [this] { UpdateTimer(); }};

    const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent Handler);

    // Called by the backend at each tick.
    void Timer();

    // For the tick being handled: milliseconds, on the clock that runs on
    // while the computer sleeps, since the previous tick or, when none came
    // since, since the timer was last enabled. Timers stand still while the
    // computer sleeps, so a gap far beyond Interval means it slept; the
    // time the timer was disabled is never part of a gap.
    std::int64_t TickGapMs() const { return gap_; }

private:
    void UpdateTimer();

    TNotifyEvent onTimer_;
    std::int64_t last_ = 0;  // the previous tick, or the last start
    std::int64_t gap_ = 0;
    std::unique_ptr<TimerPeer> peer_;
};

#endif
