#include "FormWindow.h"

#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "GtkBackend.h"
#include "Native.h"
#include "TApplication.h"
#include "TBevel.h"
#include "TButton.h"
#include "TForm.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TPanel.h"
#include "TProgressBar.h"
#include "TRadioGroup.h"

namespace gtkb {

namespace {

// What each kind of control needs around its caption, in layout pixels, so
// that a caption is measured against the room it really has.
constexpr int ButtonChrome = 12;   // border and padding on both sides
constexpr int RadioChrome = 30;    // frame, indent, indicator and spacing
constexpr int FrameChrome = 16;    // the frame's corners around its caption
constexpr double SmallestFont = 0.6;  // of the layout's size, when shrinking to fit

// Whether a control shows: itself and every panel it is on. (A panel has
// no widget whose visibility its controls would follow.)
bool Showing(const TControl& c) {
    for (const TControl* p = &c; p; p = dynamic_cast<const TPanel*>(p->Parent()))
        if (!p->Visible) return false;
    return true;
}

bool Enabled(const TControl& c) {
    for (const TControl* p = &c; p; p = dynamic_cast<const TPanel*>(p->Parent()))
        if (!p->Enabled) return false;
    return true;
}

// Where a control's parent begins on the GtkFixed the control is placed on,
// in layout pixels: a panel places its controls on its parent's.
std::pair<int, int> Origin(const TControl& c) {
    int x = 0, y = 0;
    for (auto* p = dynamic_cast<const TPanel*>(c.Parent()); p; p = dynamic_cast<const TPanel*>(p->Parent()))
        x += p->Left, y += p->Top;
    return {x, y};
}

// The classic two-colour edge of a 3D frame: one colour along the top and
// left, the other along the bottom and right.
void Edge3D(cairo_t* cr, double x, double y, double w, double h, double tl, double br) {
    if (w < 1 || h < 1) return;
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, tl, tl, tl);
    cairo_move_to(cr, x + 0.5, y + h - 1);
    cairo_line_to(cr, x + 0.5, y + 0.5);
    cairo_line_to(cr, x + w - 1, y + 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, br, br, br);
    cairo_move_to(cr, x + w - 0.5, y);
    cairo_line_to(cr, x + w - 0.5, y + h - 0.5);
    cairo_line_to(cr, x, y + h - 0.5);
    cairo_stroke(cr);
}

constexpr double Shadow = 0.5, Highlight = 1.0;

void Line(cairo_t* cr, double y, double w, double grey) {
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_move_to(cr, 0, y + 0.5);
    cairo_line_to(cr, w, y + 0.5);
    cairo_stroke(cr);
}

// A bevel has no widget of its own, so that a screen reader meets no empty
// item for a line that says nothing: it is drawn on its parent's GtkFixed,
// beneath the parent's controls, in the box the layout gives it.
gboolean DrawBevel(GtkWidget*, cairo_t* cr, gpointer ItemPtr) {
    auto* item = static_cast<FormWindow::Item*>(ItemPtr);
    auto* bevel = dynamic_cast<TBevel*>(item->Control);
    if (!bevel || !Showing(*bevel)) return FALSE;
    cairo_save(cr);
    cairo_translate(cr, item->Bounds[0], item->Bounds[1]);
    double w = item->Bounds[2], h = item->Bounds[3];
    switch (bevel->Shape) {
        case bsBox:
            Edge3D(cr, 0, 0, w, h, Shadow, Highlight);
            break;
        case bsFrame:  // an etched frame: a sunken line with a lit one inside it
            Edge3D(cr, 0, 0, w - 1, h - 1, Shadow, Shadow);
            Edge3D(cr, 1, 1, w - 1, h - 1, Highlight, Highlight);
            break;
        case bsTopLine:
            Line(cr, 0, w, Shadow);
            Line(cr, 1, w, Highlight);
            break;
        case bsBottomLine:
            Line(cr, h - 2, w, Shadow);
            Line(cr, h - 1, w, Highlight);
            break;
    }
    cairo_restore(cr);
    return FALSE;
}

double EdgeTL(TBevelCut cut) { return cut == bvRaised ? Highlight : Shadow; }
double EdgeBR(TBevelCut cut) { return cut == bvRaised ? Shadow : Highlight; }

// A panel, like a bevel, has no widget of its own, so that a screen reader
// meets its controls without an empty item around them: its edges are drawn
// on its parent's GtkFixed, beneath the controls placed there with it.
gboolean DrawPanel(GtkWidget*, cairo_t* cr, gpointer ItemPtr) {
    auto* item = static_cast<FormWindow::Item*>(ItemPtr);
    auto* panel = dynamic_cast<TPanel*>(item->Control);
    if (!panel || !Showing(*panel)) return FALSE;
    cairo_save(cr);
    cairo_translate(cr, item->Bounds[0], item->Bounds[1]);
    double w = item->Bounds[2], h = item->Bounds[3];
    double inset = 0;
    if (panel->BevelOuter != bvNone) {
        Edge3D(cr, 0, 0, w, h, EdgeTL(panel->BevelOuter), EdgeBR(panel->BevelOuter));
        inset = 1;
    }
    if (panel->BevelInner != bvNone)
        Edge3D(cr, inset, inset, w - 2 * inset, h - 2 * inset, EdgeTL(panel->BevelInner), EdgeBR(panel->BevelInner));
    cairo_restore(cr);
    return FALSE;  // the controls are drawn on top
}

bool IsGraphic(TControl& c) {
    // Drawn on their parent beneath every windowed control, as a 96-dpi form
    // draws its labels, bevels and pictures.
    return dynamic_cast<TLabel*>(&c) || dynamic_cast<TBevel*>(&c) || dynamic_cast<TImage*>(&c);
}

}  // namespace

