#ifndef PLATFORM_WIN32_WIN_H
#define PLATFORM_WIN32_WIN_H

// <windows.h> for the backend, included before any layer header. It must come
// first so that Constants.h takes the system's MB_* and IDOK, and the macros
// that would rename the layer's own MessageBox go.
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

namespace win32 {

// The layer speaks UTF-8; Windows' W functions speak UTF-16.
inline std::wstring Wide(const std::string& Text) {
    if (Text.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), out.data(), n);
    return out;
}

inline std::string Narrow(const std::wstring& Text) {
    if (Text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace win32

#endif
