#ifndef PLATFORM_TTIMER_H
#define PLATFORM_TTIMER_H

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

private:
    void UpdateTimer();

    TNotifyEvent onTimer_;
    std::unique_ptr<TimerPeer> peer_;
};

#endif
