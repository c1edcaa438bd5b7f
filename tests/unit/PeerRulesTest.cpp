// What the layer works out for every backend and tells the peers: the window
// a dialog belongs to, what a control in a panel shows, the label a screen
// reader names a control by, and a picture that cannot be shown.
#include "About.h"
#include "Layouts.h"
#include "SimFixture.h"
#include "Vcl.h"

namespace {

// A form whose layout the test writes.
class TPeerProbe : public TForm {
public:
    TPanel* Panel = nullptr;
    TButton* Inner = nullptr;  // on the panel
    TButton* Outer = nullptr;  // on the form
    TProgressBar* Bar = nullptr;
    TLabel* Near = nullptr;
    TLabel* Far = nullptr;
    TLabel* Other = nullptr;
    TImage* Picture = nullptr;

    TPeerProbe(TComponent* Owner, const TFormLayout<TPeerProbe>& Layout) : TForm(Owner) {
        InitializeComponent(Layout);
    }
    const char* ClassName() const override { return "TPeerProbe"; }
};

TFormLayout<TPeerProbe> PanelLayout(const char* Name) {
    return {.ClassName = "TPeerProbe",
            .Name = Name,
            .Form = {.ClientWidth = 200, .ClientHeight = 100},
            .Components = {
                {.ClassName = "TPanel", VELK_FIELD(TPeerProbe, Panel), .Bounds = {10, 10, 100, 60}, .Props = {.TabOrder = 0}},
                {.ClassName = "TButton", VELK_FIELD(TPeerProbe, Inner), .Parent = "Panel", .Bounds = {5, 5, 75, 25},
                 .Props = {.Caption = "Inner", .TabOrder = 0}},
                {.ClassName = "TButton", VELK_FIELD(TPeerProbe, Outer), .Bounds = {120, 10, 75, 25},
                 .Props = {.Caption = "Outer", .TabOrder = 1}},
            }};
}

}  // namespace

TEST_F(SimTest, TheProgramsDialogsBelongToTheMainWindowWhichBelongsToNone) {
    Start();
    sim.OnModalForm([this](TForm& Form) {
        EXPECT_EQ(sim.OwnerOf(&Form), "Main");
        sim.After(Second, [&Form] { Form.ModalResult = mrCancel; });
    });
    sim.At(Second / 2, [this] {
        sim.RestoreApp();  // the program starts minimized
        EXPECT_TRUE(sim.Choose(Main->SettingsIntervals));
    });
    sim.At(3 * Second, [this] { EXPECT_TRUE(sim.Choose(Main->HelpAbout)); });
    Ticks(5);
    EXPECT_EQ(sim.OwnerOf(Main), "");
    ASSERT_EQ(sim.Modals().size(), 2u);
    for (const auto& m : sim.Modals()) {
        SCOPED_TRACE(m.Form);
        EXPECT_EQ(m.Over, "Main");
        EXPECT_GE(m.ClosedAt, 0);
    }
}

// A modal form is shown over the form that owns it only while that shows.
class ModalOwnerTest : public SimTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ModalOwnerTest, IsShownOverItsOwnerOnlyWhenTheOwnerShows) {
    bool hostShown = GetParam();
    TPeerProbe host(Application, PanelLayout("Host"));
    if (hostShown) host.Show();
    TPeerProbe dialog(&host, PanelLayout("Dialog"));
    EXPECT_EQ(sim.OwnerOf(&dialog), "Host");
    sim.OnModalForm([&](TForm& Form) { sim.After(Second, [&] { dialog.ModalResult = mrOk; }); });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    ASSERT_EQ(sim.Modals().size(), 1u);
    EXPECT_EQ(sim.Modals()[0].Form, "Dialog");
    EXPECT_EQ(sim.Modals()[0].Over, hostShown ? "Host" : "");
}

INSTANTIATE_TEST_SUITE_P(Layer, ModalOwnerTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OwnerShown" : "OwnerHidden"; });

// What a button on a panel shows after the panel and the button were
// hidden, shown, disabled and enabled in turn.
struct Change {
    bool OnPanel;  // else on the button
    bool Visible;  // else Enabled
    bool Value;
};
struct PanelCase {
    const char* Name;
    std::vector<Change> Changes;
    bool Shows, Enabled;
};
inline void PrintTo(const PanelCase& p, std::ostream* os) { *os << p.Name; }

class PanelChildTest : public SimTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelChildTest, ShowsAndTakesClicksOnlyWhereItAndItsPanelDo) {
    const PanelCase& c = GetParam();
    TPeerProbe form(Application, PanelLayout("Probe"));
    form.Show();
    for (const Change& change : c.Changes) {
        TControl* target = change.OnPanel ? static_cast<TControl*>(form.Panel) : form.Inner;
        if (change.Visible) target->Visible = change.Value;
        else target->Enabled = change.Value;
    }
    EXPECT_EQ(form.Inner->Showing(), c.Shows);
    EXPECT_EQ(form.Inner->ShowsEnabled(), c.Enabled);
    EXPECT_EQ(sim.ShownOf(form.Inner).Visible, c.Shows);
    EXPECT_EQ(sim.ShownOf(form.Inner).Enabled, c.Enabled);
    EXPECT_EQ(sim.Click(form.Inner), c.Shows && c.Enabled);
    // The form's other controls are not the panel's.
    EXPECT_TRUE(sim.ShownOf(form.Outer).Visible);
    EXPECT_TRUE(sim.ShownOf(form.Outer).Enabled);
    EXPECT_TRUE(sim.Click(form.Outer));
}

