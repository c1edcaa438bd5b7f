#include "TRegistry.h"

#include "Backend.h"
#include "Exception.h"

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() { CloseKey(); }

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
    std::string path = Key;
    while (!path.empty() && path.front() == '\\') path.erase(0, 1);
    auto key = CurrentBackend().OpenRegistryKey(RootKey, path, CanCreate);
    if (!key) return false;
    key_ = std::move(key);
    return true;
}

void TRegistry::CloseKey() { key_.reset(); }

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
}
