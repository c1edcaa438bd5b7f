/*
 * Runs forms, timers and message boxes against a simulated clock in milliseconds, which jumps from
 * event to event instead of waiting. Step picks the earliest scheduled action or timer tick and
 * runs it; ProcessMessages and RunFor call it in a loop. A message box runs such a loop inside the
 * event that opened it, so boxes nest on the call stack. Simulated user input goes straight to the
 * native handlers, but only where the window could be reached.
 */
#include "SimBackend.h"

#include <algorithm>

#include "Exception.h"
#include "Native.h"
#include "SimTimer.h"
#include "SimWindow.h"
#include "TButton.h"
#include "TForm.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TRadioGroup.h"
#include "TTimer.h"

Backend& CurrentBackend() { return sim::Sim(); }

namespace sim {

SimBackend& Sim() {
    static SimBackend backend;
    return backend;
}

void SimBackend::Reset() {
    now_ = 0;
    seq_ = 0;
    actions_.clear();
    boxes_.clear();
    open_.clear();
    modals_.clear();
    onBox_ = nullptr;
    onModal_ = nullptr;
    onTickBefore_ = nullptr;
    onTickAfter_ = nullptr;
    registry_.Clear();
    active_ = nullptr;
    appMinimized_ = false;
    initialized_ = false;
    OtherInstanceRunning = false;
    ClaimError.clear();
    showRequests_ = 0;
    title_.clear();
}

// A time already past becomes now, and Seq keeps actions of equal time in the order they were
// added: At(50) called at 120 runs at 120, after those already queued for 120.
void SimBackend::At(std::int64_t Time, std::function<void()> Run) {
    actions_.push_back({std::max(Time, now_), seq_++, std::move(Run)});
}

// Nothing runs during a sleep. Running timers are put off by its length, while actions keep their
// time and run late: at 100, with a tick due at 150 and an action at 120, Sleep(200) leads to the
// action at 300 and the tick at 350.
void SimBackend::Sleep(std::int64_t Ms) {
    now_ += Ms;
    for (SimTimer* t : timers_)
        if (t->Running) t->Due += Ms;
}

// Runs one event, or returns false with the clock unmoved when the next one lies after Until. With
// no action queued and no timer running it throws, as a loop waiting on it could never end.
bool SimBackend::Step(std::int64_t Until) {
    auto action = std::min_element(actions_.begin(), actions_.end(), [](const Action& a, const Action& b) {
        return a.Time != b.Time ? a.Time < b.Time : a.Seq < b.Seq;
    });
    SimTimer* timer = nullptr;
    for (SimTimer* t : timers_)  // creation order, so the first found wins a tie
        if (t->Running && (!timer || t->Due < timer->Due)) timer = t;

    bool haveAction = action != actions_.end();
    if (!haveAction && !timer) throw SimAbort{"nothing left to happen at " + std::to_string(now_) + " ms"};
    // An action goes before a tick due at the same time.
    bool runAction = haveAction && (!timer || action->Time <= timer->Due);
    std::int64_t when = runAction ? action->Time : timer->Due;
    if (when > Until) return false;
    now_ = std::max(now_, when);  // an action due during a sleep runs at the wake-up
    if (runAction) {
        // Taken out of the queue before it runs: the action may call At or open a box whose loop
        // steps again, and either can change actions_ and make the iterator invalid.
        auto run = std::move(action->Run);
        actions_.erase(action);
        run();
    } else {
        // Moved on before the handler runs, so that a box opened in the handler waits for the next
        // tick instead of repeating this one: due at 1000 with interval 250, it is next due at
        // 1250.
        timer->Due += timer->Interval;
        TTimer& ticked = timer->Timer;
        if (onTickBefore_) onTickBefore_(ticked);
        native::Tick(ticked);
        // The handler may have deleted its timer, so the pointer is only compared, not followed,
        // until it is found in the list.
        if (onTickAfter_ && std::find(timers_.begin(), timers_.end(), timer) != timers_.end()) onTickAfter_(ticked);
    }
    CheckBoxConditions();
    return true;
}

// A condition must not open a box itself, since open_ would grow under this loop.
void SimBackend::CheckBoxConditions() {
    for (OpenBox& b : open_)
        if (!b.Dismissed && b.When && b.When()) b.Dismissed = true;
}

// Done is asked before each step, so a loop whose end has already come runs no event.
void SimBackend::ProcessMessages(const std::function<bool()>& Done) {
    while (!Done()) {
        if (!Step(Limit)) throw SimAbort{"a message loop was still running at the time limit"};
    }
}

void SimBackend::RunFor(std::int64_t Ms) {
    std::int64_t target = now_ + Ms;
    while (Step(target)) {
    }
    // Events due exactly at the target have run by now. A handler that slept may have carried the
    // clock past it, and it must not go back.
    now_ = std::max(now_, target);
}

int SimBackend::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
    boxes_.push_back({Text, Caption, Flags, now_, -1, DisabledNames(), appMinimized_, 0});
    open_.push_back({boxes_.size() - 1});
    // This box's place in the stack, counted from 1. Boxes opened while it waits lie above it and
    // return first: if it is dismissed at 100 and an inner one at 300, both close at 300.
    std::size_t depth = open_.size();
    Deactivate();  // the box has the focus

