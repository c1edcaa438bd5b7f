#include "FormWindow.h"

#include <algorithm>

#include "BevelWidget.h"
#include "ButtonWidget.h"
#include "GtkBackend.h"
#include "ImageWidget.h"
#include "LabelWidget.h"
#include "MenuBar.h"
#include "Native.h"
#include "PanelWidget.h"
#include "ProgressBarWidget.h"
#include "RadioGroupWidget.h"
#include "ScreenReaderNames.h"
#include "TForm.h"
#include "TLabel.h"
#include "WindowIcon.h"
#include "WmState.h"

namespace gtkb {

FormWindow::FormWindow(GtkBackend& Owner, TForm& Form) : owner_(Owner), form_(Form) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* win = Window();
    GtkStyleContext* style = gtk_widget_get_style_context(window_);
    gtk_style_context_add_class(style, "velk-form");
    gtk_style_context_add_class(style, owner_.Fonts().Class(form_.Font).c_str());

    bool dialog = form_.BorderStyle == bsDialog;
    gtk_window_set_type_hint(win, dialog ? GDK_WINDOW_TYPE_HINT_DIALOG : GDK_WINDOW_TYPE_HINT_NORMAL);
    if (dialog) atk_object_set_role(gtk_widget_get_accessible(window_), ATK_ROLE_DIALOG);
    gtk_window_set_resizable(win, form_.BorderStyle == bsSizeable);
    if (form_.Position == poScreenCenter) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
    else gtk_window_move(win, owner_.Px(form_.Left), owner_.Px(form_.Top));

    content_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (form_.Menu) {
        menu_ = std::make_unique<MenuBar>(*this, *form_.Menu);
        gtk_box_pack_start(GTK_BOX(content_), menu_->Widget(), FALSE, FALSE, 0);
    }
    fixed_ = gtk_fixed_new();
    gtk_box_pack_start(GTK_BOX(content_), fixed_, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), content_);
    SetCaption(form_.Caption);
    SetClientSize(form_.ClientWidth, form_.ClientHeight);
    SetEnabled(form_.Enabled);

    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), this);
    g_signal_connect(window_, "realize", G_CALLBACK(OnRealize), this);
    g_signal_connect(window_, "notify::is-active", G_CALLBACK(OnActive), this);
}

FormWindow::~FormWindow() {
    destroying_ = true;
    if (filtered_) gdk_window_remove_filter(filtered_, OnXEvent, this);
    gtk_widget_destroy(window_);
    // The hidden "none" radios outlive the groups they were part of.
    for (GtkWidget* w : kept_) g_object_unref(w);
}

std::unique_ptr<ControlPeer> FormWindow::Create(TButton& Button) { return std::make_unique<ButtonWidget>(*this, Button); }

std::unique_ptr<ControlPeer> FormWindow::Create(TLabel& Label) { return std::make_unique<LabelWidget>(*this, Label); }

std::unique_ptr<ControlPeer> FormWindow::Create(TBevel& Bevel) { return std::make_unique<BevelWidget>(*this, Bevel); }

std::unique_ptr<ImagePeer> FormWindow::Create(TImage& Image) { return std::make_unique<ImageWidget>(*this, Image); }

std::unique_ptr<ControlPeer> FormWindow::Create(TPanel& Panel) { return std::make_unique<PanelWidget>(*this, Panel); }

std::unique_ptr<ProgressBarPeer> FormWindow::Create(TProgressBar& Bar) {
    return std::make_unique<ProgressBarWidget>(*this, Bar);
}

std::unique_ptr<RadioGroupPeer> FormWindow::Create(TRadioGroup& Group) {
    return std::make_unique<RadioGroupWidget>(*this, Group);
}

GtkWidget* FormWindow::FixedFor(const TControl& Control) const {
    TWinControl* parent = Control.Parent();
    if (!parent || parent == &form_) return fixed_;
    // A container's peer is made before those of its children.
    auto* peer = dynamic_cast<WidgetPeer*>(parent->Peer());
    return peer && peer->Container() ? peer->Container() : fixed_;
}

void FormWindow::Remove(WidgetPeer* Peer) { peers_.erase(std::remove(peers_.begin(), peers_.end(), Peer), peers_.end()); }

bool FormWindow::TakesInput() const { return !destroying_ && form_.Enabled; }

const TFont& FormWindow::Font() const { return form_.Font; }

