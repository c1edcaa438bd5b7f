#include "MessageBoxWindow.h"

#include <malloc.h>

#include <gdk/gdkx.h>

#include "Constants.h"
#include "DisplayBackend.h"
#include "Exception.h"
#include "GtkBackend.h"
#include "KeepAbove.h"
#include "Native.h"
#include "TForm.h"
#include "WindowIcon.h"

namespace gtkb {

namespace {

// Some window managers (icewm 3.3, fluxbox) focus a new window a little
// after its map, whatever its user time says: a box that accepted input
// then would take the keys the user types into another window. So the box
// takes no input (WM_HINTS) until a while after its map, when the window
// manager has made its choice; from then on it gets the keys when the user
// clicks it or switches to it. Measured: 0 ms after the map is too soon for
// both, 100 ms is late enough; a loaded machine gets some margin.
constexpr guint FocusableAfterMs = 500;

gboolean ReleaseFreedMemory(gpointer) {
    malloc_trim(0);
    return G_SOURCE_REMOVE;
}

// Marks Box, on X11, as transient for its whole window group.
void TransientForGroup(GtkWidget* Box) {
    gtk_widget_realize(Box);
    GdkWindow* window = gtk_widget_get_window(Box);
    if (!window || !GDK_IS_X11_WINDOW(window)) return;
    GdkDisplay* display = gdk_window_get_display(window);
    Window root = gdk_x11_window_get_xid(gdk_screen_get_root_window(gdk_window_get_screen(window)));
    gdk_x11_display_error_trap_push(display);
    XSetTransientForHint(gdk_x11_display_get_xdisplay(display), gdk_x11_window_get_xid(window), root);
    if (gdk_x11_display_error_trap_pop(display)) throw Exception("Cannot give the box its owner");
}

// Gives Box the keyboard at Time, the time of the user's click on it.
void TakeFocusAt(GtkWidget* Box, guint32 Time) {
    GdkWindow* window = gtk_widget_get_window(Box);
    if (!window || !GDK_IS_X11_WINDOW(window)) return;
    GdkDisplay* display = gdk_window_get_display(window);
    gdk_x11_display_error_trap_push(display);
    XSetInputFocus(gdk_x11_display_get_xdisplay(display), gdk_x11_window_get_xid(window), RevertToParent, Time);
    // Not viewable any more (minimized or closed since the click): there is
    // nothing to give the keys to.
    int error = gdk_x11_display_error_trap_pop(display);
    if (error && error != BadMatch) throw Exception("Cannot give the clicked box the keyboard");
}

}  // namespace

MessageBoxWindow::MessageBoxWindow(GtkBackend& Owner, int Flags)
    : owner_(Owner), flags_(Flags), box_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {}

MessageBoxWindow::~MessageBoxWindow() {
    if (focusTimer_) g_source_remove(focusTimer_);
    gtk_widget_destroy(box_);
    // What the box's widgets, styles and text took is free again, but in
    // between blocks still in use: give the pages back once the loop is idle.
    g_idle_add_full(G_PRIORITY_LOW, ReleaseFreedMemory, nullptr, nullptr);
}

void MessageBoxWindow::Place(const std::string& Caption, bool OfProgram) {
    GtkWindow* window = GTK_WINDOW(box_);
    gtk_window_set_title(window, Caption.c_str());
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    // In the main window's font: a font of its own would stay loaded, some
    // 600 KiB, once the first box is gone.
    if (TForm* main = owner_.MainForm())
        gtk_style_context_add_class(gtk_widget_get_style_context(box_), owner_.Fonts().Class(main->Font).c_str());
    // A system-modal box must reach the user over whatever they work in.
    if (flags_ & MB_SYSTEMMODAL) KeepAbove::Apply(window);
    // On X11 it comes by itself, on a timer, while the user types
    // elsewhere: it asks for attention but leaves the keyboard where it is,
    // so that the next Space or Enter meant for their editor neither
    // dismisses it unseen nor gets lost. It takes the focus when the user
    // clicks it or switches to it. (Mapped with a user time of 0, which
    // window managers read as "do not focus"; KeepAbove does the same on
    // Wayland.) Not marked modal to the window manager either: xfwm4 gives
    // a modal window the focus whatever its user time says. The program's
    // own windows are disabled while it is open all the same.
    uninvited_ = (flags_ & MB_SYSTEMMODAL) && !DisplayBackend::Wayland();
    gtk_window_set_modal(window, !uninvited_);
    if (uninvited_) LeaveTheKeyboard();
    if (OfProgram) BelongToProgram();
    atk_object_set_role(gtk_widget_get_accessible(box_), ATK_ROLE_ALERT);
    // Every window, boxes too, carries the program's icon at each size, so
    // that panels and docks draw the one they need without scaling.
    gtk_widget_realize(box_);
    WindowIcon::Give(box_);
    if (uninvited_) KeepAbove::OverFullScreen(window);
}

void MessageBoxWindow::BelongToProgram() {
    // An invited box belongs to the program's windows, so that it cannot
    // slip behind the disabled main window: transient for their group
    // (WM_TRANSIENT_FOR the root window), which window managers keep above
    // each of them. Not for the main window alone: mutter brings an
    // iconified window back up when a transient of it maps, and openbox
    // hides a transient with the window it is for when that is minimized.
    // A reminder is not: KWin keeps a transient of the group minimized as
    // long as the group's main window is, so the reminder would never show.
    // Kept above every window, it needs no owner to stay over the program's.
    if (!uninvited_ && !DisplayBackend::Wayland()) TransientForGroup(box_);
}

void MessageBoxWindow::LeaveTheKeyboard() {
    GtkWindow* window = GTK_WINDOW(box_);
    gtk_window_set_focus_on_map(window, FALSE);
    // Takes no input at first (see FocusableAfterMs), and the keys at a
    // click.
    gtk_window_set_accept_focus(window, FALSE);
    // Its text is drawn as in a focused window (see FontStyle).
    gtk_style_context_add_class(gtk_widget_get_style_context(box_), "velk-reminder");
    g_signal_connect(box_, "map-event", G_CALLBACK(OnMapped), this);
    g_signal_connect(box_, "button-press-event", G_CALLBACK(OnClicked), this);
    g_signal_connect(box_, "notify::is-active", G_CALLBACK(OnActive), nullptr);
}

void MessageBoxWindow::Fill(const std::string& Text) {
    GtkWidget* vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(vbox), 12);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    if (flags_ & MB_ICONSTOP) {
        GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
        gtk_widget_set_valign(icon, GTK_ALIGN_START);
        gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    }
    GtkWidget* label = gtk_label_new(Text.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_widget_set_size_request(label, owner_.Px(120), -1);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(vbox), row, TRUE, TRUE, 0);

