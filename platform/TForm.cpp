#include "TForm.h"

#include <algorithm>
#include <utility>

#include "Backend.h"
#include "Heading.h"
#include "Native.h"
#include "TApplication.h"
#include "TButton.h"
#include "TLabel.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TTimer.h"

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) { Application->AddForm(this); }

TForm::~TForm() {
    Application->RemoveForm(this);
    // The controls' peers live in the window: they go first.
    ReleasePeers();
    peer_.reset();
}

void TForm::LoadFormLayout(const char* AClassName, const char* AName, const TFormProps& Props) {
    if (std::string(ClassName()) != AClassName)
        throw Exception(std::string("Layout of class ") + AClassName + " loaded into a " + ClassName());
    Name = AName;
    Visible.Store(false);
    Left = Props.Left;
    Top = Props.Top;
    ClientWidth = Props.ClientWidth;
    ClientHeight = Props.ClientHeight;
    Caption = Props.Caption;
    BorderStyle = Props.BorderStyle;
    BorderIcons = Props.BorderIcons;
    Position = Props.Position;
    WindowState = Props.WindowState;
    ParentFont = Props.ParentFont;
    Font = TFont{};
    if (!Props.ParentFont) {
        if (Props.Font.Name) Font.Name = Props.Font.Name;
        if (Props.Font.Height) Font.Height = Props.Font.Height;
    }
}

void TForm::PlaceComponent(TComponent* Component, const char* AClassName, const char* ParentName,
                           const TBounds& Bounds, const TProps& Props, TNotifyEvent OnClick,
                           TNotifyEvent OnTimer) {
    if (std::string(Component->ClassName()) != AClassName)
        throw Exception("Layout entry '" + Component->Name + "' says " + AClassName + " but its field is a " +
                        Component->ClassName());
    TComponent* parent = ParentName ? FindComponent(ParentName) : this;
    if (!parent)
        throw Exception("Layout entry '" + Component->Name + "' names the unknown parent '" + ParentName + "'");
    Component->LoadLayout(parent, Bounds, Props);
    if (OnClick) {
        if (auto* b = dynamic_cast<TButton*>(Component)) b->OnClick = OnClick;
        else if (auto* m = dynamic_cast<TMenuItem*>(Component)) m->OnClick = OnClick;
        else throw Exception("Layout entry '" + Component->Name + "' has no OnClick event");
    }
    if (OnTimer) {
        auto* t = dynamic_cast<TTimer*>(Component);
        if (!t) throw Exception("Layout entry '" + Component->Name + "' has no OnTimer event");
        t->SetOnTimer(OnTimer);
    }
}

void TForm::Loaded(const char* MenuName) {
    if (MenuName) {
        Menu = dynamic_cast<TMainMenu*>(FindComponent(MenuName));
        if (!Menu) throw Exception(std::string("Form '") + Name + "' names the unknown menu '" + MenuName + "'");
    }
    TForm* owner = OwnerForm();
    peer_ = CurrentBackend().CreateFormPeer(*this, owner ? owner->Peer() : nullptr);
    CreatePeers(*peer_);
    std::vector<const TLabel*> headings;
    NameByHeadings(*this, headings);
    // A screen reader reads a dialog that opens by its name and, of the
    // texts in it, only sentences: the About box's name and version would go
    // unheard. Its labels that head no control describe it instead.
    if (BorderStyle == bsDialog) peer_->DescribeBy(DescribingLabels(headings));
    peer_->ControlsCreated();
    if (OnCreate) native::Guard([this] { OnCreate(this); });
}

void TForm::NameByHeadings(const TWinControl& Container, std::vector<const TLabel*>& Headings) {
    for (int i = 0; i < Container.ControlCount(); ++i) {
        TControl* c = Container.Controls(i);
        if (TLabel* heading = c->NamedByHeading() ? HeadingOf(*c) : nullptr) {
            peer_->NameByHeading(*c, *heading);
            Headings.push_back(heading);
        }
        if (auto* w = dynamic_cast<TWinControl*>(c)) NameByHeadings(*w, Headings);
    }
}

namespace {

// Where a control is in its form's client area: top first, for reading order.
std::pair<int, int> ReadingPlace(const TControl& Control) {
    int left = Control.Left, top = Control.Top;
    for (const TWinControl* p = Control.Parent(); p && p->Parent(); p = p->Parent()) left += p->Left, top += p->Top;
    return {top, left};
}

void CollectLabels(const TWinControl& Container, std::vector<TLabel*>& Labels) {
    for (int i = 0; i < Container.ControlCount(); ++i) {
        TControl* c = Container.Controls(i);
        if (auto* l = dynamic_cast<TLabel*>(c)) Labels.push_back(l);
        if (auto* w = dynamic_cast<TWinControl*>(c)) CollectLabels(*w, Labels);
    }
}

}  // namespace

std::vector<TLabel*> TForm::DescribingLabels(const std::vector<const TLabel*>& Headings) const {
    std::vector<TLabel*> labels;
    CollectLabels(*this, labels);
    std::erase_if(labels, [&](const TLabel* l) { return std::find(Headings.begin(), Headings.end(), l) != Headings.end(); });
    std::stable_sort(labels.begin(), labels.end(),
                     [](const TLabel* a, const TLabel* b) { return ReadingPlace(*a) < ReadingPlace(*b); });
    return labels;
}

void TForm::BoundsChanged() {
    // Width and Height follow from the client size the layout gives.
    if (peer_) peer_->SetPosition(Left, Top);
}

void TForm::CaptionChanged() {
    if (peer_) peer_->SetCaption(Caption);
}

void TForm::EnabledChanged() {
    if (peer_) peer_->SetEnabled(Enabled);
}

void TForm::ClientSizeChanged() {
    if (peer_) peer_->SetClientSize(ClientWidth, ClientHeight);
}

TForm* TForm::OwnerForm() const {
    auto* owner = dynamic_cast<TForm*>(Owner());
    return owner != this ? owner : nullptr;
}

void TForm::Show() {
    Visible = true;
    if (peer_) {
        TForm* owner = OwnerForm();
        peer_->Show(modal_, owner && owner->Visible ? owner->Peer() : nullptr);
        peer_->Activate();
    }
    Application->activeForm_ = this;
}

void TForm::Hide() {
    Visible = false;
    if (peer_) peer_->Hide();
}

TModalResult TForm::ShowModal() {
    if (modal_ || Visible) throw Exception("Cannot make a visible window modal");
    TForm* previous = Application->ActiveForm();
    auto disabled = Application->DisableTaskWindows(this);
    ModalResult = mrNone;
    modal_ = true;
    Show();
    CurrentBackend().ProcessMessages([this] { return ModalResult != mrNone || Application->Terminated(); });
    // The other windows come back before this one goes, so that the window
    // system hands the activation to one of ours, not another program's.
    Application->EnableTaskWindows(disabled);
    Hide();
    modal_ = false;
    Application->Reactivate(previous);
    return ModalResult;
}

void TForm::Close() {
    if (modal_) ModalResult = mrCancel;
    else if (Application->MainForm() == this) Application->Terminate();
    else Hide();
}
