#include "SingleInstance.h"

#include "Exception.h"
#include "Identity.h"

namespace win32 {

namespace {

const wchar_t* const MutexName = identity::InstanceMutex;
const wchar_t* const ShowMessageName = identity::ShowMessage;

// The application window of another copy and that copy's process, or null.
HWND FindOther(const wchar_t* WindowClass, HWND Own, DWORD& Pid) {
    for (HWND h = FindWindowExW(nullptr, nullptr, WindowClass, nullptr); h;
         h = FindWindowExW(nullptr, h, WindowClass, nullptr)) {
        Pid = 0;
        if (h != Own && GetWindowThreadProcessId(h, &Pid) && Pid != GetCurrentProcessId()) return h;
    }
    return nullptr;
}

}  // namespace

bool SingleInstance::Claim(const wchar_t* WindowClass, HWND Own) {
    show_ = RegisterWindowMessageW(ShowMessageName);
    if (!show_) throw Exception("Cannot register the window message of VelkTime");
    mutex_ = CreateMutexW(nullptr, FALSE, MutexName);
    if (!mutex_) throw Exception("Cannot create the guard against a second copy of VelkTime");
    if (GetLastError() != ERROR_ALREADY_EXISTS) return true;

    // The first copy makes its application window before it takes the
    // guard and keeps it to its end, so the window is there unless that
    // copy is on its way out; then this one is the copy that runs on, and
    // its handle keeps the guard for the next start.
    DWORD pid = 0;
    if (HWND other = FindOther(WindowClass, Own, pid)) {
        // This start is the user's latest action: let the first copy come to
        // the front. Where Windows refuses, its taskbar entry flashes instead,
        // which is no failure.
        AllowSetForegroundWindow(pid);
        if (!PostMessageW(other, show_, 0, 0)) throw Exception("Cannot reach the copy of VelkTime that is running");
        // Not held while this copy ends, so the next start sees only the first.
        if (!CloseHandle(mutex_)) throw Exception("Cannot let go of the guard against a second copy of VelkTime");
        mutex_ = nullptr;
        return false;
    }
    return true;
}

}  // namespace win32
