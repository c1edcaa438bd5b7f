#include "Win32Backend.h"

#include <algorithm>

#include "Native.h"
#include "Exception.h"
#include "TForm.h"
#include "Win32Form.h"
#include "Win32Registry.h"
#include "Win32Timer.h"

Backend& CurrentBackend() { return win32::Win32(); }

namespace win32 {

Win32Backend& Win32() {
    // Never destroyed: the windows go with the process, after the last
    // message, and no destructor runs against a half-torn-down layer.
    static Win32Backend* backend = new Win32Backend;
    return *backend;
}

void Win32Backend::Start() {
    if (started_) return;
    started_ = true;
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    HDC dc = GetDC(nullptr);
    if (!dc) throw Exception("Cannot read the screen's resolution");
    dpi_ = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    if (dpi_ <= 0) dpi_ = 96;
    icon_ = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    if (!icon_) icon_ = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    app_.Create(title_);
}

void Win32Backend::Initialize() { Start(); }

bool Win32Backend::ClaimInstance() { return instance_.Claim(AppWindow::ClassName, AppHandle()); }

HWND Win32Backend::AppHandle() {
    Start();
    return app_.Handle();
}

void Win32Backend::TitleChanged(const std::string& Title) {
    title_ = Wide(Title);
    if (started_ && app_.Handle() && !SetWindowTextW(app_.Handle(), title_.c_str()))
        throw Exception("Cannot show the program's title");
}

std::string Win32Backend::ProgramName() const {
    // The .exe's name without its folder and extension.
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) throw Exception("Cannot read the program's file name");
    std::wstring name(path, n);
    name.erase(0, name.find_last_of(L"\\/") + 1);
    if (auto dot = name.rfind(L'.'); dot != std::wstring::npos && dot > 0) name.erase(dot);
    return Narrow(name);
}

std::unique_ptr<FormPeer> Win32Backend::CreateFormPeer(TForm& Form, FormPeer* Owner) {
    Start();
    // A form that belongs to no other belongs to the application window.
    HWND owner = Owner ? static_cast<Win32Form*>(Owner)->Handle() : AppHandle();
    return std::make_unique<Win32Form>(*this, Form, owner);
}

std::unique_ptr<TimerPeer> Win32Backend::CreateTimerPeer(TTimer& Timer) {
    Start();
    return std::make_unique<Win32Timer>(*this, Timer);
}

std::int64_t Win32Backend::BootTimeMs() {
    // Milliseconds since Windows started, sleep and hibernation included:
    // Microsoft's reference sends callers who want only the time spent
    // in the working state to QueryUnbiasedInterruptTime, whose count
    // "does not include time the system spends in sleep or hibernation";
    // the tick count does. It cannot fail and, in 64 bits, does not wrap
    // after 49.7 days as GetTickCount does. Windows Vista and later.
    return static_cast<std::int64_t>(GetTickCount64());
}

void Win32Backend::ProcessMessages(const std::function<bool()>& Done) {
    Start();
    while (!quit_ && !Done()) {
        MSG msg;
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) throw Exception("Cannot read the program's messages");
        if (got == 0) {
            // Every loop below this one has to end too, and a message box
            // opened later must see it: post it again.
            quit_ = true;
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // Tab, the arrow keys, Enter and Escape work in every form as in a
        // dialog.
        HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (root && IsForm(root) && IsDialogMessageW(root, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

int Win32Backend::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
    return MessageBoxW(AppHandle(), Wide(Text).c_str(), Wide(Caption).c_str(), static_cast<UINT>(Flags));
}

void Win32Backend::Minimize() {
    Start();
    minimized_ = true;
    // Every form goes, dialogs too (the taskbar entry can be minimized while
    // one is open); message boxes stay, so a reminder is still seen.
    for (TForm* form : Forms())
        if (Win32Form* f = WindowOf(form); f && IsWindowVisible(f->Handle())) {
            ShowWindow(f->Handle(), SW_HIDE);
            hidden_.push_back(f);
        }
    ShowWindow(app_.Handle(), SW_SHOWMINNOACTIVE);
}

void Win32Backend::Restore() {
    Start();
    minimized_ = false;
    ShowWindow(app_.Handle(), SW_RESTORE);
    Win32Form* main = WindowOf(MainForm());
    if (main) main->ShowRestored();
    for (Win32Form* f : hidden_)
        if (f != main) ShowWindow(f->Handle(), SW_SHOWNA);
    hidden_.clear();
}

void Win32Backend::ShowAppWindow() {
    // The taskbar entry is there whenever the main form is.
    if (!IsWindowVisible(AppHandle())) ShowWindow(app_.Handle(), SW_SHOWNA);
}

void Win32Backend::MinimizeApplication() { Minimize(); }

void Win32Backend::RestoreApplication() { Restore(); }

void Win32Backend::UserMinimize() {
    if (minimized_) return;
    Minimize();
    native::ApplicationMinimized();
}

void Win32Backend::UserRestore() {
    Restore();
    native::ApplicationRestored();
    native::ApplicationActivated();
}

void Win32Backend::UserClose() {
    if (TForm* main = MainForm()) native::Close(*main);
}

std::unique_ptr<RegKeyPeer> Win32Backend::OpenRegistryKey(TRootKey Root, const std::string& Path, bool CanCreate) {
    return OpenKey(Root, Path, CanCreate);
}

HFONT Win32Backend::Font(const TFont& F, int Dpi) {
    auto key = std::make_tuple(F.Name, F.Height, Dpi);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    HFONT font = nullptr;
    if (!F.Name.empty()) {
        font = CreateFontW(Scale(F.Height, Dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                           Wide(F.Name).c_str());
    }
    if (!font) {
        // No face given: the font Windows uses for its own dialogs.
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof ncm;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
            // Given for the resolution at start-up.
            ncm.lfMessageFont.lfHeight = MulDiv(ncm.lfMessageFont.lfHeight, Dpi, dpi_);
            font = CreateFontIndirectW(&ncm.lfMessageFont);
        }
        if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    fonts_[key] = font;
    return font;
}

Win32Form* Win32Backend::WindowOf(const TForm* Form) { return Form ? static_cast<Win32Form*>(Form->Peer()) : nullptr; }

bool Win32Backend::IsForm(HWND Hwnd) const {
    for (TForm* form : Forms())
        if (Win32Form* f = WindowOf(form); f && f->Handle() == Hwnd) return true;
    return false;
}

void Win32Backend::Forget(Win32Form* Form) {
    hidden_.erase(std::remove(hidden_.begin(), hidden_.end(), Form), hidden_.end());
}

UINT_PTR Win32Backend::AddTimer(Win32Timer* Timer) {
    UINT_PTR id = nextTimer_++;
    timers_[id] = Timer;
    return id;
}

void Win32Backend::RemoveTimer(UINT_PTR Id) { timers_.erase(Id); }

void Win32Backend::Tick(UINT_PTR Id) {
    auto it = timers_.find(Id);
    if (it != timers_.end() && it->second->Running) native::Tick(it->second->Timer);
}

}  // namespace win32
