#include "GtkTimers.h"

#include "Native.h"
#include "TTimer.h"

namespace gtkb {

namespace {
// Timers due this close together share one wakeup, at the later one's time,
// rather than wake the program twice in a moment.
constexpr std::int64_t CoalesceUs = 20'000;
}  // namespace

class TimerSource::Peer : public TimerPeer {
public:
    Peer(TimerSource& Owner, TTimer& Timer) : owner_(Owner), id_(Owner.schedule_.Add()) { owner_.timers_[id_] = &Timer; }
    ~Peer() override {
        owner_.schedule_.Remove(id_);
        owner_.timers_.erase(id_);
        owner_.Rearm();
    }
    void Start(unsigned IntervalMs) override {
        owner_.schedule_.Start(id_, g_get_monotonic_time(), static_cast<std::int64_t>(IntervalMs) * 1000);
        owner_.Rearm();
    }
    void Stop() override {
        owner_.schedule_.Stop(id_);
        owner_.Rearm();
    }

private:
    TimerSource& owner_;
    TickSchedule::Id id_;
};

TimerSource::TimerSource() : schedule_(CoalesceUs) {
    static GSourceFuncs funcs = {nullptr, nullptr, &TimerSource::Dispatch, nullptr, nullptr, nullptr};
    source_ = g_source_new(&funcs, sizeof(Wrapper));
    reinterpret_cast<Wrapper*>(source_)->Owner = this;
    g_source_set_name(source_, "timers");
    g_source_set_can_recurse(source_, TRUE);
    g_source_set_ready_time(source_, -1);
    g_source_attach(source_, nullptr);
}

TimerSource::~TimerSource() {
    g_source_destroy(source_);
    g_source_unref(source_);
}

std::unique_ptr<TimerPeer> TimerSource::Create(TTimer& Timer) { return std::make_unique<Peer>(*this, Timer); }

void TimerSource::Rearm() { g_source_set_ready_time(source_, schedule_.NextDue()); }

gboolean TimerSource::Dispatch(GSource* Source, GSourceFunc, gpointer) {
    TimerSource* self = reinterpret_cast<Wrapper*>(Source)->Owner;
    self->Fire(g_source_get_time(Source));
    return G_SOURCE_CONTINUE;
}

void TimerSource::Fire(std::int64_t Now) {
    TickSchedule::Id last = 0;
    while (TickSchedule::Id id = schedule_.TakeDue(Now, last)) {
        last = id;
        // Armed for the next tick before the handler runs: a handler that
        // opens a modal box dispatches the other timers from inside it.
        Rearm();
        auto it = timers_.find(id);
        if (it != timers_.end()) native::Tick(*it->second);
    }
    Rearm();
}

}  // namespace gtkb
