#include "KeyFileStore.h"

#include <cerrno>
#include <climits>

#include <glib.h>
#include <glib/gstdio.h>

namespace gtkb {

namespace {

struct KeyFileDeleter {
    void operator()(GKeyFile* f) const { g_key_file_free(f); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileDeleter>;

enum class Loaded { Ok, Absent, Unreadable, Unparsable };

Loaded Load(const std::string& File, KeyFilePtr& Out) {
    Out.reset(g_key_file_new());
    GError* error = nullptr;
    // Comments survive a save, so a user's notes in the file are kept.
    if (g_key_file_load_from_file(Out.get(), File.c_str(), G_KEY_FILE_KEEP_COMMENTS, &error)) return Loaded::Ok;
    Loaded why = Loaded::Unparsable;
    if (error->domain == G_FILE_ERROR) why = error->code == G_FILE_ERROR_NOENT ? Loaded::Absent : Loaded::Unreadable;
    g_error_free(error);
    if (why == Loaded::Absent) Out.reset(g_key_file_new());
    return why;
}

class KeyFileKey : public RegKeyPeer {
public:
    KeyFileKey(std::string File, std::string Group, KeyFilePtr Snapshot, Loaded State)
        : file_(std::move(File)), group_(std::move(Group)), snapshot_(std::move(Snapshot)), state_(State) {}

    TReadStatus ReadInteger(const std::string& Name, std::int32_t& Value) override {
        if (state_ == Loaded::Unparsable) return TReadStatus::WrongType;
        if (state_ != Loaded::Ok) return TReadStatus::Missing;
        gchar* text = g_key_file_get_value(snapshot_.get(), group_.c_str(), Name.c_str(), nullptr);
        if (!text) return TReadStatus::Missing;
        gint64 number = 0;
        bool ok = g_ascii_string_to_signed(text, 10, INT32_MIN, INT32_MAX, &number, nullptr);
        g_free(text);
        if (!ok) return TReadStatus::WrongType;
        Value = static_cast<std::int32_t>(number);
        return TReadStatus::Ok;
    }

    bool WriteInteger(const std::string& Name, std::int32_t Value) override {
        // Read the file again, so that whatever another program or the user
        // changed in it since the key was opened survives this write.
        KeyFilePtr current;
        Loaded state = Load(file_, current);
        if (state != Loaded::Ok && state != Loaded::Absent) return false;
        g_key_file_set_int64(current.get(), group_.c_str(), Name.c_str(), Value);

        gchar* folder = g_path_get_dirname(file_.c_str());
        bool haveFolder = g_mkdir_with_parents(folder, 0700) == 0;
        g_free(folder);
        if (!haveFolder) return false;

        gsize length = 0;
        gchar* data = g_key_file_to_data(current.get(), &length, nullptr);
        // Written beside the file and renamed over it: a crash or a full disk
        // leaves the old file or the new one, never half of one.
        bool ok = g_file_set_contents_full(file_.c_str(), data, static_cast<gssize>(length),
                                           G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
        g_free(data);
        return ok;
    }

private:
    std::string file_, group_;
    KeyFilePtr snapshot_;
    Loaded state_;
};

}  // namespace

std::unique_ptr<RegKeyPeer> KeyFileStore::Open(const std::string& Path, bool CanCreate) const {
    KeyFilePtr file;
    Loaded state = Load(file_, file);
    bool exists = state == Loaded::Ok ? g_key_file_has_group(file.get(), Path.c_str()) : state != Loaded::Absent;
    if (!exists && !CanCreate) return nullptr;
    return std::make_unique<KeyFileKey>(file_, Path, std::move(file), state);
}

std::string KeyFileStore::DefaultFile(const std::string& Folder) {
    gchar* path = g_build_filename(g_get_user_config_dir(), Folder.c_str(), "settings.ini", nullptr);
    std::string result(path);
    g_free(path);
    return result;
}

}  // namespace gtkb
