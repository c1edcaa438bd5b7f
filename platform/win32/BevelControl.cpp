#include "BevelControl.h"

#include "TBevel.h"
#include "Win32Form.h"

namespace win32 {

BevelControl::BevelControl(Win32Form& Form, TBevel& Bevel) : ControlOf(Form, Bevel), bevel_(Bevel) {
    bool line = Bevel.Shape == bsTopLine || Bevel.Shape == bsBottomLine;
    Attach(CreateChild(WC_STATICW, L"", line ? SS_ETCHEDHORZ : SS_ETCHEDFRAME));
}

RECT BevelControl::Place(const TRect& Layout) const {
    RECT r = ControlWindow::Place(Layout);
    if (bevel_.Shape == bsBottomLine) r.top = r.bottom - form_.Scale(2);
    return r;
}

}  // namespace win32
