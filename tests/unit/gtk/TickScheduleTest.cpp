#include <gtest/gtest.h>

#include "TickSchedule.h"

using gtkb::TickSchedule;

namespace {
constexpr std::int64_t Ms = 1000;  // the schedule counts microseconds
constexpr std::int64_t Second = 1000 * Ms;
}  // namespace

TEST(TickSchedule, LateTicksStayOnTheGridAndMissedOnesFireOnce) {
    TickSchedule s;
    auto t = s.Add();
    s.Start(t, 0, Second);
    EXPECT_EQ(s.NextDue(), Second);
    EXPECT_EQ(s.TakeDue(Second - 1, 0), 0u);

    // Woken 300 ms late: the next tick is still due at 2 s, not at 2.3 s.
    EXPECT_EQ(s.TakeDue(Second + 300 * Ms, 0), t);
    EXPECT_EQ(s.TakeDue(Second + 300 * Ms, 0), 0u);
    EXPECT_EQ(s.NextDue(), 2 * Second);

    // A stall over several periods gives one tick, then the grid goes on.
    EXPECT_EQ(s.TakeDue(5 * Second + 500 * Ms, 0), t);
    EXPECT_EQ(s.TakeDue(5 * Second + 500 * Ms, 0), 0u);
    EXPECT_EQ(s.NextDue(), 6 * Second);
}

TEST(TickSchedule, TimersStartedAMomentApartShareOneWakeupInCreationOrderAndNeverTickEarly) {
    TickSchedule s(20 * Ms);
    auto first = s.Add();
    auto second = s.Add();
    s.Start(second, 0, Second);
    s.Start(first, 3 * Ms, Second);
    // One wakeup, when the later of the two is due; before that only the
    // one that is due may fire.
    EXPECT_EQ(s.NextDue(), Second + 3 * Ms);
    TickSchedule early = s;
    EXPECT_EQ(early.TakeDue(Second, 0), second);
    EXPECT_EQ(early.TakeDue(Second, second), 0u) << "a tick 3 ms early";

    EXPECT_EQ(s.TakeDue(Second + 3 * Ms, 0), first);
    EXPECT_EQ(s.TakeDue(Second + 3 * Ms, first), second);
    EXPECT_EQ(s.TakeDue(Second + 3 * Ms, second), 0u);
    EXPECT_EQ(s.NextDue(), 2 * Second + 3 * Ms);  // each stays on its own grid

    // Beyond the slack they keep their own wakeups.
    TickSchedule strict(20 * Ms);
    auto a = strict.Add();
    auto b = strict.Add();
    strict.Start(a, 0, Second);
    strict.Start(b, 500 * Ms, Second);
    EXPECT_EQ(strict.TakeDue(Second, 0), a);
    EXPECT_EQ(strict.TakeDue(Second, a), 0u);
    EXPECT_EQ(strict.NextDue(), Second + 500 * Ms);
}

TEST(TickSchedule, ATimerEnabledAgainTicksOneFullPeriodLaterAndAStoppedOneNever) {
    TickSchedule s;
    auto t = s.Add();
    s.Start(t, 0, Second);
    s.Stop(t);
    EXPECT_EQ(s.NextDue(), -1);
    EXPECT_EQ(s.TakeDue(10 * Second, 0), 0u);

    s.Start(t, 2 * Second + 300 * Ms, Second);
    EXPECT_EQ(s.NextDue(), 3 * Second + 300 * Ms);
    EXPECT_EQ(s.TakeDue(3 * Second + 299 * Ms, 0), 0u);
    EXPECT_EQ(s.TakeDue(3 * Second + 300 * Ms, 0), t);
}

TEST(TickSchedule, ANestedDispatchFromInsideATickNeitherLosesNorRepeatsATick) {
    // The first timer's handler opens a modal loop, which dispatches the
    // schedule again from inside that tick.
    TickSchedule s(20 * Ms);
    auto mp = s.Add();
    auto rb = s.Add();
    s.Start(mp, 0, Second);
    s.Start(rb, 0, Second);

    ASSERT_EQ(s.TakeDue(Second, 0), mp);
    s.Stop(mp);                                // the handler disables its own timer
    EXPECT_EQ(s.TakeDue(Second, 0), rb);       // nested: the other timer's tick of this second
    EXPECT_EQ(s.TakeDue(Second, rb), 0u);
    EXPECT_EQ(s.TakeDue(2 * Second, 0), rb);   // and its next ones while the box is open
    EXPECT_EQ(s.TakeDue(2 * Second, rb), 0u);
    s.Start(mp, 2 * Second + 400 * Ms, Second);  // box dismissed

    // Back in the outer dispatch, with its old time: nothing fires twice.
    EXPECT_EQ(s.TakeDue(Second, mp), 0u);
    EXPECT_EQ(s.NextDue(), 3 * Second);
}

TEST(TickSchedule, ARemovedTimerIsGoneAndTheOthersKeepTheirOrder) {
    TickSchedule s;
    auto a = s.Add();
    auto b = s.Add();
    auto c = s.Add();
    for (auto t : {a, b, c}) s.Start(t, 0, Second);
    ASSERT_EQ(s.TakeDue(Second, 0), a);
    s.Remove(b);  // deleted by a's handler
    EXPECT_FALSE(s.Running(b));
    EXPECT_EQ(s.TakeDue(Second, a), c);
    EXPECT_EQ(s.TakeDue(Second, c), 0u);
}

TEST(TickSchedule, AProgramStoppedForMinutesGetsOneTickPerTimerNotTheMissedOnes) {
    // Stopped (SIGSTOP) or descheduled: GLib's monotonic clock ran on, so
    // hundreds of ticks of both timers are due at once when it continues.
    TickSchedule s(20 * Ms);
    auto mp = s.Add();
    auto rb = s.Add();
    s.Start(mp, 0, Second);
    s.Start(rb, 3 * Ms, Second);
    ASSERT_EQ(s.TakeDue(Second + 3 * Ms, 0), mp);
    ASSERT_EQ(s.TakeDue(Second + 3 * Ms, mp), rb);

    const std::int64_t woke = 491 * Second + 500 * Ms;
    EXPECT_EQ(s.TakeDue(woke, 0), mp);
    EXPECT_EQ(s.TakeDue(woke, mp), rb);
    EXPECT_EQ(s.TakeDue(woke, rb), 0u);
    EXPECT_EQ(s.TakeDue(woke, 0), 0u) << "a second dispatch at the same time fired again";
    // Each goes on along its own grid from there.
    EXPECT_EQ(s.NextDue(), 492 * Second + 3 * Ms);
    EXPECT_EQ(s.TakeDue(492 * Second, 0), mp);
    EXPECT_EQ(s.TakeDue(492 * Second, mp), 0u);
}
