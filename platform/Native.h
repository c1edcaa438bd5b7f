#ifndef PLATFORM_NATIVE_H
#define PLATFORM_NATIVE_H

#include <exception>

#include "Exception.h"
#include "Types.h"

class TButton;
class TForm;
class TMenuItem;
class TRadioGroup;
class TTimer;

// What a backend calls when the user acts or a timer fires. Each call runs
// its handlers under Guard, so an error in a handler is shown and the
// message loop goes on.
namespace native {

void ShowError(const std::exception& E);

template <class Fn>
void Guard(Fn&& Body) {
    try {
        Body();
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void Click(TButton& Button);
void Click(TMenuItem& Item);
void Select(TRadioGroup& Group, int Index);
// Enter or Escape in Form; Focused is the button that has the keyboard
// focus, if one has it.
void Key(TForm& Form, TDialogKey Key, TButton* Focused = nullptr);
void Close(TForm& Form);
void Tick(TTimer& Timer);
// Form became the active window, or stopped being it (the user went to
// another window, of this program or another).
void Activated(TForm* Form);
void Deactivated(TForm& Form);
// The user minimized or restored the program; a report of the state it
// already has is ignored.
void ApplicationMinimized();
void ApplicationRestored();
// The window that stands for the whole program was activated from outside
// (its taskbar entry): the active form, or the main one, takes it on.
void ApplicationActivated();
// A second start of the program asked this copy to show its main window.
void ShowRequested();

}  // namespace native

#endif
