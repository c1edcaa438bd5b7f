#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <glib.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BoundedChild.h"
#include "Exception.h"
#include "SingleInstance.h"

using gtkb::SingleInstance;

namespace {

const std::string AppId = "test.velk.SingleInstance";

// Runs the default main context, as the first copy's message loop does,
// until Done holds or five seconds have passed.
bool RunUntil(const std::function<bool()>& Done) {
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!Done()) {
        if (g_get_monotonic_time() > end) return false;
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(1000);
    }
    return true;
}


constexpr uid_t OtherUser = 65534;  // nobody
constexpr gid_t OtherGroup = 65534;

// Waits for a byte on Fd for up to five seconds.
bool ReadByte(int Fd, char& C) {
    pollfd p{Fd, POLLIN, 0};
    return poll(&p, 1, 5000) == 1 && read(Fd, &C, 1) == 1;
}

// A first copy in a process of its own, as a desktop session runs it (at
// most 1,024 descriptors), running its main loop with a timer that writes a
// byte to Ticks every 20 ms, as the reminders' timers tick.
class FirstCopy {
public:
    explicit FirstCopy(const std::string& Display) {
        int ready[2], ticks[2];
        if (pipe(ready) != 0 || pipe2(ticks, O_NONBLOCK | O_CLOEXEC) != 0) return;
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(ticks[0]);
            rlimit files{1024, 1024};
            setrlimit(RLIMIT_NOFILE, &files);
            SingleInstance first(AppId, Display);
            char c = first.Claim(nullptr, nullptr) ? '1' : '0';
            if (write(ready[1], &c, 1) != 1) _exit(2);
            static int tickFd = ticks[1];
            g_timeout_add(20, [](gpointer) -> gboolean {
                (void)!write(tickFd, "t", 1);
                return G_SOURCE_CONTINUE;
            }, nullptr);
            for (;;) g_main_context_iteration(nullptr, TRUE);
        }
        close(ready[1]);
        close(ticks[1]);
        ticks_ = ticks[0];
        char c = 0;
        claimed_ = pid_ > 0 && ReadByte(ready[0], c) && c == '1';
        close(ready[0]);
    }
    ~FirstCopy() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (ticks_ >= 0) close(ticks_);
    }
    bool Claimed() const { return claimed_; }
    pid_t Pid() const { return pid_; }

    // The ticks since the last call.
    int Ticks() {
        int n = 0;
        char buffer[256];
        for (ssize_t got; (got = read(ticks_, buffer, sizeof buffer)) > 0;) n += static_cast<int>(got);
        return n;
    }
    // How many descriptors it has open.
    int OpenFiles() const {
        int n = 0;
        if (DIR* d = opendir(("/proc/" + std::to_string(pid_) + "/fd").c_str())) {
            while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
            closedir(d);
        }
        return n;
    }

private:
    pid_t pid_ = -1;
    int ticks_ = -1;
    bool claimed_ = false;
};

sockaddr_un AddressOf(const std::string& Path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", Path.c_str());
    return address;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    std::string runtime;
    std::string saved;
    bool hadRuntime = false;

    void SetUp() override {
        gchar* d = g_dir_make_tmp("velk-instance-XXXXXX", nullptr);
        ASSERT_NE(d, nullptr);
        runtime = d;
        g_free(d);
        if (const char* r = std::getenv("XDG_RUNTIME_DIR")) hadRuntime = true, saved = r;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }

    void TearDown() override {
        if (hadRuntime) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
        std::string cmd = "rm -rf '" + runtime + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    // A later start, in a thread of its own while this one runs the loop
    // of the first; its Claim's result, or "error: ..." if it raised.
    std::string LaterStart(const std::string& Display, int AnswerMs = 5000, const std::string& Token = {}) {
        std::atomic<bool> done{false};
        std::string result;
        std::thread later([&] {
            try {
                SingleInstance second(AppId, Display, AnswerMs);
                result = second.Claim(nullptr, nullptr, Token) ? "first" : "asked";
            } catch (const Exception& e) {
                result = "error: " + e.Message;
            }
            done = true;
        });
        bool finished = RunUntil([&] { return done.load(); });
        later.join();
        EXPECT_TRUE(finished) << "the later start did not end";
        return result;
    }
};

}  // namespace