FormWindow::FormWindow(GtkBackend& Owner, TForm& Form) : owner_(Owner), form_(Form) {
    owner_.Register(&form_, this);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* win = Window();
    GtkStyleContext* style = gtk_widget_get_style_context(window_);
    gtk_style_context_add_class(style, "velk-form");
    gtk_style_context_add_class(style, owner_.FontClass(form_.Font).c_str());

    bool dialog = form_.BorderStyle == bsDialog;
    gtk_window_set_type_hint(win, dialog ? GDK_WINDOW_TYPE_HINT_DIALOG : GDK_WINDOW_TYPE_HINT_NORMAL);
    if (dialog) atk_object_set_role(gtk_widget_get_accessible(window_), ATK_ROLE_DIALOG);
    gtk_window_set_resizable(win, form_.BorderStyle == bsSizeable);
    if (form_.Position == poScreenCenter) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
    else gtk_window_move(win, owner_.Px(form_.Left), owner_.Px(form_.Top));

    content_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (form_.Menu) gtk_box_pack_start(GTK_BOX(content_), BuildMenuBar(), FALSE, FALSE, 0);
    fixed_ = gtk_fixed_new();
    gtk_box_pack_start(GTK_BOX(content_), fixed_, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), content_);

    updating_ = true;
    BuildControls(form_, fixed_);
    LinkLabels(form_);
    UpdateForm();
    updating_ = false;
    gtk_widget_show_all(content_);
    // show_all maps every control; hidden ones go again.
    for (auto& [control, item] : items_)
        if (!Showing(*item.Control) && item.Widget) gtk_widget_hide(item.Widget);
    for (auto& [control, item] : items_)
        if (item.NoRadio) gtk_widget_hide(item.NoRadio);

    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), this);
    g_signal_connect(window_, "realize", G_CALLBACK(OnRealize), this);
    g_signal_connect(window_, "notify::is-active", G_CALLBACK(OnActive), this);
}

FormWindow::~FormWindow() {
    destroying_ = true;
    owner_.Unregister(&form_);
    gtk_widget_destroy(window_);
    // The hidden "none" radios outlive the groups they were part of.
    for (auto& [control, item] : items_)
        if (item.NoRadio) g_object_unref(item.NoRadio);
}

void FormWindow::BuildControls(TWinControl& Parent, GtkWidget* Fixed) {
    PlaceControls(Parent, Fixed);
    // Tab follows the layout's tab order, not the order of creation.
    GList* chain = nullptr;
    TabChain(Parent, chain);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(Fixed), chain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(chain);
}

