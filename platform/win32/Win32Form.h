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
class TPanel;
class TRadioGroup;
class TWinControl;

namespace win32 {

class Win32Backend;
class Win32Form;

// A panel's window: draws its bevels and passes its children's commands to
// the form.
class PanelWindow : public BaseWindow {
public:
    PanelWindow(Win32Form& Form, TPanel& Panel) : form_(Form), panel_(Panel) {}
    HWND Create(HWND Parent, const RECT& Bounds);

protected:
    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
    Win32Form& form_;
    TPanel& panel_;
};

// The window of one form, with a child window per control. The layer owns
// every value; what was last shown is kept here so that a window is only
// told about real changes.
class Win32Form : public FormPeer, public BaseWindow {
public:
    Win32Form(Win32Backend& Owner, TForm& Form);
    ~Win32Form() override;

    void Show(bool Modal) override;
    void Hide() override;
    void Activate() override;
    void Changed(TControl& Control) override;

    TForm& Form() const { return form_; }
    bool IsMain() const;
    // Shows the main form again when the application is restored.
    void ShowRestored();
    LRESULT Command(WPARAM WParam, LPARAM LParam);

protected:
    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
    struct Shown {
        TControl* Control = nullptr;
        HWND Hwnd = nullptr;
        std::vector<HWND> Items;  // a radio group's buttons
        RECT Bounds{};
        std::wstring Caption;
        bool Enabled = true;
        bool Visible = true;
        int Min = 0, Max = 0, Position = 0, ItemIndex = -2;
    };

    void CreateControls(TWinControl& Parent, HWND ParentHwnd);
    void CreateControl(TControl& Control, HWND ParentHwnd);
    HMENU BuildMenu(const std::vector<TMenuItem*>& Items, bool Bar);
    RECT BoundsOf(TControl& Control) const;
    SIZE TextSize(const std::wstring& Text) const;
    void LayOutItems(Shown& S);
    void Apply(Shown& S);
    void ApplyForm();
    void FocusControl();
    void MarkDefaultButton();

    Win32Backend& owner_;
    TForm& form_;
    HFONT font_ = nullptr;
    int nextId_ = 1000;
    bool destroying_ = false;
    HWND lastFocus_ = nullptr;
    std::wstring caption_;
    bool enabled_ = true;
    int clientWidth_ = 0, clientHeight_ = 0, left_ = 0, top_ = 0;
    std::map<TControl*, Shown> shown_;
    std::map<HWND, TControl*> byHwnd_;
    std::map<HWND, std::pair<TRadioGroup*, int>> radios_;
    std::map<int, TMenuItem*> menuItems_;
    std::vector<std::unique_ptr<PanelWindow>> panels_;
    HICON picture_ = nullptr;
};

}  // namespace win32

#endif
