#include "LabelControl.h"

#include <algorithm>

#include "TLabel.h"
#include "Win32Form.h"

namespace win32 {

LabelControl::LabelControl(Win32Form& Form, TLabel& Label) : ControlOf(Form, Label) {
    Attach(CreateChild(WC_STATICW, Wide(Label.Caption), SS_LEFTNOWORDWRAP));
}

void LabelControl::SetCaption(const std::string& Caption) {
    ApplyCaption(Caption);
    ApplyBounds(control_.BoundsRect());
}

RECT LabelControl::Place(const TRect& Layout) const {
    RECT r = ControlWindow::Place(Layout);
    SIZE text = form_.TextSize(Wide(control_.Caption));
    r.right = std::max(r.right, r.left + text.cx);
    r.bottom = std::max(r.bottom, r.top + text.cy);
    return r;
}

}  // namespace win32
