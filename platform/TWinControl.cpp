#include "TWinControl.h"

#include <algorithm>

TWinControl::~TWinControl() {
    // The children are deleted later by their owner; they must not reach back
    // into this half-destroyed container then.
    for (TControl* c : controls_) c->parent_ = nullptr;
}

void TWinControl::RemoveControl(TControl* Control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), Control), controls_.end());
}
