#include "VelkMain.h"

#include <memory>
#include <new>

#include "About.h"
#include "Intervals.h"
#include "Layouts.h"

TMain* Main = nullptr;
std::int32_t PauseSeconds = 0;

namespace {

const char* const SettingsKey = "Software\\Brackle\\VelkTime";
const std::int32_t DefaultMPInterval = 180;
const std::int32_t DefaultRBInterval = 1800;
const std::int32_t FullBar = 100;
// A micro-pause reminder left open longer than this counts as a rest break.
const std::int32_t LongPause = 480;
const int SecondsPerMinute = 60;

// Count x 100 / interval, truncated, for Count < Interval. Done in 64 bits:
// an edited interval above 21474836 s would overflow 32-bit arithmetic.
int Percent(std::int32_t Count, std::int32_t Interval) {
    return static_cast<int>(static_cast<std::int64_t>(Count) * FullBar / Interval);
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
    if (!MPTimer->Enabled) {
        // The micro-pause reminder is open: count how long, and keep the
        // rest-break count running.
        ++PauseSeconds;
        ++RBCount;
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