void FormWindow::PlaceControls(TWinControl& Parent, GtkWidget* Fixed) {
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < Parent.ControlCount(); ++i) {
            TControl& c = *Parent.Controls(i);
            if (IsGraphic(c) == (pass == 0)) AddControl(c, Fixed);
        }
}

void FormWindow::TabChain(TWinControl& Parent, GList*& Chain) {
    // A panel's controls take its place in its parent's order.
    for (TControl* c : Parent.ControlsInTabOrder()) {
        if (auto* panel = dynamic_cast<TPanel*>(c)) {
            TabChain(*panel, Chain);
            continue;
        }
        auto it = items_.find(c);
        if (it != items_.end() && !IsGraphic(*c) && it->second.Widget) Chain = g_list_append(Chain, it->second.Widget);
    }
}

void FormWindow::AddControl(TControl& Control, GtkWidget* Fixed) {
    Item& item = items_[&Control];
    item.Control = &Control;
    item.Parent = Fixed;
    item.Window = this;
    if (auto* label = dynamic_cast<TLabel*>(&Control)) {
        (void)label;
        item.Widget = item.Text = gtk_label_new(nullptr);
        gtk_label_set_xalign(GTK_LABEL(item.Text), 0.0f);
        gtk_label_set_yalign(GTK_LABEL(item.Text), 0.0f);
        // Should measuring be off by a pixel, the text is cut rather than
        // pushing the layout apart.
        gtk_label_set_ellipsize(GTK_LABEL(item.Text), PANGO_ELLIPSIZE_END);
    } else if (auto* button = dynamic_cast<TButton*>(&Control)) {
        item.Widget = gtk_button_new_with_mnemonic("");
        item.Text = gtk_bin_get_child(GTK_BIN(item.Widget));
        if (button->Default) gtk_widget_set_can_default(item.Widget, TRUE);
        g_signal_connect(item.Widget, "clicked", G_CALLBACK(OnClicked), &item);
    } else if (dynamic_cast<TProgressBar*>(&Control)) {
        item.Widget = gtk_progress_bar_new();
        // The theme draws a thin line; the layout's bar fills its whole box.
        int h = owner_.Px(Control.Height);
        std::string css = "progressbar trough { min-height: " + std::to_string(std::max(h - 2, 1)) +
                          "px; } progressbar progress { min-height: " + std::to_string(std::max(h - 4, 1)) +
                          "px; margin: 0; }";
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
        gtk_style_context_add_provider(gtk_widget_get_style_context(item.Widget), GTK_STYLE_PROVIDER(provider),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(provider);
    } else if (auto* group = dynamic_cast<TRadioGroup*>(&Control)) {
        item.Widget = gtk_frame_new(nullptr);
        item.Text = gtk_label_new(nullptr);
        gtk_frame_set_label_widget(GTK_FRAME(item.Widget), item.Text);
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_box_set_homogeneous(GTK_BOX(box), TRUE);
        gtk_widget_set_margin_start(box, owner_.Px(6));
        gtk_widget_set_margin_bottom(box, owner_.Px(2));
        gtk_container_add(GTK_CONTAINER(item.Widget), box);
        // GTK always has one radio of a group on; a hidden one stands for
        // the group's "none selected".
        item.NoRadio = gtk_radio_button_new(nullptr);
        g_object_ref_sink(item.NoRadio);
        for (const std::string& text : group->Items) {
            GtkWidget* radio = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(item.NoRadio),
                                                                              ToMnemonic(text).c_str());
            g_signal_connect(radio, "toggled", G_CALLBACK(OnToggled), &item);
            gtk_box_pack_start(GTK_BOX(box), radio, TRUE, TRUE, 0);
            item.Radios.push_back(radio);
        }
        GroupRelation(item.Radios);
    } else if (dynamic_cast<TBevel*>(&Control)) {
        g_signal_connect(Fixed, "draw", G_CALLBACK(DrawBevel), &item);  // no widget: see DrawBevel
        Update(item, true);
        return;
    } else if (auto* panel = dynamic_cast<TPanel*>(&Control)) {
        g_signal_connect(Fixed, "draw", G_CALLBACK(DrawPanel), &item);  // no widget: see DrawPanel
        Update(item, true);
        PlaceControls(*panel, Fixed);
        return;
    } else if (auto* image = dynamic_cast<TImage*>(&Control)) {
        item.Widget = gtk_image_new();
        if (GdkPixbuf* picture = image->Picture ? owner_.Picture(*image->Picture) : nullptr) {
            int w = image->Stretch ? owner_.Px(image->Width) : owner_.Px(gdk_pixbuf_get_width(picture));
            int h = image->Stretch ? owner_.Px(image->Height) : owner_.Px(gdk_pixbuf_get_height(picture));
            // Drawn in the screen's own pixels (GDK_SCALE), from the
            // picture drawn nearest that size: crisp on a scaled screen.
            int scale = std::max(gtk_widget_get_scale_factor(window_), 1);
            picture = owner_.Picture(*image->Picture, std::max(w, 1) * scale);
            GdkPixbuf* scaled = gdk_pixbuf_scale_simple(picture, std::max(w, 1) * scale, std::max(h, 1) * scale,
                                                        GDK_INTERP_BILINEAR);
            cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(scaled, scale, nullptr);
            gtk_image_set_from_surface(GTK_IMAGE(item.Widget), surface);
            cairo_surface_destroy(surface);
            g_object_unref(scaled);
        }
        gtk_widget_set_halign(item.Widget, GTK_ALIGN_START);
        gtk_widget_set_valign(item.Widget, GTK_ALIGN_START);
    } else {
        items_.erase(&Control);
        return;
    }
    gtk_fixed_put(GTK_FIXED(Fixed), item.Widget, owner_.Px(Control.Left), owner_.Px(Control.Top));
    Update(item, true);
}

