#include "ImageControl.h"

#include "Exception.h"
#include "TImage.h"
#include "Win32Form.h"

namespace win32 {

ImageControl::ImageControl(Win32Form& Form, TImage& Image) : ControlOf(Form, Image), image_(Image) {
    Attach(CreateChild(WC_STATICW, L"", SS_ICON | (Image.Stretch ? SS_REALSIZECONTROL : SS_CENTERIMAGE)));
    LoadPicture();
}

ImageControl::~ImageControl() {
    if (!icon_) return;
    if (IsWindow(Handle())) SendMessageW(Handle(), STM_SETICON, 0, 0);
    DestroyIcon(icon_);
}

void ImageControl::Rescale() {
    ControlOf::Rescale();
    LoadPicture();
}

void ImageControl::LoadPicture() {
    if (!image_.Picture) return;
    // The icon file holds the picture drawn for each size; Windows picks
    // the one nearest the control's size at the window's scale, so a scaled
    // screen shows the picture drawn for it, not a small one stretched.
    int w = bounds_.right - bounds_.left, h = bounds_.bottom - bounds_.top;
    HICON icon = nullptr;
    if (image_.Picture->Resource)
        icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), Wide(image_.Picture->Resource).c_str(),
                                             IMAGE_ICON, w, h, LR_DEFAULTCOLOR));
    if (!icon) throw Exception("Cannot load the picture of '" + image_.Name + "'");
    SendMessageW(Handle(), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    if (icon_) DestroyIcon(icon_);
    icon_ = icon;
    // SS_ICON sizes the control to the icon; the layout's size wins.
    SetWindowPos(Handle(), nullptr, bounds_.left, bounds_.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace win32
