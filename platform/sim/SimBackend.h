#ifndef PLATFORM_SIM_SIMBACKEND_H
#define PLATFORM_SIM_SIMBACKEND_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Backend.h"
#include "SimControl.h"
#include "SimRegistry.h"
#include "Types.h"

class TButton;
class TControl;
class TForm;
class TMenuItem;
class TRadioGroup;
class TTimer;

namespace sim {

class SimTimer;
class SimWindow;

// Thrown when a scripted run can go no further: nothing is left to happen,
// or virtual time passed the limit with a modal loop still open. Not an
// std::exception, so the program's own error handling lets it through.
struct SimAbort {
    std::string Why;
};

struct BoxRecord {
    std::string Text, Caption;
    int Flags = 0;
    std::int64_t ShownAt = 0;
    std::int64_t ClosedAt = -1;
    std::vector<std::string> DisabledWindows;  // names of forms disabled when it appeared
    bool AppMinimized = false;
    int Result = 0;
};

struct ModalRecord {
    std::string Form;
    std::int64_t ShownAt = 0;
    std::int64_t ClosedAt = -1;
    std::vector<std::string> DisabledWindows;
    std::string Over;  // the form it was shown over, "" for none
};

// How the scripted user answers a message box: press Button after AfterMs
// of virtual time, or as soon as When holds if given.
struct BoxReply {
    std::int64_t AfterMs = 0;
    std::function<bool()> When;
    int Button = 1;
};


// A window system in memory with a virtual clock, for tests: timers fire
// when due (in creation order on a tie, after scheduled actions), modal
// loops go on dispatching them, and a scripted user answers boxes and acts
// on controls only where a real user could.
class SimBackend : public Backend {
public:
    // Starts over at time 0 with nothing scheduled and an empty registry.
    void Reset();

    std::int64_t Now() const { return now_; }
    // Runs the top-level loop until Ms of virtual time have passed.
    void RunFor(std::int64_t Ms);
    void At(std::int64_t Time, std::function<void()> Action);
    void After(std::int64_t Delay, std::function<void()> Action) { At(now_ + Delay, std::move(Action)); }
    // The computer sleeps for Ms, as from a scheduled action: the clock
    // moves on, the timers stand still (each running one ticks Ms later
    // than it would have), and scheduled actions that fell due meanwhile
    // run at the wake-up.
    void Sleep(std::int64_t Ms);
    // Called just before and just after every timer tick is dispatched
    // (after: once its handler, and any modal loop it opened, returned).
    void OnTick(std::function<void(TTimer&)> Before, std::function<void(TTimer&)> After) {
        onTickBefore_ = std::move(Before);
        onTickAfter_ = std::move(After);
    }

    // The user's answer to each message box; by default OK at once.
    void OnMessageBox(std::function<BoxReply(const BoxRecord&)> Reply) { onBox_ = std::move(Reply); }
    // Called when a form is shown modally; schedule the user's actions there.
    void OnModalForm(std::function<void(TForm&)> Handler) { onModal_ = std::move(Handler); }

    const std::vector<BoxRecord>& Boxes() const { return boxes_; }
    const std::vector<ModalRecord>& Modals() const { return modals_; }
    bool BoxOpen() const { return !open_.empty(); }
    // Presses a button of the topmost open box.
    bool DismissBox(int Button = 1);

    // The user's input. Each returns false, and does nothing, where the
    // window it needs is hidden, disabled or minimized.
    bool Click(TButton* Button);
    bool Choose(TMenuItem* Item);
    bool Select(TRadioGroup* Group, int Index);
    // Focused: the button the keyboard focus is on, if any.
    bool PressKey(TForm* Form, TDialogKey Key, TButton* Focused = nullptr);
    // The user goes to another program's window: ours loses the activation.
    void SwitchAway();
    bool CloseWindow(TForm* Form);
    bool MinimizeApp();
    void RestoreApp();

    // The screen as the user sees it.
    bool AppMinimized() const { return appMinimized_; }
    bool IsVisible(const TForm* Form) const;
    bool IsEnabled(const TForm* Form) const;
    std::string WindowCaption(const TForm* Form) const;
    // The form whose window the backend was told a form's window belongs
    // to, "" for none.
    std::string OwnerOf(const TForm* Form) const;
    // The names of the labels a screen reader describes a window by.
    std::vector<std::string> DescriptionOf(const TForm* Form) const;
    TForm* ActiveWindow() const { return active_; }
    const Shown& ShownOf(const TControl* Control) const;
    std::string Title() const { return title_; }
    int WindowCount() const { return windows_; }

    SimRegistry& Registry() { return registry_; }

    // Another copy of the program already runs in this session; each start
    // that found it asked it to show its main window once.
    bool OtherInstanceRunning = false;
    // Not empty: claiming fails with this message (a refused folder).
    std::string ClaimError;
    int ShowRequestsSent() const { return showRequests_; }

    // Backend
    void Initialize() override { initialized_ = true; }
    bool ClaimInstance() override;
    void TitleChanged(const std::string& Title) override { title_ = Title; }
    std::string ProgramName() const override { return "VelkTime"; }
    std::unique_ptr<FormPeer> CreateFormPeer(TForm& Form, FormPeer* Owner) override;
    std::unique_ptr<TimerPeer> CreateTimerPeer(TTimer& Timer) override;
    // The virtual clock, which a Sleep moves on as well.
    std::int64_t BootTimeMs() override { return now_; }
    void ProcessMessages(const std::function<bool()>& Done) override;
    int MessageBox(const std::string& Text, const std::string& Caption, int Flags) override;
    void MinimizeApplication() override;
    void RestoreApplication() override;
    std::unique_ptr<RegKeyPeer> OpenRegistryKey(TRootKey Root, const std::string& Path, bool CanCreate) override;

    bool Initialized() const { return initialized_; }

private:
    friend class SimTimer;
    friend class SimWindow;

    struct Action {
        std::int64_t Time;
        std::uint64_t Seq;
        std::function<void()> Run;
    };
    struct OpenBox {
        std::size_t Record;
        bool Dismissed = false;
        std::function<bool()> When;
        int Button = 1;
    };

    // Runs the next event; false when none is due by Until.
    bool Step(std::int64_t Until);
    void CheckBoxConditions();
    bool CanInput(const TForm* Form) const;
    std::vector<std::string> DisabledNames() const;
    static SimWindow* WindowOf(const TForm* Form);
    void Deactivate();

    // A modal loop still open past this virtual time aborts the run.
    static constexpr std::int64_t Limit = 7LL * 24 * 3600 * 1000;

    std::int64_t now_ = 0;
    std::uint64_t seq_ = 0;
    std::vector<Action> actions_;
    std::vector<SimTimer*> timers_;
    int windows_ = 0;
    std::vector<BoxRecord> boxes_;
    std::vector<OpenBox> open_;
    std::vector<ModalRecord> modals_;
    std::function<BoxReply(const BoxRecord&)> onBox_;
    std::function<void(TForm&)> onModal_;
    std::function<void(TTimer&)> onTickBefore_, onTickAfter_;
    SimRegistry registry_;
    TForm* active_ = nullptr;
    bool appMinimized_ = false;
    bool initialized_ = false;
    int showRequests_ = 0;
    std::string title_;
};

SimBackend& Sim();

}  // namespace sim

#endif