void FormWindow::GroupRelation(const std::vector<GtkWidget*>& Radios) {
    // A screen reader says "1 of 5" from the members GTK lists for a radio
    // (its whole GTK group, the hidden "none" stand-in too): each item lists
    // the visible items alone. GTK builds its list at the first ask and
    // keeps what it then finds while the group stays the same; the order is
    // GTK's own, the last item first, which readers count from.
    std::vector<AtkObject*> members;
    for (auto it = Radios.rbegin(); it != Radios.rend(); ++it) members.push_back(gtk_widget_get_accessible(*it));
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

namespace {

AtkActionIface* menuItemAction = nullptr;
gboolean (*gtkMenuItemAction)(AtkAction*, gint) = nullptr;

// A screen reader chooses an item of a closed menu: GTK's own action grabs
// for the menu, which has no window yet, and then looks for the menu among
// the item's ancestors up to the root, which is none of its accessibles:
// CRITICALs every time (gtk_grab_add, gtk_accessible_get_widget). An item
// that opens no menu is activated as a click on it would, as the user
// chose it; one that opens a menu is left to GTK.
gboolean ChooseMenuItem(AtkAction* Action, gint Index) {
    GtkWidget* item = gtk_accessible_get_widget(GTK_ACCESSIBLE(Action));
    if (Index != 0 || !item || !GTK_IS_MENU_ITEM(item) || gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)))
        return gtkMenuItemAction(Action, Index);
    if (!gtk_widget_is_sensitive(item) || !gtk_widget_get_visible(item)) return FALSE;
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    return TRUE;
}

void TakeMenuItemAction() {
    if (menuItemAction) return;
    auto* cls = static_cast<GTypeClass*>(g_type_class_ref(GTK_TYPE_MENU_ITEM_ACCESSIBLE));
    menuItemAction = static_cast<AtkActionIface*>(g_type_interface_peek(cls, ATK_TYPE_ACTION));
    if (!menuItemAction) return;
    gtkMenuItemAction = menuItemAction->do_action;
    menuItemAction->do_action = ChooseMenuItem;
}

}  // namespace

GtkWidget* FormWindow::BuildMenuBar() {
    TakeMenuItemAction();
    GtkWidget* bar = gtk_menu_bar_new();
    for (TMenuItem* item : form_.Menu->Items) gtk_menu_shell_append(GTK_MENU_SHELL(bar), BuildMenuItem(*item));
    return bar;
}

