#include "TButton.h"

#include "Layout.h"
#include "TForm.h"

void TButton::Click() {
    if (TForm* form = ParentForm(); form && ModalResult != mrNone) form->ModalResult = ModalResult;
    if (OnClick) OnClick(this);
}

void TButton::LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) {
    TControl::LoadLayout(AParent, Bounds, Props);
    Default = Props.Default;
    Cancel = Props.Cancel;
    ModalResult = Props.ModalResult;
}
