#include <climits>

#include "SimFixture.h"

TEST_F(SimTest, MicroPauseBarFillsByTruncatedPercentAndTheReminderComesAtTick181) {
    Start();
    Ticks(1);
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, 0);
    Ticks(1);
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, 1);
    Ticks(178);
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, 100);
    EXPECT_TRUE(sim.Boxes().empty());

    Ticks(1);
    ASSERT_EQ(sim.Boxes().size(), 1u);
    const auto& box = sim.Boxes()[0];
    EXPECT_EQ(box.Text, "Micro-pause");
    EXPECT_EQ(box.Caption, "VelkTime");
    EXPECT_EQ(box.Flags, MB_SYSTEMMODAL);
    EXPECT_EQ(box.ShownAt, 181 * Second);
    EXPECT_TRUE(box.AppMinimized);  // it comes while the window is minimized
    EXPECT_EQ(box.DisabledWindows, std::vector<std::string>{"Main"});
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, 0);

    // Dismissed at once: the count restarts and the next one is 181 ticks on.
    Ticks(181);
    ASSERT_EQ(sim.Boxes().size(), 2u);
    EXPECT_EQ(sim.Boxes()[1].ShownAt, 362 * Second);
    EXPECT_TRUE(sim.IsEnabled(Main));
}

TEST_F(SimTest, RestBreakComesAtTick1801AndRestartsBothCounts) {
    Start();
    Ticks(1801);
    std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), 10u);  // nine micro-pauses and the rest break
    EXPECT_EQ(texts.back(), "Rest break");
    const auto& rest = sim.Boxes().back();
    EXPECT_EQ(rest.ShownAt, 1801 * Second);
    EXPECT_EQ(rest.Flags, MB_SYSTEMMODAL);
    EXPECT_EQ(rest.Caption, "VelkTime");
    EXPECT_EQ(Main->MPCount, 0);
    EXPECT_EQ(Main->RBCount, 0);
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, 0);
    EXPECT_EQ(sim.ShownOf(Main->RBProgressBar).Position, 0);

    // Both timers run again, each from a full period after the dismissal.
    Ticks(1);
    EXPECT_EQ(Main->MPCount, 1);
    EXPECT_EQ(Main->RBCount, 1);
}

TEST_F(SimTest, NothingTicksWhileTheRestBreakReminderIsOpen) {
    Seed(1000, 5);
    sim.OnMessageBox([](const sim::BoxRecord&) { return sim::BoxReply{.AfterMs = 60 * Second}; });
    Start();
    sim.At(6 * Second + 500, [&] {
        ASSERT_TRUE(sim.BoxOpen());
        EXPECT_EQ(sim.ShownOf(Main->RBProgressBar).Position, 100);
        EXPECT_EQ(Main->MPCount, 6);
    });
    sim.At(65 * Second, [&] {
        ASSERT_TRUE(sim.BoxOpen());
        EXPECT_EQ(Main->MPCount, 6);
        EXPECT_EQ(Main->RBCount, 5);
    });
    Ticks(70);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"Rest break"});
    EXPECT_EQ(sim.Boxes()[0].ShownAt, 6 * Second);
    EXPECT_EQ(sim.Boxes()[0].ClosedAt, 66 * Second);
    EXPECT_EQ(Main->MPCount, 4);  // ticks at 67..70 s
}

TEST_F(SimTest, ShortMicroPauseHoldsTheRestBreakBarThenItCatchesUp) {
    Seed(10, 100);
    sim.OnMessageBox([](const sim::BoxRecord&) { return sim::BoxReply{.AfterMs = 5 * Second}; });
    Start();
    sim.At(15500, [&] {
        ASSERT_TRUE(sim.BoxOpen());
        EXPECT_EQ(sim.ShownOf(Main->RBProgressBar).Position, 10);  // stands still
        EXPECT_EQ(Main->RBCount, 15);                              // but counts
        EXPECT_EQ(PauseSeconds, 5);
    });
    Ticks(16);
    EXPECT_FALSE(sim.BoxOpen());
    EXPECT_EQ(sim.ShownOf(Main->RBProgressBar).Position, 16);
    EXPECT_EQ(PauseSeconds, 0);
}

struct LongPause {
    int OpenTicks;
    int RBInterval;
    std::vector<std::string> Boxes;  // all reminders up to the settling tick
    int RBCountAfter;                // after the first rest-break tick once dismissed
};
inline void PrintTo(const LongPause& p, std::ostream* os) { *os << p.OpenTicks << " ticks, interval " << p.RBInterval; }

class LongPauseTest : public SimTest, public ::testing::WithParamInterface<LongPause> {};