void FormWindow::NameByHeading(TControl& Control, TLabel& Heading) {
    auto* target = dynamic_cast<WidgetPeer*>(Control.Peer());
    auto* label = dynamic_cast<WidgetPeer*>(Heading.Peer());
    if (target && label) gtkb::NameByHeading(*target, *label);
}

void FormWindow::DescribeBy(const std::vector<TLabel*>& Labels) {
    std::vector<WidgetPeer*> labels;
    for (TLabel* l : Labels)
        if (auto* p = dynamic_cast<WidgetPeer*>(l->Peer())) labels.push_back(p);
    DescribeByLabels(window_, labels);
    describing_ = std::move(labels);
}

void FormWindow::ControlsCreated() {
    // The graphic controls are drawn on their parent beneath every windowed
    // control, as a 96-dpi form draws its labels, bevels and pictures.
    for (int pass = 0; pass < 2; ++pass)
        for (WidgetPeer* p : peers_)
            if (p->Graphic() == (pass == 0)) p->Place();
    // Tab follows the layout's tab order, the order the peers were made in.
    std::vector<GtkWidget*> containers{fixed_};
    for (WidgetPeer* p : peers_)
        if (p->Container() && std::find(containers.begin(), containers.end(), p->Container()) == containers.end())
            containers.push_back(p->Container());
    for (GtkWidget* fixed : containers) {
        GList* chain = nullptr;
        for (WidgetPeer* p : peers_)
            if (p->ParentFixed() == fixed && !p->Graphic() && !p->DrawnOnParent())
                chain = g_list_append(chain, p->Widget());
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_container_set_focus_chain(GTK_CONTAINER(fixed), chain);
        G_GNUC_END_IGNORE_DEPRECATIONS
        g_list_free(chain);
    }
    EvenGroupCaptions();
    gtk_widget_show_all(content_);
    // show_all maps every control; hidden ones go again.
    for (WidgetPeer* p : peers_)
        if (!p->Control().Showing()) gtk_widget_hide(p->Widget());
}

void FormWindow::LabelChanged() { ShowDescription(window_, describing_); }

void FormWindow::EvenGroupCaptions() {
    // The captions of a window's groups are headings side by side: they
    // share one size, the one the tightest needs, rather than each shrinking
    // to its own frame (a longer caption would look smaller).
    std::vector<RadioGroupWidget*> groups;
    for (WidgetPeer* p : peers_)
        if (auto* group = dynamic_cast<RadioGroupWidget*>(p)) groups.push_back(group);
    if (groups.size() < 2) return;
    double size = groups.front()->CaptionSize();
    for (RadioGroupWidget* group : groups) size = std::min(size, group->CaptionSize());
    for (RadioGroupWidget* group : groups) group->ShowCaptionAt(size);
}

void FormWindow::SetCaption(const std::string& Caption) {
    caption_ = Caption;
    ShowTitle();
}

void FormWindow::ShowTitle() {
    // Panels label a window's entry by its title (_NET_WM_NAME), and the
    // entry of the minimized program reads the program's name. Only while
    // iconified, when no title bar shows it, does the main window carry
    // that name; shown, its title bar reads the form's caption. A screen
    // reader names the window by its caption throughout.
    bool entryOnly = &form_ == owner_.MainForm() && (iconified_ || iconifyPending_) && !owner_.Title().empty();
    gtk_window_set_title(Window(), entryOnly ? owner_.Title().c_str() : caption_.c_str());
    atk_object_set_name(gtk_widget_get_accessible(window_), caption_.c_str());
}

void FormWindow::SetEnabled(bool Enabled) {
    // A disabled window takes no input: the layer disables the program's
    // windows while a modal box or dialog is open.
    gtk_widget_set_sensitive(content_, Enabled);
}

void FormWindow::SetPosition(int Left, int Top) {
    if (form_.Position != poScreenCenter) gtk_window_move(Window(), owner_.Px(Left), owner_.Px(Top));
}

void FormWindow::SetClientSize(int Width, int Height) {
    gtk_widget_set_size_request(fixed_, owner_.Px(Width), owner_.Px(Height));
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
    ShowTitle();  // the minimized main window is titled by the program's name
    // A minimized program shows on the taskbar under its own name rather
    // than under the main window's caption.
    GdkWindow* gdk = gtk_widget_get_window(window_);
    if (gdk && &form_ == owner_.MainForm() && !owner_.Title().empty())
        gdk_window_set_icon_name(gdk, owner_.Title().c_str());
}