    BoxReply reply = onBox_ ? onBox_(boxes_.back()) : BoxReply{};
    open_.back().Button = reply.Button;
    if (reply.When) {
        open_.back().When = reply.When;
        CheckBoxConditions();
    } else {
        std::size_t record = open_.back().Record;
        // Looks the box up by its record number, not its place: DismissBox may have ended it
        // earlier, and another box may stand there by then.
        At(now_ + reply.AfterMs, [this, record, button = reply.Button] {
            for (OpenBox& b : open_)
                if (b.Record == record) {
                    b.Dismissed = true;
                    b.Button = button;
                }
        });
    }
    ProcessMessages([this, depth] { return open_.size() >= depth && open_[depth - 1].Dismissed; });

    OpenBox box = open_[depth - 1];
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(depth - 1));
    boxes_[box.Record].ClosedAt = now_;
    boxes_[box.Record].Result = box.Button;
    return box.Button;
}

// Marks the innermost box still waiting; its MessageBox call returns only when its own loop next
// asks.
bool SimBackend::DismissBox(int Button) {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
        if (!it->Dismissed) {
            it->Dismissed = true;
            it->Button = Button;
            return true;
        }
    return false;
}

bool SimBackend::ClaimInstance() {
    if (!ClaimError.empty()) throw Exception(ClaimError);
    if (!OtherInstanceRunning) return true;
    ++showRequests_;
    return false;
}

// The program's own request: unlike MinimizeApp, the user's, it raises no ApplicationMinimized
// event.
void SimBackend::MinimizeApplication() {
    appMinimized_ = true;
    if (TForm* main = MainForm(); main && active_ == main) Deactivate();
}

void SimBackend::RestoreApplication() {
    appMinimized_ = false;
    if (TForm* main = MainForm()) {
        if (SimWindow* w = WindowOf(main)) w->Visible = true;
    }
}

std::unique_ptr<FormPeer> SimBackend::CreateFormPeer(TForm& Form, FormPeer* Owner) {
    return std::make_unique<SimWindow>(*this, Form, static_cast<SimWindow*>(Owner));
}

std::unique_ptr<TimerPeer> SimBackend::CreateTimerPeer(TTimer& Timer) { return std::make_unique<SimTimer>(*this, Timer); }

// The root key is ignored, so equal paths under different roots open the same simulated key.
std::unique_ptr<RegKeyPeer> SimBackend::OpenRegistryKey(TRootKey, const std::string& Path, bool CanCreate) {
    return registry_.Open(Path, CanCreate);
}

