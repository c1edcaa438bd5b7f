#include "SimProgressBar.h"

#include "TProgressBar.h"

namespace sim {

SimProgressBar::SimProgressBar(const TProgressBar& Bar) : SimPeer(Bar) { State.Position = Bar.Position; }

}  // namespace sim
