#ifndef PLATFORM_GTK_SCREENREADERNAMES_H
#define PLATFORM_GTK_SCREENREADERNAMES_H

namespace gtkb {

class WidgetPeer;

// Names Target, for a screen reader, by the label that heads it (the layer
// says which). LabelWidget keeps the name when the label's text changes.
void NameByHeading(WidgetPeer& Target, WidgetPeer& Label);

}  // namespace gtkb

#endif