    GtkWidget* ok = gtk_button_new_with_label("OK");
    gtk_widget_set_size_request(ok, owner_.Px(75), -1);
    gtk_widget_set_halign(ok, GTK_ALIGN_CENTER);
    gtk_widget_set_can_default(ok, TRUE);
    gtk_box_pack_start(GTK_BOX(vbox), ok, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(box_), vbox);
    // Wide enough for its caption in the title bar.
    gtk_widget_set_size_request(vbox, owner_.Px(180), -1);
    gtk_window_set_default(GTK_WINDOW(box_), ok);
    gtk_window_set_focus(GTK_WINDOW(box_), ok);
    Announce(label);
    g_signal_connect(ok, "clicked", G_CALLBACK(OnOk), this);
}

void MessageBoxWindow::Announce(GtkWidget* Label) {
    // A screen reader reads an alert with the labels in it that are linked
    // to nothing, or, having none, with what describes it: both, and the
    // text was said twice. The text describes the box and is linked to it
    // both ways, so it is said once; and it is there whether or not the
    // label already shows when the box is read (on a busy machine it may
    // not, and an unlinked label was then left out).
    AtkObject* text = gtk_widget_get_accessible(Label);
    AtkObject* self = gtk_widget_get_accessible(box_);
    atk_object_add_relationship(self, ATK_RELATION_DESCRIBED_BY, text);
    atk_object_add_relationship(text, ATK_RELATION_DESCRIPTION_FOR, self);
    // A window that appears without the focus is spoken only when something
    // in it is a notification: so is the text of a box that leaves the
    // keyboard where it is, heard as it comes.
    if (uninvited_) atk_object_set_role(text, ATK_ROLE_NOTIFICATION);
}

