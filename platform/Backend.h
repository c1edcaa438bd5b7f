#ifndef PLATFORM_BACKEND_H
#define PLATFORM_BACKEND_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Types.h"

class TControl;
class TForm;
class TTimer;

// The seam between the layer and a window system. Exactly one backend is
// linked into a program and answers CurrentBackend(). The layer keeps every
// property; a backend shows them and reports the user's input back through
// the functions of Native.h, which is the same path for every backend.

// The native window of one form, with its controls, created when the form
// has been built from its layout.
class FormPeer {
public:
    virtual ~FormPeer() = default;
    // Maps the window; a modal form is shown as a dialog over its owner.
    virtual void Show(bool Modal) = 0;
    virtual void Hide() = 0;
    virtual void Activate() = 0;
    // A property of the form itself (caption, Enabled, size) or of one of
    // its controls (caption, position, item index, Enabled) has changed.
    // Visibility of the form changes only through Show and Hide.
    virtual void Changed(TControl& Control) = 0;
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

class Backend {
public:
    virtual ~Backend() = default;

    virtual void Initialize() = 0;
    // One copy per user session: true when no other copy of the program
    // runs. Otherwise the backend has asked that copy to show its main
    // window (native::ShowRequested there) and returns false. A copy that
    // was killed must not keep the next start from claiming.
    virtual bool ClaimInstance() { return true; }
    virtual void TitleChanged(const std::string& Title) = 0;

    virtual std::unique_ptr<FormPeer> CreateFormPeer(TForm& Form) = 0;
    virtual std::unique_ptr<TimerPeer> CreateTimerPeer(TTimer& Timer) = 0;

    // Dispatches messages (input, timer ticks) until Done() holds. Nested
    // calls are the modal loops.
    virtual void ProcessMessages(const std::function<bool()>& Done) = 0;

    // A modal box over the application; returns the button pressed. The
    // layer has already disabled the program's windows.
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
};

// Defined by the backend linked into the program.
Backend& CurrentBackend();

#endif