TEST_P(LongPauseTest, SettlesAtTheFirstRestBreakTickAfterDismissal) {
    const LongPause& p = GetParam();
    Seed(10, static_cast<std::uint32_t>(p.RBInterval));
    int dismissals = 0;
    sim.OnMessageBox([&](const sim::BoxRecord& b) {
        if (b.Text == "Micro-pause" && dismissals++ == 0)
            return sim::BoxReply{.When = [&] { return PauseSeconds >= p.OpenTicks; }};
        return sim::BoxReply{};
    });
    Start();
    // The box opens at tick 11; rest-break ticks 11..(10 + OpenTicks) land
    // while it is open; the next one settles the pause.
    Ticks(11 + p.OpenTicks);
    EXPECT_EQ(BoxTexts(), p.Boxes);
    EXPECT_EQ(Main->RBCount, p.RBCountAfter);
    EXPECT_EQ(PauseSeconds, 0);
    if (p.RBCountAfter == 0) {
        EXPECT_EQ(Main->MPCount, 0);
        EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, 0);
        EXPECT_EQ(sim.ShownOf(Main->RBProgressBar).Position, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reminder, LongPauseTest,
    ::testing::Values(
        // 480 ticks is still a micro-pause: the count goes on with the pause in it.
        LongPause{480, 100000, {"Micro-pause"}, 10 + 480 + 1},
        // 481 counts as a rest break taken: both counts restart, no reminder.
        LongPause{481, 100000, {"Micro-pause"}, 0},
        // Rest-break count already past its interval: 480 brings the reminder
        // at that same tick, 481 does not.
        LongPause{480, 300, {"Micro-pause", "Rest break"}, 0},
        LongPause{481, 300, {"Micro-pause"}, 0}),
    [](const auto& info) {
        return "Open" + std::to_string(info.param.OpenTicks) + "Interval" + std::to_string(info.param.RBInterval);
    });

TEST_F(SimTest, ResetMidCountZeroesBothBarsAndDelaysTheNextReminder) {
    Seed(10, 100);
    Start();
    sim.At(5500, [&] {
        sim.RestoreApp();
        EXPECT_TRUE(sim.Click(Main->Reset));
    });
    sim.RunFor(5900);
    EXPECT_EQ(Main->MPCount, 0);
    EXPECT_EQ(Main->RBCount, 0);
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, 0);
    EXPECT_EQ(sim.ShownOf(Main->RBProgressBar).Position, 0);
    sim.RunFor(10100);
    ASSERT_FALSE(sim.Boxes().empty());
    EXPECT_EQ(sim.Boxes()[0].ShownAt, 16 * Second);  // MPInterval + 1 ticks after the reset
}

TEST_F(SimTest, WindowsTakeNoInputWhileAReminderIsOpen) {
    Seed(3, 1000);
    sim.OnMessageBox([](const sim::BoxRecord&) { return sim::BoxReply{.AfterMs = 10 * Second}; });
    Start();
    sim.RestoreApp();
    sim.At(5 * Second, [&] {
        ASSERT_TRUE(sim.BoxOpen());
        EXPECT_FALSE(sim.IsEnabled(Main));
        EXPECT_FALSE(sim.Click(Main->Reset));
        EXPECT_FALSE(sim.Choose(Main->SettingsIntervals));
        EXPECT_FALSE(sim.CloseWindow(Main));
    });
    Ticks(15);
    EXPECT_TRUE(sim.IsEnabled(Main));
    EXPECT_EQ(sim.ActiveWindow(), Main);  // active again after the box
    EXPECT_TRUE(sim.Modals().empty());
    EXPECT_GT(Main->RBCount, 0);
}

class NonPositiveIntervalTest : public SimTest, public ::testing::WithParamInterface<int> {};

TEST_P(NonPositiveIntervalTest, RemindsAtEveryTickWithoutDividing) {
    Seed(static_cast<std::uint32_t>(GetParam()), static_cast<std::uint32_t>(GetParam()));
    Start();
    Ticks(1);
    // The micro-pause comes first; the rest break at the next rest-break tick.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Micro-pause", "Rest break"}));
    Ticks(2);
    EXPECT_EQ(BoxTexts().size(), 6u);
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, 0);
}

INSTANTIATE_TEST_SUITE_P(Registry, NonPositiveIntervalTest, ::testing::Values(0, -5, INT_MIN),
                         [](const auto& info) { return "Stored" + std::to_string(info.index); });

struct BarCase {
    std::int32_t Interval;
    std::int32_t CountBefore;
    int Position;  // after one more tick
};
inline void PrintTo(const BarCase& p, std::ostream* os) { *os << p.CountBefore << " of " << p.Interval; }

class BarPercentTest : public SimTest, public ::testing::WithParamInterface<BarCase> {};

// Huge intervals only come from an edited registry; the percentage must stay
// exact there instead of overflowing 32-bit arithmetic.
TEST_P(BarPercentTest, IsCountTimes100OverIntervalTruncated) {
    const BarCase& c = GetParam();
    Seed(static_cast<std::uint32_t>(c.Interval), static_cast<std::uint32_t>(c.Interval));
    Start();
    Main->MPCount = c.CountBefore;
    Main->RBCount = c.CountBefore;
    Ticks(1);
    EXPECT_EQ(sim.ShownOf(Main->MPProgressBar).Position, c.Position);
    EXPECT_EQ(sim.ShownOf(Main->RBProgressBar).Position, c.Position);
    EXPECT_TRUE(sim.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Reminder, BarPercentTest,
    ::testing::Values(BarCase{180, 0, 0}, BarCase{180, 1, 1}, BarCase{180, 178, 99}, BarCase{180, 179, 100},
                      BarCase{21474836, 21474834, 99}, BarCase{21474836, 21474835, 100},
                      BarCase{21474837, 21474835, 99}, BarCase{21474837, 21474836, 100},
                      BarCase{21474837, 10737418, 50}, BarCase{INT_MAX, INT_MAX - 2, 99},
                      BarCase{INT_MAX, INT_MAX / 2, 50}, BarCase{INT_MAX, INT_MAX - 1, 100}),
    [](const auto& info) {
        return "Interval" + std::to_string(info.param.Interval) + "Count" + std::to_string(info.param.CountBefore);
    });
