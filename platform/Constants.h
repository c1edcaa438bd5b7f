#ifndef PLATFORM_CONSTANTS_H
#define PLATFORM_CONSTANTS_H

// Message-box flags and results, and modal results, with the values Windows
// gives them, so that a flag word means the same on every backend.
#ifndef MB_OK  // <windows.h> defines the same names with the same values
enum : int {
    MB_OK = 0x0000,
    MB_ICONHAND = 0x0010,
    MB_ICONERROR = 0x0010,
    MB_ICONSTOP = 0x0010,
    MB_SYSTEMMODAL = 0x1000,
    MB_TOPMOST = 0x40000,
};
#endif

#ifndef IDOK
enum : int { IDOK = 1, IDCANCEL = 2 };
#endif

using TModalResult = int;
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

#endif
