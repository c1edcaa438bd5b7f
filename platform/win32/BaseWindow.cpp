#include "BaseWindow.h"

#include "Exception.h"

namespace win32 {

BaseWindow::~BaseWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

void BaseWindow::RegisterClass(const wchar_t* Name, HBRUSH Background, HICON Icon, HICON SmallIcon) {
    WNDCLASSEXW wc{};
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (GetClassInfoExW(instance, Name, &wc)) return;
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &BaseWindow::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = Background;
    wc.hIcon = Icon;
    wc.hIconSm = SmallIcon;
    wc.lpszClassName = Name;
    if (!RegisterClassExW(&wc)) throw Exception("Cannot register the window class");
}

HWND BaseWindow::Create(DWORD ExStyle, const wchar_t* ClassName, const std::wstring& Title, DWORD Style, int X,
                        int Y, int Width, int Height, HWND Parent, HMENU Menu) {
    return CreateWindowExW(ExStyle, ClassName, Title.c_str(), Style, X, Y, Width, Height, Parent, Menu,
                           GetModuleHandleW(nullptr), this);
}

LRESULT BaseWindow::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    return DefWindowProcW(hwnd_, Msg, WParam, LParam);
}

LRESULT CALLBACK BaseWindow::WindowProc(HWND Hwnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    BaseWindow* self = nullptr;
    if (Msg == WM_NCCREATE) {
        self = static_cast<BaseWindow*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
        self->hwnd_ = Hwnd;
        SetWindowLongPtrW(Hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<BaseWindow*>(GetWindowLongPtrW(Hwnd, GWLP_USERDATA));
    }
    // WM_GETMINMAXINFO comes before WM_NCCREATE, when no object is known yet.
    if (!self) return DefWindowProcW(Hwnd, Msg, WParam, LParam);
    if (Msg == WM_NCDESTROY) {
        LRESULT result = self->HandleMessage(Msg, WParam, LParam);
        SetWindowLongPtrW(Hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return result;
    }
    return self->HandleMessage(Msg, WParam, LParam);
}

}  // namespace win32
