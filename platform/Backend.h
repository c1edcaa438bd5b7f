#ifndef PLATFORM_BACKEND_H
#define PLATFORM_BACKEND_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Types.h"

class TBevel;
class TButton;
class TControl;
class TForm;
class TImage;
class TLabel;
class TPanel;
class TProgressBar;
class TRadioGroup;
class TTimer;

// The seam between the layer and a window system. Exactly one backend is
// linked into a program and answers CurrentBackend(). The layer keeps every
// property and decides every rule; a backend shows what it is told through
// the peers below and reports the user's input back through the functions
// of Native.h, which is the same path for every backend. Besides the peers'
// own control or form, a backend reads the layer only through BackendHost.

// A control's rectangle in layout pixels (96 per inch), in its parent's
// client area.
struct TRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TRect&) const = default;
};

// What one control shows. A peer is made for its control once the form's
// window exists, from the control's values then; after that the layer calls
// the operation of each property that changes, and only then. Visible and
// enabled are what the control shows (TControl::Showing, ShowsEnabled): a
// control in a hidden panel is told it is hidden.
class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual void SetBounds(const TRect& Bounds) = 0;
    virtual void SetCaption(const std::string& Caption) = 0;
    virtual void SetEnabled(bool Enabled) = 0;
    virtual void SetVisible(bool Visible) = 0;
};

class ProgressBarPeer : public ControlPeer {
public:
    // Called with the values already held in range.
    virtual void SetRange(int Min, int Max) = 0;
    virtual void SetPosition(int Position) = 0;
};

class ImagePeer : public ControlPeer {
public:
    // Shows Picture, at the control's size when Stretch is set; false, and
    // nothing shown, when the picture cannot be read. The layer decides
    // what that means (TImage::Unreadable).
    virtual bool SetPicture(const TIcon& Picture, bool Stretch) = 0;
};

class RadioGroupPeer : public ControlPeer {
public:
    // -1 selects none.
    virtual void SetItemIndex(int Index) = 0;
};

// The native window of one form. It makes the peers of the form's controls:
// one operation per control class, so that each control asks for its own
// kind (TControl::CreatePeer) and no backend sorts controls by class.
class FormPeer {
public:
    virtual ~FormPeer() = default;
    // Maps the window. A modal form is shown as a dialog over Owner: the
    // window of the form that owns it, when that is shown; null otherwise.
    virtual void Show(bool Modal, FormPeer* Owner) = 0;
    virtual void Hide() = 0;
    virtual void Activate() = 0;
    virtual void SetCaption(const std::string& Caption) = 0;
    // A disabled window takes no input.
    virtual void SetEnabled(bool Enabled) = 0;
    // Layout pixels: the screen position and the client area's size.
    virtual void SetPosition(int Left, int Top) = 0;
    virtual void SetClientSize(int Width, int Height) = 0;

    // Made in tab order, a container before what it holds (its parent's peer
    // exists when a control's is made); those without a tab order, the
    // graphic ones, come after the others of their container.
    virtual std::unique_ptr<ControlPeer> Create(TButton& Button) = 0;
    virtual std::unique_ptr<ControlPeer> Create(TLabel& Label) = 0;
    virtual std::unique_ptr<ControlPeer> Create(TBevel& Bevel) = 0;
    virtual std::unique_ptr<ImagePeer> Create(TImage& Image) = 0;
    virtual std::unique_ptr<ControlPeer> Create(TPanel& Panel) = 0;
    virtual std::unique_ptr<ProgressBarPeer> Create(TProgressBar& Bar) = 0;
    virtual std::unique_ptr<RadioGroupPeer> Create(TRadioGroup& Group) = 0;
    // A screen reader is to name Control by Heading, the label that heads
    // it; both have their peers. Where the window system names controls by
    // itself, there is nothing to do.
    virtual void NameByHeading(TControl& Control, TLabel& Heading) {}
    // A screen reader is to hear this dialog described by Labels, in this
    // order, as they read at any time. Called once, before ControlsCreated.
    virtual void DescribeBy(const std::vector<TLabel*>& Labels) {}
    // Every control has its peer now.
    virtual void ControlsCreated() {}
};

