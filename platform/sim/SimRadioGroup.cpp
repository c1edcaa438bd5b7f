#include "SimRadioGroup.h"

#include "TRadioGroup.h"

namespace sim {

SimRadioGroup::SimRadioGroup(const TRadioGroup& Group) : SimPeer(Group) { State.ItemIndex = Group.ItemIndex; }

}  // namespace sim
