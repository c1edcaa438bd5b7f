#ifndef PLATFORM_WIN32_PANELCONTROL_H
#define PLATFORM_WIN32_PANELCONTROL_H

#include "BaseWindow.h"
#include "ControlWindow.h"

class TPanel;

namespace win32 {

// A panel's own window: draws its bevels, holds the controls placed in it
// and passes their notifications on to the form.
class PanelControl : public ControlOf<ControlPeer>, public BaseWindow {
public:
    PanelControl(Win32Form& Form, TPanel& Panel);

    HWND Container() const override { return ControlWindow::Handle(); }
    void SetCaption(const std::string&) override {}

protected:
    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
    TPanel& panel_;
};

}  // namespace win32

#endif
