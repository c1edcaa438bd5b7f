#include "ProgressBarControl.h"

#include "TProgressBar.h"

namespace win32 {

ProgressBarControl::ProgressBarControl(Win32Form& Form, TProgressBar& Bar) : ControlOf(Form, Bar) {
    Attach(CreateChild(PROGRESS_CLASSW, Wide(Bar.Caption), 0));
    SetRange(Bar.Min, Bar.Max);
    SetPosition(Bar.Position);
}

void ProgressBarControl::SetRange(int Min, int Max) {
    if (Min == min_ && Max == max_) return;
    min_ = Min;
    max_ = Max;
    SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(Min), static_cast<LPARAM>(Max));
}

void ProgressBarControl::SetPosition(int Position) {
    if (Position == position_) return;
    position_ = Position;
    SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(Position), 0);
}

}  // namespace win32
