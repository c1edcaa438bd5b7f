#ifndef PLATFORM_GTK_SCREENREADERNAMES_H
#define PLATFORM_GTK_SCREENREADERNAMES_H

#include <vector>

#include <gtk/gtk.h>

namespace gtkb {

class WidgetPeer;

// Names each captionless control of a form, for a screen reader, by the
// label that heads it.
void NameByHeadings(const std::vector<WidgetPeer*>& Peers);

// Describes a dialog's Window, for a screen reader, by its labels that head
// no control, and answers them in reading order (none: no description).
std::vector<WidgetPeer*> DescribeByLabels(GtkWidget* Window, const std::vector<WidgetPeer*>& Peers);
// Gives Window the description those labels make, as the screen shows them.
void ShowDescription(GtkWidget* Window, const std::vector<WidgetPeer*>& Labels);

}  // namespace gtkb

#endif
