#include "SimWindow.h"

#include "SimBackend.h"
#include "SimImage.h"
#include "SimProgressBar.h"
#include "SimRadioGroup.h"
#include "TBevel.h"
#include "TButton.h"
#include "TForm.h"
#include "TImage.h"
#include "TLabel.h"
#include "TPanel.h"

namespace sim {

SimWindow::SimWindow(SimBackend& Owner, TForm& AForm, SimWindow* AOwnerWindow)
    : Form(AForm), OwnerWindow(AOwnerWindow), owner_(Owner) {
    ++owner_.windows_;
    Caption = Form.Caption;
    Enabled = Form.Enabled;
}

SimWindow::~SimWindow() {
    --owner_.windows_;
    if (owner_.active_ == &Form) owner_.active_ = nullptr;
}

std::unique_ptr<ControlPeer> SimWindow::Create(TButton& Button) {
    return std::make_unique<SimPeer<ControlPeer>>(Button);
}

std::unique_ptr<ControlPeer> SimWindow::Create(TLabel& Label) { return std::make_unique<SimPeer<ControlPeer>>(Label); }

std::unique_ptr<ControlPeer> SimWindow::Create(TBevel& Bevel) { return std::make_unique<SimPeer<ControlPeer>>(Bevel); }

std::unique_ptr<ImagePeer> SimWindow::Create(TImage& Image) { return std::make_unique<SimImage>(Image); }

std::unique_ptr<ControlPeer> SimWindow::Create(TPanel& Panel) { return std::make_unique<SimPeer<ControlPeer>>(Panel); }

std::unique_ptr<ProgressBarPeer> SimWindow::Create(TProgressBar& Bar) { return std::make_unique<SimProgressBar>(Bar); }

std::unique_ptr<RadioGroupPeer> SimWindow::Create(TRadioGroup& Group) { return std::make_unique<SimRadioGroup>(Group); }

void SimWindow::NameByHeading(TControl& Control, TLabel& Heading) {
    if (auto* shown = dynamic_cast<SimControl*>(Control.Peer())) shown->State.Heading = Heading.Name;
}

void SimWindow::DescribeBy(const std::vector<TLabel*>& Labels) {
    for (const TLabel* l : Labels) Description.push_back(l->Name);
}

void SimWindow::Show(bool AModal, FormPeer* Over) {
    Visible = true;
    Modal = AModal;
    if (AModal) {
        std::string over = Over ? static_cast<SimWindow*>(Over)->Form.Name : "";
        owner_.modals_.push_back({Form.Name, owner_.now_, -1, owner_.DisabledNames(), over});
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

}  // namespace sim
