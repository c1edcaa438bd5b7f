#ifndef PLATFORM_GTK_FORMWINDOW_H
#define PLATFORM_GTK_FORMWINDOW_H

#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "Backend.h"
#include "ClickQueue.h"

class TControl;
class TForm;

namespace gtkb {

class GtkBackend;
class MenuBar;
class WidgetPeer;

// One form as a GtkWindow: its menu bar above a GtkFixed of the layout's
// client size, which holds the widgets of the controls' peers. The layer's
// values come in through the peers' operations; the user's input goes out
// through the layer's native functions.
class FormWindow : public FormPeer {
public:
    FormWindow(GtkBackend& Owner, TForm& Form);
    ~FormWindow() override;

    void Show(bool Modal, FormPeer* Owner) override;
    void Hide() override;
    void Activate() override;
    void SetCaption(const std::string& Caption) override;
    void SetEnabled(bool Enabled) override;
    void SetPosition(int Left, int Top) override;
    void SetClientSize(int Width, int Height) override;

    std::unique_ptr<ControlPeer> Create(TButton& Button) override;
    std::unique_ptr<ControlPeer> Create(TLabel& Label) override;
    std::unique_ptr<ControlPeer> Create(TBevel& Bevel) override;
    std::unique_ptr<ImagePeer> Create(TImage& Image) override;
    std::unique_ptr<ControlPeer> Create(TPanel& Panel) override;
    std::unique_ptr<ProgressBarPeer> Create(TProgressBar& Bar) override;
    std::unique_ptr<RadioGroupPeer> Create(TRadioGroup& Group) override;
    void NameByHeading(TControl& Control, TLabel& Heading) override;
    void DescribeBy(const std::vector<TLabel*>& Labels) override;
    void ControlsCreated() override;
    // The radio groups' captions at one size.
    void EvenGroupCaptions();

    // The application is minimized or restored through its main window.
    void Iconify();
    void Restore();
    void TitleChanged();
    GtkWindow* Window() const { return GTK_WINDOW(window_); }

    // For the controls' peers.
    GtkWidget* FixedFor(const TControl& Control) const;
    void Add(WidgetPeer* Peer) { peers_.push_back(Peer); }
    void Remove(WidgetPeer* Peer);
    const std::vector<WidgetPeer*>& Peers() const { return peers_; }
    void SetDefault(GtkWidget* Button) { default_ = Button; }
    void KeepUntilDestroyed(GtkWidget* Widget) { kept_.push_back(Widget); }
    // The clicks of its buttons and menu items, on their way to the layer.
    ClickQueue& Clicks() { return clicks_; }
    // Whether input may reach the layer: the window is whole and enabled.
    bool TakesInput() const;
    // The form's font, which its controls' texts are fitted in.
    const TFont& Font() const;
    // A label's text changed: what describes the window follows it.
    void LabelChanged();

private:
    // Realizes the window, once, with what it carries from the start.
    void Realize();
    void ApplyFunctions();
    void ShowTitle();
    // The window manager or GDK says the window was minimized or shown.
    void IconicChanged();

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer Self);
    static gboolean OnKey(GtkWidget*, GdkEventKey* Event, gpointer Self);
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* Event, gpointer Self);
    static void OnRealize(GtkWidget*, gpointer Self);
    static GdkFilterReturn OnXEvent(GdkXEvent* Event, GdkEvent*, gpointer Self);
    static void OnActive(GObject*, GParamSpec*, gpointer Self);

    GtkBackend& owner_;
    TForm& form_;
    GtkWidget* window_ = nullptr;
    GtkWidget* content_ = nullptr;  // what Enabled makes (in)sensitive
    GtkWidget* fixed_ = nullptr;
    GtkWidget* default_ = nullptr;
    std::string caption_;
    std::vector<WidgetPeer*> peers_;  // in the order they were made
    std::vector<WidgetPeer*> describing_;  // the labels that describe a dialog
    std::vector<GtkWidget*> kept_;
    ClickQueue clicks_{*this};
    std::unique_ptr<MenuBar> menu_;  // after clicks_: it takes its clicks back as it goes
    bool iconified_ = false;
    bool iconifyPending_ = false;
    bool destroying_ = false;
    GdkWindow* filtered_ = nullptr;  // whose X events OnXEvent sees
};

}  // namespace gtkb

#endif