GtkWidget* FormWindow::BuildMenuItem(TMenuItem& Item) {
    GtkWidget* widget = gtk_menu_item_new_with_mnemonic(ToMnemonic(Item.Caption).c_str());
    gtk_widget_set_sensitive(widget, Item.Enabled);
    menuItems_[widget] = &Item;
    if (!Item.Items.empty()) {
        GtkWidget* menu = gtk_menu_new();
        for (TMenuItem* child : Item.Items) gtk_menu_shell_append(GTK_MENU_SHELL(menu), BuildMenuItem(*child));
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), menu);
    } else {
        g_signal_connect(widget, "activate", G_CALLBACK(OnMenu), this);
    }
    return widget;
}

void FormWindow::LinkLabels(TWinControl& Parent) {
    // A screen reader names a captionless control by the label that heads
    // it: the nearest label above it that overlaps it across, or failing
    // that the nearest one on its left on the same line.
    for (int i = 0; i < Parent.ControlCount(); ++i) {
        TControl* target = Parent.Controls(i);
        if (auto* panel = dynamic_cast<TPanel*>(target)) LinkLabels(*panel);
        if (!dynamic_cast<TProgressBar*>(target)) continue;
        TLabel* best = nullptr;
        long bestDistance = LONG_MAX;
        for (int j = 0; j < Parent.ControlCount(); ++j) {
            auto* label = dynamic_cast<TLabel*>(Parent.Controls(j));
            if (!label) continue;
            bool across = label->Left < target->Left + target->Width && target->Left < label->Left + label->Width;
            bool lines = label->Top < target->Top + target->Height && target->Top < label->Top + label->Height;
            long distance = LONG_MAX;
            if (across && label->Top + label->Height <= target->Top) distance = target->Top - (label->Top + label->Height);
            else if (lines && label->Left + label->Width <= target->Left)
                distance = 10000L + target->Left - (label->Left + label->Width);
            if (distance < bestDistance) best = label, bestDistance = distance;
        }
        if (!best) continue;
        Item& bar = items_[target];
        Item& label = items_[best];
        // The mnemonic link gives both ends the labelled-by / label-for
        // relations; the name is set too, for readers that only read names.
        gtk_label_set_mnemonic_widget(GTK_LABEL(label.Text), bar.Widget);
        atk_object_set_name(gtk_widget_get_accessible(bar.Widget), WithoutMnemonic(best->Caption).c_str());
    }
}

void FormWindow::FitText(GtkWidget* Label, const std::string& Text, int Width) {
    // The layout's face may be missing and its stand-in wider: shrink the
    // text until it fits the control it was laid out for.
    double px = owner_.FontPixels(form_.Font);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, owner_.FontFamilies(form_.Font).c_str());
    PangoLayout* layout = gtk_widget_create_pango_layout(Label, Text.c_str());
    double size = px;
    for (; size > px * SmallestFont; size -= 0.25) {
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        if (w <= Width) break;
    }
    g_object_unref(layout);
    pango_font_description_free(font);
    PangoAttrList* attrs = pango_attr_list_new();
    if (size < px) pango_attr_list_insert(attrs, pango_attr_size_new_absolute(static_cast<int>(size * PANGO_SCALE)));
    gtk_label_set_attributes(GTK_LABEL(Label), attrs);
    pango_attr_list_unref(attrs);
}

