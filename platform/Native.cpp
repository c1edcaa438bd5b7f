#include "Native.h"

#include "TApplication.h"
#include "TButton.h"
#include "TForm.h"
#include "TMenuItem.h"
#include "TRadioGroup.h"
#include "TTimer.h"

namespace native {

void ShowError(const std::exception& E) {
    if (auto* e = dynamic_cast<const Exception*>(&E)) {
        Application->ShowException(e);
    } else {
        Exception wrapped(E.what());
        Application->ShowException(&wrapped);
    }
}

void Click(TButton& Button) {
    Guard([&] { Button.Click(); });
}

void Click(TMenuItem& Item) {
    Guard([&] { Item.Click(); });
}

void Select(TRadioGroup& Group, int Index) {
    Guard([&] { Group.ItemIndex = Index; });
}

void Key(TForm& Form, TDialogKey Key, TButton* Focused) {
    Guard([&] {
        // A focused push button takes Enter itself, as in every dialog;
        // anywhere else Enter presses the form's default button.
        if (Key == TDialogKey::Enter && Focused && Focused->Enabled && Focused->ParentForm() == &Form) {
            Focused->Click();
            return;
        }
        for (int i = 0; i < Form.ComponentCount(); ++i) {
            auto* b = dynamic_cast<TButton*>(Form.Components(i));
            if (b && b->Enabled && (Key == TDialogKey::Enter ? b->Default : b->Cancel)) {
                b->Click();
                return;
            }
        }
    });
}

void Close(TForm& Form) {
    Guard([&] { Form.Close(); });
}

void Tick(TTimer& Timer) {
    Guard([&] { Timer.Timer(); });
}

void Activated(TForm* Form) { Application->activeForm_ = Form; }

void Deactivated(TForm& Form) {
    if (Application->activeForm_ == &Form) Application->activeForm_ = nullptr;
}

void ApplicationMinimized() { Application->minimized_ = true; }

void ApplicationRestored() { Application->minimized_ = false; }

void ApplicationActivated() {
    Guard([] {
        if (!Application->Minimized()) Application->BringToFront();
    });
}

void ShowRequested() {
    Guard([] { Application->BringToFront(); });
}

}  // namespace native
