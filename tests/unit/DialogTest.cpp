#include <optional>

#include "About.h"
#include "Intervals.h"
#include "SimFixture.h"

// The user opens Settings > Intervals at `OpenAt` and does `Act` with the
// dialog once it shows.
class IntervalsDialogTest : public SimTest {
protected:
    TIntervalsDlg* dlg = nullptr;
    std::vector<int> shownIndexes;  // MP and RB selection as the dialog opened

    void OpenIntervals(std::int64_t OpenAt, std::function<void(TIntervalsDlg&)> Act) {
        sim.OnModalForm([this, Act](TForm& form) {
            dlg = dynamic_cast<TIntervalsDlg*>(&form);
            ASSERT_NE(dlg, nullptr);
            shownIndexes = {sim.ShownOf(dlg->RadioGroupMP).ItemIndex, sim.ShownOf(dlg->RadioGroupRB).ItemIndex};
            sim.After(Second / 2, [this, Act] { Act(*dlg); });
        });
        sim.At(OpenAt, [this] {
            sim.RestoreApp();
            EXPECT_TRUE(sim.Choose(Main->SettingsIntervals));
        });
    }

    void ChooseAndConfirm(TIntervalsDlg& d, int MPIndex, int RBIndex) {
        EXPECT_TRUE(sim.Select(d.RadioGroupMP, MPIndex));
        EXPECT_TRUE(sim.Select(d.RadioGroupRB, RBIndex));
        EXPECT_TRUE(sim.Click(d.OKBtn));
    }
};

TEST_F(IntervalsDialogTest, OkAppliesTheChosenMinutesRestartsBothCountsAndSavesBoth) {
    Seed(180, 1800);
    Start();
    OpenIntervals(10 * Second, [this](TIntervalsDlg& d) { ChooseAndConfirm(d, 2, 2); });
    Ticks(11);
    EXPECT_EQ(shownIndexes, (std::vector<int>{0, 0}));
    ASSERT_EQ(sim.Modals().size(), 1u);
    EXPECT_EQ(sim.Modals()[0].Form, "IntervalsDlg");
    EXPECT_EQ(sim.Modals()[0].DisabledWindows, std::vector<std::string>{"Main"});
    EXPECT_EQ(sim.Modals()[0].ClosedAt, 10 * Second + Second / 2);
    EXPECT_EQ(Stored("MPInterval"), sim::RegValue::Dw(300));
    EXPECT_EQ(Stored("RBInterval"), sim::RegValue::Dw(3000));
    EXPECT_EQ(Main->MPInterval, 300);
    EXPECT_EQ(Main->RBInterval, 3000);
    EXPECT_EQ(Main->MPCount, 1);  // restarted at 10.5 s, one tick since
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, 0);
    EXPECT_TRUE(sim.IsEnabled(Main));
    EXPECT_EQ(sim.ActiveWindow(), Main);
    EXPECT_EQ(sim.WindowCount(), 1);  // the dialog was deleted
}

TEST_F(IntervalsDialogTest, OkWithoutChangesStillRestartsAndRewrites) {
    Seed(240, 2400);
    Start();
    OpenIntervals(10 * Second, [this](TIntervalsDlg& d) { EXPECT_TRUE(sim.Click(d.OKBtn)); });
    Ticks(11);
    EXPECT_EQ(shownIndexes, (std::vector<int>{1, 1}));
    EXPECT_EQ(sim.Registry().Writes, 2);
    EXPECT_EQ(Stored("MPInterval"), sim::RegValue::Dw(240));
    EXPECT_EQ(Main->MPCount, 1);  // restarted at 10.5 s
    EXPECT_EQ(Main->RBCount, 1);
}

TEST_F(IntervalsDialogTest, EnterPressesOk) {
    Seed(180, 1800);
    Start();
    OpenIntervals(Second, [this](TIntervalsDlg& d) {
        sim.Select(d.RadioGroupMP, 3);
        EXPECT_TRUE(sim.PressKey(&d, TDialogKey::Enter));
    });
    Ticks(2);
    EXPECT_EQ(Stored("MPInterval"), sim::RegValue::Dw(360));
    EXPECT_EQ(Stored("RBInterval"), sim::RegValue::Dw(1800));
}

TEST_F(IntervalsDialogTest, EnterOnAFocusedButtonPressesThatButtonNotTheDefault) {
    Seed(180, 1800);
    Start();
    OpenIntervals(Second, [this](TIntervalsDlg& d) {
        sim.Select(d.RadioGroupMP, 3);
        EXPECT_TRUE(sim.PressKey(&d, TDialogKey::Enter, d.CancelBtn));
    });
    Ticks(2);
    ASSERT_EQ(sim.Modals().size(), 1u);
    EXPECT_GE(sim.Modals()[0].ClosedAt, 0);
    EXPECT_EQ(Stored("MPInterval"), sim::RegValue::Dw(180));  // cancelled, not confirmed
    EXPECT_EQ(Main->MPInterval, 180);
}

