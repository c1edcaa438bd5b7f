#ifndef PLATFORM_CONSTANTS_H
#define PLATFORM_CONSTANTS_H

// Message-box flags and results, and modal results, with the values Windows
// gives them, so that a flag word means the same on every backend. Where
// <windows.h> came first its macros stand (the Win32 backend checks that
// they have these values); where it comes later its macros take over the
// names with the same values. Either order compiles.
#ifndef MB_OK
enum : int {
    MB_OK = 0x0000,
    MB_ICONSTOP = 0x0010,
    MB_SYSTEMMODAL = 0x1000,
};
#endif

#ifndef IDOK
enum : int { IDOK = 1 };
#endif

using TModalResult = int;
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

#endif
