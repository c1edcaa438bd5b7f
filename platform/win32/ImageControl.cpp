#include "ImageControl.h"

#include <algorithm>
#include <cstdlib>

#include "Exception.h"
#include "TImage.h"
#include "Win32Form.h"

namespace win32 {

namespace {

// The layout of an icon group resource (RT_GROUP_ICON): a header, then one
// entry per picture, each naming its RT_ICON resource.
#pragma pack(push, 2)
struct GroupEntry {
    BYTE Width, Height, Colours, Reserved;
    WORD Planes, BitCount;
    DWORD Bytes;
    WORD Id;
};
struct GroupHeader {
    WORD Reserved, Type, Count;
    GroupEntry Entries[1];
};
#pragma pack(pop)

const void* Resource(const wchar_t* Name, const wchar_t* Type, DWORD& Size) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, Name, Type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    Size = found ? SizeofResource(module, found) : 0;
    return loaded ? LockResource(loaded) : nullptr;
}

// The picture of the icon resource Name drawn for the size nearest Pixels
// (the larger of two as near), at the size it was drawn for.
HICON NearestPicture(const std::wstring& Name, int Pixels) {
    DWORD size = 0;
    auto* group = static_cast<const GroupHeader*>(Resource(Name.c_str(), RT_GROUP_ICON, size));
    if (!group || size < 6 || size < 6 + sizeof(GroupEntry) * group->Count) return nullptr;
    const GroupEntry* best = nullptr;
    int bestWidth = 0;
    for (WORD i = 0; i < group->Count; ++i) {
        const GroupEntry& e = group->Entries[i];
        int width = e.Width ? e.Width : 256;  // 0 stands for 256
        int d = std::abs(width - Pixels), bestD = std::abs(bestWidth - Pixels);
        if (!best || d < bestD || (d == bestD && width > bestWidth)) best = &e, bestWidth = width;
    }
    if (!best) return nullptr;
    const void* bits = Resource(MAKEINTRESOURCEW(best->Id), RT_ICON, size);
    if (!bits) return nullptr;
    return CreateIconFromResourceEx(static_cast<PBYTE>(const_cast<void*>(bits)), size, TRUE, 0x00030000, bestWidth,
                                    bestWidth, LR_DEFAULTCOLOR);
}

}  // namespace

ImageControl::ImageControl(Win32Form& Form, TImage& Image) : ControlOf(Form, Image), image_(Image) {
    Attach(CreateChild(WC_STATICW, L"", SS_ICON | (Image.Stretch ? SS_REALSIZECONTROL : SS_CENTERIMAGE)));
}

// The static's style took Stretch as it was made; the picture is the
// image's own.
bool ImageControl::SetPicture(const TIcon&, bool) { return LoadPicture(); }

ImageControl::~ImageControl() {
    if (!icon_) return;
    if (IsWindow(Handle())) SendMessageW(Handle(), STM_SETICON, 0, 0);
    DestroyIcon(icon_);
}

void ImageControl::Rescale() {
    ControlOf::Rescale();
    if (image_.Picture && !LoadPicture()) throw image_.Unreadable();
}

bool ImageControl::LoadPicture() {
    // The icon holds the picture drawn for each size: the one for the
    // control's size at the window's scale, so that a scaled screen shows
    // the picture drawn for it, not a small one stretched. Chosen here, not
    // by LoadImage, whose choice need not follow the window's scale.
    int w = bounds_.right - bounds_.left, h = bounds_.bottom - bounds_.top;
    HICON icon = image_.Picture->Resource ? NearestPicture(Wide(image_.Picture->Resource), std::max(w, h)) : nullptr;
    if (!icon) return false;
    SendMessageW(Handle(), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    if (icon_) DestroyIcon(icon_);
    icon_ = icon;
    // SS_ICON sizes the control to the icon; the layout's size wins.
    SetWindowPos(Handle(), nullptr, bounds_.left, bounds_.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

}  // namespace win32
