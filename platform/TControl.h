#ifndef PLATFORM_TCONTROL_H
#define PLATFORM_TCONTROL_H

#include <memory>
#include <string>

#include "Backend.h"
#include "Property.h"
#include "TComponent.h"
#include "Types.h"

class TWinControl;
class TForm;

// A visible thing in a window. Once its form has a window the control has
// a peer there, and each change of a property goes to the peer's operation
// for that property.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    const char* ClassName() const override { return "TControl"; }

    Property<int> Left{0, [this] { BoundsChanged(); }};
    Property<int> Top{0, [this] { BoundsChanged(); }};
    Property<int> Width{0, [this] { BoundsChanged(); }};
    Property<int> Height{0, [this] { BoundsChanged(); }};
    Property<std::string> Caption{"", [this] { CaptionChanged(); }};
    Property<bool> Visible{true, [this] { VisibleChanged(); }};
    Property<bool> Enabled{true, [this] { EnabledChanged(); }};
    // Read when the form's window is made.
    Property<int> TabOrder{-1};
    Property<TAlign> Align{alNone, [this] { BoundsChanged(); }};

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* AParent);
    // The form this control is drawn in, or null before it is placed.
    virtual TForm* ParentForm() const;
    // The rectangle the control takes in its parent, its alignment applied.
    TRect BoundsRect() const;
    // What it shows: visible, or enabled, itself and in every container it
    // is in up to its form, as a panel hides and disables what it holds. A
    // peer is told these, never Visible and Enabled alone; the form's own
    // state is its window's.
    bool Showing() const;
    bool ShowsEnabled() const;

    // Whether a screen reader knows it by the label that heads it
    // (HeadingOf), having no caption of its own that says what it is.
    virtual bool NamedByHeading() const { return false; }

    void LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) override;

    // For the layer: the form's window makes the peer, and lets it go
    // before the window itself goes.
    ControlPeer* Peer() const { return peer_.get(); }
    void CreatePeer(FormPeer& Form);
    void ReleasePeer() { peer_.reset(); }

protected:
    // Asks the form's window for this class's peer; a control that shows
    // nothing has none.
    virtual std::unique_ptr<ControlPeer> MakePeer(FormPeer& Form) { return nullptr; }
    virtual void BoundsChanged();
    virtual void CaptionChanged();
    virtual void VisibleChanged();
    virtual void EnabledChanged();
    // Showing or ShowsEnabled has changed: the peer hears of it, and a
    // container passes it on to what it holds.
    virtual void ShowingChanged();
    virtual void ShowsEnabledChanged();

private:
    // Whether every container up to the form is visible, or enabled.
    bool ContainersShow() const;
    bool ContainersEnabled() const;

    friend class TWinControl;
    TWinControl* parent_ = nullptr;
    std::unique_ptr<ControlPeer> peer_;
};

#endif