struct CancelWay {
    const char* Name;
    std::function<bool(sim::SimBackend&, TIntervalsDlg&)> Do;
};
inline void PrintTo(const CancelWay& p, std::ostream* os) { *os << p.Name; }

class IntervalsCancelTest : public IntervalsDialogTest, public ::testing::WithParamInterface<CancelWay> {};

TEST_P(IntervalsCancelTest, LeavesIntervalsCountsAndRegistryAsTheyWere) {
    Seed(180, 1800);
    Start();
    OpenIntervals(10 * Second, [this](TIntervalsDlg& d) {
        sim.Select(d.RadioGroupMP, 3);
        sim.Select(d.RadioGroupRB, 3);
        EXPECT_TRUE(GetParam().Do(sim, d));
    });
    Ticks(12);
    ASSERT_EQ(sim.Modals().size(), 1u);
    EXPECT_GE(sim.Modals()[0].ClosedAt, 0);
    EXPECT_EQ(sim.Registry().Writes, 0);
    EXPECT_EQ(Main->MPInterval, 180);
    EXPECT_EQ(Main->RBInterval, 1800);
    EXPECT_EQ(Main->MPCount, 12);  // never restarted
    EXPECT_EQ(Main->RBCount, 12);
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, IntervalsCancelTest,
    ::testing::Values(
        CancelWay{"CancelButton", [](sim::SimBackend& s, TIntervalsDlg& d) { return s.Click(d.CancelBtn); }},
        CancelWay{"Escape", [](sim::SimBackend& s, TIntervalsDlg& d) { return s.PressKey(&d, TDialogKey::Escape); }},
        CancelWay{"CloseBox", [](sim::SimBackend& s, TIntervalsDlg& d) { return s.CloseWindow(&d); }}),
    [](const auto& info) { return std::string(info.param.Name); });

struct StoredCase {
    std::uint32_t MP, RB;
    std::vector<int> Shown;     // selections as the dialog opens
    std::uint32_t MPAfterOk, RBAfterOk;
};
inline void PrintTo(const StoredCase& p, std::ostream* os) { *os << p.MP << "/" << p.RB; }

class IntervalsStoredTest : public IntervalsDialogTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(IntervalsStoredTest, ShowsTruncatedMinutesOrTheFirstChoiceAndOkStoresTheChoice) {
    const StoredCase& c = GetParam();
    Seed(c.MP, c.RB);
    Start();
    OpenIntervals(Second / 2, [this](TIntervalsDlg& d) { sim.Click(d.OKBtn); });
    Ticks(1);
    EXPECT_EQ(shownIndexes, c.Shown);
    EXPECT_EQ(Stored("MPInterval"), sim::RegValue::Dw(c.MPAfterOk));
    EXPECT_EQ(Stored("RBInterval"), sim::RegValue::Dw(c.RBAfterOk));
}

INSTANTIATE_TEST_SUITE_P(Dialog, IntervalsStoredTest,
                         ::testing::Values(StoredCase{200, 4200, {0, 0}, 180, 1800},  // 3 min 20 s; 70 min
                                           StoredCase{300, 3599, {2, 0}, 300, 1800},  // 59 min 59 s is 59
                                           StoredCase{360, 3600, {3, 3}, 360, 3600},
                                           StoredCase{0, 0, {0, 0}, 180, 1800}),
                         [](const auto& info) {
                             return "MP" + std::to_string(info.param.MP) + "RB" + std::to_string(info.param.RB);
                         });

TEST_F(IntervalsDialogTest, AReminderWhileTheDialogIsOpenDisablesItUntilDismissed) {
    Seed(5, 1000);
    sim.OnMessageBox([](const sim::BoxRecord&) { return sim::BoxReply{.AfterMs = 3 * Second}; });
    Start();
    // Opened at 3 s; the micro-pause comes at 6 s and is dismissed at 9 s.
    OpenIntervals(3 * Second, [this](TIntervalsDlg& d) {
        sim.At(7 * Second, [&] {
            EXPECT_FALSE(sim.IsEnabled(&d));
            EXPECT_FALSE(sim.Click(d.OKBtn));
        });
        sim.At(9500, [&] {
            EXPECT_TRUE(sim.IsEnabled(&d));
            EXPECT_EQ(sim.ActiveWindow(), &d);
            EXPECT_FALSE(sim.IsEnabled(Main));  // still behind the dialog
            ChooseAndConfirm(d, 1, 1);
        });
    });
    Ticks(10);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"Micro-pause"});
    EXPECT_EQ(sim.Boxes()[0].ShownAt, 6 * Second);
    EXPECT_EQ(sim.Boxes()[0].DisabledWindows, (std::vector<std::string>{"IntervalsDlg", "Main"}));
    EXPECT_EQ(Stored("MPInterval"), sim::RegValue::Dw(240));
    EXPECT_EQ(Stored("RBInterval"), sim::RegValue::Dw(2400));
}

