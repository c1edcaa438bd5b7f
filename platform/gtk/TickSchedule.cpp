/*
 * Keeps periodic timers in a list and works out, from the time its caller passes in, when the next
 * is due. Ids grow in list order. TakeDue relies on that: given the id it last returned, it goes
 * on to later timers.
 */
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
    // A period of zero or less leaves the timer stopped, so TakeDue never divides by zero.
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
    // Stays -1 when no timer runs.
    std::int64_t next = -1;
    for (const Entry& e : entries_)
        if (e.Running && (next < 0 || e.Due < next)) next = e.Due;
    return next;
}

TickSchedule::Id TickSchedule::TakeDue(std::int64_t Now, Id After) {
    const std::int64_t limit = Now + slack_;
    for (Entry& e : entries_) {
        if (e.Timer <= After || !e.Running || e.Due > limit) continue;
        // Next grid point past the limit: Due + k*Period with k >= 1.
        std::int64_t behind = limit - e.Due;
        // Missed ticks merge into one: with limit 125, Due 100 and Period 10, Due becomes 130.
        e.Due += (behind / e.Period + 1) * e.Period;
        return e.Timer;
    }
    return 0;
}

}  // namespace gtkb
