#include "TTimer.h"

#include "Backend.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), peer_(CurrentBackend().CreateTimerPeer(*this)) {}

TTimer::~TTimer() {
    if (peer_) peer_->Stop();
}

void TTimer::SetOnTimer(TNotifyEvent Handler) {
    onTimer_ = std::move(Handler);
    UpdateTimer();
}

void TTimer::Timer() {
    if (!Enabled || !onTimer_) return;
    // Taken before the handler runs: a handler that disables and enables
    // the timer again (around a modal box) starts the next gap itself.
    std::int64_t now = CurrentBackend().BootTimeMs();
    gap_ = now - last_;
    last_ = now;
    onTimer_(this);
}

void TTimer::UpdateTimer() {
    peer_->Stop();
    if (Interval != 0u && Enabled && onTimer_) {
        last_ = CurrentBackend().BootTimeMs();
        peer_->Start(Interval);
    }
}
