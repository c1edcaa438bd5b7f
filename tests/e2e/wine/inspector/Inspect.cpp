// Reads the program's windows from outside, as a user's tools would, and
// acts on them the way a user's click would. Run under the same wineserver
// as the program; one command per run, output one line per window or
// control, for the test scripts to grep.
//
//   Inspect list
//   Inspect show WINDOW                    the window and its controls
//   Inspect wait WINDOW MS                 until a visible window matches
//   Inspect gone WINDOW MS                 until no visible window matches
//   Inspect waittext WINDOW TEXT MS        until it has a control showing TEXT
//   Inspect waitpos WINDOW N MIN MAX MS    until its N-th progress bar is in MIN..MAX
//   Inspect ticks WINDOW N MS              for MS, "SECONDS POS" at each change of that bar
//   Inspect menu WINDOW CAPTION...         chooses a menu item by the captions on its path
//   Inspect click WINDOW TEXT              clicks the button (or radio) showing TEXT
//   Inspect close WINDOW                   posts WM_CLOSE
//   Inspect quit WINDOW                    posts WM_QUIT to the window's thread
//   Inspect syscommand WINDOW minimize|restore
//   Inspect dpichanged WINDOW FROM TO DX DY  sends WM_DPICHANGED as Windows does when the
//                                          window moves to a monitor of TO dpi from one of FROM,
//                                          suggesting a place DX, DY pixels away
//
// WINDOW is a window title, or CLASS::TITLE. Exit 0 on success, 1 when the
// window or control is not there (or not in time), 2 on a usage error.
#define UNICODE
#define _UNICODE
#include <windows.h>
#include <commctrl.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Narrow(const std::wstring& w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::wstring Wide(const std::string& s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// A hung program must not hang the test: every query has a time limit.
bool Ask(HWND h, UINT msg, WPARAM wp, LPARAM lp, DWORD_PTR& result) {
    return SendMessageTimeoutW(h, msg, wp, lp, SMTO_ABORTIFHUNG, 2000, &result) != 0;
}

std::string TextOf(HWND h) {
    wchar_t buf[512] = {};
    DWORD_PTR n = 0;
    if (!Ask(h, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buf), n)) return "<no answer>";
    return Narrow(std::wstring(buf, n));
}

std::string ClassOf(HWND h) {
    wchar_t buf[256] = {};
    int n = GetClassNameW(h, buf, 256);
    return Narrow(std::wstring(buf, n > 0 ? static_cast<std::size_t>(n) : 0));
}

// Captions mark mnemonics with '&'; a test names the text a user reads.
std::string Plain(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

struct Selector {
    std::string Class, Title;
};

Selector ParseSelector(const std::string& s) {
    auto at = s.find("::");
    if (at == std::string::npos) return {"", s};
    return {s.substr(0, at), s.substr(at + 2)};
}

BOOL CALLBACK Collect(HWND h, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
}

std::vector<HWND> TopLevel() {
    std::vector<HWND> all;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&all));
    return all;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> all;
    EnumChildWindows(parent, Collect, reinterpret_cast<LPARAM>(&all));
    return all;
}

bool Matches(HWND h, const Selector& sel) {
    if (!sel.Class.empty() && ClassOf(h) != sel.Class) return false;
    return TextOf(h) == sel.Title;
}

// The first visible match, or else the first hidden one when Hidden is set.
HWND Find(const Selector& sel, bool Hidden) {
    HWND hidden = nullptr;
    for (HWND h : TopLevel()) {
        if (!Matches(h, sel)) continue;
        if (IsWindowVisible(h)) return h;
        if (!hidden) hidden = h;
    }
    return Hidden ? hidden : nullptr;
}

