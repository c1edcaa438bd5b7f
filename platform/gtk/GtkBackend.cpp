#include "GtkBackend.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "Constants.h"
#include "DisplayBackend.h"
#include "Exception.h"
#include "FormWindow.h"
#include "GtkTimers.h"
#include "KeyFileStore.h"
#include "MessageBoxWindow.h"
#include "Native.h"
#include "SingleInstance.h"
#include "TForm.h"

Backend& CurrentBackend() { return gtkb::Gtk(); }

namespace gtkb {

GtkBackend& Gtk() {
    static GtkBackend backend;
    return backend;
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
    startup_.Take();
    if (!gtk_init_check(&argc_, &argv_)) {
        std::fprintf(stderr, "%s: cannot open the display\n", g_get_prgname() ? g_get_prgname() : "program");
        std::exit(1);
    }
    initialized_ = true;
    startup_.Hand();
    gdk_set_program_class(VELK_APP_ID);  // GTK's own would be capitalized
    // The layouts are placed by pixel and their texts are English: a
    // right-to-left locale must not mirror half of them (menu order, bar
    // fill, radio circles) while the positions stay.
    gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
    double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
    scale_ = dpi > 0 ? dpi / 96.0 : 1.0;
    fonts_.Load(scale_);
}

bool GtkBackend::ClaimInstance() {
    Initialize();
    // Per display: the same user may run a copy on each of two displays.
    instance_ = std::make_unique<SingleInstance>(VELK_APP_ID, gdk_display_get_name(gdk_display_get_default()));
    bool first = instance_->Claim(
        [this](const std::string& Token) {
            if (FormWindow* w = WindowOf(MainForm())) StartupId::Activate(w->Window(), Token);
            native::ShowRequested();
        },
        [](const std::exception& E) { native::ShowError(E); }, startup_.ActivationToken());
    // A launcher shows this start as busy until it maps a window, and a
    // second copy maps none: tell it the start is over, before the program
    // ends. A flush is not enough: an X server that sees the connection
    // closed before it has read what was flushed drops it (Xorg does, when
    // it is slow to get to this client), so wait until the server has
    // answered.
    if (!first) {
        startup_.Complete();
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

std::string GtkBackend::ProgramName() const {
    // The last part of the program's id: its name as the desktop shows it
    // (the installed command is in lower case).
    std::string id = VELK_APP_ID;
    return id.substr(id.rfind('.') + 1);
}

int GtkBackend::Px(int LayoutPixels) const { return static_cast<int>(std::lround(LayoutPixels * scale_)); }

FormWindow* GtkBackend::WindowOf(const TForm* Form) { return Form ? static_cast<FormWindow*>(Form->Peer()) : nullptr; }

std::unique_ptr<FormPeer> GtkBackend::CreateFormPeer(TForm& Form, FormPeer*) {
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

int GtkBackend::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
    Initialize();
    MessageBoxWindow box(*this, Flags);
    box.Place(Caption, WindowOf(MainForm()) != nullptr);
    box.Fill(Text);
    box.Run();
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
    // Mapped minimized: the start is over.
    startup_.Complete();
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
