#include "SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <glib-unix.h>

#include "Exception.h"
#include "SocketCalls.h"

namespace gtkb {

namespace {

// A later copy says what it wants in one line, the first answers in one.
constexpr char Request[] = "show";
constexpr char Answer[] = "ok\n";
constexpr std::size_t MaxRequest = 256;
// A later start asks at once and is served in a moment; the first copy
// takes this many at a time, and gives each this long to ask. Anything more
// (a flood of connections that never ask) is refused, so that it can hold
// neither the first copy's descriptors nor its socket.
constexpr std::size_t MaxPending = 8;
constexpr guint PendingMs = 2000;
// Accepting again after the system ran short of descriptors or memory.
constexpr guint AcceptPauseMs = 100;

bool IsTokenChar(char C) { return C > ' ' && C < 0x7f; }

}  // namespace

std::string SingleInstance::RequestFor(const std::string& Token) {
    std::string request = Request;
    // Bounded, so that the first copy reads the whole line; a compositor's
    // tokens are short printable strings.
    bool fits = !Token.empty() && Token.size() + sizeof Request + 1 < MaxRequest &&
                std::all_of(Token.begin(), Token.end(), IsTokenChar);
    if (fits) request += " " + Token;
    return request + "\n";
}

std::optional<std::string> SingleInstance::TokenOf(const std::string& Text) {
    // "show\n" is what every start sent before tokens went along.
    std::string line = Text;
    if (line.empty() || line.back() != '\n') return std::nullopt;
    line.pop_back();
    if (line == Request) return std::string();
    std::string prefix = std::string(Request) + " ";
    if (line.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::string token = line.substr(prefix.size());
    if (token.empty() || !std::all_of(token.begin(), token.end(), IsTokenChar)) return std::nullopt;
    return token;
}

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
    if (auto colon = key.rfind(':'); colon != std::string::npos) {
        // An X display, [protocol/][host]:number[.screen], named as the X
        // library reads it: ":0", "unix:0", "unix/:0" and ":00" are one
        // server, reached through its local socket, and the screen number
        // is no part of it. Another host is another display.
        std::string host = key.substr(0, colon);
        std::string number = key.substr(colon + 1);
        if (host.compare(0, 5, "unix/") == 0) host.erase(0, 5);
        if (host == "unix") host.clear();
        if (auto dot = number.find('.'); dot != std::string::npos) number.erase(dot);
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
            number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
        }
        key = host + ":" + number;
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
        if (client.Expiry) g_source_remove(client.Expiry);
        close(fd);
    }
    clients_.clear();
    if (listenWatch_) g_source_remove(listenWatch_);
    listenWatch_ = 0;
    if (pauseTimer_) g_source_remove(pauseTimer_);
    pauseTimer_ = 0;
    if (listener_ >= 0) {
        // The lock is still ours, so the name is too. A failure here has
        // nobody left to tell, and the next first copy replaces the socket.
        unlink(socketPath_.c_str());
        close(listener_);
    }
    listener_ = -1;
}

bool SingleInstance::Claim(ShowFn OnShow, ErrorFn OnError, const std::string& Token) {
    lock_ = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ < 0) Fail("open", lockPath_);
    long long deadline = NowMs() + answerMs_;
    const std::string request = RequestFor(Token);
    for (;;) {
        if (flock(lock_, LOCK_EX | LOCK_NB) == 0) {
            onShow_ = std::move(OnShow);
            onError_ = std::move(OnError);
            Listen();
            return true;
        }
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) Fail("lock", lockPath_);
        if (Ask(deadline, request) == Asked::Answered) return false;
        // The copy that holds the lock is starting and not listening yet,
        // or is ending: try again until it answers or lets go.
        if (NowMs() >= deadline)
            throw Exception("Another copy of this program is running but does not answer (" + socketPath_ + ")");
        g_usleep(20 * 1000);
    }
}

SingleInstance::Asked SingleInstance::Ask(long long Deadline, const std::string& Line) {
    Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0) Fail("create a socket for", socketPath_);
    if (std::optional<Asked> refused = Connect(fd.Get(), Deadline)) return *refused;
    // In a folder others may write to, someone else's program could answer
    // for ours: only one of this user's is believed.
    if (PeerUid(fd.Get(), socketPath_) != geteuid())
        throw Exception("Cannot use " + socketPath_ + ": it belongs to a program of another user");
    if (send(fd.Get(), Line.data(), Line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(Line.size())) {
        if (errno == EPIPE || errno == ECONNRESET) return Asked::NobodyListens;
        // The request is smaller than any socket buffer.
        Fail("send to", socketPath_);
    }
    return ReadAnswer(fd.Get(), Deadline);
}

