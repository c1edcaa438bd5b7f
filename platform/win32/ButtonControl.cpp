#include "ButtonControl.h"

#include "Native.h"
#include "TButton.h"
#include "Win32Form.h"

namespace win32 {

ButtonControl::ButtonControl(Win32Form& Form, TButton& Button) : ControlOf(Form, Button), button_(Button) {
    DWORD style = WS_TABSTOP | WS_GROUP | BS_NOTIFY | (Button.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    Attach(CreateChild(WC_BUTTONW, Wide(Button.Caption), style));
    form_.AddButton(this);
}

ButtonControl::~ButtonControl() { form_.RemoveButton(this); }

void ButtonControl::Command(HWND, int Code) {
    if (Code == BN_CLICKED) native::Click(button_);
    // Settled once the focus has moved on.
    if (Code == BN_SETFOCUS || Code == BN_KILLFOCUS) form_.FocusMoved();
}

}  // namespace win32
