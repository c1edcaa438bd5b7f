#ifndef PLATFORM_GTK_CORE_TICKSCHEDULE_H
#define PLATFORM_GTK_CORE_TICKSCHEDULE_H

#include <cstdint>
#include <vector>

namespace gtkb {

// Periodic timers on one clock, each on its own fixed grid: tick n of a timer
// started at S with period P is due at S + n*P however late the ticks before
// it ran, so a slow handler or a busy machine never makes a timer drift.
// Times are in microseconds of a monotonic clock.
//
// One wakeup serves every timer due within Slack of the first due one: the
// wakeup waits for the last of them, so two timers started a moment apart
// share a single wakeup per period, and no tick ever comes early.
class TickSchedule {
public:
    using Id = std::uint64_t;  // never 0; grows with creation order

    explicit TickSchedule(std::int64_t Slack = 0) : slack_(Slack) {}

    Id Add();
    void Remove(Id Timer);
    // The first tick is due one full period after Now.
    void Start(Id Timer, std::int64_t Now, std::int64_t Period);
    void Stop(Id Timer);
    bool Running(Id Timer) const;

    // When the next wakeup is due, or -1 when no timer runs.
    std::int64_t NextDue() const;

    // The first running timer created after After (0: the first of all) that
    // is due by Now, or 0. Its tick is taken: its due time moves on along its
    // grid past Now, skipping ticks that were missed entirely, so a timer
    // that fell behind fires once rather than in a burst.
    Id TakeDue(std::int64_t Now, Id After);

private:
    struct Entry {
        Id Timer;
        bool Running = false;
        std::int64_t Due = 0;
        std::int64_t Period = 0;
    };
    Entry* Find(Id Timer);
    const Entry* Find(Id Timer) const;

    std::vector<Entry> entries_;  // in creation order
    Id next_ = 1;
    std::int64_t slack_;
};

}  // namespace gtkb

#endif
