#ifndef PLATFORM_WIN32_APPWINDOW_H
#define PLATFORM_WIN32_APPWINDOW_H

#include "Win.h"

#include <string>

#include "BaseWindow.h"

namespace win32 {

class Win32Backend;

// The application's own window: never seen at its zero size, it carries the
// title and the taskbar entry, owns the main form and the message boxes, and
// receives the timers' ticks. The main form minimizes into it.
class AppWindow : public BaseWindow {
public:
    explicit AppWindow(Win32Backend& Owner) : owner_(Owner) {}
    void Create(const std::wstring& Title);

    // Its window class, which a second start of the program looks for.
    static const wchar_t* const ClassName;

protected:
    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
    // The window menu's commands, and the taskbar entry's; true if handled.
    bool SysCommand(WPARAM Command);

    Win32Backend& owner_;
};

}  // namespace win32

#endif
