#include "TApplication.h"

#include <algorithm>

#include "Backend.h"
#include "Constants.h"
#include "TForm.h"

TApplication* Application = new TApplication;

TApplication::TApplication() : TComponent(nullptr) { CurrentBackend().Attach(this); }

TApplication::~TApplication() {
    // Forms are owned here; delete them while the application still stands.
    while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
    CurrentBackend().Attach(nullptr);
}

const std::vector<TForm*>& Backend::Forms() const {
    static const std::vector<TForm*> none;
    return host_ ? host_->Forms() : none;
}

void TApplication::Initialize() {
    CurrentBackend().Initialize();
    // A second start only wakes the copy that runs: two pairs of timers
    // would bring every reminder twice.
    if (!CurrentBackend().ClaimInstance()) terminated_ = true;
}

void TApplication::TitleChanged() { CurrentBackend().TitleChanged(Title); }

void TApplication::Run() {
    ShowMainForm();
    CurrentBackend().ProcessMessages([this] { return terminated_; });
}

void TApplication::ShowMainForm() {
    if (!mainForm_) return;
    if (mainForm_->WindowState == wsMinimized) {
        mainForm_->Visible = true;
        Minimize();
    } else {
        mainForm_->Show();
    }
}

void TApplication::Terminate() { terminated_ = true; }

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
    // Every box says whose it is: an error at start-up (a refused folder,
    // say) comes before the title is set.
    std::string caption = !Caption.empty() ? Caption : !Title.Get().empty() ? Title.Get() : CurrentBackend().ProgramName();
    TForm* previous = activeForm_;
    auto disabled = DisableTaskWindows(nullptr);
    int result = CurrentBackend().MessageBox(Text, caption, Flags);
    EnableTaskWindows(disabled);
    Reactivate(previous);
    return result;
}

void TApplication::ShowException(const Exception* E) {
    std::string msg = E ? E->Message : std::string();
    if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += '.';
    MessageBox(msg, Title, MB_OK | MB_ICONSTOP);
}

void TApplication::Minimize() {
    minimized_ = true;
    CurrentBackend().MinimizeApplication();
}

void TApplication::Restore() {
    minimized_ = false;
    CurrentBackend().RestoreApplication();
}

void TApplication::BringToFront() {
    if (!mainForm_) return;
    if (minimized_) Restore();
    // A dialog open over the main form keeps the activation; under an open
    // box every form is disabled and the box stays in front.
    TForm* target = activeForm_ && activeForm_->Enabled ? activeForm_ : mainForm_;
    if (target->Enabled) Reactivate(target);
}

void TApplication::AddForm(TForm* Form) { forms_.push_back(Form); }

void TApplication::RemoveForm(TForm* Form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), Form), forms_.end());
    if (activeForm_ == Form) activeForm_ = nullptr;
    if (mainForm_ == Form) mainForm_ = nullptr;
}

std::vector<TForm*> TApplication::DisableTaskWindows(TForm* Except) {
    // Hidden windows too: restoring the application must not give the user a
    // live main window behind an open reminder.
    std::vector<TForm*> disabled;
    for (TForm* f : forms_) {
        if (f == Except || !f->Enabled) continue;
        f->Enabled = false;
        disabled.push_back(f);
    }
    return disabled;
}

void TApplication::EnableTaskWindows(const std::vector<TForm*>& Forms) {
    for (TForm* f : Forms)
        if (std::find(forms_.begin(), forms_.end(), f) != forms_.end()) f->Enabled = true;
}

void TApplication::Reactivate(TForm* Form) {
    if (!Form || std::find(forms_.begin(), forms_.end(), Form) == forms_.end() || !Form->Visible) return;
    activeForm_ = Form;
    if (Form->Peer() && !(minimized_ && Form == mainForm_)) Form->Peer()->Activate();
}
