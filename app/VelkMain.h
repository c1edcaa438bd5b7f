#ifndef APP_VELKMAIN_H
#define APP_VELKMAIN_H

#include <cstdint>

#include "Vcl.h"

// The main window: two bars that fill towards the next micro-pause and rest
// break, the timers that drive them, and the stored intervals.
class TMain : public TForm {
public:  // bound by the form layout
    TTimer* MPTimer = nullptr;
    TProgressBar* MPProgressBar = nullptr;
    TLabel* Label1 = nullptr;
    TProgressBar* RBProgressBar = nullptr;
    TLabel* Label2 = nullptr;
    TTimer* RBTimer = nullptr;
    TMainMenu* MainMenu = nullptr;
    TMenuItem* Settings = nullptr;
    TMenuItem* SettingsIntervals = nullptr;
    TMenuItem* Help = nullptr;
    TMenuItem* HelpAbout = nullptr;
    TButton* Reset = nullptr;
    TBevel* Bevel1 = nullptr;

    void MPTimerTimer(TObject* Sender);
    void RBTimerTimer(TObject* Sender);
    void ResetClick(TObject* Sender);
    void SettingsIntervalsClick(TObject* Sender);
    void HelpAboutClick(TObject* Sender);

public:
    // Ticks counted towards each reminder, and the intervals in seconds.
    std::int32_t MPCount = 0;
    std::int32_t RBCount = 0;
    std::int32_t MPInterval = 0;
    std::int32_t RBInterval = 0;

    explicit TMain(TComponent* Owner);
    const char* ClassName() const override { return "TMain"; }

    void ResetCounters();
    void GetIntervals(int& MPMinutes, int& RBMinutes);
    void SetIntervals(int MPMinutes, int RBMinutes);
    void SaveSettings();
};

extern TMain* Main;

// Rest-break ticks that came while the micro-pause reminder was open.
extern std::int32_t PauseSeconds;

#endif
