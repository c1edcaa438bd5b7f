/*
 * Wraps the calls the one-copy lock makes on its socket, so that a failed call becomes an
 * Exception with errno's text and a wait is held to one absolute deadline.
 */
#include "SocketCalls.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <glib.h>

#include "Exception.h"

namespace gtkb {

void Fail(const std::string& What, const std::string& Path) {
    throw Exception("Cannot " + What + " " + Path + ": " + std::strerror(errno));
}

Fd::~Fd() {
    if (fd_ >= 0) close(fd_);
}

sockaddr_un Address(const std::string& Path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The count takes in the terminating zero, so Path must be shorter than sun_path;
    // SingleInstance's constructor refuses longer ones.
    std::memcpy(address.sun_path, Path.c_str(), Path.size() + 1);
    return address;
}

long long NowMs() { return g_get_monotonic_time() / 1000; }

uid_t PeerUid(int Socket, const std::string& Path) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(Socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) Fail("read who answers on", Path);
    return peer.uid;
}

bool WaitFor(int Socket, short Events, long long Deadline, const std::string& Path) {
    for (;;) {
        pollfd p{Socket, Events, 0};
        // Worked out afresh each round, so signals cannot stretch the wait; once the deadline has
        // come, poll is skipped.
        long long left = Deadline - NowMs();
        int ready = left > 0 ? poll(&p, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) Fail("wait for an answer on", Path);
        return ready > 0;
    }
}

}  // namespace gtkb
