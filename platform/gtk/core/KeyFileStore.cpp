#include "KeyFileStore.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <glib/gstdio.h>

#include "KeyFileText.h"

namespace gtkb {

namespace {

enum class Loaded { Ok, Absent, Unreadable, Unparsable };

std::string Owned(gchar* Text) {
    std::string result(Text);
    g_free(Text);
    return result;
}

// Reads the whole file, whatever its size. Only a regular file is read: what
// else a path may end at (a FIFO, whose open would wait for a writer; a
// device such as /dev/zero, which never ends; a socket or a folder) counts
// as a file that cannot be read, so that it is neither waited on nor read
// without bound, nor ever written through.
Loaded Load(const std::string& File, KeyFileText& Out) {
    Out = KeyFileText();
    int fd = open(File.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? Loaded::Absent : Loaded::Unreadable;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Loaded::Unreadable;
    }
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return Loaded::Unreadable;
        }
        if (n == 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    Out = KeyFileText(std::move(data));
    return Out.Parses() ? Loaded::Ok : Loaded::Unparsable;
}

// The file a save replaces: the settings file, or what its chain of links
// ends at. Empty when the chain does not end (a loop) or cannot be read.
std::string Target(const std::string& File) {
    std::string path = File;
    for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit
        GError* error = nullptr;
        gchar* link = g_file_read_link(path.c_str(), &error);
        if (!link) {
            // Not a link, or nothing there: this is the file.
            bool end = error->code == G_FILE_ERROR_INVAL || error->code == G_FILE_ERROR_NOENT;
            g_error_free(error);
            return end ? path : std::string();
        }
        std::string next = Owned(link);
        path = g_path_is_absolute(next.c_str()) ? next : Owned(g_path_get_dirname(path.c_str())) + "/" + next;
    }
    return {};
}

// What mkstemp makes of "<file>.XXXXXX".
bool IsTempOf(const std::string& Name, const std::string& Base) {
    if (Name.size() != Base.size() + 7 || Name.compare(0, Base.size(), Base) != 0 || Name[Base.size()] != '.')
        return false;
    for (std::size_t i = Base.size() + 1; i < Name.size(); ++i)
        if (!g_ascii_isalnum(Name[i])) return false;
    return true;
}

// Removes what saves that were killed left beside the file. A save in
// progress holds a lock on its file, so that of another copy of the program
// is left alone. Tidying only: a file that cannot be removed is left, and
// the save goes on.
void RemoveLeftovers(const std::string& Folder, const std::string& Base) {
    GDir* dir = g_dir_open(Folder.c_str(), 0, nullptr);
    if (!dir) return;
    while (const gchar* name = g_dir_read_name(dir)) {
        if (!IsTempOf(name, Base)) continue;
        std::string path = Folder + "/" + name;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat opened {}, named {};
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            unlink(path.c_str());
        close(fd);
    }
    g_dir_close(dir);
}

class KeyFileKey : public RegKeyPeer {
public:
    KeyFileKey(std::string File, std::string Group, KeyFileText Snapshot, Loaded State)
        : file_(std::move(File)), group_(std::move(Group)), text_(std::move(Snapshot)), state_(State) {}

    ~KeyFileKey() override {
        Discard();
        // A large file's text and its parse are freed between blocks still
        // in use, where malloc would keep them for the rest of the run. (The
        // text is moved out, since assigning an empty one keeps the buffer.)
        { KeyFileText gone = std::move(text_); }
        malloc_trim(0);
    }

    TReadStatus ReadInteger(const std::string& Name, std::int32_t& Value) override {
        if (state_ == Loaded::Unparsable) return TReadStatus::WrongType;
        if (state_ != Loaded::Ok && state_ != Loaded::Absent) return TReadStatus::Missing;
        std::optional<std::string> text = text_.Value(group_, Name);
        if (!text) return TReadStatus::Missing;
        // Blanks after the number are as invisible in an editor as those
        // before it, which the key file already drops; so is a carriage
        // return that ends the file.
        std::size_t end = text->find_last_not_of(" \t\r");
        text->erase(end == std::string::npos ? 0 : end + 1);
        gint64 number = 0;
        if (!g_ascii_string_to_signed(text->c_str(), 10, INT32_MIN, INT32_MAX, &number, nullptr))
            return TReadStatus::WrongType;
        Value = static_cast<std::int32_t>(number);
        return TReadStatus::Ok;
    }

