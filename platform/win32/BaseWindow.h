#ifndef PLATFORM_WIN32_BASEWINDOW_H
#define PLATFORM_WIN32_BASEWINDOW_H

#include "Win.h"

namespace win32 {

// A window whose messages go to a C++ object. Every window class of the
// backend uses the one procedure below: it finds the object through
// GWLP_USERDATA, set at WM_NCCREATE and cleared at WM_NCDESTROY, so no
// message reaches an object that is gone.
class BaseWindow {
public:
    BaseWindow() = default;
    BaseWindow(const BaseWindow&) = delete;
    BaseWindow& operator=(const BaseWindow&) = delete;
    virtual ~BaseWindow();

    HWND Handle() const { return hwnd_; }

    // Registers a class that uses the shared procedure; once per name.
    static void RegisterClass(const wchar_t* Name, HBRUSH Background, HICON Icon, HICON SmallIcon);

protected:
    HWND Create(DWORD ExStyle, const wchar_t* ClassName, const std::wstring& Title, DWORD Style, int X, int Y,
                int Width, int Height, HWND Parent, HMENU Menu);

    // Messages not handled here go to DefWindowProc.
    virtual LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam);

private:
    static LRESULT CALLBACK WindowProc(HWND Hwnd, UINT Msg, WPARAM WParam, LPARAM LParam);

    HWND hwnd_ = nullptr;
};

}  // namespace win32

#endif
