#include "ScreenReaderNames.h"

#include <string>

#include <gtk/gtk.h>

#include "Mnemonic.h"
#include "TControl.h"
#include "WidgetPeer.h"

namespace gtkb {

void NameByHeading(WidgetPeer& Target, WidgetPeer& Label) {
    // The mnemonic link gives both ends the labelled-by / label-for
    // relations; the name is set too, for readers that only read names.
    gtk_label_set_mnemonic_widget(GTK_LABEL(Label.Widget()), Target.Widget());
    atk_object_set_name(gtk_widget_get_accessible(Target.Widget()), WithoutMnemonic(Label.Control().Caption).c_str());
}

void DescribeByLabels(GtkWidget* Window, const std::vector<WidgetPeer*>& Labels) {
    // Each is linked to the window as part of its description, so that none
    // is read once more beside it.
    AtkObject* window = gtk_widget_get_accessible(Window);
    for (WidgetPeer* p : Labels) {
        AtkObject* label = gtk_widget_get_accessible(p->HeadingText());
        atk_object_add_relationship(window, ATK_RELATION_DESCRIBED_BY, label);
        atk_object_add_relationship(label, ATK_RELATION_DESCRIPTION_FOR, window);
    }
    ShowDescription(Window, Labels);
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
