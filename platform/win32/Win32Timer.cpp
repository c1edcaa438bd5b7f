#include "Win32Timer.h"

#include "Exception.h"
#include "Win32Backend.h"

namespace win32 {

Win32Timer::Win32Timer(Win32Backend& Owner, TTimer& ATimer) : Timer(ATimer), owner_(Owner), id_(Owner.AddTimer(this)) {}

Win32Timer::~Win32Timer() {
    Stop();
    owner_.RemoveTimer(id_);
}

void Win32Timer::Start(unsigned IntervalMs) {
    // SetTimer on a running id restarts its period, so the first tick comes
    // one full interval from now.
    if (!SetTimer(owner_.AppHandle(), id_, IntervalMs, nullptr)) throw Exception("Not enough timers available");
    Running = true;
}

void Win32Timer::Stop() {
    if (Running) KillTimer(owner_.AppHandle(), id_);
    Running = false;
}

}  // namespace win32
