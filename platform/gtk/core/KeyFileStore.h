#ifndef PLATFORM_GTK_CORE_KEYFILESTORE_H
#define PLATFORM_GTK_CORE_KEYFILESTORE_H

#include <memory>
#include <string>

#include "Backend.h"

namespace gtkb {

// The settings store where there is no registry: one GLib key file, one group
// per key path (the path itself is the group name) and one entry per value,
// written as a decimal signed 32-bit integer.
//
// One open key is one save: its first write re-reads the file, makes sure it
// may be replaced and writes the whole new text to a file beside it, each
// further write rewrites that file, and closing the key renames it over the
// settings file. A crash at any moment leaves the old values or the new ones,
// never a mix; a key destroyed without Close leaves the file as it was.
// Only the lines of the values written change, a byte-order mark included.
//
// A settings file that is a symbolic link is replaced where the link points,
// and the link stays. A link that points nowhere is created at its target,
// whose folder must exist (only the program's own folder is created).
//
// A file that exists but cannot be parsed is never overwritten: its keys
// open, every read of them reports the wrong type and every write fails, so
// the user is told and the file stays for them to repair or remove. A file
// that exists but cannot be read at all (a link loop, no permission) opens
// the same way and reports its values as missing. A file the user may not
// write (made read-only, say) fails the first write and is left alone.
class KeyFileStore {
public:
    explicit KeyFileStore(std::string File) : file_(std::move(File)) {}

    // Without CanCreate, null unless the group exists. With it, the group is
    // created in memory and reaches the file when the key is closed.
    std::unique_ptr<RegKeyPeer> Open(const std::string& Path, bool CanCreate) const;

    // <user config dir>/<Folder>/settings.ini, where the user config dir is
    // $XDG_CONFIG_HOME if that is an absolute path, else ~/.config: the XDG
    // base directory rules ignore a relative one, which would make the
    // settings follow the current folder.
    static std::string DefaultFile(const std::string& Folder);

private:
    std::string file_;
};

}  // namespace gtkb

#endif
