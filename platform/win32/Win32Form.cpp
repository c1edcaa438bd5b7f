#include "Win32Form.h"

#include <algorithm>

#include "BevelControl.h"
#include "ButtonControl.h"
#include "Exception.h"
#include "ImageControl.h"
#include "LabelControl.h"
#include "Native.h"
#include "PanelControl.h"
#include "ProgressBarControl.h"
#include "RadioGroupControl.h"
#include "TButton.h"
#include "TForm.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "Win32Backend.h"

namespace win32 {

namespace {

const wchar_t* const FormClass = L"VelkTimeForm";
// Posted to a form when the focus entered or left one of its buttons.
const UINT WM_APP_DEFAULT = WM_APP + 2;

struct Styles {
    DWORD Style = 0, ExStyle = 0;
};

Styles FormStyles(const TForm& Form) {
    // No WS_CLIPCHILDREN: frames and bevels leave their insides to the
    // form's background, as in a dialog.
    Styles s;
    switch (Form.BorderStyle) {
    case bsNone: s.Style |= WS_POPUP; break;
    case bsSingle: s.Style |= WS_CAPTION; break;
    case bsSizeable: s.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
        s.Style |= WS_CAPTION;
        s.ExStyle |= WS_EX_DLGMODALFRAME;
        break;
    }
    bool caption = Form.BorderStyle != bsNone;
    if (caption && (Form.BorderIcons & biSystemMenu)) s.Style |= WS_SYSMENU;
    // A dialog frame has only the system menu, as on every Windows dialog.
    if (caption && Form.BorderStyle != bsDialog) {
        if (Form.BorderIcons & biMinimize) s.Style |= WS_MINIMIZEBOX;
        if (Form.BorderIcons & biMaximize) s.Style |= WS_MAXIMIZEBOX;
    }
    return s;
}

}  // namespace

Win32Form::Win32Form(Win32Backend& Owner, TForm& AForm, HWND OwnerWindow)
    : owner_(Owner), form_(AForm), dpi_(Owner.Dpi()) {
    BaseWindow::RegisterClass(FormClass, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), owner_.AppIcon(),
                              owner_.AppIcon());
    font_ = owner_.Font(form_.Font, dpi_);

    HMENU menu = form_.Menu ? BuildMenu(form_.Menu->Items, true) : nullptr;
    Styles s = FormStyles(form_);
    RECT r{0, 0, Scale(form_.ClientWidth), Scale(form_.ClientHeight)};
    AdjustWindowRectEx(&r, s.Style, menu != nullptr, s.ExStyle);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = Scale(form_.Left), y = Scale(form_.Top);
    if (form_.Position == poScreenCenter) {
        x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    }
    BaseWindow::Create(s.ExStyle, FormClass, Wide(form_.Caption), s.Style, x, y, w, h, OwnerWindow, menu);
    if (!Handle()) {
        if (menu) DestroyMenu(menu);
        throw Exception("Cannot create the window '" + form_.Name + "'");
    }
    if (!form_.Enabled) EnableWindow(Handle(), FALSE);
}

Win32Form::~Win32Form() {
    // The form is half gone: nothing may be reported to the layer any more.
    destroying_ = true;
    owner_.Forget(this);
    if (Handle()) DestroyWindow(Handle());
}

std::unique_ptr<ControlPeer> Win32Form::Create(TButton& Button) { return std::make_unique<ButtonControl>(*this, Button); }

std::unique_ptr<ControlPeer> Win32Form::Create(TLabel& Label) { return std::make_unique<LabelControl>(*this, Label); }

std::unique_ptr<ControlPeer> Win32Form::Create(TBevel& Bevel) { return std::make_unique<BevelControl>(*this, Bevel); }

std::unique_ptr<ImagePeer> Win32Form::Create(TImage& Image) { return std::make_unique<ImageControl>(*this, Image); }

std::unique_ptr<ControlPeer> Win32Form::Create(TPanel& Panel) { return std::make_unique<PanelControl>(*this, Panel); }

std::unique_ptr<ProgressBarPeer> Win32Form::Create(TProgressBar& Bar) {
    return std::make_unique<ProgressBarControl>(*this, Bar);
}

std::unique_ptr<RadioGroupPeer> Win32Form::Create(TRadioGroup& Group) {
    return std::make_unique<RadioGroupControl>(*this, Group);
}

bool Win32Form::IsMain() const { return owner_.MainForm() == &form_; }

int Win32Form::Scale(int Pixels) const { return Win32Backend::Scale(Pixels, dpi_); }

HWND Win32Form::ParentFor(const TControl& Control) const {
    TWinControl* parent = Control.Parent();
    if (!parent || parent == &form_) return Handle();
    // A container's peer is made before those of its children.
    auto* peer = dynamic_cast<ControlWindow*>(parent->Peer());
    return peer && peer->Container() ? peer->Container() : Handle();
}

