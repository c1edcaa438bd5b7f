#include "TickSchedule.h"

#include <algorithm>

namespace gtkb {

TickSchedule::Id TickSchedule::Add() {
    entries_.push_back({next_});
    return next_++;
}

void TickSchedule::Remove(Id Timer) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.Timer == Timer; }),
                   entries_.end());
}

TickSchedule::Entry* TickSchedule::Find(Id Timer) {
    for (Entry& e : entries_)
        if (e.Timer == Timer) return &e;
    return nullptr;
}

const TickSchedule::Entry* TickSchedule::Find(Id Timer) const {
    return const_cast<TickSchedule*>(this)->Find(Timer);
}

void TickSchedule::Start(Id Timer, std::int64_t Now, std::int64_t Period) {
    Entry* e = Find(Timer);
    if (!e) return;
    e->Running = Period > 0;
    e->Period = Period;
    e->Due = Now + Period;
}

void TickSchedule::Stop(Id Timer) {
    if (Entry* e = Find(Timer)) e->Running = false;
}

bool TickSchedule::Running(Id Timer) const {
    const Entry* e = Find(Timer);
    return e && e->Running;
}

std::int64_t TickSchedule::NextDue() const {
    std::int64_t first = -1;
    for (const Entry& e : entries_)
        if (e.Running && (first < 0 || e.Due < first)) first = e.Due;
    if (first < 0) return -1;
    // Wait for the last of the timers due within the slack of the first, so
    // that one wakeup serves them all: a tick may come a little late, as
    // timer ticks do, but never early.
    std::int64_t wake = first;
    for (const Entry& e : entries_)
        if (e.Running && e.Due <= first + slack_) wake = std::max(wake, e.Due);
    return wake;
}

TickSchedule::Id TickSchedule::TakeDue(std::int64_t Now, Id After) {
    for (Entry& e : entries_) {
        if (e.Timer <= After || !e.Running || e.Due > Now) continue;
        // The next grid point after Now: Due + k*Period with k >= 1.
        e.Due += ((Now - e.Due) / e.Period + 1) * e.Period;
        return e.Timer;
    }
    return 0;
}

}  // namespace gtkb