    bool WriteInteger(const std::string& Name, std::int32_t Value) override {
        if (failed_) return false;
        if (fd_ < 0 && !Begin()) {
            Discard();
            failed_ = true;
            return false;
        }
        text_.Set(group_, Name, std::to_string(Value));
        if (!WriteTemp()) {
            Discard();
            failed_ = true;
            return false;
        }
        return true;
    }

    bool Close() override {
        if (fd_ < 0) return true;  // nothing written, or a failed write already said so
        if (g_rename(temp_.c_str(), target_.c_str()) != 0) {
            Discard();
            return false;
        }
        temp_.clear();
        // The text was made durable by fsync before the rename; closing has
        // nothing left to fail.
        close(fd_);
        fd_ = -1;
        return true;
    }

private:
    // The first write: checks that the file may be replaced and makes the
    // file the new text goes to, beside the one it replaces.
    bool Begin() {
        if (g_mkdir_with_parents(Owned(g_path_get_dirname(file_.c_str())).c_str(), 0700) != 0) return false;
        target_ = Target(file_);
        if (target_.empty()) return false;
        // Read again, so that whatever another program or the user changed
        // since the key was opened survives this save.
        state_ = Load(target_, text_);
        if (state_ != Loaded::Ok && state_ != Loaded::Absent) return false;
        struct stat old {};
        bool exists = state_ == Loaded::Ok;
        if (exists && (stat(target_.c_str(), &old) != 0 || access(target_.c_str(), W_OK) != 0)) return false;

        std::string folder = Owned(g_path_get_dirname(target_.c_str()));
        std::string base = Owned(g_path_get_basename(target_.c_str()));
        RemoveLeftovers(folder, base);
        std::string temp = folder + "/" + base + ".XXXXXX";
        fd_ = g_mkstemp_full(temp.data(), O_RDWR | O_CLOEXEC, 0600);
        if (fd_ < 0) return false;
        temp_ = temp;
        struct stat made {};
        if (flock(fd_, LOCK_EX | LOCK_NB) != 0 || fstat(fd_, &made) != 0) return false;
        // The replacement keeps the owner and the mode of the file it replaces.
        if (exists && (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
            fchown(fd_, old.st_uid, old.st_gid) != 0)
            return false;
        if (exists && fchmod(fd_, old.st_mode & 07777) != 0) return false;
        return true;
    }

    bool WriteTemp() {
        const std::string& text = text_.Text();
        if (ftruncate(fd_, 0) != 0) return false;
        for (std::size_t done = 0; done < text.size();) {
            ssize_t n = pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        // On the disk before it can be renamed over the old file, so that a
        // power loss cannot leave an empty file in its place.
        return fsync(fd_) == 0;
    }

    // Drops an unfinished save: the file it would have replaced stays. A
    // temporary file that cannot be removed now is by the next save.
    void Discard() {
        if (!temp_.empty()) g_unlink(temp_.c_str());
        temp_.clear();
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    std::string file_, group_;
    KeyFileText text_;
    Loaded state_;
    std::string target_, temp_;
    int fd_ = -1;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<RegKeyPeer> KeyFileStore::Open(const std::string& Path, bool CanCreate) const {
    KeyFileText text;
    Loaded state = Load(file_, text);
    bool exists = state == Loaded::Ok ? text.HasGroup(Path) : state != Loaded::Absent;
    if (!exists && !CanCreate) return nullptr;
    return std::make_unique<KeyFileKey>(file_, Path, std::move(text), state);
}

std::string KeyFileStore::DefaultFile(const std::string& Folder) {
    const gchar* config = g_getenv("XDG_CONFIG_HOME");
    std::string base = config && g_path_is_absolute(config) ? std::string(config)
                                                              : Owned(g_build_filename(g_get_home_dir(), ".config", nullptr));
    return Owned(g_build_filename(base.c_str(), Folder.c_str(), "settings.ini", nullptr));
}

}  // namespace gtkb
