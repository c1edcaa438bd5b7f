#ifndef PLATFORM_GTK_SCREENREADERNAMES_H
#define PLATFORM_GTK_SCREENREADERNAMES_H

#include <vector>

namespace gtkb {

class WidgetPeer;

// Names each captionless control of a form, for a screen reader, by the
// label that heads it.
void NameByHeadings(const std::vector<WidgetPeer*>& Peers);

}  // namespace gtkb

#endif