INSTANTIATE_TEST_SUITE_P(
    Layer, PanelChildTest,
    ::testing::Values(PanelCase{"Untouched", {}, true, true},
                      PanelCase{"PanelHidden", {{true, true, false}}, false, true},
                      PanelCase{"PanelShownAgain", {{true, true, false}, {true, true, true}}, true, true},
                      PanelCase{"ButtonHiddenStaysHiddenWhenThePanelShowsAgain",
                                {{false, true, false}, {true, true, false}, {true, true, true}}, false, true},
                      PanelCase{"ButtonShownWhileThePanelIsHidden",
                                {{true, true, false}, {false, true, false}, {false, true, true}}, false, true},
                      PanelCase{"PanelDisabled", {{true, false, false}}, true, false},
                      PanelCase{"PanelEnabledAgain", {{true, false, false}, {true, false, true}}, true, true},
                      PanelCase{"ButtonDisabledStaysDisabledWhenThePanelIsEnabledAgain",
                                {{false, false, false}, {true, false, false}, {true, false, true}}, true, false},
                      PanelCase{"HiddenAndDisabled", {{true, true, false}, {true, false, false}}, false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The label a screen reader names a progress bar at {50, 50, 100, 20} by,
// among two labels placed around it.
struct HeadingCase {
    const char* Name;
    TBounds Near, Far;
    const char* NearParent;  // "Panel" puts Near on the panel instead of the form
    const char* Heading;     // "Near", "Far" or "" for none
};
inline void PrintTo(const HeadingCase& p, std::ostream* os) { *os << p.Name; }

class HeadingTest : public SimTest, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(HeadingTest, NamesTheBarByTheNearestLabelAboveElseOnTheLeft) {
    const HeadingCase& c = GetParam();
    TFormLayout<TPeerProbe> layout{
        .ClassName = "TPeerProbe",
        .Name = "Probe",
        .Form = {.ClientWidth = 300, .ClientHeight = 200},
        .Components = {
            {.ClassName = "TPanel", VELK_FIELD(TPeerProbe, Panel), .Bounds = {0, 0, 300, 200}},
            {.ClassName = "TProgressBar", VELK_FIELD(TPeerProbe, Bar), .Bounds = {50, 50, 100, 20}},
            {.ClassName = "TLabel", VELK_FIELD(TPeerProbe, Near), .Parent = c.NearParent, .Bounds = c.Near,
             .Props = {.Caption = "Near"}},
            {.ClassName = "TLabel", VELK_FIELD(TPeerProbe, Far), .Bounds = c.Far, .Props = {.Caption = "&Far"}},
        }};
    TPeerProbe form(Application, layout);
    EXPECT_EQ(sim.ShownOf(form.Bar).Heading, c.Heading);
    // Only a control without a caption of its own is named by a label.
    for (TControl* other : std::initializer_list<TControl*>{form.Panel, form.Near, form.Far})
        EXPECT_EQ(sim.ShownOf(other).Heading, "") << other->Name;
}

INSTANTIATE_TEST_SUITE_P(
    Layer, HeadingTest,
    ::testing::Values(
        HeadingCase{"AboveAcross", {60, 20, 40, 13}, {250, 150, 40, 13}, nullptr, "Near"},
        HeadingCase{"TheNearerOfTwoAbove", {50, 30, 40, 13}, {50, 5, 40, 13}, nullptr, "Near"},
        HeadingCase{"AboveOverlappingOnlyItsRightEnd", {140, 30, 40, 13}, {250, 150, 40, 13}, nullptr, "Near"},
        HeadingCase{"LeftOnTheSameLine", {0, 52, 40, 13}, {250, 150, 40, 13}, nullptr, "Near"},
        HeadingCase{"AboveBeatsANearerOneOnTheLeft", {5, 52, 40, 13}, {50, 0, 40, 13}, nullptr, "Far"},
        HeadingCase{"AboveButBesideIt", {160, 20, 40, 13}, {250, 150, 40, 13}, nullptr, ""},
        HeadingCase{"LeftButAboveTheLine", {0, 30, 40, 13}, {250, 150, 40, 13}, nullptr, ""},
        HeadingCase{"BelowAndRight", {60, 80, 40, 13}, {160, 52, 40, 13}, nullptr, ""},
        HeadingCase{"OverlappingIt", {60, 45, 40, 13}, {250, 150, 40, 13}, nullptr, ""},
        HeadingCase{"AboveButInAnotherParent", {60, 20, 40, 13}, {250, 150, 40, 13}, "Panel", ""},
        HeadingCase{"AnotherParentsLabelIsPassedOver", {60, 35, 40, 13}, {60, 0, 40, 13}, "Panel", "Far"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SimTest, TheMainWindowsBarsAreNamedByTheLabelsAboveThem) {
    Start();
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Heading, "Label1");
    EXPECT_EQ(sim.ShownOf(Main->RBProgressBar).Heading, "Label2");
    EXPECT_TRUE(sim.DescriptionOf(Main).empty());
}

// A dialog is described, for a screen reader, by its labels that head no
// control, top to bottom wherever they sit: the About box by its name,
// version and copyright.
TEST_F(SimTest, ADialogIsDescribedByItsLabelsThatHeadNothingInReadingOrder) {
    Start();
    TAboutBox about(Main);
    EXPECT_EQ(sim.DescriptionOf(&about), (std::vector<std::string>{"ProductName", "Version", "Copyright"}));

    TFormLayout<TPeerProbe> layout{
        .ClassName = "TPeerProbe",
        .Name = "Probe",
        .Form = {.ClientWidth = 300, .ClientHeight = 200, .BorderStyle = bsDialog},
        .Components = {
            {.ClassName = "TPanel", VELK_FIELD(TPeerProbe, Panel), .Bounds = {0, 100, 300, 100}},
            {.ClassName = "TProgressBar", VELK_FIELD(TPeerProbe, Bar), .Bounds = {50, 50, 100, 20}},
            {.ClassName = "TLabel", VELK_FIELD(TPeerProbe, Near), .Bounds = {50, 30, 40, 13}, .Props = {.Caption = "Near"}},
            // 110 from the top on the panel, below Other at 80.
            {.ClassName = "TLabel", VELK_FIELD(TPeerProbe, Far), .Parent = "Panel", .Bounds = {10, 10, 40, 13},
             .Props = {.Caption = "Far"}},
            {.ClassName = "TLabel", VELK_FIELD(TPeerProbe, Other), .Bounds = {200, 80, 40, 13},
             .Props = {.Caption = "Other"}},
        }};
    TPeerProbe dialog(Application, layout);
    EXPECT_EQ(sim.ShownOf(dialog.Bar).Heading, "Near");
    EXPECT_EQ(sim.DescriptionOf(&dialog), (std::vector<std::string>{"Other", "Far"}));

    layout.Name = "Plain";
    layout.Form.BorderStyle = bsSingle;
    TPeerProbe plain(Application, layout);
    EXPECT_TRUE(sim.DescriptionOf(&plain).empty());
}

// A picture the program carries but that cannot be read is an error when
// its form is built, not an empty space; the same on every backend, which
// only says whether it could show it.
const unsigned char NotAnIcon[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
const unsigned char NoPictures[] = {0, 0, 1, 0, 0, 0};
// One 16x16 picture of 40 bytes said to start at byte 22, in a file of 30.
const unsigned char CutShort[] = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 40, 0, 0, 0, 22, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0};

struct PictureCase {
    const char* Name;
    TIcon Picture;
};
inline void PrintTo(const PictureCase& p, std::ostream* os) { *os << p.Name; }

class UnreadablePictureTest : public SimTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(UnreadablePictureTest, FailsTheFormWithTheImagesName) {
    static TIcon picture;
    picture = GetParam().Picture;
    TFormLayout<TPeerProbe> layout{
        .ClassName = "TPeerProbe",
        .Name = "Probe",
        .Components = {{.ClassName = "TImage", VELK_FIELD(TPeerProbe, Picture), .Bounds = {8, 8, 32, 32},
                        .Props = {.Picture = &picture}}}};
    try {
        TPeerProbe form(Application, layout);
        ADD_FAILURE() << "the form was built";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message, "Cannot load the picture of 'Picture'");
    }
    EXPECT_EQ(sim.WindowCount(), 0);
    EXPECT_TRUE(Application->Forms().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Layer, UnreadablePictureTest,
    ::testing::Values(PictureCase{"Empty", {NotAnIcon, 0}}, PictureCase{"NotAnIcon", {NotAnIcon, sizeof NotAnIcon}},
                      PictureCase{"NoPictures", {NoPictures, sizeof NoPictures}},
                      PictureCase{"CutShort", {CutShort, sizeof CutShort}},
                      PictureCase{"TheProgramsIconCut", {forms::AppIcon.Data, forms::AppIcon.Size - 1}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SimTest, TheAboutBoxShowsTheProgramsIcon) {
    Start();
    TAboutBox about(Main);
    EXPECT_EQ(sim.ShownOf(about.ProgramIcon).Picture, &forms::AppIcon);
}
