#ifndef PLATFORM_TCONTROL_H
#define PLATFORM_TCONTROL_H

#include <string>

#include "Property.h"
#include "TComponent.h"
#include "Types.h"

class TWinControl;
class TForm;

// A visible thing in a window. Every change of a property is passed to the
// window of its form, which redraws what it shows.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    const char* ClassName() const override { return "TControl"; }

    Property<int> Left{0, [this] { Changed(); }};
    Property<int> Top{0, [this] { Changed(); }};
    Property<int> Width{0, [this] { Changed(); }};
    Property<int> Height{0, [this] { Changed(); }};
    Property<std::string> Caption{"", [this] { Changed(); }};
    Property<bool> Visible{true, [this] { Changed(); }};
    Property<bool> Enabled{true, [this] { Changed(); }};
    Property<int> TabOrder{-1, [this] { Changed(); }};
    Property<TAlign> Align{alNone, [this] { Changed(); }};

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* AParent);
    // The form this control is drawn in, or null before it is placed.
    virtual TForm* ParentForm() const;

    void LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) override;

protected:
    void Changed();

private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
};

#endif
