#ifndef TESTS_UNIT_GTK_BOUNDEDCHILD_H
#define TESTS_UNIT_GTK_BOUNDEDCHILD_H

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include <glib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs Body in a child process that may use at most MemoryMb of address space
// and TimeMs of wall time, so that a fault which blocks or reads without end
// fails its test instead of hanging the suite or taking the machine's memory.
// Body reports through gtest's EXPECT/ASSERT; the result says how the child
// ended, for the parent's test to assert on.
//
// AddressSanitizer reserves terabytes of address space, so under it the cap
// is its own RSS limit (set for the whole test program, in the test file).
struct ChildEnd {
    bool TimedOut = false;
    bool Exited = false;
    int Code = -1;   // exit status, when Exited
    int Signal = 0;  // the signal that ended it, otherwise

    std::string Describe() const {
        if (TimedOut) return "did not end in time (killed)";
        if (Exited) return "exited with " + std::to_string(Code);
        return "killed by signal " + std::to_string(Signal);
    }
    bool Passed() const { return !TimedOut && Exited && Code == 0; }
};

inline ChildEnd RunBounded(const std::function<void()>& Body, int TimeMs, long MemoryMb = 1024) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return {};
    }
    if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
        rlimit cap{static_cast<rlim_t>(MemoryMb) << 20, static_cast<rlim_t>(MemoryMb) << 20};
        if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(90);
#endif
        // The child's own clock, should the parent be gone.
        alarm(static_cast<unsigned>(TimeMs / 1000 + 2));
        // Only what fails in the child counts: the parent's earlier failures
        // were copied with it.
        const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
        int before = result->total_part_count();
        Body();
        std::fflush(nullptr);
        for (int i = before; i < result->total_part_count(); ++i)
            if (result->GetTestPartResult(i).failed()) _exit(1);
        _exit(0);
    }
    ChildEnd end;
    gint64 deadline = g_get_monotonic_time() + gint64(TimeMs) * 1000;
    int status = 0;
    for (;;) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (g_get_monotonic_time() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            end.TimedOut = true;
            return end;
        }
        g_usleep(2000);
    }
    end.Exited = WIFEXITED(status);
    end.Code = end.Exited ? WEXITSTATUS(status) : -1;
    end.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}

#endif
