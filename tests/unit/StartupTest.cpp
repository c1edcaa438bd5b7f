/*
 * Runs the program from start to end against a simulated desktop, whose registry, clock, message
 * boxes and windows the tests inspect afterwards. Whatever is to shape a start, such as seeded
 * intervals, a failing write or another running copy, has to be in place before Start() or
 * RunWinMain(). Start() leaves a running program whose clock the test moves on with Ticks(), while
 * RunWinMain() returns only once the program has ended. Fresh() makes way for another start within
 * the same test, with no records of the previous one.
 */
#include "Native.h"
#include "SimFixture.h"

TEST_F(SimTest, FirstRunStartsMinimizedAndWritesDefaultsBeforeTheFirstTick) {
    ASSERT_FALSE(sim.Registry().HasKey(Key));
    Start();

    EXPECT_EQ(Stored("MPInterval"), sim::RegValue::Dw(180));
    EXPECT_EQ(Stored("RBInterval"), sim::RegValue::Dw(1800));
    EXPECT_EQ(sim.Now(), 0);
    EXPECT_EQ(Main->MPInterval, 180);
    EXPECT_EQ(Main->RBInterval, 1800);
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, 0);
    EXPECT_EQ(sim.ShownOf(Main->RBProgressBar).Position, 0);
    EXPECT_EQ(sim.Title(), "VelkTime");
    EXPECT_EQ(sim.WindowCaption(Main), "Velk Timer");
    EXPECT_TRUE(sim.AppMinimized());
    EXPECT_FALSE(sim.IsVisible(Main));
    EXPECT_EQ(Application->MainForm(), Main);
}

TEST_F(SimTest, StoredIntervalsAreUsedInSecondsAsStored) {
    Seed(7, 1000);  // not whole minutes: counted unchanged
    Start();
    EXPECT_EQ(Main->MPInterval, 7);
    EXPECT_EQ(Main->RBInterval, 1000);
    EXPECT_EQ(sim.Registry().Writes, 0);  // reading never writes back

    // The reminder comes one tick after the interval is full: ticks 1 to 7 fill it, and the 8th
    // opens the box.
    Ticks(8);
    ASSERT_EQ(sim.Boxes().size(), 1u);
    EXPECT_EQ(sim.Boxes()[0].ShownAt, 8 * Second);
}

TEST_F(SimTest, RestoringShowsTheBarsAtTheirCurrentProgress) {
    Seed(10, 100);
    Start();
    Ticks(5);  // minimized all the while
    sim.RestoreApp();
    EXPECT_TRUE(sim.IsVisible(Main));
    // Five ticks are 50 percent of 10 and 5 percent of 100, so one run tells the two bars apart.
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, 50);
    EXPECT_EQ(sim.ShownOf(Main->RBProgressBar).Position, 5);
}

struct StartupFailure {
    // Also returned by the name generator below, so it has to be unique and made of characters
    // gtest allows in a test name.
    const char* Case;
    std::function<void(sim::SimRegistry&)> Prepare;
    const char* Message;
};
inline void PrintTo(const StartupFailure& p, std::ostream* os) { *os << p.Case; }

class StartupFailureTest : public SimTest, public ::testing::WithParamInterface<StartupFailure> {};

// WinMain returns 0 after a failed start as well, so the exit code tells nothing; the box and the
// absence of a main window are what show the failure.
TEST_P(StartupFailureTest, ShowsTheErrorAndEndsWithoutAWindow) {
    GetParam().Prepare(sim.Registry());
    EXPECT_EQ(RunWinMain(), 0);

    ASSERT_EQ(sim.Boxes().size(), 1u);
    const auto& box = sim.Boxes()[0];
    EXPECT_EQ(box.Text, GetParam().Message);
    EXPECT_EQ(box.Caption, "VelkTime");
    EXPECT_EQ(box.Flags, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(Main, nullptr);
    EXPECT_EQ(sim.WindowCount(), 0);
    EXPECT_EQ(sim.Now(), 0);  // the message loop never ran
}

INSTANTIATE_TEST_SUITE_P(
    Registry, StartupFailureTest,
    ::testing::Values(
        StartupFailure{"EmptyKey", [](sim::SimRegistry& r) { r.CreateKey(SimTest::Key); },
                       "Failed to get data for 'MPInterval'"},
        StartupFailure{"MissingRBInterval",
                       [](sim::SimRegistry& r) { r.Set(SimTest::Key, "MPInterval", sim::RegValue::Dw(180)); },
                       "Failed to get data for 'RBInterval'"},
        StartupFailure{"MPIntervalIsAString",
                       [](sim::SimRegistry& r) {
                           // The type alone is at fault: text that looks like a number is not
                           // converted. RBInterval is valid here, so the message can only come
                           // from MPInterval.
                           r.Set(SimTest::Key, "MPInterval", sim::RegValue::Sz("180"));
                           r.Set(SimTest::Key, "RBInterval", sim::RegValue::Dw(1800));
                       },
                       "Invalid data type for 'MPInterval'"},
        StartupFailure{"FirstRunCannotWrite", [](sim::SimRegistry& r) { r.WritesFail = true; },
                       "Failed to set data for 'MPInterval'"}),
    [](const auto& info) { return std::string(info.param.Case); });

TEST_F(SimTest, AFailedStartRepeatsUntilTheKeyIsRemovedThenDefaultsReturn) {
    sim.Registry().CreateKey(Key);
    RunWinMain();
    Fresh();  // the next start, with the registry as it was left
    sim.Registry().CreateKey(Key);
    RunWinMain();
    // One text after two failed runs: the record holds the boxes of the latest run only.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failed to get data for 'MPInterval'"});

    Fresh();  // key removed
    Start();
    EXPECT_EQ(Stored("MPInterval"), sim::RegValue::Dw(180));
    EXPECT_EQ(Stored("RBInterval"), sim::RegValue::Dw(1800));
}

TEST_F(SimTest, ClosingTheMainWindowEndsTheProgramAndTheCountsAreNotKept) {
    Seed(10, 100);
    // Both callbacks must be scheduled before RunWinMain(), which does not return until the second
    // one closes the window.
    sim.At(500, [&] {
        EXPECT_TRUE(sim.AppMinimized());  // Run minimized the application
        EXPECT_FALSE(sim.IsVisible(Main));
        EXPECT_TRUE(sim.Initialized());
    });
    // Half a second past the fourth tick, so the count is 4 whatever the order of events falling
    // on the same instant.
    sim.At(4500, [&] {
        sim.RestoreApp();
        EXPECT_TRUE(sim.IsVisible(Main));
        EXPECT_EQ(Main->MPCount, 4);
        EXPECT_TRUE(sim.CloseWindow(Main));
    });
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(sim.Now(), 4500);
    EXPECT_EQ(sim.Registry().Writes, 0);  // nothing is saved at exit

    Fresh();
    Seed(10, 100);
    Start();
    EXPECT_EQ(Main->MPCount, 0);
    EXPECT_EQ(Main->RBCount, 0);
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, 0);
}

