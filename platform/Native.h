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
void Key(TForm& Form, TDialogKey Key);
void Close(TForm& Form);
void Tick(TTimer& Timer);
void Activated(TForm* Form);
void ApplicationMinimized();
void ApplicationRestored();
// A second start of the program asked this copy to show its main window.
void ShowRequested();

}  // namespace native

#endif
