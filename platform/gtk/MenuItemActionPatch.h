#ifndef PLATFORM_GTK_MENUITEMACTIONPATCH_H
#define PLATFORM_GTK_MENUITEMACTIONPATCH_H

namespace gtkb {

// Mends, once for the process, what GTK's menu items do when a screen
// reader chooses one of a closed menu (the .cpp says what goes wrong). It
// changes GTK's accessible class of menu items, so every menu item of the
// process gets it, ours being the only ones.
void PatchMenuItemAction();

}  // namespace gtkb

#endif
