#ifndef PLATFORM_SIM_SIMRADIOGROUP_H
#define PLATFORM_SIM_SIMRADIOGROUP_H

#include "SimControl.h"

class TRadioGroup;

namespace sim {

class SimRadioGroup : public SimPeer<RadioGroupPeer> {
public:
    explicit SimRadioGroup(const TRadioGroup& Group);
    void SetItemIndex(int Index) override { State.ItemIndex = Index; }
};

}  // namespace sim

#endif
