// Preloaded into the program by the sleep_jump scenarios: every clock that
// runs on while a process is stopped (real time, monotonic, boot time) reads
// ahead of the system's by a shift the test sets while the program is
// stopped, so that a stop of a moment looks to the program like a stop of
// minutes. The CPU-time clocks are left alone: a stopped process uses none.
//
// VELK_CLOCK_SHIFT names a file of the test's, shared with it (Shared below):
// the test writes the shift; this library notes what the program read of the
// boot-time clock, its sleep clock, so that the test sees the jump happen in
// the program itself rather than assume it.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

struct Shared {
    std::atomic<std::int64_t> ShiftNs;         // written by the test
    std::atomic<std::int64_t> BootReads;       // CLOCK_BOOTTIME reads so far
    std::atomic<std::int64_t> BootLastNs;      // the last one, shifted
    std::atomic<std::int64_t> BootLargestStepNs;  // largest step between two reads
};

using ClockGettime = int (*)(clockid_t, timespec*);

Shared* shared = nullptr;
ClockGettime real_clock_gettime = nullptr;

__attribute__((constructor)) void Attach() {
    real_clock_gettime = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    const char* path = std::getenv("VELK_CLOCK_SHIFT");
    if (!path) return;
    int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    void* map = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (map != MAP_FAILED) shared = static_cast<Shared*>(map);
}

bool RunsWhileStopped(clockid_t Clock) {
    return Clock != CLOCK_PROCESS_CPUTIME_ID && Clock != CLOCK_THREAD_CPUTIME_ID && Clock >= 0;
}

std::int64_t Shift() { return shared ? shared->ShiftNs.load(std::memory_order_relaxed) : 0; }

void Note(std::int64_t BootNs) {
    std::int64_t last = shared->BootLastNs.exchange(BootNs);
    if (shared->BootReads.fetch_add(1) == 0) return;
    std::int64_t step = BootNs - last;
    std::int64_t largest = shared->BootLargestStepNs.load();
    while (step > largest && !shared->BootLargestStepNs.compare_exchange_weak(largest, step)) {
    }
}

}  // namespace

extern "C" int clock_gettime(clockid_t Clock, timespec* Ts) {
    if (!real_clock_gettime) real_clock_gettime = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    int r = real_clock_gettime(Clock, Ts);
    if (r != 0 || !RunsWhileStopped(Clock)) return r;
    std::int64_t ns = static_cast<std::int64_t>(Ts->tv_sec) * 1'000'000'000 + Ts->tv_nsec + Shift();
    Ts->tv_sec = ns / 1'000'000'000;
    Ts->tv_nsec = ns % 1'000'000'000;
    if (shared && (Clock == CLOCK_BOOTTIME || Clock == CLOCK_BOOTTIME_ALARM)) Note(ns);
    return 0;
}

extern "C" int gettimeofday(timeval* Tv, void*) {
    timespec ts{};
    int r = clock_gettime(CLOCK_REALTIME, &ts);
    if (r == 0) {
        Tv->tv_sec = ts.tv_sec;
        Tv->tv_usec = ts.tv_nsec / 1000;
    }
    return r;
}

extern "C" time_t time(time_t* T) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (T) *T = ts.tv_sec;
    return ts.tv_sec;
}