SimWindow* SimBackend::WindowOf(const TForm* Form) {
    // Every form's window in this backend is a SimWindow.
    return Form ? static_cast<SimWindow*>(Form->Peer()) : nullptr;
}

void SimBackend::Deactivate() {
    if (TForm* was = active_) {
        // Cleared before the handler runs, so that a further Deactivate from inside it does
        // nothing.
        active_ = nullptr;
        native::Deactivated(*was);
    }
}

void SimBackend::SwitchAway() { Deactivate(); }

std::vector<std::string> SimBackend::DisabledNames() const {
    std::vector<std::string> names;
    for (TForm* form : Forms())
        if (SimWindow* window = WindowOf(form); window && !window->Enabled) names.push_back(form->Name);
    // Sorted, so that the result does not depend on the order of Forms().
    std::sort(names.begin(), names.end());
    return names;
}

bool SimBackend::CanInput(const TForm* Form) const {
    // A user reaches only a window that is shown, restored and enabled.
    SimWindow* w = WindowOf(Form);
    return w && w->Visible && !(appMinimized_ && Form == MainForm()) && w->Enabled;
}

// The result tells whether the click was delivered, not what the handler did. The button's own
// state counts as well as its window's.
bool SimBackend::Click(TButton* Button) {
    if (!CanInput(Button->ParentForm())) return false;
    if (!ShownOf(Button).Visible || !ShownOf(Button).Enabled) return false;
    native::Click(*Button);
    return true;
}

bool SimBackend::Choose(TMenuItem* Item) {
    TForm* form = Item->ParentForm();
    if (!CanInput(form)) return false;
    native::Click(*Item);
    return true;
}

bool SimBackend::Select(TRadioGroup* Group, int Index) {
    if (!CanInput(Group->ParentForm())) return false;
    native::Select(*Group, Index);
    return true;
}

bool SimBackend::PressKey(TForm* Form, TDialogKey Key, TButton* Focused) {
    if (!CanInput(Form)) return false;
    native::Key(*Form, Key, Focused);
    return true;
}

bool SimBackend::CloseWindow(TForm* Form) {
    if (!CanInput(Form)) return false;
    native::Close(*Form);
    return true;
}

bool SimBackend::MinimizeApp() {
    if (!CanInput(MainForm())) return false;
    // Set before the events, so that their handlers already find the application minimized.
    appMinimized_ = true;
    Deactivate();
    native::ApplicationMinimized();
    return true;
}

void SimBackend::RestoreApp() {
    RestoreApplication();
    native::ApplicationRestored();
    // A restored window gets the focus, as on a real desktop.
    if (TForm* main = MainForm(); main && IsEnabled(main)) {
        active_ = main;
        native::Activated(main);
    }
}

bool SimBackend::IsVisible(const TForm* Form) const {
    SimWindow* w = WindowOf(Form);
    return w && w->Visible && !(appMinimized_ && Form == MainForm());
}

bool SimBackend::IsEnabled(const TForm* Form) const {
    SimWindow* w = WindowOf(Form);
    return w && w->Enabled;
}

std::string SimBackend::OwnerOf(const TForm* Form) const {
    SimWindow* w = WindowOf(Form);
    return w && w->OwnerWindow ? w->OwnerWindow->Form.Name : "";
}

std::vector<std::string> SimBackend::DescriptionOf(const TForm* Form) const {
    SimWindow* w = WindowOf(Form);
    return w ? w->Description : std::vector<std::string>();
}

std::string SimBackend::WindowCaption(const TForm* Form) const {
    SimWindow* w = WindowOf(Form);
    return w ? w->Caption : std::string();
}

// The reference points into the peer and lasts no longer than it does; a null control or one
// without a peer gives the shared default state.
const Shown& SimBackend::ShownOf(const TControl* Control) const {
    static const Shown none{};
    // Every control peer in this backend is a SimControl.
    auto* peer = Control ? dynamic_cast<const SimControl*>(Control->Peer()) : nullptr;
    return peer ? peer->State : none;
}

}  // namespace sim
