#ifndef PLATFORM_TBUTTON_H
#define PLATFORM_TBUTTON_H

#include "Constants.h"
#include "TControl.h"

// A push button. A button with a modal result sets it on its form before
// OnClick runs, so the form closes even when the handler fails.
class TButton : public TControl {
public:
    explicit TButton(TComponent* AOwner) : TControl(AOwner) {}
    const char* ClassName() const override { return "TButton"; }

    bool Default = false;  // pressed by Enter
    bool Cancel = false;   // pressed by Escape
    TModalResult ModalResult = mrNone;
    TNotifyEvent OnClick;

    void Click();
    void LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) override;

protected:
    std::unique_ptr<ControlPeer> MakePeer(FormPeer& Form) override { return Form.Create(*this); }
};

#endif