void MessageBoxWindow::Run() {
    GtkWindow* window = GTK_WINDOW(box_);
    g_signal_connect(box_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(box_, "key-press-event", G_CALLBACK(OnKey), this);
    gtk_widget_show_all(box_);
    // GTK passes the hint on only to a window already mapped.
    if (uninvited_) gtk_window_set_urgency_hint(window, TRUE);
    else gtk_window_present_with_time(window, gtk_get_current_event_time());
    // Modal inside the program all the same: input goes to the box, also
    // over a modal dialog that holds GTK's grab.
    if (uninvited_) gtk_grab_add(box_);
    owner_.ProcessMessages([this] { return done_; });
    if (uninvited_) gtk_grab_remove(box_);
}

void MessageBoxWindow::OnOk(GtkWidget*, gpointer Self) { static_cast<MessageBoxWindow*>(Self)->done_ = true; }

gboolean MessageBoxWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer Self) {
    static_cast<MessageBoxWindow*>(Self)->done_ = true;
    return TRUE;
}

gboolean MessageBoxWindow::OnKey(GtkWidget* Box, GdkEventKey* Event, gpointer Self) {
    // Only a key given to the box answers it. The box's grab hands it the
    // keys typed into the program's other windows too, which are disabled
    // meanwhile: a Space or Return meant for the main window's Reset would
    // press OK on a reminder the user may never have heard or seen.
    if (!Event->window || gdk_window_get_toplevel(Event->window) != gtk_widget_get_window(Box)) return TRUE;
    // The box has one button, so Escape answers it as well as Enter does.
    if (Event->keyval == GDK_KEY_Escape) {
        static_cast<MessageBoxWindow*>(Self)->done_ = true;
        return TRUE;
    }
    return FALSE;
}

gboolean MessageBoxWindow::OnMapped(GtkWidget*, GdkEvent*, gpointer Self) {
    auto* self = static_cast<MessageBoxWindow*>(Self);
    if (!self->focusTimer_ && !gtk_window_get_accept_focus(GTK_WINDOW(self->box_)))
        self->focusTimer_ = g_timeout_add(FocusableAfterMs, OnFocusable, self);
    return FALSE;
}

gboolean MessageBoxWindow::OnFocusable(gpointer Self) {
    auto* self = static_cast<MessageBoxWindow*>(Self);
    self->focusTimer_ = 0;
    gtk_window_set_accept_focus(GTK_WINDOW(self->box_), TRUE);
    return G_SOURCE_REMOVE;
}

// Clicked before it takes input: the keys are for the box now.
gboolean MessageBoxWindow::OnClicked(GtkWidget*, GdkEventButton* Event, gpointer Self) {
    auto* self = static_cast<MessageBoxWindow*>(Self);
    if (!gtk_window_get_accept_focus(GTK_WINDOW(self->box_))) {
        if (self->focusTimer_) g_source_remove(self->focusTimer_);
        self->focusTimer_ = 0;
        gtk_window_set_accept_focus(GTK_WINDOW(self->box_), TRUE);
        // The window manager may have offered the box the focus for this
        // very click (WM_TAKE_FOCUS) before the click itself came, when it
        // took no input yet, and the offer went unanswered. KWin then counts
        // the box as the window it has just activated and drops the box's
        // own request to be activated. A click entitles a window that takes
        // no input by itself to set the focus on its own (ICCCM's globally
        // active input): the box does, at the click's time.
        // Under Guard: this runs inside GTK's signal emission, which an
        // exception must not cross; the error is shown instead.
        native::Guard([&] { TakeFocusAt(self->box_, Event->time); });
        gtk_window_present_with_time(GTK_WINDOW(self->box_), Event->time);
    }
    return FALSE;  // the click goes on to whatever it was on
}

// Seen: the box need not ask for attention any longer.
void MessageBoxWindow::OnActive(GObject* Box, GParamSpec*, gpointer) {
    if (gtk_window_is_active(GTK_WINDOW(Box))) gtk_window_set_urgency_hint(GTK_WINDOW(Box), FALSE);
}

}  // namespace gtkb