class TimerPeer {
public:
    virtual ~TimerPeer() = default;
    // The first tick comes one full interval after Start.
    virtual void Start(unsigned IntervalMs) = 0;
    virtual void Stop() = 0;
};

enum class TReadStatus { Ok, Missing, WrongType };

// An open registry key.
class RegKeyPeer {
public:
    virtual ~RegKeyPeer() = default;
    virtual TReadStatus ReadInteger(const std::string& Name, std::int32_t& Value) = 0;
    // Stores a 4-byte REG_DWORD; false when the store failed.
    virtual bool WriteInteger(const std::string& Name, std::int32_t Value) = 0;
    // Called once when the accessor closes the key. A store that keeps the
    // writes of one accessor together commits them here, all at once; false
    // when that failed, and then none of them is kept.
    virtual bool Close() { return true; }
};

// What a backend may ask the layer about the program as a whole. A form's
// native window is always Form->Peer(): a backend keeps no list of its own.
class BackendHost {
public:
    virtual const std::vector<TForm*>& Forms() const = 0;
    virtual TForm* MainForm() const = 0;

protected:
    ~BackendHost() = default;
};

class Backend {
public:
    virtual ~Backend() = default;

    // The application object hands itself over when it is made, and null
    // when it goes; nothing else of the layer is the backend's to read.
    void Attach(const BackendHost* Host) { host_ = Host; }

    virtual void Initialize() = 0;
    // One copy per user session: true when no other copy of the program
    // runs. Otherwise the backend has asked that copy to show its main
    // window (native::ShowRequested there) and returns false. A copy that
    // was killed must not keep the next start from claiming.
    virtual bool ClaimInstance() { return true; }
    virtual void TitleChanged(const std::string& Title) = 0;
    // The program's own name, as the system knows it: what a box is
    // captioned with before the application has a title.
    virtual std::string ProgramName() const = 0;

    // Owner is the window of the form that owns Form (a dialog's main
    // window), which the new window belongs to; null when there is none.
    virtual std::unique_ptr<FormPeer> CreateFormPeer(TForm& Form, FormPeer* Owner) = 0;
    virtual std::unique_ptr<TimerPeer> CreateTimerPeer(TTimer& Timer) = 0;
    // Milliseconds on a clock that runs on while the computer sleeps or
    // hibernates, as the timers do not: how the layer tells a sleep from
    // a quiet stretch between two ticks.
    virtual std::int64_t BootTimeMs() = 0;

    // Dispatches messages (input, timer ticks) until Done() holds. Nested
    // calls are the modal loops.
    virtual void ProcessMessages(const std::function<bool()>& Done) = 0;

    // A modal box over the application; returns the button pressed. The
    // layer has already disabled the program's windows, and activates the
    // right one again after.
    virtual int MessageBox(const std::string& Text, const std::string& Caption, int Flags) = 0;

    // Only the taskbar entry shows while minimized; restoring shows the
    // main form again. Run calls MinimizeApplication instead of showing a
    // main form that starts minimized, so it is the backend's to create
    // whatever the desktop needs for that entry.
    virtual void MinimizeApplication() = 0;
    virtual void RestoreApplication() = 0;

    // Opens (or, with CanCreate, creates) a key below Root with full access;
    // null when that fails.
    virtual std::unique_ptr<RegKeyPeer> OpenRegistryKey(TRootKey Root, const std::string& Path, bool CanCreate) = 0;

    // For the backend and its peers.
    const std::vector<TForm*>& Forms() const;
    TForm* MainForm() const { return host_ ? host_->MainForm() : nullptr; }

private:
    const BackendHost* host_ = nullptr;
};

// Defined by the backend linked into the program.
Backend& CurrentBackend();

#endif
