#include "SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <glib-unix.h>

#include "Exception.h"

namespace gtkb {

namespace {

// A later copy says what it wants in one line, the first answers in one.
constexpr char Request[] = "show\n";
constexpr char Answer[] = "ok\n";
constexpr std::size_t MaxRequest = 256;

[[noreturn]] void Fail(const std::string& What, const std::string& Path) {
    throw Exception("Cannot " + What + " " + Path + ": " + std::strerror(errno));
}

// Closes a descriptor when it goes out of scope, unless released.
class Fd {
public:
    explicit Fd(int Value) : fd_(Value) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    int Get() const { return fd_; }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

sockaddr_un Address(const std::string& Path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, Path.c_str(), Path.size() + 1);
    return address;
}

long long NowMs() { return g_get_monotonic_time() / 1000; }

}  // namespace

std::string SingleInstance::Folder(const std::string& AppId) {
    // Set by the session for the user alone, and emptied at logout.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return runtime;
    // Without it, a folder of our own in /tmp: always /tmp, not $TMPDIR,
    // so that every start of one user finds the same folder.
    std::string folder = "/tmp/" + AppId + "-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) Fail("create the folder", folder);
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0) Fail("read the folder", folder);
    // Someone else's folder, or one others may write to, could hand us
    // their socket or take our lock.
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
        throw Exception("Cannot use the folder " + folder + ": it is not a private folder of this user");
    return folder;
}

std::string SingleInstance::DisplayKey(const std::string& Display) {
    std::string key = Display;
    // ":0" and ":0.0" are one X display: the screen number is not part of it.
    if (auto colon = key.rfind(':'); colon != std::string::npos) {
        if (auto dot = key.find('.', colon); dot != std::string::npos) key.erase(dot);
    }
    // A Wayland display may be named by a path.
    for (char& c : key)
        if (c == '/') c = '_';
    return key.empty() ? "default" : key;
}

SingleInstance::SingleInstance(std::string AppId, const std::string& Display, int AnswerMs)
    : appId_(std::move(AppId)), answerMs_(AnswerMs) {
    std::string base = Folder(appId_) + "/" + appId_ + "-" + DisplayKey(Display);
    lockPath_ = base + ".lock";
    socketPath_ = base + ".socket";
    if (socketPath_.size() >= sizeof(sockaddr_un::sun_path))
        throw Exception("Cannot use " + socketPath_ + ": the name is too long for a socket");
}

SingleInstance::~SingleInstance() {
    Stop();
    if (lock_ >= 0) close(lock_);
}

void SingleInstance::Stop() {
    for (auto& [fd, client] : clients_) {
        g_source_remove(client.Watch);
        close(fd);
    }
    clients_.clear();
    if (listenWatch_) g_source_remove(listenWatch_);
    listenWatch_ = 0;
    if (listener_ >= 0) {
        // The lock is still ours, so the name is too. A failure here has
        // nobody left to tell, and the next first copy replaces the socket.
        unlink(socketPath_.c_str());
        close(listener_);
    }
    listener_ = -1;
}

bool SingleInstance::Claim(ShowFn OnShow, ErrorFn OnError) {
    lock_ = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ < 0) Fail("open", lockPath_);
    long long deadline = NowMs() + answerMs_;
    for (;;) {
        if (flock(lock_, LOCK_EX | LOCK_NB) == 0) {
            onShow_ = std::move(OnShow);
            onError_ = std::move(OnError);
            Listen();
            return true;
        }
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) Fail("lock", lockPath_);
        if (Ask(deadline) == Asked::Answered) return false;
        // The copy that holds the lock is starting and not listening yet,
        // or is ending: try again until it answers or lets go.
        if (NowMs() >= deadline)
            throw Exception("Another copy of this program is running but does not answer (" + socketPath_ + ")");
        g_usleep(20 * 1000);
    }
}

SingleInstance::Asked SingleInstance::Ask(long long Deadline) {
    Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0) Fail("create a socket for", socketPath_);
    sockaddr_un address = Address(socketPath_);
    if (connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno == ENOENT || errno == ECONNREFUSED) return Asked::NobodyListens;
        Fail("connect to", socketPath_);
    }
    if (send(fd.Get(), Request, sizeof Request - 1, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof Request - 1)) {
        if (errno == EPIPE || errno == ECONNRESET) return Asked::NobodyListens;
        Fail("send to", socketPath_);
    }
    std::string reply;
    while (reply.find('\n') == std::string::npos) {
        pollfd p{fd.Get(), POLLIN, 0};
        long long left = Deadline - NowMs();
        int ready = left > 0 ? poll(&p, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) Fail("wait for an answer on", socketPath_);
        if (ready == 0)
            throw Exception("Another copy of this program is running but does not answer (" + socketPath_ + ")");
        char buffer[64];
        ssize_t n = read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // It ended before it answered: whoever holds the lock next answers.
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return Asked::NobodyListens;
        if (n < 0) Fail("read the answer on", socketPath_);
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    if (reply != Answer) throw Exception("Unexpected answer on " + socketPath_);
    return Asked::Answered;
}

void SingleInstance::Listen() {
    Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0) Fail("create a socket for", socketPath_);
    // Left behind by a copy that was killed; the lock says it is ours now.
    if (unlink(socketPath_.c_str()) != 0 && errno != ENOENT) Fail("remove", socketPath_);
    sockaddr_un address = Address(socketPath_);
    if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("bind", socketPath_);
    if (listen(fd.Get(), 16) != 0) Fail("listen on", socketPath_);
    listener_ = fd.Release();
    listenWatch_ = g_unix_fd_add(listener_, G_IO_IN, OnConnect, this);
}

gboolean SingleInstance::OnConnect(gint, GIOCondition, gpointer Self) {
    auto* self = static_cast<SingleInstance*>(Self);
    try {
        self->Accept();
        return G_SOURCE_CONTINUE;
    } catch (const std::exception& e) {
        // A listener that keeps failing would report on every wake-up.
        self->listenWatch_ = 0;
        self->Stop();
        if (self->onError_) self->onError_(e);
        return G_SOURCE_REMOVE;
    }
}

void SingleInstance::Accept() {
    for (;;) {
        int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) return;
            Fail("accept on", socketPath_);
        }
        clients_[client].Watch = g_unix_fd_add(client, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                               OnRequest, this);
    }
}

gboolean SingleInstance::OnRequest(gint Client, GIOCondition, gpointer Self) {
    auto* self = static_cast<SingleInstance*>(Self);
    if (self->Serve(Client)) return G_SOURCE_CONTINUE;
    // Serve has closed it; the watch goes with this return.
    return G_SOURCE_REMOVE;
}

bool SingleInstance::Serve(int Client) {
    auto it = clients_.find(Client);
    if (it == clients_.end()) return false;
    char buffer[MaxRequest];
    ssize_t n = read(Client, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
    if (n <= 0) {
        // Gone before it finished asking: nothing to do for it.
        Close(Client);
        return false;
    }
    std::string& text = it->second.Text;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.find('\n') == std::string::npos && text.size() < MaxRequest) return true;
    bool show = text == Request;
    // The answer first: the later copy may end while this one shows itself,
    // and a box this one shows must not keep it waiting.
    // A copy that has gone needs no answer; one that waits and sees the
    // socket close without one asks again. A failed send needs no more.
    if (show) (void)send(Client, Answer, sizeof Answer - 1, MSG_NOSIGNAL);
    Close(Client);
    if (show && onShow_) onShow_();
    return false;
}

void SingleInstance::Close(int Client) {
    clients_.erase(Client);
    close(Client);
}

}  // namespace gtkb
