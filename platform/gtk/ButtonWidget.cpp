#include "ButtonWidget.h"

#include "FormWindow.h"
#include "GtkBackend.h"
#include "Mnemonic.h"
#include "Native.h"
#include "TButton.h"
#include "TForm.h"
#include "TextFit.h"

namespace gtkb {

namespace {

constexpr int ButtonChrome = 12;  // border and padding on both sides, in layout pixels
const char* const ButtonKey = "velk-button";

}  // namespace

ButtonWidget::ButtonWidget(FormWindow& Window, TButton& Button)
    : WidgetOf(Window, Button, gtk_button_new_with_mnemonic(""), false), button_(Button) {
    text_ = gtk_bin_get_child(GTK_BIN(Widget()));
    g_object_set_data(G_OBJECT(Widget()), ButtonKey, &button_);
    if (button_.Default) {
        gtk_widget_set_can_default(Widget(), TRUE);
        window_.SetDefault(Widget());
    }
    ShowCaption(button_.Caption);
    g_signal_connect(Widget(), "clicked", G_CALLBACK(OnClicked), this);
}

ButtonWidget::~ButtonWidget() {
    window_.Clicks().Forget(this);
    g_object_set_data(G_OBJECT(Widget()), ButtonKey, nullptr);
}

TButton* ButtonWidget::ButtonOf(GtkWidget* W) {
    return W ? static_cast<TButton*>(g_object_get_data(G_OBJECT(W), ButtonKey)) : nullptr;
}

void ButtonWidget::SetCaption(const std::string& Caption) {
    if (WithoutMnemonic(Caption) != gtk_label_get_text(GTK_LABEL(text_))) ShowCaption(Caption);
}

void ButtonWidget::ShowCaption(const std::string& Caption) {
    gtk_label_set_text_with_mnemonic(GTK_LABEL(text_), ToMnemonic(Caption).c_str());
    FitText(text_, WithoutMnemonic(Caption), Px(Layout().Width) - Px(ButtonChrome), window_.Font(), GTK_WIDGET(window_.Window()));
}

// From the main loop (ClickQueue says why). The form may have changed by
// then: only a button that still shows enabled is pressed.
void ButtonWidget::OnClicked(GtkButton*, gpointer Self) {
    auto* self = static_cast<ButtonWidget*>(Self);
    TButton* button = &self->button_;
    self->window_.Clicks().Post(self, [button] {
        if (button->ShowsEnabled()) native::Click(*button);
    });
}

}  // namespace gtkb
