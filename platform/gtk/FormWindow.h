#ifndef PLATFORM_GTK_FORMWINDOW_H
#define PLATFORM_GTK_FORMWINDOW_H

#include <array>
#include <map>
#include <vector>

#include <gtk/gtk.h>

#include "Backend.h"

class TControl;
class TForm;
class TMenuItem;
class TWinControl;

namespace gtkb {

class GtkBackend;

// One form as a GtkWindow: its menu bar above a GtkFixed of the layout's
// client size, every control placed on it at the layout's position and size.
// Properties flow in through Changed; the user's input flows out through the
// layer's native functions.
class FormWindow : public FormPeer {
public:
    FormWindow(GtkBackend& Owner, TForm& Form);
    ~FormWindow() override;

    void Show(bool Modal) override;
    void Hide() override;
    void Activate() override;
    void Changed(TControl& Control) override;

    // The application is minimized or restored through its main window.
    void Iconify();
    void Restore();
    bool Iconified() const { return iconified_; }
    void TitleChanged();
    GtkWindow* Window() const { return GTK_WINDOW(window_); }
    // Presses a button or menu item of this form, if it still has it.
    void Click(TControl* Control, TMenuItem* MenuItem);

    // A control's handle on screen.
    struct Item {
        TControl* Control = nullptr;
        GtkWidget* Widget = nullptr;     // placed on the parent's GtkFixed; none for a bevel or panel
        GtkWidget* Parent = nullptr;     // that GtkFixed
        GtkWidget* Text = nullptr;       // the GtkLabel that shows the caption
        std::vector<GtkWidget*> Radios;  // a radio group's items
        GtkWidget* NoRadio = nullptr;    // the hidden item that stands for "none"
        int Shown = -1;                  // position or item index on screen
        std::array<int, 4> Bounds{};     // left, top, width, height on screen
        FormWindow* Window = nullptr;
    };

private:
    void BuildControls(TWinControl& Parent, GtkWidget* Fixed);
    void PlaceControls(TWinControl& Parent, GtkWidget* Fixed);
    void TabChain(TWinControl& Parent, GList*& Chain);
    void AddControl(TControl& Control, GtkWidget* Fixed);
    void GroupRelation(const std::vector<GtkWidget*>& Radios);
    GtkWidget* BuildMenuBar();
    GtkWidget* BuildMenuItem(TMenuItem& Item);
    void LinkLabels(TWinControl& Parent);
    void Update(Item& I, bool Initial);
    void UpdateForm();
    void FitText(GtkWidget* Label, const std::string& Text, int Width);
    void ApplyFunctions();

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer Self);
    static gboolean OnKey(GtkWidget*, GdkEventKey* Event, gpointer Self);
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* Event, gpointer Self);
    static void OnRealize(GtkWidget*, gpointer Self);
    static void OnActive(GObject*, GParamSpec*, gpointer Self);
    static void OnClicked(GtkButton*, gpointer ItemPtr);
    static void OnToggled(GtkToggleButton*, gpointer ItemPtr);
    static void OnMenu(GtkMenuItem*, gpointer MenuItem);

    GtkBackend& owner_;
    TForm& form_;
    GtkWidget* window_ = nullptr;
    GtkWidget* content_ = nullptr;  // what Enabled makes (in)sensitive
    GtkWidget* fixed_ = nullptr;
    std::map<const TControl*, Item> items_;
    std::map<GtkWidget*, TMenuItem*> menuItems_;
    bool iconified_ = false;
    bool iconifyPending_ = false;
    bool updating_ = false;  // set while the layer's values are shown, so they do not echo back
    bool destroying_ = false;
};

}  // namespace gtkb

#endif
