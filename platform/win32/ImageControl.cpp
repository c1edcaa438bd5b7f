#include "ImageControl.h"

#include "Exception.h"
#include "TImage.h"
#include "Win32Form.h"

namespace win32 {

ImageControl::ImageControl(Win32Form& Form, TImage& Image) : ControlOf(Form, Image) {
    Attach(CreateChild(WC_STATICW, L"", SS_ICON | (Image.Stretch ? SS_REALSIZECONTROL : SS_CENTERIMAGE)));
    if (!Image.Picture) return;
    // Windows picks the icon's image that suits the control's size best.
    int w = bounds_.right - bounds_.left, h = bounds_.bottom - bounds_.top;
    if (Image.Picture->Resource)
        icon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), Wide(Image.Picture->Resource).c_str(),
                                              IMAGE_ICON, w, h, LR_DEFAULTCOLOR));
    if (!icon_) throw Exception("Cannot load the picture of '" + Image.Name + "'");
    SendMessageW(Handle(), STM_SETICON, reinterpret_cast<WPARAM>(icon_), 0);
    // SS_ICON sizes the control to the icon; the layout's size wins.
    SetWindowPos(Handle(), nullptr, bounds_.left, bounds_.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

ImageControl::~ImageControl() {
    if (!icon_) return;
    if (IsWindow(Handle())) SendMessageW(Handle(), STM_SETICON, 0, 0);
    DestroyIcon(icon_);
}

}  // namespace win32
