#ifndef PLATFORM_WIN32_WIN32TIMER_H
#define PLATFORM_WIN32_WIN32TIMER_H

#include "Win.h"

#include "Backend.h"

class TTimer;

namespace win32 {

class Win32Backend;

// A window timer of the application window, known by its own id; a tick
// still queued after Stop finds no running timer and is dropped.
class Win32Timer : public TimerPeer {
public:
    Win32Timer(Win32Backend& Owner, TTimer& Timer);
    ~Win32Timer() override;

    void Start(unsigned IntervalMs) override;
    void Stop() override;

    TTimer& Timer;
    bool Running = false;

private:
    Win32Backend& owner_;
    UINT_PTR id_;
};

}  // namespace win32

#endif
