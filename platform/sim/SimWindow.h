#ifndef PLATFORM_SIM_SIMWINDOW_H
#define PLATFORM_SIM_SIMWINDOW_H

#include "Backend.h"

class TForm;

namespace sim {

class SimBackend;

// The on-screen state of one form and its controls.
class SimWindow : public FormPeer {
public:
    SimWindow(SimBackend& Owner, TForm& Form);
    ~SimWindow() override;

    void Show(bool Modal) override;
    void Hide() override;
    void Activate() override;
    void Changed(TControl& Control) override;

    TForm& Form;
    bool Visible = false;
    bool Enabled = true;
    bool Modal = false;
    std::string Caption;

private:
    void Capture(TControl& Control);

    SimBackend& owner_;
};

}  // namespace sim

#endif
