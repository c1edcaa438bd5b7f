#include "ProgressBarWidget.h"

#include <algorithm>

#include "Exception.h"
#include "TProgressBar.h"

namespace gtkb {

ProgressBarWidget::ProgressBarWidget(FormWindow& Window, TProgressBar& Bar)
    : WidgetOf(Window, Bar, gtk_progress_bar_new(), false), min_(Bar.Min), max_(Bar.Max), position_(Bar.Position) {
    // The theme draws a thin line; the layout's bar fills its whole box.
    int h = Px(Bar.Height);
    std::string css = "progressbar trough { min-height: " + std::to_string(std::max(h - 2, 1)) +
                      "px; } progressbar progress { min-height: " + std::to_string(std::max(h - 4, 1)) +
                      "px; margin: 0; }";
    GtkCssProvider* provider = gtk_css_provider_new();
    GError* error = nullptr;
    if (!gtk_css_provider_load_from_data(provider, css.c_str(), -1, &error)) {
        std::string why = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        g_object_unref(provider);
        throw Exception("Cannot style the progress bar '" + Bar.Name + "': " + why);
    }
    gtk_style_context_add_provider(gtk_widget_get_style_context(Widget()), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
    gtk_widget_set_can_focus(Widget(), TRUE);
    // Made before its window was ever active.
    WindowActive(false);
    ShowFraction();
}

void ProgressBarWidget::WindowActive(bool Active) {
    // A screen reader speaks a bar's changes wherever the user is (another
    // program's window gives it no events, so it still counts this one as
    // the user's): every few seconds, for as long as the program runs,
    // minimized or not. Its value changes are told only while its window is
    // active; held back, they come as one when the user returns. The bar is
    // drawn at every change all the same.
    if (Active == !quiet_) return;
    quiet_ = !Active;
    if (quiet_) g_object_freeze_notify(G_OBJECT(Widget()));
    else g_object_thaw_notify(G_OBJECT(Widget()));
}

void ProgressBarWidget::SetRange(int Min, int Max) {
    if (Min == min_ && Max == max_) return;
    min_ = Min;
    max_ = Max;
    ShowFraction();
}

void ProgressBarWidget::SetPosition(int Position) {
    // Only a change is drawn: an idle bar costs nothing, and a hidden one
    // only keeps its value for when it shows again.
    if (Position == position_) return;
    position_ = Position;
    ShowFraction();
}

void ProgressBarWidget::ShowFraction() {
    int span = max_ - min_;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(Widget()), span > 0 ? double(position_ - min_) / span : 0.0);
}

}  // namespace gtkb