void FormWindow::Update(Item& I, bool Initial) {
    TControl& c = *I.Control;
    int w = owner_.Px(c.Width), h = owner_.Px(c.Height);
    // Moving a child makes GtkFixed lay out and redraw everything, even to
    // the same place: only a real change of geometry is passed on.
    auto [x, y] = Origin(c);
    std::array<int, 4> bounds{owner_.Px(x + c.Left), owner_.Px(y + c.Top), w, h};
    if (!I.Widget) {  // drawn on its parent
        I.Bounds = bounds;
        gtk_widget_queue_draw(I.Parent);
        // A panel's controls move, show and take input with it.
        if (auto* panel = dynamic_cast<TPanel*>(&c); panel && !Initial)
            for (int i = 0; i < panel->ControlCount(); ++i)
                if (auto it = items_.find(panel->Controls(i)); it != items_.end()) Update(it->second, false);
        return;
    }
    if (Initial || bounds != I.Bounds) {
        I.Bounds = bounds;
        gtk_fixed_move(GTK_FIXED(I.Parent), I.Widget, bounds[0], bounds[1]);
        gtk_widget_set_size_request(I.Widget, std::max(w, 1), std::max(h, 1));
    }
    gtk_widget_set_sensitive(I.Widget, Enabled(c));
    if (!Initial) gtk_widget_set_visible(I.Widget, Showing(c));

    if (dynamic_cast<TLabel*>(&c)) {
        std::string text = c.Caption;
        if (Initial || text != gtk_label_get_text(GTK_LABEL(I.Text))) {
            gtk_label_set_text(GTK_LABEL(I.Text), text.c_str());
            FitText(I.Text, text, w);
            if (GtkWidget* target = gtk_label_get_mnemonic_widget(GTK_LABEL(I.Text)))
                atk_object_set_name(gtk_widget_get_accessible(target), text.c_str());
        }
    } else if (dynamic_cast<TButton*>(&c)) {
        if (Initial || WithoutMnemonic(c.Caption) != gtk_label_get_text(GTK_LABEL(I.Text))) {
            gtk_label_set_text_with_mnemonic(GTK_LABEL(I.Text), ToMnemonic(c.Caption).c_str());
            FitText(I.Text, WithoutMnemonic(c.Caption), w - owner_.Px(ButtonChrome));
        }
    } else if (auto* bar = dynamic_cast<TProgressBar*>(&c)) {
        // Only a change is drawn: an idle bar costs nothing, and a hidden
        // one only keeps its value for when it shows again.
        if (Initial || bar->Position != I.Shown) {
            I.Shown = bar->Position;
            int span = bar->Max - bar->Min;
            gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(I.Widget),
                                          span > 0 ? double(bar->Position - bar->Min) / span : 0.0);
        }
    } else if (auto* group = dynamic_cast<TRadioGroup*>(&c)) {
        if (Initial || c.Caption.Get() != gtk_label_get_text(GTK_LABEL(I.Text))) {
            gtk_label_set_text(GTK_LABEL(I.Text), c.Caption.Get().c_str());
            FitText(I.Text, c.Caption, w - owner_.Px(FrameChrome));
        }
        for (std::size_t k = 0; k < I.Radios.size(); ++k) {
            GtkWidget* text = gtk_bin_get_child(GTK_BIN(I.Radios[k]));
            if (Initial && GTK_IS_LABEL(text)) FitText(text, WithoutMnemonic(group->Items[k]), w - owner_.Px(RadioChrome));
        }
        if (Initial || group->ItemIndex != I.Shown) {
            I.Shown = group->ItemIndex;
            bool was = updating_;
            updating_ = true;
            int index = group->ItemIndex;
            GtkWidget* on = index >= 0 && index < int(I.Radios.size()) ? I.Radios[index] : I.NoRadio;
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(on), TRUE);
            updating_ = was;
        }
    }
}

void FormWindow::UpdateForm() {
    // Panels label a window's entry by its title (_NET_WM_NAME), and the
    // entry of the minimized program reads the program's name. Only while
    // iconified, when no title bar shows it, does the main window carry
    // that name; shown, its title bar reads the form's caption. A screen
    // reader names the window by its caption throughout.
    bool entryOnly = &form_ == Application->MainForm() && (iconified_ || iconifyPending_) && !owner_.Title().empty();
    gtk_window_set_title(Window(), entryOnly ? owner_.Title().c_str() : form_.Caption.Get().c_str());
    atk_object_set_name(gtk_widget_get_accessible(window_), form_.Caption.Get().c_str());
    gtk_widget_set_size_request(fixed_, owner_.Px(form_.ClientWidth), owner_.Px(form_.ClientHeight));
    // A disabled window takes no input: the layer disables the program's
    // windows while a modal box or dialog is open.
    gtk_widget_set_sensitive(content_, form_.Enabled);
}

void FormWindow::Changed(TControl& Control) {
    if (destroying_) return;
    if (&Control == &form_) {
        UpdateForm();
        return;
    }
    auto it = items_.find(&Control);
    if (it == items_.end()) return;
    bool was = updating_;
    updating_ = true;
    Update(it->second, false);
    updating_ = was;
}

