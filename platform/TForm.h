#ifndef PLATFORM_TFORM_H
#define PLATFORM_TFORM_H

#include <memory>
#include <string>
#include <vector>

#include "Constants.h"
#include "Layout.h"
#include "TWinControl.h"

class FormPeer;
class TLabel;
class TMainMenu;

// A top-level window built from its layout. Left and Top are screen
// coordinates; the layout gives the client size.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    const char* ClassName() const override { return "TForm"; }

    Property<int> ClientWidth{0, [this] { ClientSizeChanged(); }};
    Property<int> ClientHeight{0, [this] { ClientSizeChanged(); }};
    TBorderStyle BorderStyle = bsSizeable;
    TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
    TPosition Position = poDesigned;
    TWindowState WindowState = wsNormal;
    bool ParentFont = false;
    TFont Font{};
    TMainMenu* Menu = nullptr;
    TNotifyEvent OnCreate;

    // Setting a non-zero result closes a modal form.
    Property<TModalResult> ModalResult{mrNone};

    void Show();
    void Hide();
    // Shows the form, disables the program's other windows and dispatches
    // messages (timers included) until ModalResult becomes non-zero.
    TModalResult ShowModal();
    // What the close box does: cancels a modal form, ends the program from
    // the main form, hides any other.
    void Close();

    TForm* ParentForm() const override { return const_cast<TForm*>(this); }
    // The form that owns this one, which a dialog belongs to and is shown
    // over; null for a form the application owns.
    TForm* OwnerForm() const;
    int ClientAreaWidth() const override { return ClientWidth; }
    // The form's native window, once it is built; the one way to it.
    FormPeer* Peer() const { return peer_.get(); }

protected:
    // Builds the components from the layout, binds fields and handlers,
    // creates the window and then runs OnCreate.
    template <class F>
    void InitializeComponent(const TFormLayout<F>& Layout);

private:
    void LoadFormLayout(const char* ClassName, const char* Name, const TFormProps& Props);
    void PlaceComponent(TComponent* Component, const char* ClassName, const char* ParentName,
                        const TBounds& Bounds, const TProps& Props, TNotifyEvent OnClick,
                        TNotifyEvent OnTimer);
    void Loaded(const char* MenuName);
    void NameByHeadings(const TWinControl& Container, std::vector<const TLabel*>& Headings);
    std::vector<TLabel*> DescribingLabels(const std::vector<const TLabel*>& Headings) const;
    void BoundsChanged() override;
    void CaptionChanged() override;
    // Visible follows Show and Hide, which tell the window themselves.
    void VisibleChanged() override {}
    void EnabledChanged() override;
    void ClientSizeChanged();

    std::unique_ptr<FormPeer> peer_;
    bool modal_ = false;
};

template <class F>
void TForm::InitializeComponent(const TFormLayout<F>& Layout) {
    F& self = static_cast<F&>(*this);
    LoadFormLayout(Layout.ClassName, Layout.Name, Layout.Form);
    for (const auto& c : Layout.Components) {
        if (!c.Field.Create) throw Exception(std::string("Layout entry '") + c.Name + "' binds no field");
        TComponent* component = c.Field.Create(self);
        component->Name = c.Name;
        PlaceComponent(component, c.ClassName, c.Parent, c.Bounds, c.Props, BindHandler(self, c.OnClick),
                       BindHandler(self, c.OnTimer));
    }
    OnCreate = BindHandler(self, Layout.OnCreate);
    Loaded(Layout.Form.Menu);
}

#endif
