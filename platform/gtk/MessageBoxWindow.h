#ifndef PLATFORM_GTK_MESSAGEBOXWINDOW_H
#define PLATFORM_GTK_MESSAGEBOXWINDOW_H

#include <string>

#include <gtk/gtk.h>

namespace gtkb {

class GtkBackend;

// A message box with one OK button: a small window of its own, answered by
// OK, Enter, Escape or closing it. A system-modal box comes above whatever
// the user works in without taking their keyboard.
class MessageBoxWindow {
public:
    MessageBoxWindow(GtkBackend& Owner, int Flags);
    ~MessageBoxWindow();
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

    // Before it is filled. OfProgram: the program's windows are up, and
    // the box belongs to them.
    void Place(const std::string& Caption, bool OfProgram);
    void Fill(const std::string& Text);
    // Shows the box and runs the program's messages until it is answered.
    void Run();

private:
    // With the program's windows up: kept above them, where that is safe.
    void BelongToProgram();
    // A box that comes uninvited takes no keys until the user goes to it.
    void LeaveTheKeyboard();
    // How a screen reader reads its text: once, and as it comes when it
    // comes uninvited.
    void Announce(GtkWidget* Label);
    static void OnOk(GtkWidget*, gpointer Self);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer Self);
    static gboolean OnKey(GtkWidget*, GdkEventKey* Event, gpointer Self);
    static void OnActive(GObject* Box, GParamSpec*, gpointer);
    static gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer Self);
    static gboolean OnFocusable(gpointer Self);
    static gboolean OnClicked(GtkWidget*, GdkEventButton* Event, gpointer Self);

    GtkBackend& owner_;
    int flags_;
    GtkWidget* box_;
    bool uninvited_ = false;
    bool done_ = false;
    guint focusTimer_ = 0;  // until the box takes input
};

}  // namespace gtkb

#endif