TEST_F(SingleInstanceTest, ALaterStartAsksTheFirstToShowItselfAndEnds) {
    int shown = 0;
    SingleInstance first(AppId, ":7");
    ASSERT_TRUE(first.Claim([&](const std::string&) { ++shown; }, nullptr));
    EXPECT_EQ(first.LockPath(), runtime + "/" + AppId + "-:7.lock");
    EXPECT_EQ(first.SocketPath(), runtime + "/" + AppId + "-:7.socket");

    EXPECT_EQ(LaterStart(":7"), "asked");
    EXPECT_EQ(shown, 1);
    // The screen number names no other display, nor other spellings of it.
    EXPECT_EQ(LaterStart(":7.0"), "asked");
    EXPECT_EQ(LaterStart("unix:7"), "asked");
    EXPECT_EQ(LaterStart(":07"), "asked");
    EXPECT_EQ(shown, 4);
    // Another display is another desktop, with a copy of its own.
    EXPECT_EQ(LaterStart(":8"), "first");
    EXPECT_EQ(shown, 4);
}

TEST_F(SingleInstanceTest, ALaterStartsActivationTokenReachesTheFirst) {
    // A compositor's token goes over as it came; one that could be taken for
    // part of the request, or would not fit in it, is left out and the
    // window is still asked for.
    const struct {
        std::string Token, Received;
    } cases[] = {
        {"", ""},
        {"kwin-1a2b3c4d-5e6f", "kwin-1a2b3c4d-5e6f"},
        {"_TIME12345", "_TIME12345"},
        {"two words", ""},
        {"line\nshow", ""},
        {std::string(300, 't'), ""},
        {std::string(240, 't'), std::string(240, 't')},
    };
    std::vector<std::string> received;
    SingleInstance first(AppId, ":7");
    ASSERT_TRUE(first.Claim([&](const std::string& Token) { received.push_back(Token); }, nullptr));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Token.substr(0, 20));
        received.clear();
        EXPECT_EQ(LaterStart(":7", 5000, c.Token), "asked");
        EXPECT_EQ(received, std::vector<std::string>{c.Received});
    }
}

