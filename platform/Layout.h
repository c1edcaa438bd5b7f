#ifndef PLATFORM_LAYOUT_H
#define PLATFORM_LAYOUT_H

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Constants.h"
#include "Exception.h"
#include "TComponent.h"
#include "Types.h"

// A form's layout is data: one record for the form and one per component.
// The component field and the handlers are member pointers, so a layout that
// names a field or handler the class lacks does not compile.

struct TBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// Settings a layout may give a component; whatever is left unset keeps the
// class default. Each class reads the ones it has.
struct TProps {
    const char* Caption = nullptr;
    int TabOrder = -1;
    TAlign Align = alNone;
    std::optional<int> Min, Max, Position;              // TProgressBar
    std::vector<std::string> Items;                     // TRadioGroup
    std::optional<int> ItemIndex;                       // TRadioGroup
    TModalResult ModalResult = mrNone;                  // TButton
    bool Default = false, Cancel = false;               // TButton
    std::optional<TBevelShape> Shape;                   // TBevel
    std::optional<TBevelCut> BevelInner, BevelOuter;    // TPanel
    bool ParentColor = false;                           // TPanel
    const TIcon* Picture = nullptr;                     // TImage
    bool Stretch = false;                               // TImage
};

// A layout's font: literal data, like every other layout setting, so that a
// layout is a table of constants with no string to build or destroy. What is
// left unset keeps TFont's default.
struct TFontProps {
    const char* Name = nullptr;
    int Height = 0;
};

struct TFormProps {
    int Left = 0, Top = 0, ClientWidth = 0, ClientHeight = 0;
    const char* Caption = "";
    TBorderStyle BorderStyle = bsSizeable;
    TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
    TPosition Position = poDesigned;
    TWindowState WindowState = wsNormal;
    bool ParentFont = false;
    TFontProps Font{};
    const char* Menu = nullptr;  // name of the form's TMainMenu
};

template <class F>
using THandler = void (F::*)(TObject* Sender);

// Creates a component owned by the form and stores it in the form's field.
template <class F>
struct TBinder {
    TComponent* (*Create)(F& Form) = nullptr;
};

template <class T>
struct TMemberOf;
template <class C, class M>
struct TMemberOf<M C::*> {
    using Class = C;
    using Type = M;
};

template <auto Member>
TBinder<typename TMemberOf<decltype(Member)>::Class> Bind() {
    using Form = typename TMemberOf<decltype(Member)>::Class;
    using Component = std::remove_pointer_t<typename TMemberOf<decltype(Member)>::Type>;
    static_assert(std::is_base_of_v<TComponent, Component>, "a layout field must be a component pointer");
    return {+[](Form& f) -> TComponent* {
        auto* c = new Component(&f);
        f.*Member = c;
        return c;
    }};
}

template <class F>
struct TComponentLayout {
    const char* ClassName = "";
    const char* Name = "";
    TBinder<F> Field{};
    const char* Parent = nullptr;  // a component of the form; none means the form itself
    TBounds Bounds{};
    TProps Props{};
    THandler<F> OnClick = nullptr;
    THandler<F> OnTimer = nullptr;
};

// Names the field once, for both the component's name and its binding.
#define VELK_FIELD(Form, Member) .Name = #Member, .Field = ::Bind<&Form::Member>()

template <class F>
struct TFormLayout {
    const char* ClassName = "";
    const char* Name = "";
    TFormProps Form{};
    std::vector<TComponentLayout<F>> Components;
    THandler<F> OnCreate = nullptr;
};

template <class F>
TNotifyEvent BindHandler(F& Form, THandler<F> Handler) {
    if (!Handler) return {};
    return [&Form, Handler](TObject* Sender) { (Form.*Handler)(Sender); };
}

#endif
