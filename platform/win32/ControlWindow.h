#ifndef PLATFORM_WIN32_CONTROLWINDOW_H
#define PLATFORM_WIN32_CONTROLWINDOW_H

#include "Win.h"

#include <string>
#include <vector>

#include "Backend.h"

class TControl;

namespace win32 {

class Win32Form;

// What every control's peer on Win32 has: a child window of its form (or of
// the panel that holds it), made in tab order, which is the windows'
// creation order. The window knows its peer, so that the notifications its
// parent receives find their way back.
class ControlWindow {
public:
    ControlWindow(Win32Form& Form, TControl& Control);
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;
    // The child window goes with its form's window.
    virtual ~ControlWindow();

    HWND Handle() const { return hwnd_; }
    static ControlWindow* FromHandle(HWND Hwnd);

    // The parent of the controls this one holds (a panel's own window).
    virtual HWND Container() const { return nullptr; }
    // A notification (WM_COMMAND) one of its windows sent the parent.
    virtual void Command(HWND From, int Code) {}
    // The form went to another resolution: its font and place at the
    // form's new scale.
    virtual void Rescale();

protected:
    // Creates the window at the control's place, in the form's font;
    // WS_CHILD, WS_VISIBLE and WS_DISABLED come from the control.
    HWND CreateChild(const wchar_t* Class, const std::wstring& Text, DWORD Style);
    // Takes a window made otherwise (a panel's) as the control's.
    void Attach(HWND Hwnd);
    // Another window of the control's whose notifications it takes.
    void Tag(HWND Hwnd);
    // The rectangle on screen for the layer's; a label grows to its text.
    virtual RECT Place(const TRect& Layout) const;

    void ApplyBounds(const TRect& Layout);
    void ApplyCaption(const std::string& Caption);
    void ApplyEnabled(bool Enabled);
    void ApplyVisible(bool Visible);
    // After the window moved or was resized.
    virtual void Moved() {}

    Win32Form& form_;
    TControl& control_;
    HWND parent_;
    RECT bounds_{};  // on screen: a move to the same place is no move

private:
    HWND hwnd_ = nullptr;
    std::vector<HWND> tagged_;
};

// The operations every peer class shares, for a peer interface of the
// layer's.
template <class Peer>
class ControlOf : public Peer, public ControlWindow {
public:
    using ControlWindow::ControlWindow;
    void SetBounds(const TRect& Bounds) override { ApplyBounds(Bounds); }
    void SetCaption(const std::string& Caption) override { ApplyCaption(Caption); }
    void SetEnabled(bool Enabled) override { ApplyEnabled(Enabled); }
    void SetVisible(bool Visible) override { ApplyVisible(Visible); }
};

}  // namespace win32

#endif
