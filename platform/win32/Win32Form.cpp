#include "Win32Form.h"

#include <algorithm>

#include "Exception.h"
#include "Native.h"
#include "TApplication.h"
#include "TBevel.h"
#include "TButton.h"
#include "TForm.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TPanel.h"
#include "TProgressBar.h"
#include "TRadioGroup.h"
#include "Win32Backend.h"

namespace win32 {

namespace {

const wchar_t* const FormClass = L"VelkTimeForm";
const wchar_t* const PanelClass = L"VelkTimePanel";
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

// The 32 x 32 image of an .ico file (or its first one), as a Windows icon.
HICON IconFromFile(const TIcon& Icon) {
    const unsigned char* d = Icon.Data;
    const std::size_t header = 6, entrySize = 16;
    if (!d || Icon.Size < header + entrySize) return nullptr;
    auto word = [&](std::size_t at) { return static_cast<std::size_t>(d[at] | d[at + 1] << 8); };
    auto dword = [&](std::size_t at) { return word(at) | word(at + 2) << 16; };
    std::size_t count = std::min(word(4), (Icon.Size - header) / entrySize);
    std::size_t entry = header;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t e = header + i * entrySize;
        if (d[e] == 32 && d[e + 1] == 32) {
            entry = e;
            break;
        }
    }
    std::size_t size = dword(entry + 8), offset = dword(entry + 12);
    if (count == 0 || offset >= Icon.Size || size > Icon.Size - offset) return nullptr;
    return CreateIconFromResourceEx(const_cast<PBYTE>(d + offset), static_cast<DWORD>(size), TRUE, 0x00030000,
                                    32, 32, LR_DEFAULTCOLOR);
}

}  // namespace

HWND PanelWindow::Create(HWND Parent, const RECT& B) {
    BaseWindow::RegisterClass(PanelClass, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, nullptr);
    return BaseWindow::Create(0, PanelClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, B.left, B.top,
                              B.right - B.left, B.bottom - B.top, Parent, nullptr);
}

LRESULT PanelWindow::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Handle(), &ps);
        RECT r;
        GetClientRect(Handle(), &r);
        UINT outer = panel_.BevelOuter == bvRaised ? BDR_RAISEDOUTER : panel_.BevelOuter == bvLowered ? BDR_SUNKENOUTER : 0;
        if (outer) DrawEdge(dc, &r, outer, BF_RECT | BF_ADJUST);
        UINT inner = panel_.BevelInner == bvRaised ? BDR_RAISEDINNER : panel_.BevelInner == bvLowered ? BDR_SUNKENINNER : 0;
        if (inner) DrawEdge(dc, &r, inner, BF_RECT | BF_ADJUST);
        EndPaint(Handle(), &ps);
        return 0;
    }
    case WM_COMMAND:
        return form_.Command(WParam, LParam);
    }
    return BaseWindow::HandleMessage(Msg, WParam, LParam);
}

Win32Form::Win32Form(Win32Backend& Owner, TForm& AForm) : owner_(Owner), form_(AForm) {
    BaseWindow::RegisterClass(FormClass, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), owner_.AppIcon(),
                              owner_.AppIcon());
    font_ = owner_.Font(form_.Font);

    HWND ownerHwnd = owner_.AppHandle();
    if (auto* ownerForm = dynamic_cast<TForm*>(form_.Owner()))
        if (Win32Form* peer = owner_.PeerOf(ownerForm); peer && peer->Handle()) ownerHwnd = peer->Handle();

    HMENU menu = form_.Menu ? BuildMenu(form_.Menu->Items, true) : nullptr;
    Styles s = FormStyles(form_);
    clientWidth_ = form_.ClientWidth;
    clientHeight_ = form_.ClientHeight;
    left_ = form_.Left;
    top_ = form_.Top;
    RECT r{0, 0, owner_.Scale(clientWidth_), owner_.Scale(clientHeight_)};
    AdjustWindowRectEx(&r, s.Style, menu != nullptr, s.ExStyle);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = owner_.Scale(left_), y = owner_.Scale(top_);
    if (form_.Position == poScreenCenter) {
        x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    }
    caption_ = Wide(form_.Caption);
    enabled_ = form_.Enabled;
    Create(s.ExStyle, FormClass, caption_, s.Style, x, y, w, h, ownerHwnd, menu);
    if (!Handle()) throw Exception("Cannot create the window '" + form_.Name + "'");
    if (!enabled_) EnableWindow(Handle(), FALSE);
    CreateControls(form_, Handle());
    // Known to the backend only once it is whole: a failure above leaves
    // nothing behind that the message loop could reach.
    owner_.AddForm(this);
}

