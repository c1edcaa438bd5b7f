#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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
    std::string LaterStart(const std::string& Display, int AnswerMs = 5000) {
        std::atomic<bool> done{false};
        std::string result;
        std::thread later([&] {
            try {
                SingleInstance second(AppId, Display, AnswerMs);
                result = second.Claim(nullptr, nullptr) ? "first" : "asked";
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
    ASSERT_TRUE(first.Claim([&] { ++shown; }, nullptr));
    EXPECT_EQ(first.LockPath(), runtime + "/" + AppId + "-:7.lock");
    EXPECT_EQ(first.SocketPath(), runtime + "/" + AppId + "-:7.socket");

    EXPECT_EQ(LaterStart(":7"), "asked");
    EXPECT_EQ(shown, 1);
    // The screen number names no other display.
    EXPECT_EQ(LaterStart(":7.0"), "asked");
    EXPECT_EQ(shown, 2);
    // Another display is another desktop, with a copy of its own.
    EXPECT_EQ(LaterStart(":8"), "first");
    EXPECT_EQ(shown, 2);
}

TEST_F(SingleInstanceTest, ABoxTheFirstShowsWhenAskedKeepsNoLaterStartWaiting) {
    // Showing the main window may show an error box, whose modal loop runs
    // until the user answers it: the later start has its answer before.
    std::atomic<bool> laterDone{false};
    bool boxDismissed = false;
    SingleInstance first(AppId, ":7");
    ASSERT_TRUE(first.Claim([&] { boxDismissed = RunUntil([&] { return laterDone.load(); }); }, nullptr));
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
    ASSERT_TRUE(next.Claim([&] { ++shown; }, nullptr));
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

TEST_F(SingleInstanceTest, DisplayNamesGiveOneFileNamePerDisplay) {
    struct Case {
        const char* Display;
        const char* Key;
    } cases[] = {
        {":0", ":0"},
        {":0.0", ":0"},
        {":10.1", ":10"},
        {"localhost:10.0", "localhost:10"},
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
