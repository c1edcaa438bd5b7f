#ifndef PLATFORM_GTK_GTKBACKEND_H
#define PLATFORM_GTK_GTKBACKEND_H

#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "Backend.h"
#include "FontStyle.h"
#include "PictureCache.h"
#include "StartupId.h"
#include "Types.h"

namespace gtkb {

class FormWindow;
class SingleInstance;
class TimerSource;

// The layer on GTK 3: forms are GtkWindows with their controls placed on a
// GtkFixed at the layout's positions, timers share one GLib source, message
// boxes are small modal windows and the registry is a key file.
class GtkBackend : public Backend {
public:
    GtkBackend();
    ~GtkBackend() override;

    // The command line GTK may take its own options from (--display ...).
    void SetArgs(int Argc, char** Argv) {
        argc_ = Argc;
        argv_ = Argv;
    }

    void Initialize() override;
    bool ClaimInstance() override;
    void TitleChanged(const std::string& Title) override;
    std::string ProgramName() const override;
    std::unique_ptr<FormPeer> CreateFormPeer(TForm& Form, FormPeer* Owner) override;
    std::unique_ptr<TimerPeer> CreateTimerPeer(TTimer& Timer) override;
    std::int64_t BootTimeMs() override;
    void ProcessMessages(const std::function<bool()>& Done) override;
    int MessageBox(const std::string& Text, const std::string& Caption, int Flags) override;
    void MinimizeApplication() override;
    void RestoreApplication() override;
    std::unique_ptr<RegKeyPeer> OpenRegistryKey(TRootKey Root, const std::string& Path, bool CanCreate) override;

    // For the windows.
    const std::string& Title() const { return title_; }
    // Layout pixels (96 per inch) to GTK's pixels on this screen.
    int Px(int LayoutPixels) const;
    // The fonts and the pictures the forms are drawn with.
    FontStyle& Fonts() { return fonts_; }
    PictureCache& Pictures() { return pictures_; }
    // The form's window; every form's peer in this backend is one.
    static FormWindow* WindowOf(const TForm* Form);

private:
    int argc_ = 0;
    char** argv_ = nullptr;
    bool initialized_ = false;
    bool nameSet_ = false;
    double scale_ = 1.0;
    std::string title_;
    StartupId startup_;
    std::unique_ptr<TimerSource> timers_;
    std::unique_ptr<SingleInstance> instance_;
    FontStyle fonts_;
    PictureCache pictures_;
};

GtkBackend& Gtk();

}  // namespace gtkb

#endif
