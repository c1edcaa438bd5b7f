#ifndef PLATFORM_GTK_CORE_SINGLEINSTANCE_H
#define PLATFORM_GTK_CORE_SINGLEINSTANCE_H

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <glib.h>

namespace gtkb {

// One copy of the program per user and display. The first copy holds an
// flock on a file named by the display in the user's runtime folder and
// listens on a Unix socket beside it; a later copy finds the lock taken,
// asks over the socket for the main window, waits for the answer and ends.
// The kernel drops the lock with the process that held it, so a copy that
// was killed leaves nothing behind that keeps the next one from starting.
// Needs no session bus. Every system call that fails raises Exception.
// Only a copy of the same user is asked or served, and no later start waits
// longer than its deadline, whatever the first copy does.
class SingleInstance {
public:
    // Token is the activation token the later start was launched with
    // (empty if none): the first copy activates its window with it, which a
    // Wayland compositor requires before it brings a window to the front.
    using ShowFn = std::function<void(const std::string& Token)>;
    using ErrorFn = std::function<void(const std::exception&)>;

    // AppId names the files; Display is the display's name as the toolkit
    // gives it (":0", ":0.0", "wayland-0"). AnswerMs bounds the wait for a
    // copy that holds the lock to answer.
    SingleInstance(std::string AppId, const std::string& Display, int AnswerMs = 10000);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this is the first copy: it now listens, and OnShow runs in
    // the main loop for every later start. False when the copy that runs has
    // been asked to show itself and has answered. Errors while listening
    // go to OnError. Token goes with the request of a later start.
    bool Claim(ShowFn OnShow, ErrorFn OnError, const std::string& Token = {});

    // The request a later start sends: "show", with the token after a space
    // when it has one; a token that could not be told apart from the
    // request's own characters is left out.
    static std::string RequestFor(const std::string& Token);
    // The token a request carries; nothing when it is no request.
    static std::optional<std::string> TokenOf(const std::string& Request);

    // $XDG_RUNTIME_DIR, or a private folder in /tmp named by the user id
    // (created 0700 if absent; refused if anyone else could reach it).
    static std::string Folder(const std::string& AppId);
    // The part of the file names that stands for the display.
    static std::string DisplayKey(const std::string& Display);

    const std::string& LockPath() const { return lockPath_; }
    const std::string& SocketPath() const { return socketPath_; }

private:
    enum class Asked { Answered, NobodyListens, Busy };
    Asked Ask(long long Deadline, const std::string& Line);
    // Connects Socket to the copy that runs; an answer when that refuses.
    std::optional<Asked> Connect(int Socket, long long Deadline);
    Asked ReadAnswer(int Socket, long long Deadline);
    void Listen();
    void Accept();
    void PauseAccepting();
    bool Serve(int Client);
    void Close(int Client);
    void Stop();

    static gboolean OnConnect(gint Fd, GIOCondition Condition, gpointer Self);
    static gboolean OnRequest(gint Fd, GIOCondition Condition, gpointer Self);
    static gboolean OnExpired(gpointer Pending);
    static gboolean OnPauseOver(gpointer Self);

    std::string appId_;
    std::string lockPath_;
    std::string socketPath_;
    int answerMs_;
    int lock_ = -1;
    int listener_ = -1;
    guint listenWatch_ = 0;
    guint pauseTimer_ = 0;
    struct Client {
        guint Watch = 0;
        guint Expiry = 0;  // closes it if it has not asked in time
        std::string Text;
    };
    struct Pending {
        SingleInstance* Self;
        int Client;
    };
    std::map<int, Client> clients_;
    ShowFn onShow_;
    ErrorFn onError_;
};

}  // namespace gtkb

#endif