void FormWindow::ApplyFunctions() {
    GdkWindow* gdk = gtk_widget_get_window(window_);
    if (!gdk) return;
    // Only the border icons the layout asks for: the main window offers
    // minimize and close, a dialog close alone.
    int functions = GDK_FUNC_MOVE;
    int decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE;
    if (form_.BorderStyle == bsSizeable) functions |= GDK_FUNC_RESIZE, decorations |= GDK_DECOR_RESIZEH;
    if (form_.BorderIcons & biSystemMenu) functions |= GDK_FUNC_CLOSE, decorations |= GDK_DECOR_MENU;
    if (form_.BorderIcons & biMinimize) functions |= GDK_FUNC_MINIMIZE, decorations |= GDK_DECOR_MINIMIZE;
    if ((form_.BorderIcons & biMaximize) && form_.BorderStyle == bsSizeable)
        functions |= GDK_FUNC_MAXIMIZE, decorations |= GDK_DECOR_MAXIMIZE;
    gdk_window_set_functions(gdk, GdkWMFunction(functions));
    gdk_window_set_decorations(gdk, GdkWMDecoration(decorations));
    TitleChanged();
}

void FormWindow::TitleChanged() {
    UpdateForm();  // the minimized main window is titled by the program's name
    // A minimized program shows on the taskbar under its own name rather
    // than under the main window's caption.
    GdkWindow* gdk = gtk_widget_get_window(window_);
    if (gdk && &form_ == Application->MainForm() && !owner_.Title().empty())
        gdk_window_set_icon_name(gdk, owner_.Title().c_str());
}

void FormWindow::Show(bool Modal) {
    GtkWindow* win = Window();
    gtk_window_set_modal(win, Modal);
    if (Modal) {
        auto* ownerForm = dynamic_cast<TForm*>(form_.Owner());
        FormWindow* parent = owner_.WindowOf(ownerForm);
        if (parent && parent != this && gtk_widget_get_visible(parent->window_)) gtk_window_set_transient_for(win, parent->Window());
    }
    // Enter presses the default button: mark it as such for the theme.
    for (auto& [control, item] : items_)
        if (auto* b = dynamic_cast<TButton*>(item.Control); b && b->Default) gtk_window_set_default(win, item.Widget);
    gtk_widget_show(window_);
}

void FormWindow::Hide() {
    gtk_widget_hide(window_);
    gtk_window_set_modal(Window(), FALSE);
    gtk_window_set_transient_for(Window(), nullptr);
}

void FormWindow::Activate() {
    if (iconified_ || iconifyPending_ || !gtk_widget_get_visible(window_)) return;
    gtk_window_present_with_time(Window(), gtk_get_current_event_time());
}

void FormWindow::Iconify() {
    gtk_window_iconify(Window());
    if (!gtk_widget_get_visible(window_)) {
        // Mapped with the initial state iconic: the window never flashes up.
        iconifyPending_ = true;
        UpdateForm();
        gtk_widget_show(window_);
    }
}

void FormWindow::Restore() {
    iconifyPending_ = false;
    iconified_ = false;
    UpdateForm();
    gtk_window_deiconify(Window());
    gtk_widget_show(window_);
    gtk_window_present_with_time(Window(), gtk_get_current_event_time());
}

gboolean FormWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer Self) {
    auto* self = static_cast<FormWindow*>(Self);
    // The layer decides what closing means; a disabled window does not close.
    if (!self->destroying_ && self->form_.Enabled) native::Close(self->form_);
    return TRUE;
}

gboolean FormWindow::OnKey(GtkWidget*, GdkEventKey* Event, gpointer Self) {
    auto* self = static_cast<FormWindow*>(Self);
    if (self->destroying_ || !self->form_.Enabled) return FALSE;
    if (Event->state & gtk_accelerator_get_default_mod_mask()) return FALSE;
    switch (Event->keyval) {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter: {
            // A focused push button takes Enter itself; anywhere else Enter
            // presses the form's default button.
            GtkWidget* focus = gtk_window_get_focus(self->Window());
            if (focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)) return FALSE;
            native::Key(self->form_, TDialogKey::Enter);
            return TRUE;
        }
        case GDK_KEY_Escape:
            native::Key(self->form_, TDialogKey::Escape);
            return TRUE;
        default:
            return FALSE;
    }
}

