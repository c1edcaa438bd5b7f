#ifndef PLATFORM_TMAINMENU_H
#define PLATFORM_TMAINMENU_H

#include <vector>

#include "TComponent.h"

class TMenuItem;

// A form's menu bar; Items are its top-level entries, owned by the form.
class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* AOwner) : TComponent(AOwner) {}
    ~TMainMenu() override;
    const char* ClassName() const override { return "TMainMenu"; }

    std::vector<TMenuItem*> Items;
};

#endif