void Win32Form::RemoveButton(ButtonControl* Button) {
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), Button), buttons_.end());
}

void Win32Form::RemoveControl(ControlWindow* Control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), Control), controls_.end());
}

void Win32Form::DpiChanged(int Dpi, const RECT& Suggested) {
    if (Dpi <= 0) return;
    dpi_ = Dpi;
    font_ = owner_.Font(form_.Font, dpi_);
    // To the suggested place at once at the layout's size, not first at the
    // suggested size (the whole window scaled) and then corrected: under
    // Wine a window manager confirms each resize later, and a confirmation
    // of the suggested size that came after the correction left the window
    // at that size for good.
    RECT window, client;
    if (!GetWindowRect(Handle(), &window) || !GetClientRect(Handle(), &client))
        throw Exception("Cannot read the place of the window '" + form_.Name + "'");
    if (!SetWindowPos(Handle(), nullptr, Suggested.left, Suggested.top,
                      window.right - window.left + Scale(form_.ClientWidth) - client.right,
                      window.bottom - window.top + Scale(form_.ClientHeight) - client.bottom,
                      SWP_NOZORDER | SWP_NOACTIVATE))
        throw Exception("Cannot move the window '" + form_.Name + "'");
    // The frame and a menu bar may take other room at the new resolution.
    FitClient();
    // Containers first, so that a panel's children are placed in it anew.
    for (ControlWindow* c : controls_) c->Rescale();
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Win32Form::FitClient() {
    // The suggestion scales the whole window, frame and menu bar included,
    // which need not scale as the layout does: the client area is what the
    // layout states.
    // A menu bar that wrapped in a narrower window is one line again once
    // the width is right, so the height is measured again after it.
    for (int pass = 0; pass < 2; ++pass) {
        RECT window, client;
        if (!GetWindowRect(Handle(), &window) || !GetClientRect(Handle(), &client))
            throw Exception("Cannot read the place of the window '" + form_.Name + "'");
        int dw = Scale(form_.ClientWidth) - client.right, dh = Scale(form_.ClientHeight) - client.bottom;
        if (dw == 0 && dh == 0) return;
        if (!SetWindowPos(Handle(), nullptr, 0, 0, window.right - window.left + dw, window.bottom - window.top + dh,
                          SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
            throw Exception("Cannot resize the window '" + form_.Name + "'");
    }
}

void Win32Form::FocusMoved() {
    if (!destroying_) PostMessageW(Handle(), WM_APP_DEFAULT, 0, 0);
}

HMENU Win32Form::BuildMenu(const std::vector<TMenuItem*>& Items, bool Bar) {
    HMENU menu = Bar ? CreateMenu() : CreatePopupMenu();
    if (!menu) throw Exception("Cannot create the menu of '" + form_.Name + "'");
    try {
        for (TMenuItem* item : Items) AppendItem(menu, *item);
    } catch (...) {
        DestroyMenu(menu);  // and the submenus already in it
        throw;
    }
    return menu;
}

void Win32Form::AppendItem(HMENU Menu, TMenuItem& Item) {
    UINT flags = MF_STRING | (Item.Enabled ? 0 : MF_GRAYED);
    std::wstring text = Wide(Item.Caption);
    if (!Item.Items.empty()) {
        HMENU submenu = BuildMenu(Item.Items, false);
        if (AppendMenuW(Menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), text.c_str())) return;
        DestroyMenu(submenu);  // in no menu yet
    } else {
        int id = nextCommand_++;
        if (AppendMenuW(Menu, flags, static_cast<UINT_PTR>(id), text.c_str())) {
            menuItems_[id] = &Item;
            return;
        }
    }
    throw Exception("Cannot add the menu item '" + Item.Name + "'");
}

SIZE Win32Form::TextSize(const std::wstring& Text) const {
    HDC dc = GetDC(nullptr);
    if (!dc) throw Exception("Cannot measure the text of '" + form_.Name + "'");
    HGDIOBJ old = SelectObject(dc, font_);
    RECT r{0, 0, 0, 0};
    int height = old ? DrawTextW(dc, Text.c_str(), static_cast<int>(Text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_LEFT) : 0;
    if (old) SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (!height && !Text.empty()) throw Exception("Cannot measure the text of '" + form_.Name + "'");
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void Win32Form::SetCaption(const std::string& Caption) {
    if (!SetWindowTextW(Handle(), Wide(Caption).c_str()))
        throw Exception("Cannot show the caption of the window '" + form_.Name + "'");
}

void Win32Form::SetEnabled(bool Enabled) { EnableWindow(Handle(), Enabled); }

void Win32Form::SetClientSize(int Width, int Height) {
    DWORD style = static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE));
    DWORD ex = static_cast<DWORD>(GetWindowLongW(Handle(), GWL_EXSTYLE));
    RECT r{0, 0, Scale(Width), Scale(Height)};
    AdjustWindowRectEx(&r, style, GetMenu(Handle()) != nullptr, ex);
    SetWindowPos(Handle(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::SetPosition(int Left, int Top) {
    SetWindowPos(Handle(), nullptr, Scale(Left), Scale(Top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::Show(bool, FormPeer*) {
    // The minimized application shows only its taskbar entry; the main form
    // comes back when it is restored.
    if (IsMain()) {
        if (owner_.Minimized()) return;
        owner_.ShowAppWindow();
    }
    ShowWindow(Handle(), SW_SHOWNORMAL);
    UpdateWindow(Handle());
}

void Win32Form::ShowRestored() {
    if (form_.Visible) ShowWindow(Handle(), SW_SHOWNORMAL);
}

void Win32Form::Hide() { ShowWindow(Handle(), SW_HIDE); }

void Win32Form::Activate() {
    if (!IsWindowVisible(Handle())) return;
    SetForegroundWindow(Handle());
    SetActiveWindow(Handle());
}

TButton* Win32Form::FocusedButton() const {
    HWND focus = GetFocus();
    for (ButtonControl* b : buttons_)
        if (b->Handle() == focus) return &b->Button();
    return nullptr;
}

void Win32Form::MarkDefaultButton() {
    // As in a dialog: the focused button is the one Enter presses and shows
    // the default frame; away from the buttons the layout's default has it.
    HWND focus = GetFocus();
    HWND target = nullptr;
    for (ButtonControl* b : buttons_)
        if (b->Handle() == focus) target = focus;
    if (!target)
        for (ButtonControl* b : buttons_)
            if (b->Button().Default) target = b->Handle();
    for (ButtonControl* b : buttons_) {
        DWORD type = static_cast<DWORD>(GetWindowLongW(b->Handle(), GWL_STYLE)) & BS_TYPEMASK;
        DWORD want = b->Handle() == target ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if (type != want) SendMessageW(b->Handle(), BM_SETSTYLE, want | BS_NOTIFY, TRUE);
    }
}

void Win32Form::FocusControl() {
    HWND focus = lastFocus_;
    if (!focus || !IsWindow(focus) || !IsChild(Handle(), focus) || !IsWindowEnabled(focus) || !IsWindowVisible(focus))
        focus = GetNextDlgTabItem(Handle(), nullptr, FALSE);
    if (focus) SetFocus(focus);
}

LRESULT Win32Form::Command(WPARAM WParam, LPARAM LParam) {
    if (destroying_) return 0;
    int id = LOWORD(WParam);
    int code = HIWORD(WParam);
    HWND from = reinterpret_cast<HWND>(LParam);
    if (ControlWindow* peer = from && IsChild(Handle(), from) ? ControlWindow::FromHandle(from) : nullptr) {
        peer->Command(from, code);
        return 0;
    }
    // IsDialogMessage turns Enter and Escape into IDOK and IDCANCEL; the
    // layer decides which button that presses.
    if (id == IDOK || id == IDCANCEL) {
        if (id == IDOK) native::Key(form_, TDialogKey::Enter, FocusedButton());
        else native::Key(form_, TDialogKey::Escape);
        return 0;
    }
    if (!from && code == 0)
        if (auto m = menuItems_.find(id); m != menuItems_.end()) native::Click(*m->second);
    return 0;
}

LRESULT Win32Form::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_COMMAND:
        return Command(WParam, LParam);
    case WM_CLOSE:
        // The layer decides: cancel a modal form, end the program, or hide.
        if (!destroying_) native::Close(form_);
        return 0;
    case WM_SYSCOMMAND:
        if ((WParam & 0xFFF0) == SC_MINIMIZE && IsMain()) {
            owner_.UserMinimize();
            return 0;
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(WParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(Handle(), focus)) lastFocus_ = focus;
            // Leaving counts too: after a box the layer activates again only
            // the window that was active when it opened.
            if (!destroying_) native::Deactivated(form_);
        } else if (!destroying_) {
            native::Activated(&form_);
            FocusControl();
        }
        return 0;
    case WM_SETFOCUS:
        FocusControl();
        return 0;
    case WM_APP_DEFAULT:
        MarkDefaultButton();
        return 0;
    case WM_DPICHANGED:
        if (!destroying_) native::Guard([&] { DpiChanged(HIWORD(WParam), *reinterpret_cast<const RECT*>(LParam)); });
        return 0;
    }
    return BaseWindow::HandleMessage(Msg, WParam, LParam);
}

}  // namespace win32
