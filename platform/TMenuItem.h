#ifndef PLATFORM_TMENUITEM_H
#define PLATFORM_TMENUITEM_H

#include <string>
#include <vector>

#include "TComponent.h"

class TForm;
class TMainMenu;

// A menu entry; one with Items opens a submenu. The caption marks its
// mnemonic with '&'.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;
    const char* ClassName() const override { return "TMenuItem"; }

    std::string Caption;
    bool Enabled = true;
    TNotifyEvent OnClick;
    std::vector<TMenuItem*> Items;

    // A number unique in the program, for window systems that report a
    // chosen item by number.
    
    TMenuItem* Parent() const { return parentItem_; }
    TMainMenu* Menu() const { return menu_; }
    // The form whose menu holds it (its owner), or null.
    TForm* ParentForm() const;

    void Click();
    void LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) override;

private:
    friend class TMainMenu;
    void Detach();


    TMenuItem* parentItem_ = nullptr;
    TMainMenu* menu_ = nullptr;
};

#endif
