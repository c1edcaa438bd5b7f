#include "TComponent.h"

#include <algorithm>

#include "Exception.h"

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
    if (owner_) owner_->Insert(this);
}

TComponent::~TComponent() {
    // Last created goes first, so nothing outlives what it was built on.
    while (!components_.empty()) delete components_.back();
    if (owner_) owner_->Remove(this);
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
    for (TComponent* c : components_)
        if (c->Name == AName) return c;
    return nullptr;
}

void TComponent::LoadLayout(TComponent*, const TBounds&, const TProps&) {}

void TComponent::Insert(TComponent* Child) { components_.push_back(Child); }

void TComponent::Remove(TComponent* Child) {
    components_.erase(std::remove(components_.begin(), components_.end(), Child), components_.end());
}
