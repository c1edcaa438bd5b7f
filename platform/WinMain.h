#ifndef PLATFORM_WINMAIN_H
#define PLATFORM_WINMAIN_H

// The program's entry, with the Windows GUI signature. The Windows runtime
// calls it directly; elsewhere the backend's main() does.
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef char* LPSTR;
#ifndef WINAPI
#if defined(_WIN32)
#define WINAPI __stdcall
#else
#define WINAPI
#endif
#endif

extern "C" int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);

#endif
