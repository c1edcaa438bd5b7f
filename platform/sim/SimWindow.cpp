#include "SimWindow.h"

#include "SimBackend.h"
#include "TForm.h"
#include "TProgressBar.h"
#include "TRadioGroup.h"

namespace sim {

namespace {

void ForEachControl(TWinControl& Parent, const std::function<void(TControl&)>& Fn) {
    for (int i = 0; i < Parent.ControlCount(); ++i) {
        TControl* c = Parent.Controls(i);
        Fn(*c);
        if (auto* w = dynamic_cast<TWinControl*>(c)) ForEachControl(*w, Fn);
    }
}

}  // namespace

SimWindow::SimWindow(SimBackend& Owner, TForm& AForm) : Form(AForm), owner_(Owner) {
    owner_.windows_[&Form] = this;
    Caption = Form.Caption;
    Enabled = Form.Enabled;
    ForEachControl(Form, [this](TControl& c) { Capture(c); });
}

SimWindow::~SimWindow() {
    owner_.windows_.erase(&Form);
    ForEachControl(Form, [this](TControl& c) { owner_.shown_.erase(&c); });
    if (owner_.active_ == &Form) owner_.active_ = nullptr;
}

void SimWindow::Show(bool AModal) {
    Visible = true;
    Modal = AModal;
    if (AModal) {
        owner_.modals_.push_back({Form.Name, owner_.now_, -1, owner_.DisabledNames()});
        if (owner_.onModal_) owner_.onModal_(Form);
    }
}

void SimWindow::Hide() {
    if (Modal) {
        for (auto it = owner_.modals_.rbegin(); it != owner_.modals_.rend(); ++it)
            if (it->Form == Form.Name && it->ClosedAt < 0) {
                it->ClosedAt = owner_.now_;
                break;
            }
    }
    Visible = false;
    Modal = false;
    if (owner_.active_ == &Form) owner_.active_ = nullptr;
}

void SimWindow::Activate() {
    if (Visible) owner_.active_ = &Form;
}

void SimWindow::Changed(TControl& Control) {
    if (&Control == &Form) {
        Caption = Form.Caption;
        Enabled = Form.Enabled;
        return;
    }
    Capture(Control);
}

void SimWindow::Capture(TControl& Control) {
    Shown& s = owner_.shown_[&Control];
    s.Caption = Control.Caption;
    s.Enabled = Control.Enabled;
    if (auto* bar = dynamic_cast<TProgressBar*>(&Control)) s.Position = bar->Position;
    if (auto* group = dynamic_cast<TRadioGroup*>(&Control)) s.ItemIndex = group->ItemIndex;
    ++s.Updates;
}

}  // namespace sim