std::optional<SingleInstance::Asked> SingleInstance::Connect(int Socket, long long Deadline) {
    // Every step waits no longer than the deadline, connecting too: a copy
    // that is stopped accepts nothing, and once its queue of connections is
    // full a blocking connect would wait for as long as it stays stopped.
    sockaddr_un address = Address(socketPath_);
    if (connect(Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return std::nullopt;
    if (errno == ENOENT || errno == ECONNREFUSED) return Asked::NobodyListens;
    // Its queue is full: ask again, until the deadline.
    if (errno == EAGAIN) return Asked::Busy;
    if (errno != EINPROGRESS && errno != EINTR) Fail("connect to", socketPath_);
    if (!WaitFor(Socket, POLLOUT, Deadline, socketPath_)) return Asked::Busy;
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(Socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) Fail("connect to", socketPath_);
    if (error == ECONNREFUSED || error == ENOENT) return Asked::NobodyListens;
    if (error != 0) {
        errno = error;
        Fail("connect to", socketPath_);
    }
    return std::nullopt;
}

SingleInstance::Asked SingleInstance::ReadAnswer(int Socket, long long Deadline) {
    std::string reply;
    while (reply.find('\n') == std::string::npos) {
        if (!WaitFor(Socket, POLLIN, Deadline, socketPath_))
            throw Exception("Another copy of this program is running but does not answer (" + socketPath_ + ")");
        char buffer[64];
        ssize_t n = read(Socket, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // It ended before it answered, or could not take this start now:
        // whoever holds the lock next answers, or this one when it can.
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
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Short of descriptors or memory for now: the socket stays,
                // and accepting goes on in a moment rather than spin.
                PauseAccepting();
                return;
            }
            Fail("accept on", socketPath_);
        }
        // More than a few later starts at once is not a person starting the
        // program: refused, as is a client of another user (who cannot ask
        // our copy to do anything). A start refused asks again.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (clients_.size() >= MaxPending || getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            peer.uid != geteuid()) {
            close(client);
            continue;
        }
        Client& pending = clients_[client];
        pending.Watch = g_unix_fd_add(client, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnRequest, this);
        pending.Expiry = g_timeout_add_full(G_PRIORITY_DEFAULT, PendingMs, OnExpired, new Pending{this, client},
                                            [](gpointer Data) { delete static_cast<Pending*>(Data); });
    }
}

void SingleInstance::PauseAccepting() {
    if (listenWatch_) g_source_remove(listenWatch_);
    listenWatch_ = 0;
    if (!pauseTimer_) pauseTimer_ = g_timeout_add(AcceptPauseMs, OnPauseOver, this);
}

gboolean SingleInstance::OnPauseOver(gpointer Self) {
    auto* self = static_cast<SingleInstance*>(Self);
    self->pauseTimer_ = 0;
    if (self->listener_ >= 0 && !self->listenWatch_)
        self->listenWatch_ = g_unix_fd_add(self->listener_, G_IO_IN, OnConnect, self);
    return G_SOURCE_REMOVE;
}

gboolean SingleInstance::OnExpired(gpointer Data) {
    // A client that has not asked in time: closed, so that it holds no slot.
    auto* pending = static_cast<Pending*>(Data);
    auto it = pending->Self->clients_.find(pending->Client);
    if (it != pending->Self->clients_.end()) {
        it->second.Expiry = 0;  // this source ends with the return
        g_source_remove(it->second.Watch);
        pending->Self->Close(pending->Client);
    }
    return G_SOURCE_REMOVE;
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
    std::optional<std::string> token = TokenOf(text);
    bool show = token.has_value();
    // The answer first: the later copy may end while this one shows itself,
    // and a box this one shows must not keep it waiting.
    // A copy that has gone needs no answer; one that waits and sees the
    // socket close without one asks again. A failed send needs no more.
    if (show) (void)send(Client, Answer, sizeof Answer - 1, MSG_NOSIGNAL);
    Close(Client);
    if (show && onShow_) onShow_(*token);
    return false;
}

void SingleInstance::Close(int Client) {
    auto it = clients_.find(Client);
    if (it != clients_.end() && it->second.Expiry) g_source_remove(it->second.Expiry);
    clients_.erase(Client);
    close(Client);
}

}  // namespace gtkb
