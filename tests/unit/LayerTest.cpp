#include "About.h"
#include "Intervals.h"
#include "Layouts.h"
#include "SimFixture.h"

struct DotCase {
    const char* Message;
    const char* Shown;
};
inline void PrintTo(const DotCase& p, std::ostream* os) { *os << '"' << p.Message << '"'; }

class ShowExceptionTest : public SimTest, public ::testing::WithParamInterface<DotCase> {};

TEST_P(ShowExceptionTest, AddsADotOnlyAfterACharacterSortingAfterDot) {
    Application->Title = "VelkTime";
    Exception e(GetParam().Message);
    Application->ShowException(&e);
    ASSERT_EQ(sim.Boxes().size(), 1u);
    EXPECT_EQ(sim.Boxes()[0].Text, GetParam().Shown);
    EXPECT_EQ(sim.Boxes()[0].Caption, "VelkTime");
    EXPECT_EQ(sim.Boxes()[0].Flags, MB_OK | MB_ICONSTOP);
}

INSTANTIATE_TEST_SUITE_P(Layer, ShowExceptionTest,
                         ::testing::Values(DotCase{"Disk full", "Disk full."}, DotCase{"Done.", "Done."},
                                           DotCase{"Failed for 'X'", "Failed for 'X'"}, DotCase{"", ""},
                                           DotCase{"Sure?", "Sure?."}, DotCase{"Count 5", "Count 5."},
                                           DotCase{"a-", "a-"}, DotCase{"a/", "a/."}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

template <class F>
void ExpectBound(F& Form, const TFormLayout<F>& Layout) {
    EXPECT_EQ(Form.Name, Layout.Name);
    EXPECT_EQ(Form.ComponentCount(), static_cast<int>(Layout.Components.size()));
    for (const auto& entry : Layout.Components) {
        SCOPED_TRACE(entry.Name);
        TComponent* c = Form.FindComponent(entry.Name);
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(c->ClassName(), entry.ClassName);
        if (entry.OnClick) {
            auto* b = dynamic_cast<TButton*>(c);
            auto* m = dynamic_cast<TMenuItem*>(c);
            EXPECT_TRUE((b && b->OnClick) || (m && m->OnClick));
        }
        if (entry.OnTimer) {
            auto* t = dynamic_cast<TTimer*>(c);
            EXPECT_TRUE(t && t->OnTimer());
        }
    }
}

TEST_F(SimTest, EveryFormBindsAllItsComponentsAndHandlers) {
    Start();
    ExpectBound(*Main, forms::MainLayout());
    EXPECT_EQ(Main->Menu, Main->MainMenu);
    ASSERT_EQ(Main->MainMenu->Items.size(), 2u);
    EXPECT_EQ(Main->MainMenu->Items[0]->Items, std::vector<TMenuItem*>{Main->SettingsIntervals});
    EXPECT_EQ(Main->MainMenu->Items[1]->Items, std::vector<TMenuItem*>{Main->HelpAbout});
    EXPECT_EQ(Main->Label1->Parent(), Main);

    TIntervalsDlg intervals(Main);
    ExpectBound(intervals, forms::IntervalsLayout());
    TAboutBox about(Main);
    ExpectBound(about, forms::AboutLayout());
    EXPECT_EQ(about.ProductName->Parent(), about.Panel1);
    EXPECT_EQ(about.ProgramIcon->Picture, &forms::AppIcon);
}

// A form whose layout the test writes, to check what a broken layout does.
class TProbeForm : public TForm {
public:
    TButton* Button = nullptr;
    TLabel* Label = nullptr;
    TMainMenu* Menu1 = nullptr;
    void Clicked(TObject*) {}

    TProbeForm(TComponent* Owner, const TFormLayout<TProbeForm>& Layout) : TForm(Owner) {
        InitializeComponent(Layout);
    }
    const char* ClassName() const override { return "TProbeForm"; }
};

struct BrokenLayout {
    const char* Name;
    TFormLayout<TProbeForm> Layout;
};
inline void PrintTo(const BrokenLayout& p, std::ostream* os) { *os << p.Name; }

class BrokenLayoutTest : public SimTest, public ::testing::WithParamInterface<BrokenLayout> {};

TEST_P(BrokenLayoutTest, FailsWhenTheFormIsBuilt) {
    EXPECT_THROW(TProbeForm(Application, GetParam().Layout), Exception);
    EXPECT_EQ(sim.WindowCount(), 0);
    EXPECT_TRUE(Application->Forms().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Layer, BrokenLayoutTest,
    ::testing::Values(
        BrokenLayout{"WrongFormClass", {.ClassName = "TMain", .Name = "Probe"}},
        BrokenLayout{"WrongComponentClass",
                     {.ClassName = "TProbeForm",
                      .Name = "Probe",
                      .Components = {{.ClassName = "TLabel", VELK_FIELD(TProbeForm, Button)}}}},
        BrokenLayout{"UnknownParent",
                     {.ClassName = "TProbeForm",
                      .Name = "Probe",
                      .Components = {{.ClassName = "TButton", VELK_FIELD(TProbeForm, Button), .Parent = "Panel9"}}}},
        BrokenLayout{"ControlInsideAControl",
                     {.ClassName = "TProbeForm",
                      .Name = "Probe",
                      .Components = {{.ClassName = "TLabel", VELK_FIELD(TProbeForm, Label)},
                                     {.ClassName = "TButton", VELK_FIELD(TProbeForm, Button), .Parent = "Label"}}}},
        BrokenLayout{"HandlerTheClassHasNot",
                     {.ClassName = "TProbeForm",
                      .Name = "Probe",
                      .Components = {{.ClassName = "TLabel", VELK_FIELD(TProbeForm, Label),
                                      .OnClick = &TProbeForm::Clicked}}}},
        BrokenLayout{"UnknownMenu",
                     {.ClassName = "TProbeForm",
                      .Name = "Probe",
                      .Form = {.Menu = "Menu2"},
                      .Components = {{.ClassName = "TMainMenu", VELK_FIELD(TProbeForm, Menu1)}}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SimTest, TimerTicksAFullIntervalAfterEachEnableAndASameValueSetIsNoRestart) {
    std::vector<std::int64_t> ticks;
    TTimer timer(nullptr);
    EXPECT_EQ(timer.Interval, 1000u);
    EXPECT_TRUE(timer.Enabled);
    sim.At(500, [&] { timer.SetOnTimer([&](TObject*) { ticks.push_back(sim.Now()); }); });
    sim.At(1200, [&] { timer.Enabled = true; });  // already on: no restart
    sim.At(2700, [&] { timer.Enabled = false; });
    sim.At(3000, [&] { timer.Enabled = true; });
    sim.RunFor(5000);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{1500, 2500, 4000, 5000}));
}

TEST_F(SimTest, AnErrorInAHandlerIsShownAndTheLoopGoesOn) {
    Application->Title = "VelkTime";
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetOnTimer([&](TObject*) {
        if (++ticks == 2) throw Exception("Tick two went wrong");
    });
    sim.RunFor(4000);
    EXPECT_EQ(ticks, 4);
    ASSERT_EQ(sim.Boxes().size(), 1u);
    EXPECT_EQ(sim.Boxes()[0].Text, "Tick two went wrong.");
    EXPECT_EQ(sim.Boxes()[0].ShownAt, 2000);
}

struct FontCase {
    const char* Name;
    TFormProps Props;
    TFont Expected;
};
inline void PrintTo(const FontCase& p, std::ostream* os) { *os << p.Name; }

class FormFontTest : public SimTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(FormFontTest, TheFormTakesTheLayoutsFontAndTheDefaultForWhatItLeavesOut) {
    TProbeForm form(Application, {.ClassName = "TProbeForm", .Name = "Probe", .Form = GetParam().Props});
    EXPECT_EQ(form.Font.Name, GetParam().Expected.Name);
    EXPECT_EQ(form.Font.Height, GetParam().Expected.Height);
}

INSTANTIATE_TEST_SUITE_P(
    Layer, FormFontTest,
    ::testing::Values(FontCase{"Given", {.Font = {"Arial", -13}}, {"Arial", -13}},
                      FontCase{"NameOnly", {.Font = {"Arial"}}, {"Arial", -11}},
                      FontCase{"HeightOnly", {.Font = {.Height = 16}}, {"MS Sans Serif", 16}},
                      FontCase{"Unset", {}, {"MS Sans Serif", -11}},
                      FontCase{"ParentFont", {.ParentFont = true, .Font = {"Arial", -13}}, {"MS Sans Serif", -11}}),
    [](const auto& info) { return std::string(info.param.Name); });
