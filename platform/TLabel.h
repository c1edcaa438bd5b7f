#ifndef PLATFORM_TLABEL_H
#define PLATFORM_TLABEL_H

#include "TControl.h"

// A line of static text.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner) : TControl(AOwner) {}
    const char* ClassName() const override { return "TLabel"; }

protected:
    std::unique_ptr<ControlPeer> MakePeer(FormPeer& Form) override { return Form.Create(*this); }
};

#endif
