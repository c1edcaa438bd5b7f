#include "GtkBackend.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fontconfig/fontconfig.h>
#include <gdk/gdkx.h>

#include "Constants.h"
#include "DisplayBackend.h"
#include "Exception.h"
#include "FormWindow.h"
#include "GtkTimers.h"
#include "KeepAbove.h"
#include "KeyFileStore.h"
#include "Native.h"
#include "SingleInstance.h"
#include "TForm.h"
#include "WindowIcons.h"

Backend& CurrentBackend() { return gtkb::Gtk(); }

namespace gtkb {

GtkBackend& Gtk() {
    static GtkBackend backend;
    return backend;
}

std::string ToMnemonic(const std::string& Caption) {
    std::string out;
    for (std::size_t i = 0; i < Caption.size(); ++i) {
        char c = Caption[i];
        if (c == '&') {
            if (i + 1 < Caption.size() && Caption[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                out += '_';
            }
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return out;
}

std::string WithoutMnemonic(const std::string& Caption) {
    std::string out;
    for (std::size_t i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == '&') {
            if (i + 1 < Caption.size() && Caption[i + 1] == '&') out += '&', ++i;
        } else {
            out += Caption[i];
        }
    }
    return out;
}

GtkBackend::GtkBackend() = default;

// The backend lives until the process ends; by then GTK may be gone, so it
// leaves its GTK objects to the end of the process.
GtkBackend::~GtkBackend() = default;

void GtkBackend::Initialize() {
    if (initialized_) return;
    // The program draws nothing with OpenGL. Without this the first GTK
    // program on a display probes GL visuals and keeps the driver loaded,
    // tens of megabytes for nothing.
    g_setenv("GDK_GL", "disable", FALSE);
    // Docks and panels match the window to the desktop entry by this id:
    // WM_CLASS on X11 (both parts), the app id on Wayland.
    g_set_prgname(VELK_APP_ID);
    if (!gtk_init_check(&argc_, &argv_)) {
        std::fprintf(stderr, "%s: cannot open the display\n", g_get_prgname() ? g_get_prgname() : "program");
        std::exit(1);
    }
    initialized_ = true;
    gdk_set_program_class(VELK_APP_ID);  // GTK's own would be capitalized
    // The layouts are placed by pixel and their texts are English: a
    // right-to-left locale must not mirror half of them (menu order, bar
    // fill, radio circles) while the positions stay.
    gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
    double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
    scale_ = dpi > 0 ? dpi / 96.0 : 1.0;
    LoadStyle();
    // Every window, boxes too, carries the program's icon at each size, so
    // that panels and docks draw the one they need without scaling.
    GList* icons = nullptr;
    for (std::size_t i = 0; i < WindowIconCount; ++i) icons = g_list_append(icons, Decode(WindowIcons[i]));
    gtk_window_set_default_icon_list(icons);
    g_list_free(icons);  // the pictures stay in pictures_
}

bool GtkBackend::ClaimInstance() {
    Initialize();
    // Per display: the same user may run a copy on each of two displays.
    instance_ = std::make_unique<SingleInstance>(VELK_APP_ID, gdk_display_get_name(gdk_display_get_default()));
    bool first = instance_->Claim([] { native::ShowRequested(); },
                                  [](const std::exception& E) { native::ShowError(E); });
    // A launcher shows this start as busy until it maps a window, and it
    // maps none: tell it the start is over, before the program ends. A
    // flush is not enough: an X server that sees the connection closed
    // before it has read what was flushed drops it (Xorg does, when it is
    // slow to get to this client), so wait until the server has answered.
    if (!first) {
        gdk_notify_startup_complete();
        gdk_display_sync(gdk_display_get_default());
    }
    return first;
}

void GtkBackend::TitleChanged(const std::string& Title) {
    title_ = Title;
    if (Title.empty()) return;
    // The desktop shows the program by this name: taskbar entries.
    if (!nameSet_) {
        g_set_application_name(Title.c_str());
        nameSet_ = true;
    }
    for (TForm* form : Forms())
        if (FormWindow* window = WindowOf(form)) window->TitleChanged();
}

int GtkBackend::Px(int LayoutPixels) const { return static_cast<int>(std::lround(LayoutPixels * scale_)); }

namespace {

// The family fontconfig would draw Family with, or "" if it has none.
std::string MatchedFamily(const char* Family) {
    std::string result;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(Family));
    if (!pattern) return result;
    // For English text: fontconfig would otherwise rank the faces by the
    // locale's language and pick another face in, say, ar_EG.
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("en"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult status;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &status)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) result = reinterpret_cast<char*>(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
}

// Whether some installed font has Family among its names. A listing
// narrowed to the one family only compares names; a match would rank every
// installed font against the name, and do it once more for each name tried.
bool Installed(const std::string& Family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
    FcObjectSet* names = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, names);
    bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(names);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

std::string GtkBackend::FontFamilies(const TFont& Font) const {
    // The layout's face where the system has it; otherwise the face
    // fontconfig puts in for Arial, which is metric-compatible where one is
    // installed and the default sans where not. A plain family list would
    // not do: fontconfig answers the first name of a list with its default
    // face and never looks at the next.
    auto it = families_.find(Font.Name);
    if (it != families_.end()) return it->second;
    std::string family;
    if (Installed(Font.Name)) family = Font.Name;
    else if (Font.Name == "MS Sans Serif" && Installed("Microsoft Sans Serif")) family = "Microsoft Sans Serif";
    else family = MatchedFamily("Arial");
    if (family.empty()) family = "sans-serif";
    families_[Font.Name] = family;
    return family;
}

double GtkBackend::FontPixels(const TFont& Font) const {
    // A negative height is the character height alone, which is the em size
    // a font size names; a positive one includes the internal leading.
    double px = Font.Height < 0 ? -Font.Height : Font.Height * 0.85;
    if (px <= 0) px = 11;
    return px * scale_;
}

std::string GtkBackend::FontClass(const TFont& Font) {
    auto key = std::make_pair(Font.Name, Font.Height);
    if (auto it = fontClasses_.find(key); it != fontClasses_.end()) return it->second;
    std::string name = "velk-font-" + std::to_string(fontClasses_.size());
    fontClasses_[key] = name;
    LoadStyle();
    return name;
}

void GtkBackend::LoadStyle() {
    if (!initialized_) return;
    // Controls as compact as the layouts' sizes need: the theme's paddings
    // are made for larger widgets than a 96-dpi layout has room for.
    std::string css = R"(
.velk-form button { padding: 0 4px; min-height: 0; min-width: 0; }
.velk-form radiobutton { padding: 0; min-height: 0; }
.velk-form radiobutton radio { margin: 0 4px 0 0; }
.velk-form menubar { padding: 0; min-height: 0; }
.velk-form menubar > menuitem { padding: 1px 6px; min-height: 0; }
.velk-form progressbar trough { min-height: 0; min-width: 0; border-radius: 0; }
.velk-form progressbar progress { min-height: 0; min-width: 0; border-radius: 0; }
.velk-form frame > border { border-radius: 0; }
)";
    char size[G_ASCII_DTOSTR_BUF_SIZE];
    for (auto& [key, name] : fontClasses_) {
        TFont font{key.first, key.second};
        // CSS takes a decimal point whatever the locale writes numbers with.
        g_ascii_formatd(size, sizeof size, "%.2f", FontPixels(font));
        css += "." + name + " { font-family: \"" + FontFamilies(font) + "\"; font-size: " + size + "px; }\n";
    }
    if (!css_) {
        css_ = gtk_css_provider_new();
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css_),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    GError* error = nullptr;
    if (!gtk_css_provider_load_from_data(css_, css.c_str(), -1, &error)) {
        std::string why = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw Exception("Cannot load the program's style: " + why);
    }
}

GdkPixbuf* GtkBackend::Decode(const TIcon& Icon) {
    GdkPixbuf* picture = Picture(Icon);
    if (!picture) throw Exception("The program's icon cannot be read");
    return picture;
}

GdkPixbuf* GtkBackend::Picture(const TIcon& Icon, int Pixels) {
    // The forms' icon shown at another size than it was drawn for (a
    // scaled screen) is taken from the same picture drawn nearest that
    // size, not blurred up from 32 pixels.
    bool formIcon = Icon.Size == FormIcon.Size && std::memcmp(Icon.Data, FormIcon.Data, Icon.Size) == 0;
    if (!formIcon || Pixels <= 0) return Picture(Icon);
    GdkPixbuf* best = nullptr;
    for (std::size_t i = 0; i < WindowIconCount; ++i) {
        GdkPixbuf* picture = Decode(WindowIcons[i]);
        if (!best || std::abs(gdk_pixbuf_get_width(picture) - Pixels) <= std::abs(gdk_pixbuf_get_width(best) - Pixels))
            best = picture;
    }
    return best;
}

GdkPixbuf* GtkBackend::Picture(const TIcon& Icon) {
    if (auto it = pictures_.find(&Icon); it != pictures_.end()) return it->second;
    GdkPixbuf* pixbuf = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (Icon.Data && gdk_pixbuf_loader_write(loader, Icon.Data, Icon.Size, nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (pixbuf) g_object_ref(pixbuf);
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    pictures_[&Icon] = pixbuf;
    return pixbuf;
}

FormWindow* GtkBackend::WindowOf(const TForm* Form) { return Form ? static_cast<FormWindow*>(Form->Peer()) : nullptr; }

std::unique_ptr<FormPeer> GtkBackend::CreateFormPeer(TForm& Form) {
    Initialize();
    return std::make_unique<FormWindow>(*this, Form);
}

std::unique_ptr<TimerPeer> GtkBackend::CreateTimerPeer(TTimer& Timer) {
    if (!timers_) timers_ = std::make_unique<TimerSource>();
    return timers_->Create(Timer);
}

std::int64_t GtkBackend::BootTimeMs() {
    // CLOCK_BOOTTIME goes on while the machine is suspended; GLib's
    // monotonic clock, which the timers run on, does not.
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) throw Exception("Cannot read the system clock");
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void GtkBackend::ProcessMessages(const std::function<bool()>& Done) {
    while (!Done()) g_main_context_iteration(nullptr, TRUE);
}

namespace {

struct BoxState {
    bool Done = false;
};

void DismissBox(GtkWidget*, gpointer State) { static_cast<BoxState*>(State)->Done = true; }

gboolean BoxDeleted(GtkWidget*, GdkEvent*, gpointer State) {
    static_cast<BoxState*>(State)->Done = true;
    return TRUE;
}

gboolean BoxKey(GtkWidget* Box, GdkEventKey* Event, gpointer State) {
    // Only a key given to the box answers it. The box's grab hands it the
    // keys typed into the program's other windows too, which are disabled
    // meanwhile: a Space or Return meant for the main window's Reset would
    // press OK on a reminder the user may never have heard or seen.
    if (!Event->window || gdk_window_get_toplevel(Event->window) != gtk_widget_get_window(Box)) return TRUE;
    // The box has one button, so Escape answers it as well as Enter does.
    if (Event->keyval == GDK_KEY_Escape) {
        static_cast<BoxState*>(State)->Done = true;
        return TRUE;
    }
    return FALSE;
}

// Seen: the box need not ask for attention any longer.
void BoxActive(GObject* Box, GParamSpec*, gpointer) {
    if (gtk_window_is_active(GTK_WINDOW(Box))) gtk_window_set_urgency_hint(GTK_WINDOW(Box), FALSE);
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

}  // namespace

int GtkBackend::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
    Initialize();
    BoxState state;
    GtkWidget* box = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(box);
    gtk_window_set_title(window, Caption.c_str());
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    // A system-modal box must reach the user over whatever they work in.
    if (Flags & MB_SYSTEMMODAL) KeepAbove::Apply(window);
    // On X11 it comes by itself, on a timer, while the user types
    // elsewhere: it asks for attention but leaves the keyboard where it is,
    // so that the next Space or Enter meant for their editor neither
    // dismisses it unseen nor gets lost. It takes the focus when the user
    // clicks it or switches to it. (Mapped with a user time of 0, which
    // window managers read as "do not focus"; KeepAbove does the same on
    // Wayland.) Not marked modal to the window manager either: xfwm4 gives
    // a modal window the focus whatever its user time says. The program's
    // own windows are disabled while it is open all the same.
    bool uninvited = (Flags & MB_SYSTEMMODAL) && !DisplayBackend::Wayland();
    gtk_window_set_modal(window, !uninvited);
    if (uninvited) {
        gtk_window_set_focus_on_map(window, FALSE);
        g_signal_connect(box, "notify::is-active", G_CALLBACK(BoxActive), nullptr);
    }
    // It belongs to the program's windows, so that it cannot slip behind
    // the disabled main window: transient for their group (WM_TRANSIENT_FOR
    // the root window), which window managers keep above each of them. Not
    // for the main window alone: mutter brings an iconified window back up
    // when a transient of it maps, and openbox hides a transient with the
    // window it is for when that is minimized.
    if (WindowOf(MainForm()) && !DisplayBackend::Wayland()) {
        try {
            TransientForGroup(box);
        } catch (...) {
            gtk_widget_destroy(box);
            throw;
        }
    }
    atk_object_set_role(gtk_widget_get_accessible(box), ATK_ROLE_ALERT);

    GtkWidget* vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(vbox), 12);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    if (Flags & MB_ICONSTOP) {
        GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
        gtk_widget_set_valign(icon, GTK_ALIGN_START);
        gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    }
    GtkWidget* label = gtk_label_new(Text.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_widget_set_size_request(label, Px(120), -1);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(vbox), row, TRUE, TRUE, 0);

    GtkWidget* ok = gtk_button_new_with_label("OK");
    gtk_widget_set_size_request(ok, Px(75), -1);
    gtk_widget_set_halign(ok, GTK_ALIGN_CENTER);
    gtk_widget_set_can_default(ok, TRUE);
    gtk_box_pack_start(GTK_BOX(vbox), ok, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(box), vbox);
    // Wide enough for its caption in the title bar.
    gtk_widget_set_size_request(vbox, Px(180), -1);
    gtk_window_set_default(window, ok);
    gtk_window_set_focus(window, ok);
    // A screen reader speaks a window that appears without the focus only
    // when something in it is a notification: so is the text of a box that
    // leaves the keyboard where it is, heard as it comes. Switched to, an
    // alert is read with its plain labels or, having none, with what
    // describes it: a notification is no plain label, so the box's
    // described-by link to it gives the text, once. A box that takes the
    // focus keeps a plain label, which that link would have read twice.
    if (uninvited) {
        AtkObject* text = gtk_widget_get_accessible(label);
        atk_object_set_role(text, ATK_ROLE_NOTIFICATION);
        atk_object_add_relationship(gtk_widget_get_accessible(box), ATK_RELATION_DESCRIBED_BY, text);
    }

    g_signal_connect(ok, "clicked", G_CALLBACK(DismissBox), &state);
    g_signal_connect(box, "delete-event", G_CALLBACK(BoxDeleted), &state);
    g_signal_connect(box, "key-press-event", G_CALLBACK(BoxKey), &state);

    gtk_widget_show_all(box);
    // GTK passes the hint on only to a window already mapped.
    if (uninvited) gtk_window_set_urgency_hint(window, TRUE);
    else gtk_window_present_with_time(window, gtk_get_current_event_time());
    // Modal inside the program all the same: input goes to the box, also
    // over a modal dialog that holds GTK's grab.
    if (uninvited) gtk_grab_add(box);
    ProcessMessages([&state] { return state.Done; });
    if (uninvited) gtk_grab_remove(box);
    gtk_widget_destroy(box);
    return IDOK;
}

void GtkBackend::MinimizeApplication() {
    FormWindow* w = WindowOf(MainForm());
    if (!w) return;
    // A Wayland client cannot start minimized: GTK drops an iconify asked
    // before the window is mapped, and one asked after it is a request the
    // compositor may ignore (sway does), may follow with no way back for
    // the user (weston has no taskbar), and never reports. So the main
    // window shows, and the layer is told the application is not minimized.
    if (DisplayBackend::Wayland() && !gtk_widget_get_visible(GTK_WIDGET(w->Window()))) {
        w->Restore();
        native::ApplicationRestored();
        return;
    }
    w->Iconify();
}

void GtkBackend::RestoreApplication() {
    if (FormWindow* w = WindowOf(MainForm())) w->Restore();
}

std::unique_ptr<RegKeyPeer> GtkBackend::OpenRegistryKey(TRootKey Root, const std::string& Path, bool CanCreate) {
    if (Root != TRootKey::CurrentUser) return nullptr;
    std::string folder = !title_.empty() ? title_ : (g_get_prgname() ? g_get_prgname() : "settings");
    return KeyFileStore(KeyFileStore::DefaultFile(folder)).Open(Path, CanCreate);
}

}  // namespace gtkb
