#ifndef PLATFORM_WIN32_IMAGECONTROL_H
#define PLATFORM_WIN32_IMAGECONTROL_H

#include "ControlWindow.h"

class TImage;

namespace win32 {

// A static icon, drawn from the icon resource the picture names in the .exe.
class ImageControl : public ControlOf<ImagePeer> {
public:
    ImageControl(Win32Form& Form, TImage& Image);
    ~ImageControl() override;

    void SetCaption(const std::string&) override {}
    bool SetPicture(const TIcon& Picture, bool Stretch) override;
    void Rescale() override;

private:
    bool LoadPicture();  // false when it cannot be read

    TImage& image_;
    HICON icon_ = nullptr;
};

}  // namespace win32

#endif
