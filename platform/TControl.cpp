#include "TControl.h"

#include "Exception.h"
#include "Layout.h"
#include "TForm.h"
#include "TWinControl.h"

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* AParent) {
    if (parent_ == AParent) return;
    if (parent_) parent_->RemoveControl(this);
    parent_ = AParent;
    if (parent_) parent_->InsertControl(this);
}

TForm* TControl::ParentForm() const { return parent_ ? parent_->ParentForm() : nullptr; }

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

void TControl::Changed() {
    if (TForm* form = ParentForm()) form->ControlChanged(*this);
}