TEST_F(SingleInstanceTest, RequestsAreReadAsTheyWereAndAnythingElseIsNone) {
    const struct {
        std::string Text;
        std::optional<std::string> Token;
    } cases[] = {
        {"show\n", ""},
        {"show abc\n", "abc"},
        {"show \n", std::nullopt},
        {"show a b\n", std::nullopt},
        {"show abc", std::nullopt},
        {"shown\n", std::nullopt},
        {"showabc\n", std::nullopt},
        {"hide abc\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(SingleInstance::TokenOf(c.Text), c.Token);
    }
    EXPECT_EQ(SingleInstance::RequestFor(""), "show\n");
    EXPECT_EQ(SingleInstance::RequestFor("abc"), "show abc\n");
}

TEST_F(SingleInstanceTest, ABoxTheFirstShowsWhenAskedKeepsNoLaterStartWaiting) {
    // Showing the main window may show an error box, whose modal loop runs
    // until the user answers it: the later start has its answer before.
    std::atomic<bool> laterDone{false};
    bool boxDismissed = false;
    SingleInstance first(AppId, ":7");
    ASSERT_TRUE(first.Claim([&](const std::string&) { boxDismissed = RunUntil([&] { return laterDone.load(); }); }, nullptr));
    std::string result;
    std::thread later([&] {
        SingleInstance second(AppId, ":7", 2000);
        try {
            result = second.Claim(nullptr, nullptr) ? "first" : "asked";
        } catch (const Exception& e) {
            result = "error: " + e.Message;
        }
        laterDone = true;
    });
    EXPECT_TRUE(RunUntil([&] { return laterDone.load(); }));
    later.join();
    EXPECT_EQ(result, "asked");
    EXPECT_TRUE(boxDismissed);
}

TEST_F(SingleInstanceTest, AStartAfterTheFirstWasKilledIsTheFirst) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance first(AppId, ":7");
        bool claimed = first.Claim(nullptr, nullptr);
        char c = claimed ? '1' : '0';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    ASSERT_EQ(c, '1');
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    // It left its lock file and socket behind.
    struct stat st;
    SingleInstance next(AppId, ":7");
    ASSERT_EQ(lstat(next.SocketPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    int shown = 0;
    ASSERT_TRUE(next.Claim([&](const std::string&) { ++shown; }, nullptr));
    EXPECT_EQ(LaterStart(":7"), "asked");
    EXPECT_EQ(shown, 1);
}

TEST_F(SingleInstanceTest, AStartAfterTheFirstEndedIsTheFirst) {
    {
        SingleInstance first(AppId, ":7");
        ASSERT_TRUE(first.Claim(nullptr, nullptr));
    }
    struct stat st;
    SingleInstance next(AppId, ":7");
    EXPECT_NE(lstat(next.SocketPath().c_str(), &st), 0) << "the first left its socket behind";
    EXPECT_TRUE(next.Claim(nullptr, nullptr));
}

TEST_F(SingleInstanceTest, ACopyThatHoldsTheLockButNeverAnswersIsAnError) {
    // A stopped copy, or one that hangs: the later start must neither run
    // beside it nor wait for ever.
    std::string lock = runtime + "/" + AppId + "-:7.lock";
    std::string socketPath = runtime + "/" + AppId + "-:7.socket";
    int held = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    // First with no socket at all, then with one that never accepts.
    EXPECT_EQ(LaterStart(":7", 300).rfind("error: Another copy of this program is running but does not answer", 0), 0u);

    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    EXPECT_EQ(LaterStart(":7", 300).rfind("error: Another copy of this program is running but does not answer", 0), 0u);
    close(listener);
    close(held);
}

TEST_F(SingleInstanceTest, TwentyStartsBesideAStoppedFirstCopyAllEndWithinTheirDeadline) {
    // More starts than the stopped copy's socket queues: those beyond it
    // find the queue full, and must not wait in connect for ever.
    FirstCopy first(":7");
    ASSERT_TRUE(first.Claimed());
    ASSERT_EQ(kill(first.Pid(), SIGSTOP), 0);
    ChildEnd end = RunBounded(
        [&] {
            std::atomic<int> unanswered{0};
            std::vector<std::thread> starts;
            for (int i = 0; i < 20; ++i)
                starts.emplace_back([&] {
                    try {
                        SingleInstance later(AppId, ":7", 500);
                        later.Claim(nullptr, nullptr);
                    } catch (const Exception& e) {
                        if (e.Message.rfind("Another copy of this program is running but does not answer", 0) == 0)
                            ++unanswered;
                    }
                });
            for (std::thread& t : starts) t.join();
            EXPECT_EQ(unanswered.load(), 20);
        },
        // Twenty threads reserve address space for their stacks and malloc
        // arenas well beyond the default cap, and a refused thread would
        // end the child before any start had run.
        5000, 8192);
    EXPECT_TRUE(end.Passed()) << end.Describe();
    // Continued, it answers again.
    ASSERT_EQ(kill(first.Pid(), SIGCONT), 0);
    EXPECT_EQ(LaterStart(":7"), "asked");
}

TEST_F(SingleInstanceTest, AFloodOfConnectionsThatNeverAskLeavesTheFirstCopyTimingAndListening) {
    FirstCopy first(":7");
    ASSERT_TRUE(first.Claimed());
    std::string socketPath = runtime + "/" + AppId + "-:7.socket";
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    rlimit more = files;
    more.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &more), 0);
    const std::size_t clients = std::min<std::size_t>(1024, more.rlim_cur - 64);
    ASSERT_GE(clients, 1000u) << "cannot open enough descriptors to flood";

    // Each connects and never asks nor closes; one the first copy's queue
    // has no room for now tries again.
    std::vector<int> flood;
    gint64 until = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (flood.size() < clients && g_get_monotonic_time() < until) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address = AddressOf(socketPath);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            flood.push_back(fd);
            continue;
        }
        close(fd);
        ASSERT_EQ(errno, EAGAIN) << "the first copy stopped listening after " << flood.size() << " clients";
        g_usleep(1000);
    }
    EXPECT_EQ(flood.size(), clients) << "the flood could not connect";

    // It goes on: ticks keep coming, the socket stays and it holds only
    // what it can take.
    first.Ticks();
    int ticks = 0;
    gint64 tickUntil = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (ticks < 10 && g_get_monotonic_time() < tickUntil) {
        pollfd none{};
        poll(&none, 0, 10);
        ticks += first.Ticks();
    }
    EXPECT_GE(ticks, 10) << "the first copy stopped timing";
    struct stat st;
    ASSERT_EQ(lstat(socketPath.c_str(), &st), 0) << "the first copy removed its socket";
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_LT(first.OpenFiles(), 64) << "the first copy holds the flood";

    // Those it took and that never ask are dropped in time: a start while
    // the flood still holds on is answered.
    EXPECT_EQ(LaterStart(":7", 8000), "asked");
    for (int fd : flood) close(fd);
    EXPECT_EQ(LaterStart(":7"), "asked");
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
}

