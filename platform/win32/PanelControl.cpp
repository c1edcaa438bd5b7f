#include "PanelControl.h"

#include "Exception.h"
#include "TPanel.h"
#include "Win32Form.h"

namespace win32 {

namespace {

const wchar_t* const PanelClass = L"VelkTimePanel";

}  // namespace

PanelControl::PanelControl(Win32Form& Form, TPanel& Panel) : ControlOf(Form, Panel), panel_(Panel) {
    BaseWindow::RegisterClass(PanelClass, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, nullptr);
    RECT b = Place(Panel.BoundsRect());
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (Panel.Showing() ? WS_VISIBLE : 0) | (Panel.ShowsEnabled() ? 0 : WS_DISABLED);
    HWND hwnd = BaseWindow::Create(0, PanelClass, L"", style, b.left, b.top, b.right - b.left, b.bottom - b.top,
                                   parent_, nullptr);
    if (!hwnd) throw Exception("Cannot create the control '" + Panel.Name + "'");
    Attach(hwnd);
}

LRESULT PanelControl::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(BaseWindow::Handle(), &ps);
        RECT r;
        GetClientRect(BaseWindow::Handle(), &r);
        UINT outer = panel_.BevelOuter == bvRaised ? BDR_RAISEDOUTER : panel_.BevelOuter == bvLowered ? BDR_SUNKENOUTER : 0;
        if (outer) DrawEdge(dc, &r, outer, BF_RECT | BF_ADJUST);
        UINT inner = panel_.BevelInner == bvRaised ? BDR_RAISEDINNER : panel_.BevelInner == bvLowered ? BDR_SUNKENINNER : 0;
        if (inner) DrawEdge(dc, &r, inner, BF_RECT | BF_ADJUST);
        EndPaint(BaseWindow::Handle(), &ps);
        return 0;
    }
    case WM_COMMAND:
        return form_.Command(WParam, LParam);
    }
    return BaseWindow::HandleMessage(Msg, WParam, LParam);
}

}  // namespace win32
