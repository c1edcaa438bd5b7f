#ifndef PLATFORM_GTK_GTKTIMERS_H
#define PLATFORM_GTK_GTKTIMERS_H

#include <map>
#include <memory>

#include <glib.h>

#include "Backend.h"
#include "TickSchedule.h"

class TTimer;

namespace gtkb {

// Every timer of the program on one GLib source whose ready time is the
// earliest due tick: an idle program wakes once per period, not once per
// timer, and not at all when no timer runs. Ticks are dispatched in timer
// creation order. The source may recurse, because a tick handler that shows
// a modal box runs a nested loop which must go on delivering the others.
class TimerSource {
public:
    TimerSource();
    ~TimerSource();

    std::unique_ptr<TimerPeer> Create(TTimer& Timer);

private:
    class Peer;
    friend class Peer;

    static gboolean Dispatch(GSource* Source, GSourceFunc, gpointer);
    void Rearm();
    void Fire(std::int64_t Now);

    struct Wrapper {
        GSource Base;
        TimerSource* Owner;
    };

    GSource* source_;
    TickSchedule schedule_;
    std::map<TickSchedule::Id, TTimer*> timers_;
};

}  // namespace gtkb

#endif
