#include "SingleInstance.h"

#include "Exception.h"

namespace win32 {

namespace {

// The program's id: the names below are the program's alone. Local\ keeps
// the guard to this user's session.
const wchar_t* const MutexName = L"Local\\Brackle.VelkTime.Instance";
const wchar_t* const ShowMessageName = L"Brackle.VelkTime.ShowRequested";

// How long a start waits for a copy that holds the guard but has no window
// any more: it is ending, and this start then takes over.
const DWORD EndingCopyMs = 10000;

// The application window of another copy, or null.
HWND FindOther(const wchar_t* WindowClass, HWND Own) {
    for (HWND h = FindWindowExW(nullptr, nullptr, WindowClass, nullptr); h;
         h = FindWindowExW(nullptr, h, WindowClass, nullptr)) {
        DWORD pid = 0;
        if (h != Own && GetWindowThreadProcessId(h, &pid) && pid != GetCurrentProcessId()) return h;
    }
    return nullptr;
}

}  // namespace

bool SingleInstance::Claim(const wchar_t* WindowClass, HWND Own) {
    show_ = RegisterWindowMessageW(ShowMessageName);
    if (!show_) throw Exception("Cannot register the window message of VelkTime");
    // The first copy owns the mutex, so that a start which meets a copy on
    // its way out can wait for it to end.
    mutex_ = CreateMutexW(nullptr, TRUE, MutexName);
    if (!mutex_) throw Exception("Cannot create the guard against a second copy of VelkTime");
    if (GetLastError() != ERROR_ALREADY_EXISTS) return true;

    // The first copy makes its application window before it takes the
    // guard, so the window is there unless that copy is ending.
    if (HWND other = FindOther(WindowClass, Own)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(other, &pid);
        // This start is the user's latest action: let the first copy come to
        // the front. Where Windows refuses, its taskbar entry flashes instead,
        // which is no failure.
        AllowSetForegroundWindow(pid);
        if (!PostMessageW(other, show_, 0, 0)) throw Exception("Cannot reach the copy of VelkTime that is running");
        // Not held while this copy ends, so the next start sees only the first.
        CloseHandle(mutex_);
        mutex_ = nullptr;
        return false;
    }
    switch (WaitForSingleObject(mutex_, EndingCopyMs)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
        return true;
    case WAIT_TIMEOUT:
        throw Exception("Another copy of VelkTime is running but does not answer");
    default:
        throw Exception("Cannot wait for the copy of VelkTime that is ending");
    }
}

}  // namespace win32
