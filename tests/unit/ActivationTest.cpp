#include "SimFixture.h"
#include "TApplication.h"

// Where the user was when a reminder opened decides what is active after
// it: the window they were in, or none when they were elsewhere, so that
// dismissing a box never pulls the main window in front of their work.
struct WhereTheUserIs {
    const char* Name;
    std::function<void(sim::SimBackend&)> Go;  // at 1 s, after restoring the program
    bool MainActiveAfter;
    friend void PrintTo(const WhereTheUserIs& W, std::ostream* Os) { *Os << W.Name; }
};

class ReactivationTest : public SimTest, public ::testing::WithParamInterface<WhereTheUserIs> {};

TEST_P(ReactivationTest, AfterAReminderOnlyTheWindowActiveAsItOpenedIsActive) {
    Seed(3, 1000);
    sim.OnMessageBox([](const sim::BoxRecord&) { return sim::BoxReply{.AfterMs = 2 * Second}; });
    Start();
    sim.At(Second, [this] {
        sim.RestoreApp();
        ASSERT_EQ(sim.ActiveWindow(), Main);
        GetParam().Go(sim);
    });
    Ticks(7);
    ASSERT_EQ(sim.Boxes().size(), 1u);
    ASSERT_GE(sim.Boxes()[0].ClosedAt, 0);
    TForm* expected = GetParam().MainActiveAfter ? Main : nullptr;
    EXPECT_EQ(sim.ActiveWindow(), expected);
    EXPECT_EQ(Application->ActiveForm(), expected);
    EXPECT_TRUE(sim.IsEnabled(Main));

    // Coming back to the program activates the main window again.
    sim.RestoreApp();
    EXPECT_EQ(sim.ActiveWindow(), Main);
    EXPECT_EQ(Application->ActiveForm(), Main);
}

INSTANTIATE_TEST_SUITE_P(
    Activation, ReactivationTest,
    ::testing::Values(WhereTheUserIs{"InTheMainWindow", [](sim::SimBackend&) {}, true},
                      WhereTheUserIs{"InAnotherProgram", [](sim::SimBackend& s) { s.SwitchAway(); }, false},
                      WhereTheUserIs{"ProgramMinimized", [](sim::SimBackend& s) { EXPECT_TRUE(s.MinimizeApp()); }, false}),
    [](const auto& info) { return std::string(info.param.Name); });
