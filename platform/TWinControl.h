#ifndef PLATFORM_TWINCONTROL_H
#define PLATFORM_TWINCONTROL_H

#include <vector>

#include "TControl.h"

// A control that holds other controls (a form, a panel).
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner) : TControl(AOwner) {}
    ~TWinControl() override;

    const char* ClassName() const override { return "TWinControl"; }

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int Index) const { return controls_.at(Index); }
    // The children in tab order; those without one come last, and ties keep
    // the order of creation.
    std::vector<TControl*> ControlsInTabOrder() const;
    // The width its children are aligned in.
    virtual int ClientAreaWidth() const { return Width; }

    // For the layer: the peers of every control below this one, made in
    // tab order with a container's before its children's, or let go.
    void CreatePeers(FormPeer& Form);
    void ReleasePeers();

protected:
    // What it holds shows, or is enabled, with it: those that are so
    // themselves change with it.
    void ShowingChanged() override;
    void ShowsEnabledChanged() override;

private:
    friend class TControl;
    void InsertControl(TControl* Control) { controls_.push_back(Control); }
    void RemoveControl(TControl* Control);

    std::vector<TControl*> controls_;
};

#endif
