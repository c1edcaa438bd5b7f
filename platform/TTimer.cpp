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
    if (Enabled && onTimer_) onTimer_(this);
}

void TTimer::UpdateTimer() {
    peer_->Stop();
    if (Interval != 0u && Enabled && onTimer_) peer_->Start(Interval);
}
