#ifndef PLATFORM_GTK_MENUBAR_H
#define PLATFORM_GTK_MENUBAR_H

#include <map>

#include <gtk/gtk.h>

class TMainMenu;
class TMenuItem;

namespace gtkb {

class FormWindow;

// A form's menu bar: a GtkMenuBar of the menu's items, whose clicks reach
// the layer through the window's ClickQueue.
class MenuBar {
public:
    MenuBar(FormWindow& Window, TMainMenu& Menu);
    ~MenuBar();
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    GtkWidget* Widget() const { return bar_; }

private:
    GtkWidget* Build(TMenuItem& Item);
    static void OnActivate(GtkMenuItem* Widget, gpointer Self);

    FormWindow& window_;
    GtkWidget* bar_;
    std::map<GtkWidget*, TMenuItem*> items_;
};

}  // namespace gtkb

#endif
