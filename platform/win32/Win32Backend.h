#ifndef PLATFORM_WIN32_WIN32BACKEND_H
#define PLATFORM_WIN32_WIN32BACKEND_H

#include "Win.h"

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Backend.h"
#include "AppWindow.h"
#include "SingleInstance.h"
#include "Types.h"

class TForm;
class TTimer;

namespace win32 {

class Win32Backend;
class Win32Form;
class Win32Timer;

class Win32Backend : public Backend {
public:
    void Initialize() override;
    bool ClaimInstance() override;
    void TitleChanged(const std::string& Title) override;
    std::string ProgramName() const override;
    std::unique_ptr<FormPeer> CreateFormPeer(TForm& Form, FormPeer* Owner) override;
    std::unique_ptr<TimerPeer> CreateTimerPeer(TTimer& Timer) override;
    std::int64_t BootTimeMs() override;
    void ProcessMessages(const std::function<bool()>& Done) override;
    int MessageBox(const std::string& Text, const std::string& Caption, int Flags) override;
    void MinimizeApplication() override;
    void RestoreApplication() override;
    std::unique_ptr<RegKeyPeer> OpenRegistryKey(TRootKey Root, const std::string& Path, bool CanCreate) override;

    // For the peers.
    HWND AppHandle();
    HICON AppIcon() const { return icon_; }
    void ShowAppWindow();
    bool Minimized() const { return minimized_; }
    bool IsShowRequest(UINT Msg) const { return instance_.IsShowRequest(Msg); }
    // The screen's resolution at start-up; a form's window goes on at the
    // resolution of the monitor it is on.
    int Dpi() const { return dpi_; }
    // The one scaling rule: layout pixels are for 96 dots per inch.
    static int Scale(int Pixels, int Dpi) { return MulDiv(Pixels, Dpi, 96); }
    HFONT Font(const TFont& Font, int Dpi);
    // The form's window; every form's peer in this backend is one.
    static Win32Form* WindowOf(const TForm* Form);
    // A form's window is going: it is not shown again on restore.
    void Forget(Win32Form* Form);
    bool IsForm(HWND Hwnd) const;
    UINT_PTR AddTimer(Win32Timer* Timer);
    void RemoveTimer(UINT_PTR Id);

    // What the user does to the application as a whole.
    void Tick(UINT_PTR Id);
    void UserMinimize();
    void UserRestore();
    void UserClose();

private:
    void Start();
    void Minimize();
    void Restore();

    bool started_ = false;
    bool minimized_ = false;
    bool quit_ = false;
    int dpi_ = 96;
    HICON icon_ = nullptr;
    std::wstring title_;
    AppWindow app_{*this};
    SingleInstance instance_;
    std::vector<Win32Form*> hidden_;  // by Minimize, shown again by Restore
    std::map<UINT_PTR, Win32Timer*> timers_;
    UINT_PTR nextTimer_ = 1;
    std::map<std::tuple<std::string, int, int>, HFONT> fonts_;  // by face, height and dpi
};

Win32Backend& Win32();

}  // namespace win32

#endif
