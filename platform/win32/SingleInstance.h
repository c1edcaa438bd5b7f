#ifndef PLATFORM_WIN32_SINGLEINSTANCE_H
#define PLATFORM_WIN32_SINGLEINSTANCE_H

#include "Win.h"

namespace win32 {

// One copy of the program per user session. The first copy holds a named
// mutex in the session's local namespace; a later start finds that copy's
// application window and posts it a registered message. The kernel closes the
// mutex with the process, so a copy that was killed blocks no later start.
class SingleInstance {
public:
    // True when this is the first copy. Otherwise the first copy has been
    // asked to show itself. Own is this copy's application window, of the
    // same class as the first's, which the search passes over.
    bool Claim(const wchar_t* WindowClass, HWND Own);

    // The message a later start posts: show the main window.
    bool IsShowRequest(UINT Msg) const { return show_ != 0 && Msg == show_; }

private:
    UINT show_ = 0;           // registered by Claim
    HANDLE mutex_ = nullptr;  // held until the process ends
};

}  // namespace win32

#endif
