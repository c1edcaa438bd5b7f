#include "AppWindow.h"

#include "Exception.h"
#include "Identity.h"
#include "Native.h"
#include "Win32Backend.h"

namespace win32 {

namespace {

// Posted to the application window to hand its activation on to a form.
const UINT WM_APP_FOCUSFORM = WM_APP + 1;

bool OfThisProgram(HWND Window) {
    DWORD pid = 0;
    return Window && GetWindowThreadProcessId(Window, &pid) && pid == GetCurrentProcessId();
}

}  // namespace

const wchar_t* const AppWindow::ClassName = identity::AppWindowClass;

void AppWindow::Create(const std::wstring& Title) {
    HICON icon = owner_.AppIcon();
    BaseWindow::RegisterClass(ClassName, nullptr, icon, icon);
    // Zero-sized and unowned: it is the one window with a taskbar entry.
    int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
    // It also receives the timers' ticks: without it no reminder would
    // ever come.
    if (!BaseWindow::Create(0, ClassName, Title, WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                            x, y, 0, 0, nullptr, nullptr))
        throw Exception("Cannot create the application window");
}

LRESULT AppWindow::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    // A second start of the program asks this copy to show itself.
    if (owner_.IsShowRequest(Msg)) {
        native::ShowRequested();
        return 0;
    }
    switch (Msg) {
    case WM_TIMER:
        owner_.Tick(WParam);
        return 0;
    case WM_SYSCOMMAND:
        if (SysCommand(WParam)) return 0;
        break;
    case WM_CLOSE:
        // Closing the taskbar entry closes the main form.
        owner_.UserClose();
        return 0;
    case WM_ACTIVATE:
        // From the taskbar, the activation goes on to a form. One handed
        // back by a box of ours as it closes is the layer's to place (none,
        // when the user was in another program as it opened).
        if (LOWORD(WParam) != WA_INACTIVE && !owner_.Minimized() && !OfThisProgram(reinterpret_cast<HWND>(LParam)))
            PostMessageW(Handle(), WM_APP_FOCUSFORM, 0, 0);
        return 0;
    case WM_APP_FOCUSFORM:
        native::ApplicationActivated();
        return 0;
    }
    return BaseWindow::HandleMessage(Msg, WParam, LParam);
}

bool AppWindow::SysCommand(WPARAM Command) {
    switch (Command & 0xFFF0) {
    case SC_MINIMIZE:
        owner_.UserMinimize();
        return true;
    case SC_RESTORE:
        if (!owner_.Minimized()) return false;
        owner_.UserRestore();
        return true;
    case SC_MAXIMIZE:
        return true;
    }
    return false;
}

}  // namespace win32
