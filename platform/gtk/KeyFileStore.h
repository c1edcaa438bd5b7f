#ifndef PLATFORM_GTK_KEYFILESTORE_H
#define PLATFORM_GTK_KEYFILESTORE_H

#include <memory>
#include <string>

#include "Backend.h"

namespace gtkb {

// The settings store where there is no registry: one GLib key file, one group
// per key path (the path itself is the group name) and one entry per value,
// written as a decimal signed 32-bit integer.
//
// A file that exists but cannot be parsed is never overwritten: its keys
// open, every read of them reports the wrong type and every write fails, so
// the user is told and the file stays for them to repair or remove. A file
// that exists but cannot be read at all opens the same way and reports its
// values as missing.
class KeyFileStore {
public:
    explicit KeyFileStore(std::string File) : file_(std::move(File)) {}

    // Without CanCreate, null unless the group exists. With it, the group is
    // created in memory and reaches the file with the first write.
    std::unique_ptr<RegKeyPeer> Open(const std::string& Path, bool CanCreate) const;

    // <user config dir>/<Folder>/settings.ini
    static std::string DefaultFile(const std::string& Folder);

private:
    std::string file_;
};

}  // namespace gtkb

#endif
