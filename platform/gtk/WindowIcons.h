#ifndef PLATFORM_GTK_WINDOWICONS_H
#define PLATFORM_GTK_WINDOWICONS_H

#include <cstddef>

#include "Types.h"

namespace gtkb {

// The program's icon drawn at each size panels and docks ask for (16 to
// 256 pixels), PNG files compiled in, smallest first: each size is drawn
// for itself, so none is a blurred scaling of another.
extern const TIcon WindowIcons[];
extern const std::size_t WindowIconCount;

}  // namespace gtkb

#endif
