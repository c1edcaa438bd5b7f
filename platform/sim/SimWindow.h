#ifndef PLATFORM_SIM_SIMWINDOW_H
#define PLATFORM_SIM_SIMWINDOW_H

#include <string>
#include <vector>

#include "Backend.h"

class TForm;

namespace sim {

class SimBackend;

// The on-screen state of one form; its controls keep theirs in their own
// peers.
class SimWindow : public FormPeer {
public:
    SimWindow(SimBackend& Owner, TForm& Form, SimWindow* OwnerWindow);
    ~SimWindow() override;

    void Show(bool Modal, FormPeer* Owner) override;
    void Hide() override;
    void Activate() override;
    void SetCaption(const std::string& ACaption) override { Caption = ACaption; }
    void SetEnabled(bool AEnabled) override { Enabled = AEnabled; }
    void SetPosition(int, int) override {}
    void SetClientSize(int, int) override {}

    std::unique_ptr<ControlPeer> Create(TButton& Button) override;
    std::unique_ptr<ControlPeer> Create(TLabel& Label) override;
    std::unique_ptr<ControlPeer> Create(TBevel& Bevel) override;
    std::unique_ptr<ImagePeer> Create(TImage& Image) override;
    std::unique_ptr<ControlPeer> Create(TPanel& Panel) override;
    std::unique_ptr<ProgressBarPeer> Create(TProgressBar& Bar) override;
    std::unique_ptr<RadioGroupPeer> Create(TRadioGroup& Group) override;
    void NameByHeading(TControl& Control, TLabel& Heading) override;
    void DescribeBy(const std::vector<TLabel*>& Labels) override;

    TForm& Form;
    bool Visible = false;
    bool Enabled = true;
    bool Modal = false;
    std::string Caption;
    // The labels a screen reader describes the window by, in order.
    std::vector<std::string> Description;
    // The window this one belongs to, as the backend was told.
    SimWindow* OwnerWindow = nullptr;

private:
    SimBackend& owner_;
};

}  // namespace sim

#endif
