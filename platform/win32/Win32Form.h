#ifndef PLATFORM_WIN32_WIN32FORM_H
#define PLATFORM_WIN32_WIN32FORM_H

#include "Win.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Backend.h"
#include "BaseWindow.h"

class TControl;
class TForm;
class TMenuItem;

namespace win32 {

class ButtonControl;
class ControlWindow;
class Win32Backend;

// The window of one form; each control's peer is a child window of it. The
// layer owns every value and tells each peer what changed.
class Win32Form : public FormPeer, public BaseWindow {
public:
    // OwnerWindow: the window it belongs to, which Windows keeps it above.
    Win32Form(Win32Backend& Owner, TForm& Form, HWND OwnerWindow);
    ~Win32Form() override;

    void Show(bool Modal, FormPeer* Owner) override;
    void Hide() override;
    void Activate() override;
    void SetCaption(const std::string& Caption) override;
    void SetEnabled(bool Enabled) override;
    void SetPosition(int Left, int Top) override;
    void SetClientSize(int Width, int Height) override;

    std::unique_ptr<ControlPeer> Create(TButton& Button) override;
    std::unique_ptr<ControlPeer> Create(TLabel& Label) override;
    std::unique_ptr<ControlPeer> Create(TBevel& Bevel) override;
    std::unique_ptr<ImagePeer> Create(TImage& Image) override;
    std::unique_ptr<ControlPeer> Create(TPanel& Panel) override;
    std::unique_ptr<ProgressBarPeer> Create(TProgressBar& Bar) override;
    std::unique_ptr<RadioGroupPeer> Create(TRadioGroup& Group) override;

    TForm& Form() const { return form_; }
    bool IsMain() const;
    // Shows the main form again when the application is restored.
    void ShowRestored();
    LRESULT Command(WPARAM WParam, LPARAM LParam);

    // For the controls' peers.
    HWND ParentFor(const TControl& Control) const;
    HFONT Font() const { return font_; }
    int NextId() { return nextId_++; }
    // Layout pixels at the resolution of the monitor the window is on.
    int Scale(int Pixels) const;
    int Dpi() const { return dpi_; }
    SIZE TextSize(const std::wstring& Text) const;
    void AddButton(ButtonControl* Button) { buttons_.push_back(Button); }
    void RemoveButton(ButtonControl* Button);
    void AddControl(ControlWindow* Control) { controls_.push_back(Control); }
    void RemoveControl(ControlWindow* Control);
    // The focus entered or left a button: the default frame follows it.
    void FocusMoved();

protected:
    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
    // A menu of Items, or an Exception; AppendItem adds one item to Menu.
    HMENU BuildMenu(const std::vector<TMenuItem*>& Items, bool Bar);
    void AppendItem(HMENU Menu, TMenuItem& Item);
    void FocusControl();
    void MarkDefaultButton();
    TButton* FocusedButton() const;
    // Moved to a monitor of another resolution: the window takes the
    // rectangle Windows suggests and lays out its controls and font anew.
    void DpiChanged(int Dpi, const RECT& Suggested);
    void FitClient();

    Win32Backend& owner_;
    TForm& form_;
    int dpi_;
    HFONT font_ = nullptr;
    int nextId_ = 1000;
    int nextCommand_ = 100;  // the form's own menu commands, numbered as built
    bool destroying_ = false;
    HWND lastFocus_ = nullptr;
    std::vector<ButtonControl*> buttons_;
    std::vector<ControlWindow*> controls_;  // in creation order, containers first
    std::map<int, TMenuItem*> menuItems_;
};

}  // namespace win32

#endif
