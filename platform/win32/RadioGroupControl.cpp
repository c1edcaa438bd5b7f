#include "RadioGroupControl.h"

#include <algorithm>

#include "Exception.h"
#include "Native.h"
#include "TRadioGroup.h"
#include "Win32Form.h"

namespace win32 {

RadioGroupControl::RadioGroupControl(Win32Form& Form, TRadioGroup& Group) : ControlOf(Form, Group), group_(Group) {
    Attach(CreateChild(WC_BUTTONW, Wide(Group.Caption), BS_GROUPBOX | WS_GROUP));
    for (std::size_t i = 0; i < Group.Items.size(); ++i) {
        DWORD style = WS_CHILD | BS_AUTORADIOBUTTON | (Group.Showing() ? WS_VISIBLE : 0) |
                      (Group.ShowsEnabled() ? 0 : WS_DISABLED) | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
        HWND item = CreateWindowExW(0, WC_BUTTONW, Wide(Group.Items[i]).c_str(), style, 0, 0, 0, 0, parent_,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(form_.NextId())),
                                    GetModuleHandleW(nullptr), nullptr);
        if (!item) throw Exception("Cannot create the control '" + Group.Name + "'");
        SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(form_.Font()), FALSE);
        items_.push_back(item);
        Tag(item);
    }
    Moved();
    SetItemIndex(Group.ItemIndex);
}

void RadioGroupControl::Moved() {
    if (items_.empty()) return;
    // The items share the frame's height below its caption line.
    HDC dc = GetDC(Handle());
    if (!dc) throw Exception("Cannot lay out the control '" + group_.Name + "'");
    HGDIOBJ old = SelectObject(dc, form_.Font());
    TEXTMETRICW tm{};
    bool measured = old && GetTextMetricsW(dc, &tm);
    if (old) SelectObject(dc, old);
    ReleaseDC(Handle(), dc);
    if (!measured) throw Exception("Cannot lay out the control '" + group_.Name + "'");
    int n = static_cast<int>(items_.size());
    int width = static_cast<int>(bounds_.right - bounds_.left), height = static_cast<int>(bounds_.bottom - bounds_.top);
    int room = std::max(0, height - static_cast<int>(tm.tmHeight) - form_.Scale(5));
    int each = room / n;
    int top = static_cast<int>(bounds_.top + tm.tmHeight) + 1 + (room % n) / 2;
    for (int i = 0; i < n; ++i)
        MoveWindow(items_[i], bounds_.left + form_.Scale(8), top + i * each, std::max(0, width - form_.Scale(16)),
                   each, FALSE);
}

void RadioGroupControl::Rescale() {
    for (HWND item : items_) SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(form_.Font()), FALSE);
    ControlOf::Rescale();
}

void RadioGroupControl::SetEnabled(bool Enabled) {
    ApplyEnabled(Enabled);
    for (HWND item : items_) EnableWindow(item, Enabled);
}

void RadioGroupControl::SetVisible(bool Visible) {
    ApplyVisible(Visible);
    for (HWND item : items_) ShowWindow(item, Visible ? SW_SHOWNA : SW_HIDE);
}

void RadioGroupControl::SetItemIndex(int Index) {
    if (Index == shown_) return;
    shown_ = Index;
    for (std::size_t i = 0; i < items_.size(); ++i)
        SendMessageW(items_[i], BM_SETCHECK, static_cast<int>(i) == Index ? BST_CHECKED : BST_UNCHECKED, 0);
}

void RadioGroupControl::Command(HWND From, int Code) {
    auto it = std::find(items_.begin(), items_.end(), From);
    if (it != items_.end() && Code == BN_CLICKED) native::Select(group_, static_cast<int>(it - items_.begin()));
}

}  // namespace win32
