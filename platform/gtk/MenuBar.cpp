#include "MenuBar.h"

#include "FormWindow.h"
#include "MenuItemActionPatch.h"
#include "Mnemonic.h"
#include "Native.h"
#include "TMainMenu.h"
#include "TMenuItem.h"

namespace gtkb {

MenuBar::MenuBar(FormWindow& Window, TMainMenu& Menu) : window_(Window), bar_(gtk_menu_bar_new()) {
    PatchMenuItemAction();
    for (TMenuItem* item : Menu.Items) gtk_menu_shell_append(GTK_MENU_SHELL(bar_), Build(*item));
}

MenuBar::~MenuBar() { window_.Clicks().Forget(this); }

GtkWidget* MenuBar::Build(TMenuItem& Item) {
    GtkWidget* widget = gtk_menu_item_new_with_mnemonic(ToMnemonic(Item.Caption).c_str());
    gtk_widget_set_sensitive(widget, Item.Enabled);
    items_[widget] = &Item;
    if (!Item.Items.empty()) {
        GtkWidget* menu = gtk_menu_new();
        for (TMenuItem* child : Item.Items) gtk_menu_shell_append(GTK_MENU_SHELL(menu), Build(*child));
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), menu);
    } else {
        g_signal_connect(widget, "activate", G_CALLBACK(OnActivate), this);
    }
    return widget;
}

// From the main loop, as a button's click (ClickQueue says why).
void MenuBar::OnActivate(GtkMenuItem* Widget, gpointer Self) {
    auto* self = static_cast<MenuBar*>(Self);
    auto it = self->items_.find(GTK_WIDGET(Widget));
    if (it == self->items_.end()) return;
    TMenuItem* item = it->second;
    self->window_.Clicks().Post(self, [item] { native::Click(*item); });
}

}  // namespace gtkb
