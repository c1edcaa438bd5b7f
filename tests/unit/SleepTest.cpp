#include "SimFixture.h"

// The computer sleeps at 13.5 s for SleepS seconds, with no box open, with
// the micro-pause box open (it opened at 11 s) or with the rest-break box
// open (also at 11 s). Timers stand still while it sleeps, so the
// rest-break tick after the wake-up comes SleepS + 1 s after the one before
// it. The user dismisses the box DismissS after waking up.
struct SleepCase {
    const char* Name;
    const char* Open;  // "" (nothing), "Micro-pause" or "Rest break"
    int SleepS;
    int DismissS;
    int PauseAfterWake;  // PauseSeconds right after the first tick after waking
    int MPCount, RBCount;  // 2.5 s after the dismissal
};
inline void PrintTo(const SleepCase& c, std::ostream* os) { *os << c.Name; }

class SleepTest : public SimTest, public ::testing::WithParamInterface<SleepCase> {};

TEST_P(SleepTest, ASleepOfMoreThan480sBetweenRestBreakTicksIsARestBreakTaken) {
    const SleepCase& c = GetParam();
    const std::string open = c.Open;
    if (open == "Micro-pause") Seed(10, 1000);
    else if (open == "Rest break") Seed(1000, 10);
    else Seed(1000, 1000);
    bool dismiss = false;
    sim.OnMessageBox([&](const sim::BoxRecord&) { return sim::BoxReply{.When = [&] { return dismiss; }}; });
    Start();

    const std::int64_t wake = 13 * Second + Second / 2 + c.SleepS * Second;
    const std::int64_t dismissAt = wake + c.DismissS * Second;
    sim.At(13 * Second + Second / 2, [&] {
        EXPECT_EQ(sim.BoxOpen(), !open.empty());
        if (c.SleepS > 0) sim.Sleep(c.SleepS * Second);
    });
    int pauseAfterWake = -1;
    sim.At(wake + Second / 2 + 100, [&] { pauseAfterWake = PauseSeconds; });
    sim.At(dismissAt, [&] { dismiss = true; });
    sim.RunFor(dismissAt + 2 * Second + Second / 2);

    EXPECT_EQ(pauseAfterWake, c.PauseAfterWake);
    std::vector<std::string> boxes;
    if (!open.empty()) boxes.push_back(open);
    EXPECT_EQ(BoxTexts(), boxes) << "no reminder for the sleep itself";
    EXPECT_EQ(Main->MPCount, c.MPCount);
    EXPECT_EQ(Main->RBCount, c.RBCount);
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, Main->MPCount * 100 / Main->MPInterval);
    EXPECT_EQ(sim.ShownOf(Main->RBProgressBar).Position, Main->RBCount * 100 / Main->RBInterval);
    EXPECT_EQ(PauseSeconds, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Reminder, SleepTest,
    ::testing::Values(
        // 13 ticks before the sleep. A gap of 480 s changes nothing: 5 more
        // ticks on top. 481 s: both counts restart at the first rest-break
        // tick after waking, 4 ticks since.
        SleepCase{"Gap480", "", 479, 2, 0, 18, 18},
        SleepCase{"Gap481", "", 480, 2, 0, 4, 4},
        // Micro-pause box open since 11 s, 3 rest-break ticks in it before
        // the sleep. 480 s: one more tick of pause, and the count goes on
        // with the pause in it once dismissed. 481 s: the whole gap counts
        // towards the pause, so the dismissal settles it as a rest break.
        SleepCase{"MicroPauseOpenGap480", "Micro-pause", 479, 2, 4, 2, 18},
        SleepCase{"MicroPauseOpenGap481", "Micro-pause", 480, 2, 3 + 481, 2, 2},
        // Rest-break box open since 11 s, RBTimer off: the dismissal
        // restarts both counts and the gap, however long the box was open
        // and whether or not the computer slept meanwhile. Two ticks since.
        SleepCase{"RestBreakOpenSleep479", "Rest break", 479, 2, 0, 2, 2},
        SleepCase{"RestBreakOpenSleep480", "Rest break", 480, 2, 0, 2, 2},
        SleepCase{"RestBreakOpen20MinutesNoSleep", "Rest break", 0, 20 * 60, 0, 2, 2}),
    [](const auto& info) { return std::string(info.param.Name); });

// The gap of the first tick runs from when the timers started, not from
// when the computer did: a program started long after boot counts on.
TEST_F(SimTest, TheFirstTickAfterStartIsNoSleep) {
    sim.Sleep(3600 * Second);
    Start();
    Ticks(2);
    EXPECT_EQ(Main->MPCount, 2);
    EXPECT_EQ(Main->RBCount, 2);
}

// After a sleep counted as a rest break the next reminders come a full
// interval after the restart.
TEST_F(SimTest, AfterASleepTheRemindersComeAFullIntervalLater) {
    Seed(10, 30);
    Start();
    sim.At(25 * Second + Second / 2, [&] { sim.Sleep(2 * 3600 * Second); });
    sim.RunFor(7226 * Second);  // woken at 7225.5 s, first ticks at 7226 s
    ASSERT_EQ(BoxTexts(), (std::vector<std::string>{"Micro-pause", "Micro-pause"}));  // at 11 s and 22 s
    EXPECT_EQ(Main->RBCount, 0);
    sim.RunFor(31 * Second);
    ASSERT_EQ(BoxTexts().size(), 5u);
    EXPECT_EQ(sim.Boxes()[2].Text, "Micro-pause");
    EXPECT_EQ(sim.Boxes()[2].ShownAt, (7226 + 11) * Second);
    EXPECT_EQ(sim.Boxes()[4].Text, "Rest break");
    EXPECT_EQ(sim.Boxes()[4].ShownAt, (7226 + 31) * Second);
}
