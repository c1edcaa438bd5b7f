#include "TControl.h"

#include "Exception.h"
#include "Layout.h"
#include "TForm.h"
#include "TWinControl.h"

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
    peer_.reset();
    SetParent(nullptr);
}

void TControl::SetParent(TWinControl* AParent) {
    if (parent_ == AParent) return;
    if (parent_) parent_->RemoveControl(this);
    parent_ = AParent;
    if (parent_) parent_->InsertControl(this);
}

TForm* TControl::ParentForm() const { return parent_ ? parent_->ParentForm() : nullptr; }

TRect TControl::BoundsRect() const {
    // A control aligned to the top spans its parent's client width.
    if (Align == alTop && parent_) return {0, 0, parent_->ClientAreaWidth(), Height};
    return {Left, Top, Width, Height};
}

bool TControl::ContainersShow() const {
    for (const TControl* c = parent_; c && c->parent_; c = c->parent_)
        if (!c->Visible) return false;
    return true;
}

bool TControl::ContainersEnabled() const {
    for (const TControl* c = parent_; c && c->parent_; c = c->parent_)
        if (!c->Enabled) return false;
    return true;
}

bool TControl::Showing() const { return Visible && ContainersShow(); }

bool TControl::ShowsEnabled() const { return Enabled && ContainersEnabled(); }

void TControl::LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) {
    auto* container = dynamic_cast<TWinControl*>(AParent);
    if (!container) throw Exception("Control '" + Name + "' is placed in '" + AParent->Name + "', which holds no controls");
    SetParent(container);
    Left = Bounds.Left;
    Top = Bounds.Top;
    Width = Bounds.Width;
    Height = Bounds.Height;
    if (Props.Caption) Caption = Props.Caption;
    if (Props.TabOrder >= 0) TabOrder = Props.TabOrder;
    Align = Props.Align;
}

void TControl::CreatePeer(FormPeer& Form) { peer_ = MakePeer(Form); }

void TControl::BoundsChanged() {
    if (peer_) peer_->SetBounds(BoundsRect());
}

void TControl::CaptionChanged() {
    if (peer_) peer_->SetCaption(Caption);
}

// Below a hidden or disabled container nothing changes on screen.
void TControl::VisibleChanged() {
    if (ContainersShow()) ShowingChanged();
}

void TControl::EnabledChanged() {
    if (ContainersEnabled()) ShowsEnabledChanged();
}

void TControl::ShowingChanged() {
    if (peer_) peer_->SetVisible(Showing());
}

void TControl::ShowsEnabledChanged() {
    if (peer_) peer_->SetEnabled(ShowsEnabled());
}
