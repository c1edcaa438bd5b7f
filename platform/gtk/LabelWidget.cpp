#include "LabelWidget.h"

#include "FormWindow.h"
#include "TLabel.h"
#include "TextFit.h"

namespace gtkb {

LabelWidget::LabelWidget(FormWindow& Window, TLabel& Label) : WidgetOf(Window, Label, gtk_label_new(nullptr), true) {
    GtkLabel* label = GTK_LABEL(Widget());
    gtk_label_set_xalign(label, 0.0f);
    gtk_label_set_yalign(label, 0.0f);
    // Should measuring be off by a pixel, the text is cut rather than
    // pushing the layout apart.
    gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_END);
    ShowCaption(Label.Caption);
}

void LabelWidget::SetCaption(const std::string& Caption) {
    if (Caption != gtk_label_get_text(GTK_LABEL(Widget()))) ShowCaption(Caption);
}

void LabelWidget::ShowCaption(const std::string& Caption) {
    gtk_label_set_text(GTK_LABEL(Widget()), Caption.c_str());
    FitText(Widget(), Caption, Px(Layout().Width), window_.Font(), GTK_WIDGET(window_.Window()));
    if (GtkWidget* target = gtk_label_get_mnemonic_widget(GTK_LABEL(Widget())))
        atk_object_set_name(gtk_widget_get_accessible(target), Caption.c_str());
    window_.LabelChanged();
}

}  // namespace gtkb
