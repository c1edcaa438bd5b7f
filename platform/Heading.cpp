#include "Heading.h"

#include <climits>

#include "TLabel.h"
#include "TWinControl.h"

namespace {

// How far Label is from heading a control at T; LONG_MAX where it does not
// head it at all. Any label above comes before any on the left.
long HeadingDistance(const TRect& L, const TRect& T) {
    bool across = L.Left < T.Left + T.Width && T.Left < L.Left + L.Width;
    bool line = L.Top < T.Top + T.Height && T.Top < L.Top + L.Height;
    if (across && L.Top + L.Height <= T.Top) return T.Top - (L.Top + L.Height);
    if (line && L.Left + L.Width <= T.Left) return 10000L + T.Left - (L.Left + L.Width);
    return LONG_MAX;
}

}  // namespace

TLabel* HeadingOf(const TControl& Control) {
    TWinControl* parent = Control.Parent();
    if (!parent) return nullptr;
    TRect t = Control.BoundsRect();
    TLabel* best = nullptr;
    long bestDistance = LONG_MAX;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* label = dynamic_cast<TLabel*>(parent->Controls(i));
        if (!label) continue;
        long distance = HeadingDistance(label->BoundsRect(), t);
        if (distance < bestDistance) best = label, bestDistance = distance;
    }
    return best;
}
