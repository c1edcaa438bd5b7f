#include "VelkMain.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "About.h"
#include "Identity.h"
#include "Intervals.h"
#include "Layouts.h"

TMain* Main = nullptr;
std::int32_t PauseSeconds = 0;

namespace {

const char* const SettingsKey = identity::SettingsKey;
const std::int32_t DefaultMPInterval = 180;
const std::int32_t DefaultRBInterval = 1800;
const std::int32_t FullBar = 100;
// A micro-pause reminder left open longer than this counts as a rest break.
const std::int32_t LongPause = 480;
const int SecondsPerMinute = 60;
const std::int64_t MsPerSecond = 1000;

// Count x 100 / interval, truncated, for Count < Interval. Done in 64 bits:
// an edited interval above 21474836 s would overflow 32-bit arithmetic.
int Percent(std::int32_t Count, std::int32_t Interval) {
    return static_cast<int>(static_cast<std::int64_t>(Count) * FullBar / Interval);
}

// Pause plus the whole seconds of a gap between two ticks, kept within 32
// bits however long the computer slept.
std::int32_t WithGap(std::int32_t Pause, std::int64_t GapMs) {
    std::int64_t sum = Pause + GapMs / MsPerSecond;
    return static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

TMain::TMain(TComponent* Owner) : TForm(Owner) {
    InitializeComponent(forms::MainLayout());

    std::unique_ptr<TRegistry> Reg(new (std::nothrow) TRegistry);
    if (!Reg) {
        Application->Terminate();
    } else if (Reg->OpenKey(SettingsKey, false)) {
        MPInterval = Reg->ReadInteger("MPInterval");
        RBInterval = Reg->ReadInteger("RBInterval");
    } else {
        MPInterval = DefaultMPInterval;
        RBInterval = DefaultRBInterval;
        SaveSettings();
    }
    Reg.reset();

    ResetCounters();
}

void TMain::ResetCounters() {
    MPCount = 0;
    MPProgressBar->Position = 0;
    RBCount = 0;
    RBProgressBar->Position = 0;
}

void TMain::GetIntervals(int& MPMinutes, int& RBMinutes) {
    MPMinutes = MPInterval / SecondsPerMinute;
    RBMinutes = RBInterval / SecondsPerMinute;
}

void TMain::SetIntervals(int MPMinutes, int RBMinutes) {
    MPInterval = MPMinutes * SecondsPerMinute;
    RBInterval = RBMinutes * SecondsPerMinute;
    ResetCounters();
    SaveSettings();
}

void TMain::SaveSettings() {
    std::unique_ptr<TRegistry> Reg(new TRegistry);
    Reg->OpenKey(SettingsKey, true);
    Reg->WriteInteger("MPInterval", MPInterval);
    Reg->WriteInteger("RBInterval", RBInterval);
}

void TMain::MPTimerTimer(TObject*) {
    if (MPCount < MPInterval) {
        ++MPCount;
        MPProgressBar->Position = Percent(MPCount, MPInterval);
        return;
    }
    MPCount = 0;
    MPProgressBar->Position = 0;
    MPTimer->Enabled = false;
    Application->MessageBox("Micro-pause", "VelkTime", MB_SYSTEMMODAL);
    MPTimer->Enabled = true;
}

void TMain::RBTimerTimer(TObject*) {
    // The timers stand still while the computer sleeps, so a rest-break
    // tick that comes more than the long pause after the previous one, on
    // the clock that runs on through sleep, ends a sleep. The gap starts
    // again whenever RBTimer is enabled: the time a rest-break reminder
    // was open is not a sleep.
    std::int64_t Gap = RBTimer->TickGapMs();
    bool Slept = Gap > LongPause * MsPerSecond;
    if (!MPTimer->Enabled) {
        // The micro-pause reminder is open: count how long, and keep the
        // rest-break count running. A sleep meanwhile counts in full, so
        // that dismissing the reminder afterwards settles a rest break.
        PauseSeconds = Slept ? WithGap(PauseSeconds, Gap) : PauseSeconds + 1;
        ++RBCount;
        return;
    }
    if (Slept) {
        // Away from the computer longer than the long pause: a rest break
        // taken, as a long micro-pause is. Both counts restart, no reminder.
        PauseSeconds = 0;
        ResetCounters();
        return;
    }
    if (PauseSeconds > LongPause) {
        PauseSeconds = 0;
        ResetCounters();
        return;
    }
    PauseSeconds = 0;
    if (RBCount < RBInterval) {
        ++RBCount;
        RBProgressBar->Position = Percent(RBCount, RBInterval);
        return;
    }
    RBProgressBar->Position = FullBar;
    // Both off, so that nothing ticks while the rest-break reminder is open.
    MPTimer->Enabled = false;
    RBTimer->Enabled = false;
    Application->MessageBox("Rest break", "VelkTime", MB_SYSTEMMODAL);
    ResetCounters();
    MPTimer->Enabled = true;
    RBTimer->Enabled = true;
}

void TMain::ResetClick(TObject*) { ResetCounters(); }

void TMain::SettingsIntervalsClick(TObject*) {
    std::unique_ptr<TIntervalsDlg> Dlg(new TIntervalsDlg(this));
    Dlg->ShowModal();
}

void TMain::HelpAboutClick(TObject*) {
    std::unique_ptr<TAboutBox> Box(new TAboutBox(this));
    Box->ShowModal();
}
