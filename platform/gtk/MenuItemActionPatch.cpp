#include "MenuItemActionPatch.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

namespace gtkb {

namespace {

gboolean (*gtkMenuItemAction)(AtkAction*, gint) = nullptr;

// A screen reader chooses an item of a closed menu: GTK's own action grabs
// for the menu, which has no window yet, and then looks for the menu among
// the item's ancestors up to the root, which is none of its accessibles:
// CRITICALs every time (gtk_grab_add, gtk_accessible_get_widget). An item
// that opens no menu is activated as a click on it would, as the user
// chose it; one that opens a menu is left to GTK.
gboolean ChooseMenuItem(AtkAction* Action, gint Index) {
    GtkWidget* item = gtk_accessible_get_widget(GTK_ACCESSIBLE(Action));
    if (Index != 0 || !item || !GTK_IS_MENU_ITEM(item) || gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)))
        return gtkMenuItemAction(Action, Index);
    if (!gtk_widget_is_sensitive(item) || !gtk_widget_get_visible(item)) return FALSE;
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    return TRUE;
}

}  // namespace

void PatchMenuItemAction() {
    if (gtkMenuItemAction) return;
    auto* cls = static_cast<GTypeClass*>(g_type_class_ref(GTK_TYPE_MENU_ITEM_ACCESSIBLE));
    auto* action = static_cast<AtkActionIface*>(g_type_interface_peek(cls, ATK_TYPE_ACTION));
    if (!action) return;
    gtkMenuItemAction = action->do_action;
    action->do_action = ChooseMenuItem;
}

}  // namespace gtkb