Win32Form::~Win32Form() {
    // The form is half gone: nothing may be reported to the layer any more.
    destroying_ = true;
    owner_.RemoveForm(this);
    if (Handle()) DestroyWindow(Handle());
    if (picture_) DestroyIcon(picture_);
}

bool Win32Form::IsMain() const { return Application && Application->MainForm() == &form_; }

HMENU Win32Form::BuildMenu(const std::vector<TMenuItem*>& Items, bool Bar) {
    HMENU menu = Bar ? CreateMenu() : CreatePopupMenu();
    for (TMenuItem* item : Items) {
        UINT flags = MF_STRING | (item->Enabled ? 0 : MF_GRAYED);
        std::wstring text = Wide(item->Caption);
        if (!item->Items.empty()) {
            AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(BuildMenu(item->Items, false)), text.c_str());
        } else {
            AppendMenuW(menu, flags, static_cast<UINT_PTR>(item->Command()), text.c_str());
            menuItems_[item->Command()] = item;
        }
    }
    return menu;
}

RECT Win32Form::BoundsOf(TControl& C) const {
    int left = C.Left, top = C.Top, width = C.Width, height = C.Height;
    if (C.Align == alTop) {
        TWinControl* parent = C.Parent();
        left = top = 0;
        width = parent == &form_ ? form_.ClientWidth.Get() : parent ? parent->Width.Get() : width;
    }
    int x = owner_.Scale(left), y = owner_.Scale(top);
    RECT r{x, y, x + owner_.Scale(width), y + owner_.Scale(height)};
    if (dynamic_cast<TLabel*>(&C)) {
        // A label grows to its text, which this screen's font may draw wider
        // than the layout's.
        SIZE text = TextSize(Wide(C.Caption));
        r.right = std::max(r.right, r.left + text.cx);
        r.bottom = std::max(r.bottom, r.top + text.cy);
    }
    return r;
}

