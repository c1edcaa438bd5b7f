#ifndef PLATFORM_WIN32_WIN_H
#define PLATFORM_WIN32_WIN_H

// <windows.h> for the backend, before or after the layer's headers: the
// macros that would rename the layer's own MessageBox go, and the layer's
// message-box constants are checked to mean what the system's do.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commctrl.h>

#undef MessageBox

#include <string>

#include "Constants.h"
#include "Exception.h"

static_assert(MB_OK == 0x0000 && MB_ICONSTOP == 0x0010 && MB_SYSTEMMODAL == 0x1000 && IDOK == 1,
              "the layer's message-box constants are Windows' own");

namespace win32 {

// The layer speaks UTF-8; Windows' W functions speak UTF-16.
inline std::wstring Wide(const std::string& Text) {
    if (Text.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n <= 0 || MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), out.data(), n) != n)
        throw Exception("Cannot convert a text for Windows");
    return out;
}

inline std::string Narrow(const std::wstring& Text) {
    if (Text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n <= 0 ||
        WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), out.data(), n, nullptr, nullptr) != n)
        throw Exception("Cannot convert a text from Windows");
    return out;
}

}  // namespace win32

#endif
