#ifndef PLATFORM_GTK_SCREENREADERNAMES_H
#define PLATFORM_GTK_SCREENREADERNAMES_H

#include <vector>

#include <gtk/gtk.h>

namespace gtkb {

class WidgetPeer;

// Names Target, for a screen reader, by the label that heads it (the layer
// says which). LabelWidget keeps the name when the label's text changes.
void NameByHeading(WidgetPeer& Target, WidgetPeer& Label);

// Describes a dialog's Window, for a screen reader, by Labels (the layer
// says which, in reading order).
void DescribeByLabels(GtkWidget* Window, const std::vector<WidgetPeer*>& Labels);
// Gives Window the description those labels make, as the screen shows them.
void ShowDescription(GtkWidget* Window, const std::vector<WidgetPeer*>& Labels);

}  // namespace gtkb

#endif
