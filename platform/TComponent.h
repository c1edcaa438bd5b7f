#ifndef PLATFORM_TCOMPONENT_H
#define PLATFORM_TCOMPONENT_H

#include <string>
#include <vector>

#include "TObject.h"

struct TBounds;
struct TProps;

// A component belongs to its owner, which deletes it: forms own their
// controls, the application owns its forms.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    virtual const char* ClassName() const { return "TComponent"; }

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int Index) const { return components_.at(Index); }
    TComponent* FindComponent(const std::string& AName) const;

    // Applies the settings a form layout gives this component; `Parent` is
    // the component the layout places it in (a form, panel, menu or item).
    virtual void LoadLayout(TComponent* Parent, const TBounds& Bounds, const TProps& Props);

    std::string Name;

private:
    void Insert(TComponent* Child);
    void Remove(TComponent* Child);

    TComponent* owner_;
    std::vector<TComponent*> components_;
};

#endif