void PrintWindow(HWND h) {
    RECT r{}, client{};
    GetWindowRect(h, &r);
    GetClientRect(h, &client);
    HWND owner = GetWindow(h, GW_OWNER);
    DWORD pid = 0;
    DWORD thread = GetWindowThreadProcessId(h, &pid);
    LONG ex = GetWindowLongW(h, GWL_EXSTYLE);
    // Where the client area starts on the screen, for a screenshot's crop.
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    // The keyboard focus of the window's thread, if it is one of its controls.
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    std::string focus;
    if (GetGUIThreadInfo(thread, &gui) && gui.hwndFocus && IsChild(h, gui.hwndFocus)) focus = Plain(TextOf(gui.hwndFocus));
    // Keys typed go to the foreground window's thread, whichever X window
    // has the X server's focus: the window is ready for them only once it
    // is the foreground one.
    bool foreground = GetForegroundWindow() == h;
    std::printf("window hwnd=%p pid=%lu class=\"%s\" title=\"%s\" visible=%d iconic=%d enabled=%d topmost=%d "
                "owner=\"%s\" ownerclass=\"%s\" focus=\"%s\" foreground=%d x=%ld y=%ld w=%ld h=%ld cw=%ld ch=%ld style=0x%08lx "
                "exstyle=0x%08lx clx=%ld cly=%ld\n",
                static_cast<void*>(h), pid, ClassOf(h).c_str(), TextOf(h).c_str(), IsWindowVisible(h) ? 1 : 0,
                IsIconic(h) ? 1 : 0, IsWindowEnabled(h) ? 1 : 0, (ex & WS_EX_TOPMOST) ? 1 : 0,
                owner ? TextOf(owner).c_str() : "", owner ? ClassOf(owner).c_str() : "", focus.c_str(), foreground ? 1 : 0,
                r.left, r.top,
                r.right - r.left, r.bottom - r.top, client.right, client.bottom,
                static_cast<unsigned long>(GetWindowLongW(h, GWL_STYLE)),
                static_cast<unsigned long>(ex), origin.x, origin.y);
}

void PrintChild(HWND h) {
    std::string cls = ClassOf(h);
    DWORD_PTR checked = 0, pos = 0, icon = 0;
    long style = GetWindowLongW(h, GWL_STYLE);
    bool isButton = cls == "Button", isBar = cls == "msctls_progress32", isStatic = cls == "Static";
    if (isButton) Ask(h, BM_GETCHECK, 0, 0, checked);
    if (isBar) Ask(h, PBM_GETPOS, 0, 0, pos);
    if (isStatic && (style & SS_TYPEMASK) == SS_ICON) Ask(h, STM_GETICON, 0, 0, icon);
    RECT r{};
    GetWindowRect(h, &r);
    // The place in the client area of the window it belongs to.
    POINT at{r.left, r.top};
    ScreenToClient(GetAncestor(h, GA_ROOT), &at);
    std::printf("  control class=\"%s\" id=%d text=\"%s\" visible=%d enabled=%d checked=%d pos=%ld icon=%d "
                "x=%ld y=%ld w=%ld h=%ld style=0x%08lx\n",
                cls.c_str(), GetDlgCtrlID(h), Plain(TextOf(h)).c_str(), IsWindowVisible(h) ? 1 : 0,
                IsWindowEnabled(h) ? 1 : 0, isButton ? static_cast<int>(checked) : -1,
                isBar ? static_cast<long>(pos) : -1L, icon ? 1 : 0, at.x, at.y, r.right - r.left, r.bottom - r.top,
                static_cast<unsigned long>(style));
}

HWND ControlWithText(HWND parent, const std::string& text) {
    for (HWND c : Children(parent))
        if (Plain(TextOf(c)) == text) return c;
    return nullptr;
}

int ProgressPos(HWND parent, int index) {
    int i = 0;
    for (HWND c : Children(parent)) {
        if (ClassOf(c) != "msctls_progress32") continue;
        if (i++ == index) {
            DWORD_PTR pos = 0;
            return Ask(c, PBM_GETPOS, 0, 0, pos) ? static_cast<int>(pos) : -1;
        }
    }
    return -1;
}

// Polls Cond every 20 ms until it holds or Ms have passed.
template <class F>
bool Poll(long Ms, F Cond) {
    DWORD start = GetTickCount();
    for (;;) {
        if (Cond()) return true;
        if (static_cast<long>(GetTickCount() - start) >= Ms) return false;
        Sleep(20);
    }
}

