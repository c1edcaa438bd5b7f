#ifndef PLATFORM_TPROGRESSBAR_H
#define PLATFORM_TPROGRESSBAR_H

#include "TControl.h"

// Shows Position between Min and Max; a position outside is held at the end.
class TProgressBar : public TControl {
public:
    explicit TProgressBar(TComponent* AOwner) : TControl(AOwner) {}

    const char* ClassName() const override { return "TProgressBar"; }

    Property<int> Min{0, [this] { Clamp(); }};
    Property<int> Max{100, [this] { Clamp(); }};
    Property<int> Position{0, [this] { Clamp(); }};

    bool NamedByHeading() const override { return true; }
    void LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) override;

protected:
    std::unique_ptr<ControlPeer> MakePeer(FormPeer& Form) override;

private:
    void Clamp();

    ProgressBarPeer* bar_ = nullptr;  // owned as the control's peer
};

#endif
