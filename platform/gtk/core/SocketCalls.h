#ifndef PLATFORM_GTK_CORE_SOCKETCALLS_H
#define PLATFORM_GTK_CORE_SOCKETCALLS_H

#include <string>

#include <sys/types.h>
#include <sys/un.h>

namespace gtkb {

// The system calls the one-copy lock makes on its socket, each raising
// Exception where it fails.

// Raises "Cannot <What> <Path>: <the system's reason>".
[[noreturn]] void Fail(const std::string& What, const std::string& Path);

// Closes a descriptor when it goes out of scope, unless released.
class Fd {
public:
    explicit Fd(int Value) : fd_(Value) {}
    ~Fd();
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

sockaddr_un Address(const std::string& Path);
// GLib's monotonic clock, in milliseconds.
long long NowMs();
// The user the process at the other end of a connected socket runs as.
uid_t PeerUid(int Socket, const std::string& Path);
// Waits until Socket is ready for Events or the deadline passes; false then.
bool WaitFor(int Socket, short Events, long long Deadline, const std::string& Path);

}  // namespace gtkb

#endif