// A caption's mnemonic: the character after its single '&', lower-cased.
wchar_t Mnemonic(const std::string& Caption) {
    std::wstring w = Wide(Caption);
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        if (w[i] != L'&') continue;
        if (w[i + 1] == L'&') {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(towlower(w[i + 1]));
    }
    return 0;
}

// The menu windows (class #32768) open in Pid.
int OpenMenus(DWORD Pid) {
    int n = 0;
    for (HWND h : TopLevel()) {
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (pid == Pid && IsWindowVisible(h) && ClassOf(h) == "#32768") ++n;
    }
    return n;
}

// Chooses the item at the end of Path (captions with their '&' marks, as
// the layout gives them) from the window's menu bar. Wine keeps a menu in
// the process that made it, so another process cannot read it: the item is
// chosen the way a user does by keyboard, Alt and each caption's mnemonic,
// with each menu seen to open before the next key goes.
int ChooseMenu(HWND Window, const std::vector<std::string>& Path) {
    DWORD pid = 0;
    GetWindowThreadProcessId(Window, &pid);
    for (const std::string& caption : Path)
        if (!Mnemonic(caption)) {
            std::fprintf(stderr, "no mnemonic in \"%s\"\n", caption.c_str());
            return 2;
        }
    if (OpenMenus(pid) != 0) {
        std::fprintf(stderr, "a menu is already open\n");
        return 1;
    }
    if (!PostMessageW(Window, WM_SYSCOMMAND, SC_KEYMENU, Mnemonic(Path[0]))) return 1;
    for (std::size_t i = 1; i < Path.size(); ++i) {
        if (!Poll(5000, [&] { return OpenMenus(pid) >= static_cast<int>(i); })) {
            std::fprintf(stderr, "no menu opened for \"%s\"\n", Path[i - 1].c_str());
            return 1;
        }
        if (!PostMessageW(Window, WM_CHAR, Mnemonic(Path[i]), 0)) return 1;
    }
    // Chosen once every menu has closed again.
    if (!Poll(5000, [&] { return OpenMenus(pid) == 0; })) {
        std::fprintf(stderr, "the menu stayed open after \"%s\"\n", Path.back().c_str());
        return 1;
    }
    return 0;
}