TEST_F(SimTest, AFailedOneCopyCheckIsShownCaptionedByTheProgramAndTouchesNoSetting) {
    // It fails in Initialize, before the program has set its title.
    Seed(10, 100);
    // Zeroed so that the check at the end counts nothing but the program's own writes.
    sim.Registry().Writes = 0;
    sim.ClaimError = "Cannot use the folder /tmp/f: it is not a private folder of this user";
    EXPECT_EQ(RunWinMain(), 0);

    ASSERT_EQ(sim.Boxes().size(), 1u);
    // The program ends the error's text with a full stop of its own.
    EXPECT_EQ(sim.Boxes()[0].Text, sim.ClaimError + ".");
    EXPECT_EQ(sim.Boxes()[0].Caption, "VelkTime");
    EXPECT_EQ(sim.Boxes()[0].Flags, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(Main, nullptr);
    EXPECT_EQ(sim.Registry().Writes, 0);
}

TEST_F(SimTest, ASecondStartWakesTheFirstCopyAndEndsBeforeTouchingTheSettings) {
    Seed(10, 100);
    sim.Registry().Writes = 0;
    sim.OtherInstanceRunning = true;

    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(sim.ShowRequestsSent(), 1);
    EXPECT_EQ(Main, nullptr);
    EXPECT_EQ(sim.WindowCount(), 0);
    EXPECT_TRUE(sim.Boxes().empty());
    EXPECT_EQ(sim.Registry().Writes, 0);
    EXPECT_EQ(sim.Now(), 0);  // no loop ran

    // With no key at all it must not create one either.
    Fresh();
    sim.OtherInstanceRunning = true;
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_FALSE(sim.Registry().HasKey(Key));
}

TEST_F(SimTest, AShowRequestRestoresTheFirstCopyAsItsTaskbarEntryDoes) {
    Seed(10, 100);
    Start();
    Ticks(3);
    ASSERT_TRUE(sim.AppMinimized());

    native::ShowRequested();
    EXPECT_FALSE(sim.AppMinimized());
    EXPECT_FALSE(Application->Minimized());
    EXPECT_TRUE(sim.IsVisible(Main));
    EXPECT_EQ(sim.ActiveWindow(), Main);
    EXPECT_EQ(Main->MPCount, 3);  // the counts run on untouched
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, 30);

    // Under an open reminder nothing behind the box is activated.
    sim.OnMessageBox([](const sim::BoxRecord&) { return sim::BoxReply{0, [] { return false; }}; });
    // Set only inside the callback, so the test also fails if the callback never runs or the box
    // was not there to dismiss.
    bool checked = false;
    // With an interval of 10 the box opens at 11 s, and its reply never closes it by itself, so it
    // is still open at 12 s.
    sim.At(12 * Second, [&] {
        ASSERT_TRUE(sim.BoxOpen());
        native::ShowRequested();
        EXPECT_TRUE(sim.BoxOpen());
        EXPECT_FALSE(sim.IsEnabled(Main));
        EXPECT_NE(sim.ActiveWindow(), Main);
        checked = sim.DismissBox();
    });
    // Three ticks have already run, so this goes on to 13 s, past the callback at 12 s.
    Ticks(10);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(sim.IsEnabled(Main));
}
