#ifndef PLATFORM_GTK_IMAGEWIDGET_H
#define PLATFORM_GTK_IMAGEWIDGET_H

#include "WidgetPeer.h"

class TImage;

namespace gtkb {

// A picture compiled into the program, drawn beneath the windowed controls.
class ImageWidget : public WidgetOf<ImagePeer> {
public:
    ImageWidget(FormWindow& Window, TImage& Image);

    bool SetPicture(const TIcon& Picture, bool Stretch) override;

private:
    TImage& image_;
};

}  // namespace gtkb

#endif
