#include "TMenuItem.h"

#include <algorithm>

#include "Exception.h"
#include "Layout.h"
#include "TForm.h"
#include "TMainMenu.h"

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
    for (TMenuItem* child : Items) child->parentItem_ = nullptr;
    Detach();
}

void TMenuItem::Detach() {
    auto drop = [this](std::vector<TMenuItem*>& v) { v.erase(std::remove(v.begin(), v.end(), this), v.end()); };
    if (parentItem_) drop(parentItem_->Items);
    if (menu_) drop(menu_->Items);
    parentItem_ = nullptr;
    menu_ = nullptr;
}

TForm* TMenuItem::ParentForm() const { return dynamic_cast<TForm*>(Owner()); }

void TMenuItem::Click() {
    if (Enabled && OnClick) OnClick(this);
}

void TMenuItem::LoadLayout(TComponent* AParent, const TBounds&, const TProps& Props) {
    Detach();
    if (auto* menu = dynamic_cast<TMainMenu*>(AParent)) {
        menu_ = menu;
        menu->Items.push_back(this);
    } else if (auto* item = dynamic_cast<TMenuItem*>(AParent)) {
        parentItem_ = item;
        item->Items.push_back(this);
    } else {
        throw Exception("Menu item '" + Name + "' must be placed in a menu or a menu item");
    }
    if (Props.Caption) Caption = Props.Caption;
}

TMainMenu::~TMainMenu() {
    for (TMenuItem* item : Items) item->menu_ = nullptr;
}