// A program of another user, where the runtime folder lets others write:
// root can run one, as nobody.
class OtherUserTest : public SingleInstanceTest {
protected:
    void SetUp() override {
        SingleInstanceTest::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "only root can run a program as another user";
        ASSERT_EQ(chmod(runtime.c_str(), 0777), 0);
    }

    // Runs Body as nobody in a child; it writes one byte to the pipe it is
    // given once it is ready. False when it did not get ready.
    bool AsOtherUser(const std::function<void(int Ready)>& Body) {
        int ready[2];
        if (pipe(ready) != 0) return false;
        std::fflush(nullptr);
        child_ = fork();
        if (child_ == 0) {
            close(ready[0]);
            if (setgroups(0, nullptr) != 0 || setgid(OtherGroup) != 0 || setuid(OtherUser) != 0) _exit(77);
            Body(ready[1]);
            _exit(0);
        }
        close(ready[1]);
        char c = 0;
        bool ok = child_ > 0 && ReadByte(ready[0], c);
        close(ready[0]);
        return ok;
    }

    void TearDown() override {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        SingleInstanceTest::TearDown();
    }

    pid_t child_ = -1;
};

TEST_F(OtherUserTest, AnAnswerFromAnotherUsersProgramIsNotBelieved) {
    std::string lock = runtime + "/" + AppId + "-:7.lock";
    std::string socketPath = runtime + "/" + AppId + "-:7.socket";
    // It takes the lock first and answers every start as ours would.
    ASSERT_TRUE(AsOtherUser([&](int Ready) {
        int held = open(lock.c_str(), O_RDWR | O_CREAT, 0666);
        if (held < 0 || fchmod(held, 0666) != 0 || flock(held, LOCK_EX) != 0) _exit(3);
        int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = AddressOf(socketPath);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            chmod(socketPath.c_str(), 0777) != 0 || listen(listener, 16) != 0)
            _exit(4);
        (void)!write(Ready, "r", 1);
        for (;;) {
            int c = accept(listener, nullptr, nullptr);
            char request[16];
            if (c >= 0 && read(c, request, sizeof request) > 0) (void)!write(c, "ok\n", 3);
            if (c >= 0) close(c);
        }
    }));
    std::string result = LaterStart(":7", 2000);
    EXPECT_EQ(result.rfind("error: Cannot use " + socketPath, 0), 0u) << result;
    EXPECT_NE(result.find("another user"), std::string::npos) << result;
}

