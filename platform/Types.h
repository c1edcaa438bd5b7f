#ifndef PLATFORM_TYPES_H
#define PLATFORM_TYPES_H

#include <cstddef>
#include <cstdint>
#include <string>

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = unsigned;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poScreenCenter };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine };
enum TBevelCut { bvNone, bvLowered, bvRaised };

// Keys a dialog reacts to on its own: Enter presses the default button,
// Escape the cancel button.
enum class TDialogKey { Enter, Escape };

// Registry roots, with the values Windows gives their handles.
enum class TRootKey : std::uint32_t { CurrentUser = 0x80000001u };

// What the layout calls a font: a face name and a height in pixels, negative
// for the character height (without internal leading), as Windows counts it.
struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11;
};

// An .ico file compiled into the program. Where the program also carries it
// as a resource (the Windows .exe does), Resource names it there.
struct TIcon {
    const unsigned char* Data = nullptr;
    std::size_t Size = 0;
    const char* Resource = nullptr;
};

#endif