void FormWindow::Show(bool Modal, FormPeer* Owner) {
    GtkWindow* win = Window();
    gtk_window_set_modal(win, Modal);
    // Every form's window in this backend is a FormWindow.
    if (Modal && Owner) gtk_window_set_transient_for(win, static_cast<FormWindow*>(Owner)->Window());
    // Enter presses the default button: mark it as such for the theme.
    if (default_) gtk_window_set_default(win, default_);
    Realize();
    gtk_widget_show(window_);
}

void FormWindow::Realize() {
    if (gtk_widget_get_realized(window_)) return;
    gtk_widget_realize(window_);
    // The program's icon at each size, for panels and docks to draw the one
    // they need without scaling.
    WindowIcon::Give(window_);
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
        Realize();
        ShowTitle();
        gtk_widget_show(window_);
        // And asked once more, right behind the map: mutter (GNOME Shell
        // 43) shows a window mapped iconic and minimizes it again while
        // placing it, which hides it only when it gives the window the
        // focus; while the shell holds a grab (its overview, which a
        // login opens) it does not, and the window stays on screen. The
        // request comes to it before it has shown the window, so it is
        // never shown; elsewhere the window is iconic already.
        gtk_window_iconify(Window());
    }
}

void FormWindow::Restore() {
    iconifyPending_ = false;
    iconified_ = false;
    ShowTitle();
    gtk_window_deiconify(Window());
    Realize();
    gtk_widget_show(window_);
    gtk_window_present_with_time(Window(), gtk_get_current_event_time());
}

gboolean FormWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer Self) {
    auto* self = static_cast<FormWindow*>(Self);
    // The layer decides what closing means; a disabled window does not close.
    if (self->TakesInput()) native::Close(self->form_);
    return TRUE;
}

gboolean FormWindow::OnKey(GtkWidget*, GdkEventKey* Event, gpointer Self) {
    auto* self = static_cast<FormWindow*>(Self);
    if (!self->TakesInput()) return FALSE;
    if (Event->state & gtk_accelerator_get_default_mod_mask()) return FALSE;
    switch (Event->keyval) {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter: {
            GtkWidget* focus = gtk_window_get_focus(self->Window());
            bool push = focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus);
            native::Key(self->form_, TDialogKey::Enter, push ? ButtonWidget::ButtonOf(focus) : nullptr);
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
    self->iconifyPending_ = false;
    self->IconicChanged();
    return FALSE;
}

void FormWindow::IconicChanged() {
    GdkWindow* gdk = gtk_widget_get_window(window_);
    // GDK takes the window for shown once it is mapped; the window
    // manager may keep it minimized all the same (WmState.h).
    bool iconified = (gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED)) || WmState::Iconic(gdk);
    if (iconified == iconified_) return;
    iconified_ = iconified;
    if (&form_ != owner_.MainForm()) return;
    ShowTitle();  // the entry's name or the caption, see there
    // The user minimized or restored the program through its main window.
    if (iconified) native::ApplicationMinimized();
    else native::ApplicationRestored();
}

void FormWindow::OnRealize(GtkWidget*, gpointer Self) {
    auto* self = static_cast<FormWindow*>(Self);
    self->ApplyFunctions();
    // On X11 the window manager's own word on the window's state comes as
    // a change of WM_STATE, which GDK does not follow.
    GdkWindow* gdk = gtk_widget_get_window(self->window_);
    if (WmState::Kept(gdk)) {
        gdk_window_add_filter(gdk, OnXEvent, self);
        self->filtered_ = gdk;
    }
}

GdkFilterReturn FormWindow::OnXEvent(GdkXEvent* Event, GdkEvent*, gpointer Self) {
    auto* self = static_cast<FormWindow*>(Self);
    if (!self->destroying_ && WmState::Changed(Event, self->filtered_)) {
        self->iconifyPending_ = false;
        self->IconicChanged();
    }
    return GDK_FILTER_CONTINUE;
}

void FormWindow::OnActive(GObject*, GParamSpec*, gpointer Self) {
    auto* self = static_cast<FormWindow*>(Self);
    if (self->destroying_) return;
    bool active = gtk_window_is_active(self->Window());
    for (WidgetPeer* p : self->peers_) p->WindowActive(active);
    // Leaving counts too: after a box the layer activates again only the
    // window that was active when it opened.
    if (active) native::Activated(&self->form_);
    else native::Deactivated(self->form_);
}

}  // namespace gtkb