// Windows' own suggestion for a window that moves to a monitor of another
// resolution: the whole window scaled, its top-left corner where it lands
// on that monitor (moved by Dx, Dy). Sent, as
// Windows sends it, so the window has laid itself out when this returns.
// Wine hands this message's pointer to the other process as it is, so the
// rectangle is written into that process's memory.
int DpiChanged(HWND Window, int From, int To, int Dx, int Dy) {
    if (From <= 0 || To <= 0) return 2;
    RECT r{};
    if (!GetWindowRect(Window, &r)) return 1;
    RECT suggested{r.left + Dx, r.top + Dy, r.left + Dx + MulDiv(r.right - r.left, To, From),
                   r.top + Dy + MulDiv(r.bottom - r.top, To, From)};
    DWORD pid = 0;
    GetWindowThreadProcessId(Window, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) {
        std::fprintf(stderr, "cannot open the window's process\n");
        return 1;
    }
    void* remote = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool ok = remote && WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr);
    DWORD_PTR result = 0;
    ok = ok && Ask(Window, WM_DPICHANGED, MAKEWPARAM(To, To), reinterpret_cast<LPARAM>(remote), result);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    if (!ok) std::fprintf(stderr, "WM_DPICHANGED did not reach the window\n");
    return ok ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr, "usage: Inspect list|show|wait|gone|waittext|waitpos|ticks|menu|click|close|syscommand ...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.empty()) return Usage();
    const std::string& cmd = a[0];
    auto need = [&](std::size_t n) { return a.size() >= n + 1; };

    if (cmd == "list") {
        for (HWND h : TopLevel())
            if (!TextOf(h).empty() || ClassOf(h) == "#32770") PrintWindow(h);
        return 0;
    }
    if (!need(1)) return Usage();
    Selector sel = ParseSelector(a[1]);

    if (cmd == "show") {
        HWND h = Find(sel, true);
        if (!h) {
            std::printf("none\n");
            return 1;
        }
        PrintWindow(h);
        for (HWND c : Children(h)) PrintChild(c);
        return 0;
    }
    if (cmd == "wait" && need(2)) {
        HWND h = nullptr;
        bool ok = Poll(std::atol(a[2].c_str()), [&] { return (h = Find(sel, false)) != nullptr; });
        if (ok) PrintWindow(h);
        return ok ? 0 : 1;
    }
    if (cmd == "gone" && need(2)) return Poll(std::atol(a[2].c_str()), [&] { return !Find(sel, false); }) ? 0 : 1;
    if (cmd == "waittext" && need(3)) {
        HWND h = nullptr;
        bool ok = Poll(std::atol(a[3].c_str()), [&] {
            for (HWND w : TopLevel())
                if (IsWindowVisible(w) && Matches(w, sel) && ControlWithText(w, a[2])) return (h = w) != nullptr;
            return false;
        });
        if (ok) PrintWindow(h);
        return ok ? 0 : 1;
    }
    if (cmd == "waitpos" && need(5)) {
        int index = std::atoi(a[2].c_str()), min = std::atoi(a[3].c_str()), max = std::atoi(a[4].c_str());
        int last = -1;
        bool ok = Poll(std::atol(a[5].c_str()), [&] {
            HWND h = Find(sel, true);
            last = h ? ProgressPos(h, index) : -1;
            return last >= min && last <= max;
        });
        std::printf("pos=%d\n", last);
        return ok ? 0 : 1;
    }

    if (cmd == "ticks" && need(3)) {
        // For the benchmark: when each tick landed, on a clock of its own.
        int index = std::atoi(a[2].c_str());
        long ms = std::atol(a[3].c_str());
        LARGE_INTEGER freq{}, start{}, now{};
        QueryPerformanceFrequency(&freq);
        QueryPerformanceCounter(&start);
        int last = -2;
        HWND w = nullptr;
        for (;;) {
            QueryPerformanceCounter(&now);
            double t = static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(freq.QuadPart);
            if (t * 1000 >= ms) return 0;
            if (!w || !IsWindow(w)) w = Find(sel, true);
            int pos = w ? ProgressPos(w, index) : -1;
            if (pos != last && pos >= 0) {
                std::printf("%.4f %d\n", t, pos);
                std::fflush(stdout);
                last = pos;
            }
            Sleep(5);
        }
    }

    HWND h = Find(sel, true);
    if (!h) {
        std::fprintf(stderr, "no window %s\n", a[1].c_str());
        return 1;
    }
    // Posted, not sent: a click that opens a modal loop must not block here.
    if (cmd == "menu" && need(2)) return ChooseMenu(h, std::vector<std::string>(a.begin() + 2, a.end()));
    if (cmd == "click" && need(2)) {
        HWND c = ControlWithText(h, a[2]);
        if (!c) {
            std::fprintf(stderr, "no control \"%s\"\n", a[2].c_str());
            return 1;
        }
        return PostMessageW(c, BM_CLICK, 0, 0) ? 0 : 1;
    }
    if (cmd == "close") return PostMessageW(h, WM_CLOSE, 0, 0) ? 0 : 1;
    if (cmd == "quit") return PostThreadMessageW(GetWindowThreadProcessId(h, nullptr), WM_QUIT, 0, 0) ? 0 : 1;
    if (cmd == "syscommand" && need(2)) {
        WPARAM sc = a[2] == "minimize" ? SC_MINIMIZE : a[2] == "restore" ? SC_RESTORE : 0;
        if (!sc) return Usage();
        return PostMessageW(h, WM_SYSCOMMAND, sc, 0) ? 0 : 1;
    }
    if (cmd == "dpichanged" && need(5))
        return DpiChanged(h, std::atoi(a[2].c_str()), std::atoi(a[3].c_str()), std::atoi(a[4].c_str()),
                          std::atoi(a[5].c_str()));
    return Usage();
}