SIZE Win32Form::TextSize(const std::wstring& Text) const {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font_);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, Text.c_str(), static_cast<int>(Text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void Win32Form::CreateControls(TWinControl& Parent, HWND ParentHwnd) {
    // Tab order is the windows' creation order.
    for (TControl* c : Parent.ControlsInTabOrder()) CreateControl(*c, ParentHwnd);
}

void Win32Form::CreateControl(TControl& C, HWND ParentHwnd) {
    RECT b = BoundsOf(C);
    DWORD style = WS_CHILD | (C.Visible ? WS_VISIBLE : 0) | (C.Enabled ? 0 : WS_DISABLED);
    const wchar_t* cls = nullptr;
    Shown s;
    s.Control = &C;
    s.Bounds = b;
    s.Caption = Wide(C.Caption);
    s.Enabled = C.Enabled;
    s.Visible = C.Visible;

    if (auto* panel = dynamic_cast<TPanel*>(&C)) {
        auto window = std::make_unique<PanelWindow>(*this, *panel);
        s.Hwnd = window->Create(ParentHwnd, b);
        panels_.push_back(std::move(window));
        shown_[&C] = s;
        byHwnd_[s.Hwnd] = &C;
        CreateControls(*panel, s.Hwnd);
        return;
    }

    if (auto* button = dynamic_cast<TButton*>(&C)) {
        cls = WC_BUTTONW;
        style |= WS_TABSTOP | WS_GROUP | BS_NOTIFY | (button->Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    } else if (dynamic_cast<TLabel*>(&C)) {
        cls = WC_STATICW;
        style |= SS_LEFTNOWORDWRAP;
    } else if (dynamic_cast<TProgressBar*>(&C)) {
        cls = PROGRESS_CLASSW;
    } else if (dynamic_cast<TRadioGroup*>(&C)) {
        cls = WC_BUTTONW;
        style |= BS_GROUPBOX | WS_GROUP;
    } else if (auto* bevel = dynamic_cast<TBevel*>(&C)) {
        cls = WC_STATICW;
        style |= bevel->Shape == bsTopLine || bevel->Shape == bsBottomLine ? SS_ETCHEDHORZ : SS_ETCHEDFRAME;
        s.Caption.clear();
        if (bevel->Shape == bsBottomLine) b.top = b.bottom - owner_.Scale(2);
    } else if (auto* image = dynamic_cast<TImage*>(&C)) {
        cls = WC_STATICW;
        style |= SS_ICON | (image->Stretch ? SS_REALSIZECONTROL : SS_CENTERIMAGE);
        s.Caption.clear();
    } else {
        return;  // nothing to show
    }

    s.Hwnd = CreateWindowExW(0, cls, s.Caption.c_str(), style, b.left, b.top, b.right - b.left, b.bottom - b.top,
                             ParentHwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId_++)),
                             GetModuleHandleW(nullptr), nullptr);
    if (!s.Hwnd) throw Exception("Cannot create the control '" + C.Name + "'");
    SendMessageW(s.Hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    byHwnd_[s.Hwnd] = &C;

    if (auto* image = dynamic_cast<TImage*>(&C); image && image->Picture) {
        if (!picture_) picture_ = IconFromFile(*image->Picture);
        if (picture_) SendMessageW(s.Hwnd, STM_SETICON, reinterpret_cast<WPARAM>(picture_), 0);
        // SS_ICON sizes the control to the icon; the layout's size wins.
        SetWindowPos(s.Hwnd, nullptr, b.left, b.top, b.right - b.left, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (auto* group = dynamic_cast<TRadioGroup*>(&C)) {
        for (std::size_t i = 0; i < group->Items.size(); ++i) {
            DWORD rs = WS_CHILD | BS_AUTORADIOBUTTON | (C.Visible ? WS_VISIBLE : 0) | (C.Enabled ? 0 : WS_DISABLED) |
                       (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
            HWND item = CreateWindowExW(0, WC_BUTTONW, Wide(group->Items[i]).c_str(), rs, 0, 0, 0, 0, ParentHwnd,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId_++)),
                                        GetModuleHandleW(nullptr), nullptr);
            SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
            s.Items.push_back(item);
            radios_[item] = {group, static_cast<int>(i)};
        }
        LayOutItems(s);
    }
    auto& stored = shown_[&C] = s;
    Apply(stored);
}

void Win32Form::LayOutItems(Shown& S) {
    if (S.Items.empty()) return;
    // The items share the frame's height below its caption line.
    HDC dc = GetDC(S.Hwnd);
    HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(S.Hwnd, dc);
    int n = static_cast<int>(S.Items.size());
    int width = static_cast<int>(S.Bounds.right - S.Bounds.left), height = static_cast<int>(S.Bounds.bottom - S.Bounds.top);
    int room = std::max(0, height - static_cast<int>(tm.tmHeight) - owner_.Scale(5));
    int each = room / n;
    int top = static_cast<int>(S.Bounds.top + tm.tmHeight) + 1 + (room % n) / 2;
    for (int i = 0; i < n; ++i)
        MoveWindow(S.Items[i], S.Bounds.left + owner_.Scale(8), top + i * each, std::max(0, width - owner_.Scale(16)),
                   each, FALSE);
}

void Win32Form::Apply(Shown& S) {
    TControl& c = *S.Control;
    if (!dynamic_cast<TImage*>(&c) && !dynamic_cast<TBevel*>(&c)) {
        std::wstring caption = Wide(c.Caption);
        if (caption != S.Caption) {
            S.Caption = caption;
            SetWindowTextW(S.Hwnd, caption.c_str());
        }
    }
    RECT b = BoundsOf(c);
    if (!EqualRect(&b, &S.Bounds) && !dynamic_cast<TBevel*>(&c)) {
        S.Bounds = b;
        MoveWindow(S.Hwnd, b.left, b.top, b.right - b.left, b.bottom - b.top, TRUE);
        LayOutItems(S);
    }
    if (c.Enabled != S.Enabled) {
        S.Enabled = c.Enabled;
        EnableWindow(S.Hwnd, S.Enabled);
        for (HWND item : S.Items) EnableWindow(item, S.Enabled);
    }
    if (c.Visible != S.Visible) {
        S.Visible = c.Visible;
        ShowWindow(S.Hwnd, S.Visible ? SW_SHOWNA : SW_HIDE);
        for (HWND item : S.Items) ShowWindow(item, S.Visible ? SW_SHOWNA : SW_HIDE);
    }
    if (auto* bar = dynamic_cast<TProgressBar*>(&c)) {
        if (bar->Min != S.Min || bar->Max != S.Max) {
            S.Min = bar->Min;
            S.Max = bar->Max;
            SendMessageW(S.Hwnd, PBM_SETRANGE32, static_cast<WPARAM>(S.Min), static_cast<LPARAM>(S.Max));
        }
        if (bar->Position != S.Position) {
            S.Position = bar->Position;
            SendMessageW(S.Hwnd, PBM_SETPOS, static_cast<WPARAM>(S.Position), 0);
        }
    }
    if (auto* group = dynamic_cast<TRadioGroup*>(&c); group && group->ItemIndex != S.ItemIndex) {
        S.ItemIndex = group->ItemIndex;
        for (std::size_t i = 0; i < S.Items.size(); ++i)
            SendMessageW(S.Items[i], BM_SETCHECK, static_cast<int>(i) == S.ItemIndex ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void Win32Form::ApplyForm() {
    std::wstring caption = Wide(form_.Caption);
    if (caption != caption_) {
        caption_ = caption;
        SetWindowTextW(Handle(), caption_.c_str());
    }
    if (form_.Enabled != enabled_) {
        enabled_ = form_.Enabled;
        EnableWindow(Handle(), enabled_);
    }
    if (form_.ClientWidth != clientWidth_ || form_.ClientHeight != clientHeight_) {
        clientWidth_ = form_.ClientWidth;
        clientHeight_ = form_.ClientHeight;
        DWORD style = static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE));
        DWORD ex = static_cast<DWORD>(GetWindowLongW(Handle(), GWL_EXSTYLE));
        RECT r{0, 0, owner_.Scale(clientWidth_), owner_.Scale(clientHeight_)};
        AdjustWindowRectEx(&r, style, GetMenu(Handle()) != nullptr, ex);
        SetWindowPos(Handle(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (form_.Left != left_ || form_.Top != top_) {
        left_ = form_.Left;
        top_ = form_.Top;
        SetWindowPos(Handle(), nullptr, owner_.Scale(left_), owner_.Scale(top_), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Win32Form::Changed(TControl& Control) {
    if (!Handle()) return;
    if (&Control == &form_) {
        ApplyForm();
        return;
    }
    if (auto it = shown_.find(&Control); it != shown_.end()) Apply(it->second);
}

void Win32Form::Show(bool) {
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

void Win32Form::MarkDefaultButton() {
    // As in a dialog: the focused button is the one Enter presses and shows
    // the default frame; away from the buttons the layout's default has it.
    HWND focus = GetFocus();
    HWND target = nullptr;
    std::vector<HWND> buttons;
    for (auto& [control, shown] : shown_) {
        auto* button = dynamic_cast<TButton*>(control);
        if (!button) continue;
        buttons.push_back(shown.Hwnd);
        if (shown.Hwnd == focus) target = focus;
    }
    if (!target)
        for (auto& [control, shown] : shown_)
            if (auto* button = dynamic_cast<TButton*>(control); button && button->Default) target = shown.Hwnd;
    for (HWND b : buttons) {
        DWORD type = static_cast<DWORD>(GetWindowLongW(b, GWL_STYLE)) & BS_TYPEMASK;
        DWORD want = b == target ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if (type != want) SendMessageW(b, BM_SETSTYLE, want | BS_NOTIFY, TRUE);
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
    if (from) {
        if (auto r = radios_.find(from); r != radios_.end()) {
            if (code == BN_CLICKED) native::Select(*r->second.first, r->second.second);
            return 0;
        }
        if (auto b = byHwnd_.find(from); b != byHwnd_.end()) {
            auto* button = dynamic_cast<TButton*>(b->second);
            if (button && code == BN_CLICKED) native::Click(*button);
            // Settled once the focus has moved on.
            if (button && (code == BN_SETFOCUS || code == BN_KILLFOCUS)) PostMessageW(Handle(), WM_APP_DEFAULT, 0, 0);
            return 0;
        }
    }
    // IsDialogMessage turns Enter and Escape into IDOK and IDCANCEL. Enter on
    // a focused button presses that button, as in every Windows dialog.
    if (id == IDOK || id == IDCANCEL) {
        if (id == IDOK) {
            HWND focus = GetFocus();
            if (auto b = byHwnd_.find(focus); b != byHwnd_.end())
                if (auto* button = dynamic_cast<TButton*>(b->second)) {
                    native::Click(*button);
                    return 0;
                }
        }
        native::Key(form_, id == IDOK ? TDialogKey::Enter : TDialogKey::Escape);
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
    }
    return BaseWindow::HandleMessage(Msg, WParam, LParam);
}

}  // namespace win32
