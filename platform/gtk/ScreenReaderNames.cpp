#include "ScreenReaderNames.h"

#include <algorithm>
#include <string>
#include <utility>

#include <gtk/gtk.h>

#include "Mnemonic.h"
#include "TControl.h"
#include "TWinControl.h"
#include "WidgetPeer.h"

namespace gtkb {

void NameByHeading(WidgetPeer& Target, WidgetPeer& Label) {
    // The mnemonic link gives both ends the labelled-by / label-for
    // relations; the name is set too, for readers that only read names.
    gtk_label_set_mnemonic_widget(GTK_LABEL(Label.Widget()), Target.Widget());
    atk_object_set_name(gtk_widget_get_accessible(Target.Widget()), WithoutMnemonic(Label.Control().Caption).c_str());
}

namespace {

// Where a control is in its window's client area, for reading order.
std::pair<int, int> Place(const TControl& Control) {
    int left = Control.Left, top = Control.Top;
    for (const TWinControl* p = Control.Parent(); p && p->Parent(); p = p->Parent()) left += p->Left, top += p->Top;
    return {top, left};
}

}  // namespace

std::vector<WidgetPeer*> DescribeByLabels(GtkWidget* Window, const std::vector<WidgetPeer*>& Peers) {
    // A screen reader reads a dialog that opens by its name and, of the
    // texts in it, only those of three words or more: the About box's name
    // and version would go unheard. Its labels that head no control
    // describe it instead, all of them in reading order, each linked to it
    // as part of its description (so that none is read once more beside it).
    std::vector<WidgetPeer*> labels;
    for (WidgetPeer* p : Peers)
        if (p->HeadingText() && !gtk_label_get_mnemonic_widget(GTK_LABEL(p->HeadingText()))) labels.push_back(p);
    std::stable_sort(labels.begin(), labels.end(),
                     [](WidgetPeer* a, WidgetPeer* b) { return Place(a->Control()) < Place(b->Control()); });
    AtkObject* window = gtk_widget_get_accessible(Window);
    for (WidgetPeer* p : labels) {
        AtkObject* label = gtk_widget_get_accessible(p->HeadingText());
        atk_object_add_relationship(window, ATK_RELATION_DESCRIBED_BY, label);
        atk_object_add_relationship(label, ATK_RELATION_DESCRIPTION_FOR, window);
    }
    ShowDescription(Window, labels);
    return labels;
}

void ShowDescription(GtkWidget* Window, const std::vector<WidgetPeer*>& Labels) {
    if (Labels.empty()) return;
    std::string text;
    for (WidgetPeer* p : Labels) {
        std::string shown = gtk_label_get_text(GTK_LABEL(p->HeadingText()));
        if (shown.empty()) continue;
        if (!text.empty()) text += ", ";
        text += shown;
    }
    atk_object_set_description(gtk_widget_get_accessible(Window), text.c_str());
}

}  // namespace gtkb
