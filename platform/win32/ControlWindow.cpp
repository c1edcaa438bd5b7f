#include "ControlWindow.h"

#include "Exception.h"
#include "TControl.h"
#include "Win32Form.h"

namespace win32 {

namespace {

const wchar_t* const PeerProperty = L"VelkTimePeer";

}  // namespace

ControlWindow::ControlWindow(Win32Form& Form, TControl& Control)
    : form_(Form), control_(Control), parent_(Form.ParentFor(Control)) {
    form_.AddControl(this);
}

ControlWindow::~ControlWindow() {
    form_.RemoveControl(this);
    for (HWND h : tagged_)
        if (IsWindow(h)) RemovePropW(h, PeerProperty);
}

ControlWindow* ControlWindow::FromHandle(HWND Hwnd) {
    return Hwnd ? static_cast<ControlWindow*>(GetPropW(Hwnd, PeerProperty)) : nullptr;
}

HWND ControlWindow::CreateChild(const wchar_t* Class, const std::wstring& Text, DWORD Style) {
    RECT b = Place(control_.BoundsRect());
    Style |= WS_CHILD | (control_.Showing() ? WS_VISIBLE : 0) | (control_.ShowsEnabled() ? 0 : WS_DISABLED);
    HWND hwnd = CreateWindowExW(0, Class, Text.c_str(), Style, b.left, b.top, b.right - b.left, b.bottom - b.top,
                                parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(form_.NextId())),
                                GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) throw Exception("Cannot create the control '" + control_.Name + "'");
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(form_.Font()), FALSE);
    return hwnd;
}

void ControlWindow::Attach(HWND Hwnd) {
    hwnd_ = Hwnd;
    bounds_ = Place(control_.BoundsRect());
    Tag(hwnd_);
}

void ControlWindow::Tag(HWND Hwnd) {
    if (!SetPropW(Hwnd, PeerProperty, this)) throw Exception("Cannot create the control '" + control_.Name + "'");
    tagged_.push_back(Hwnd);
}

RECT ControlWindow::Place(const TRect& L) const {
    int x = form_.Scale(L.Left), y = form_.Scale(L.Top);
    return RECT{x, y, x + form_.Scale(L.Width), y + form_.Scale(L.Height)};
}

void ControlWindow::ApplyBounds(const TRect& Layout) {
    RECT b = Place(Layout);
    if (EqualRect(&b, &bounds_)) return;
    bounds_ = b;
    MoveWindow(hwnd_, b.left, b.top, b.right - b.left, b.bottom - b.top, TRUE);
    Moved();
}

void ControlWindow::Rescale() {
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(form_.Font()), FALSE);
    // Even where the control keeps its first place (a bevel), that place is
    // in the old scale's pixels.
    bounds_ = Place(control_.BoundsRect());
    if (!MoveWindow(hwnd_, bounds_.left, bounds_.top, bounds_.right - bounds_.left, bounds_.bottom - bounds_.top, TRUE))
        throw Exception("Cannot move the control '" + control_.Name + "'");
    Moved();
}

void ControlWindow::ApplyCaption(const std::string& Caption) {
    if (!SetWindowTextW(hwnd_, Wide(Caption).c_str()))
        throw Exception("Cannot show the caption of the control '" + control_.Name + "'");
}

void ControlWindow::ApplyEnabled(bool Enabled) { EnableWindow(hwnd_, Enabled); }

void ControlWindow::ApplyVisible(bool Visible) { ShowWindow(hwnd_, Visible ? SW_SHOWNA : SW_HIDE); }

}  // namespace win32