gboolean FormWindow::OnWindowState(GtkWidget*, GdkEventWindowState* Event, gpointer Self) {
    auto* self = static_cast<FormWindow*>(Self);
    if (self->destroying_ || !(Event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
    bool iconified = Event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    self->iconified_ = iconified;
    self->iconifyPending_ = false;
    if (&self->form_ != Application->MainForm()) return FALSE;
    self->UpdateForm();  // the entry's name or the caption, see there
    // The user minimized or restored the program through its main window.
    if (iconified && !Application->Minimized()) native::ApplicationMinimized();
    else if (!iconified && Application->Minimized()) native::ApplicationRestored();
    return FALSE;
}

void FormWindow::OnRealize(GtkWidget*, gpointer Self) { static_cast<FormWindow*>(Self)->ApplyFunctions(); }

void FormWindow::OnActive(GObject*, GParamSpec*, gpointer Self) {
    auto* self = static_cast<FormWindow*>(Self);
    if (!self->destroying_ && gtk_window_is_active(self->Window())) native::Activated(&self->form_);
}

namespace {

// A click reaches the layer from the main loop, not from inside whoever
// reported it: an assistive technology that presses a button or menu item
// waits for its D-Bus call to return, and the modal loop a click may open
// would otherwise keep it, and every other reader, waiting until it closes.
struct PostedClick {
    TForm* Form;
    TControl* Control;
    TMenuItem* MenuItem;
};

gboolean RunClick(gpointer Data) {
    auto* click = static_cast<PostedClick*>(Data);
    if (FormWindow* window = Gtk().WindowOf(click->Form)) window->Click(click->Control, click->MenuItem);
    return G_SOURCE_REMOVE;
}

void PostClick(TForm* Form, TControl* Control, TMenuItem* MenuItem) {
    g_idle_add_full(G_PRIORITY_DEFAULT, RunClick, new PostedClick{Form, Control, MenuItem},
                    [](gpointer Data) { delete static_cast<PostedClick*>(Data); });
}

}  // namespace

void FormWindow::Click(TControl* Control, TMenuItem* MenuItem) {
    // The form may have changed since the click was posted: only what it
    // still shows, enabled, is pressed.
    if (destroying_ || !form_.Enabled) return;
    if (Control && items_.count(Control)) {
        if (auto* b = dynamic_cast<TButton*>(Control); b && b->Enabled) native::Click(*b);
    }
    if (MenuItem)
        for (auto& [widget, item] : menuItems_)
            if (item == MenuItem) {
                native::Click(*item);
                break;
            }
}

void FormWindow::OnClicked(GtkButton*, gpointer ItemPtr) {
    auto* item = static_cast<Item*>(ItemPtr);
    if (item->Window->updating_ || item->Window->destroying_ || !item->Window->form_.Enabled) return;
    PostClick(&item->Window->form_, item->Control, nullptr);
}

void FormWindow::OnToggled(GtkToggleButton* Radio, gpointer ItemPtr) {
    auto* item = static_cast<Item*>(ItemPtr);
    if (item->Window->updating_ || item->Window->destroying_ || !gtk_toggle_button_get_active(Radio)) return;
    auto it = std::find(item->Radios.begin(), item->Radios.end(), GTK_WIDGET(Radio));
    auto* group = dynamic_cast<TRadioGroup*>(item->Control);
    if (group && it != item->Radios.end()) {
        int index = static_cast<int>(it - item->Radios.begin());
        item->Shown = index;
        native::Select(*group, index);
    }
}

void FormWindow::OnMenu(GtkMenuItem* Widget, gpointer Self) {
    auto* self = static_cast<FormWindow*>(Self);
    if (self->destroying_ || !self->form_.Enabled) return;
    auto it = self->menuItems_.find(GTK_WIDGET(Widget));
    if (it != self->menuItems_.end()) PostClick(&self->form_, nullptr, it->second);
}

}  // namespace gtkb
