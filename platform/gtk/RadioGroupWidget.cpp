#include "RadioGroupWidget.h"

#include <algorithm>

#include "FormWindow.h"
#include "GtkBackend.h"
#include "Mnemonic.h"
#include "Native.h"
#include "TRadioGroup.h"
#include "TextFit.h"

namespace gtkb {

namespace {

// What the frame needs around its texts, in layout pixels, so that a text
// is measured against the room it really has.
constexpr int RadioChrome = 30;  // frame, indent, indicator and spacing
constexpr int FrameChrome = 16;  // the frame's corners around its caption

}  // namespace

RadioGroupWidget::RadioGroupWidget(FormWindow& Window, TRadioGroup& Group)
    : WidgetOf(Window, Group, gtk_frame_new(nullptr), false), group_(Group) {
    text_ = gtk_label_new(nullptr);
    gtk_frame_set_label_widget(GTK_FRAME(Widget()), text_);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_set_homogeneous(GTK_BOX(box), TRUE);
    gtk_widget_set_margin_start(box, Px(6));
    gtk_widget_set_margin_bottom(box, Px(2));
    gtk_container_add(GTK_CONTAINER(Widget()), box);
    noRadio_ = gtk_radio_button_new(nullptr);
    g_object_ref_sink(noRadio_);
    int w = Px(Layout().Width);
    for (const std::string& text : group_.Items) {
        GtkWidget* radio =
            gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(noRadio_), ToMnemonic(text).c_str());
        g_signal_connect(radio, "toggled", G_CALLBACK(OnToggled), this);
        gtk_box_pack_start(GTK_BOX(box), radio, TRUE, TRUE, 0);
        radios_.push_back(radio);
        GtkWidget* label = gtk_bin_get_child(GTK_BIN(radio));
        if (GTK_IS_LABEL(label)) FitText(label, WithoutMnemonic(text), w - Px(RadioChrome), window_.Font(), GTK_WIDGET(window_.Window()));
    }
    GroupRelation();
    ShowCaption(group_.Caption);
    SetItemIndex(group_.ItemIndex);
}

void RadioGroupWidget::GroupRelation() {
    // A screen reader says "1 of 5" from the members GTK lists for a radio
    // (its whole GTK group, the hidden "none" stand-in too): each item lists
    // the visible items alone. GTK builds its list at the first ask and
    // keeps what it then finds while the group stays the same; the order is
    // GTK's own, the last item first, which readers count from.
    std::vector<AtkObject*> members;
    for (auto it = radios_.rbegin(); it != radios_.rend(); ++it) members.push_back(gtk_widget_get_accessible(*it));
    for (AtkObject* member : members) {
        AtkRelationSet* set = atk_object_ref_relation_set(member);
        if (AtkRelation* gtks = atk_relation_set_get_relation_by_type(set, ATK_RELATION_MEMBER_OF))
            atk_relation_set_remove(set, gtks);
        AtkRelation* ours = atk_relation_new(members.data(), static_cast<gint>(members.size()), ATK_RELATION_MEMBER_OF);
        atk_relation_set_add(set, ours);
        g_object_unref(ours);
        g_object_unref(set);
    }
}

RadioGroupWidget::~RadioGroupWidget() {
    for (GtkWidget* radio : radios_) g_signal_handlers_disconnect_by_data(radio, this);
    // The hidden "none" radio outlives the group it was part of: it goes
    // with the window's widgets.
    window_.KeepUntilDestroyed(noRadio_);
}

void RadioGroupWidget::SetCaption(const std::string& Caption) {
    if (Caption != gtk_label_get_text(GTK_LABEL(text_))) ShowCaption(Caption);
}

void RadioGroupWidget::ShowCaption(const std::string& Caption) {
    gtk_label_set_text(GTK_LABEL(text_), Caption.c_str());
    captionSize_ =
        FittingSize(Caption, Px(Layout().Width) - Px(FrameChrome), window_.Font(), GTK_WIDGET(window_.Window()));
    ShowCaptionAt(captionSize_);
}

void RadioGroupWidget::ShowCaptionAt(double Size) { ShowAtSize(text_, Size, window_.Font()); }

void RadioGroupWidget::SetItemIndex(int Index) {
    if (Index == shown_) return;
    shown_ = Index;
    updating_ = true;
    GtkWidget* on = Index >= 0 && Index < int(radios_.size()) ? radios_[Index] : noRadio_;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(on), TRUE);
    updating_ = false;
}

void RadioGroupWidget::OnToggled(GtkToggleButton* Radio, gpointer Self) {
    auto* self = static_cast<RadioGroupWidget*>(Self);
    if (self->updating_ || !gtk_toggle_button_get_active(Radio)) return;
    auto it = std::find(self->radios_.begin(), self->radios_.end(), GTK_WIDGET(Radio));
    if (it == self->radios_.end()) return;
    int index = static_cast<int>(it - self->radios_.begin());
    self->shown_ = index;
    native::Select(self->group_, index);
}

}  // namespace gtkb