TEST_F(OtherUserTest, AnotherUsersRequestShowsNothing) {
    int shown = 0;
    SingleInstance first(AppId, ":7");
    ASSERT_TRUE(first.Claim([&](const std::string&) { ++shown; }, nullptr));
    ASSERT_EQ(chmod(first.SocketPath().c_str(), 0777), 0);
    std::string socketPath = first.SocketPath();
    int answered[2];
    ASSERT_EQ(pipe(answered), 0);
    ASSERT_TRUE(AsOtherUser([&](int Ready) {
        (void)!write(Ready, "r", 1);
        int c = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = AddressOf(socketPath);
        char reply[16] = {};
        bool ok = connect(c, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  write(c, "show\n", 5) == 5 && read(c, reply, sizeof reply) > 0;
        (void)!write(answered[1], ok ? "y" : "n", 1);
    }));
    close(answered[1]);
    char c = 0;
    bool ended = RunUntil([&] {
        pollfd p{answered[0], POLLIN, 0};
        return poll(&p, 1, 0) == 1;
    });
    ASSERT_TRUE(ended);
    ASSERT_EQ(read(answered[0], &c, 1), 1);
    close(answered[0]);
    EXPECT_EQ(c, 'n') << "another user's program was answered";
    EXPECT_EQ(shown, 0);
    // Ours still is.
    EXPECT_EQ(LaterStart(":7"), "asked");
    EXPECT_EQ(shown, 1);
}

TEST_F(SingleInstanceTest, DisplayNamesGiveOneFileNamePerDisplay) {
    struct Case {
        const char* Display;
        const char* Key;
    } cases[] = {
        {":0", ":0"},
        {":0.0", ":0"},
        {":10.1", ":10"},
        {"localhost:10.0", "localhost:10"},
        // One local server, however its name is spelt.
        {"unix:0", ":0"},
        {":00", ":0"},
        {"unix:010.1", ":10"},
        {"unix/:0", ":0"},
        {"localhost:010", "localhost:10"},
        {"wayland-0", "wayland-0"},
        {"/run/user/1000/wayland-1", "_run_user_1000_wayland-1"},
        {"", "default"},
    };
    for (const Case& c : cases) EXPECT_EQ(SingleInstance::DisplayKey(c.Display), c.Key) << c.Display;
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderAPrivateOneInTmpIsUsedAndAnyOtherRefused) {
    unsetenv("XDG_RUNTIME_DIR");
    std::string id = AppId + "." + std::to_string(getpid());
    std::string folder = "/tmp/" + id + "-" + std::to_string(getuid());
    std::string other = runtime + "/elsewhere";
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    auto clean = [&] {
        unlink((folder + "/" + id + "-:7.lock").c_str());
        unlink((folder + "/" + id + "-:7.socket").c_str());
        unlink(folder.c_str());
        rmdir(folder.c_str());
    };
    clean();

    {
        SingleInstance first(id, ":7");
        EXPECT_EQ(first.LockPath(), folder + "/" + id + "-:7.lock");
        EXPECT_TRUE(first.Claim(nullptr, nullptr));
        struct stat st;
        ASSERT_EQ(lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    clean();

    // One that others may enter, or a link to somewhere else.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_THROW(SingleInstance(id, ":7"), Exception);
    clean();
    ASSERT_EQ(symlink(other.c_str(), folder.c_str()), 0);
    EXPECT_THROW(SingleInstance(id, ":7"), Exception);
    clean();
}

TEST_F(SingleInstanceTest, AFolderNameTooLongForASocketIsAnError) {
    std::string deep = runtime + "/" + std::string(100, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    EXPECT_THROW(SingleInstance(AppId, ":7"), Exception);
}
