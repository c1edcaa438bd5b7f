#ifndef PLATFORM_GTK_IMAGEWIDGET_H
#define PLATFORM_GTK_IMAGEWIDGET_H

#include "WidgetPeer.h"

class TImage;

namespace gtkb {

// A picture compiled into the program, drawn beneath the windowed controls.
class ImageWidget : public WidgetOf<ControlPeer> {
public:
    ImageWidget(FormWindow& Window, TImage& Image);
};

}  // namespace gtkb

#endif
