#include "TRegistry.h"

#include "Backend.h"
#include "Exception.h"
#include "TApplication.h"

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() {
    // A destructor cannot raise, and the program deletes its accessor without
    // closing the key first: a save that fails only as the key closes is shown
    // the way an error raised in a handler is, rather than lost.
    try {
        CloseKey();
    } catch (const Exception& e) {
        if (Application) Application->ShowException(&e);
    }
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
    std::string path = Key;
    while (!path.empty() && path.front() == '\\') path.erase(0, 1);
    CloseKey();
    auto key = CurrentBackend().OpenRegistryKey(RootKey, path, CanCreate);
    if (!key) return false;
    key_ = std::move(key);
    return true;
}

void TRegistry::CloseKey() {
    std::unique_ptr<RegKeyPeer> key = std::move(key_);
    std::string written = std::move(firstWritten_);
    firstWritten_.clear();
    // A store that commits a save as its key closes fails it as a whole: the
    // error names the first value, as a save that fails at its first write does.
    if (key && !key->Close()) throw ERegistryException(Format("Failed to set data for '%s'", written));
}

int TRegistry::ReadInteger(const std::string& Name) {
    std::int32_t value = 0;
    TReadStatus status = key_ ? key_->ReadInteger(Name, value) : TReadStatus::Missing;
    if (status == TReadStatus::Missing) throw ERegistryException(Format("Failed to get data for '%s'", Name));
    if (status == TReadStatus::WrongType) throw ERegistryException(Format("Invalid data type for '%s'", Name));
    return value;
}

void TRegistry::WriteInteger(const std::string& Name, int Value) {
    if (!key_ || !key_->WriteInteger(Name, Value))
        throw ERegistryException(Format("Failed to set data for '%s'", Name));
    if (firstWritten_.empty()) firstWritten_ = Name;
}
