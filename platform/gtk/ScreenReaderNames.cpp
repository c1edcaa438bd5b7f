#include "ScreenReaderNames.h"

#include <climits>

#include <gtk/gtk.h>

#include "Mnemonic.h"
#include "TControl.h"
#include "WidgetPeer.h"

namespace gtkb {

void NameByHeadings(const std::vector<WidgetPeer*>& Peers) {
    // A screen reader names a captionless control by the label that heads
    // it: the nearest label above it that overlaps it across, or failing
    // that the nearest one on its left on the same line.
    for (WidgetPeer* target : Peers) {
        if (!target->WantsHeading()) continue;
        const TRect& t = target->Layout();
        WidgetPeer* best = nullptr;
        long bestDistance = LONG_MAX;
        for (WidgetPeer* label : Peers) {
            if (!label->HeadingText() || label->Control().Parent() != target->Control().Parent()) continue;
            const TRect& l = label->Layout();
            bool across = l.Left < t.Left + t.Width && t.Left < l.Left + l.Width;
            bool lines = l.Top < t.Top + t.Height && t.Top < l.Top + l.Height;
            long distance = LONG_MAX;
            if (across && l.Top + l.Height <= t.Top) distance = t.Top - (l.Top + l.Height);
            else if (lines && l.Left + l.Width <= t.Left) distance = 10000L + t.Left - (l.Left + l.Width);
            if (distance < bestDistance) best = label, bestDistance = distance;
        }
        if (!best) continue;
        // The mnemonic link gives both ends the labelled-by / label-for
        // relations; the name is set too, for readers that only read names.
        gtk_label_set_mnemonic_widget(GTK_LABEL(best->HeadingText()), target->Widget());
        atk_object_set_name(gtk_widget_get_accessible(target->Widget()),
                            WithoutMnemonic(best->Control().Caption).c_str());
    }
}

}  // namespace gtkb