// A save fails at its first write, or, in a store that commits a save when
// its key closes (the Linux key file), as the key closes after both writes
// went through. Either way the user sees the same box.
struct SaveFailure {
    const char* Name;
    bool sim::SimRegistry::*Fails;
    std::optional<std::uint32_t> StoredMP;  // what the failed save left, where the fake store can tell
};
inline void PrintTo(const SaveFailure& p, std::ostream* os) { *os << p.Name; }

class IntervalsSaveFailureTest : public IntervalsDialogTest, public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(IntervalsSaveFailureTest, IsShownTheDialogClosesAndTheNewIntervalsStay) {
    Seed(180, 1800);
    Start();
    OpenIntervals(10 * Second, [this](TIntervalsDlg& d) {
        sim.Registry().*GetParam().Fails = true;
        ChooseAndConfirm(d, 2, 2);
    });
    Ticks(13);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"Failed to set data for 'MPInterval'"});
    EXPECT_EQ(sim.Boxes()[0].Caption, "VelkTime");
    EXPECT_EQ(sim.Boxes()[0].Flags, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(sim.Boxes()[0].DisabledWindows, (std::vector<std::string>{"IntervalsDlg", "Main"}));
    ASSERT_EQ(sim.Modals().size(), 1u);
    EXPECT_EQ(sim.Modals()[0].ClosedAt, 10 * Second + Second / 2);
    if (GetParam().StoredMP) {
        EXPECT_EQ(Stored("MPInterval"), sim::RegValue::Dw(*GetParam().StoredMP));
    }
    EXPECT_EQ(Main->MPInterval, 300);
    EXPECT_EQ(Main->RBInterval, 3000);
    EXPECT_EQ(Main->MPCount, 3);  // restarted at 10.5 s and counting on
    EXPECT_EQ(Main->RBCount, 3);
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, 1);
    EXPECT_TRUE(sim.IsEnabled(Main));
}

INSTANTIATE_TEST_SUITE_P(Dialog, IntervalsSaveFailureTest,
                         ::testing::Values(SaveFailure{"AtTheFirstWrite", &sim::SimRegistry::WritesFail, 180},
                                           SaveFailure{"AsTheKeyCloses", &sim::SimRegistry::ClosesFail, {}}),
                         [](const auto& info) { return std::string(info.param.Name); });

class AboutBoxTest : public SimTest {};

TEST_F(AboutBoxTest, ShowsNameAndVersionWhileTheBarsGoOnAndClosesByOkEnterOrCloseBox) {
    Seed(10, 100);
    Start();
    std::vector<std::function<bool(TAboutBox&)>> closers = {
        [this](TAboutBox& b) { return sim.Click(b.OKButton); },
        [this](TAboutBox& b) { return sim.PressKey(&b, TDialogKey::Enter); },
        [this](TAboutBox& b) { return sim.CloseWindow(&b); },
    };
    std::size_t opened = 0;
    sim.OnModalForm([&](TForm& form) {
        auto* box = dynamic_cast<TAboutBox*>(&form);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(sim.WindowCaption(box), "About");
        EXPECT_EQ(sim.ShownOf(box->ProductName).Caption, "VelkTimer");
        EXPECT_EQ(sim.ShownOf(box->Version).Caption, "Version " VELK_VERSION);
        ASSERT_NE(box->ProgramIcon->Picture, nullptr);
        EXPECT_GT(box->ProgramIcon->Picture->Size, 0u);
        int mpAtOpen = Main->MPCount;
        // Escape does nothing: the box has no cancel button.
        sim.After(Second, [&, box] { EXPECT_TRUE(sim.PressKey(box, TDialogKey::Escape)); });
        sim.After(3 * Second + 500, [&, box, mpAtOpen] {
            ASSERT_TRUE(sim.IsVisible(box));
            EXPECT_EQ(Main->MPCount, mpAtOpen + 3);
            EXPECT_TRUE(closers[opened++](*box));
        });
    });
    for (int i = 0; i < 3; ++i)
        sim.At((1 + 5 * i) * Second + 200, [&] {
            sim.RestoreApp();
            EXPECT_TRUE(sim.Choose(Main->HelpAbout));
        });
    Ticks(20);
    EXPECT_EQ(opened, 3u);
    ASSERT_EQ(sim.Modals().size(), 3u);
    for (const auto& m : sim.Modals()) {
        EXPECT_EQ(m.Form, "AboutBox");
        EXPECT_GE(m.ClosedAt, 0);
    }
    EXPECT_EQ(sim.WindowCount(), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Micro-pause"});  // came on time at 11 s
    EXPECT_EQ(sim.Boxes()[0].ShownAt, 11 * Second);
}
