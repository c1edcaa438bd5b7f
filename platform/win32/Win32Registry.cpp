/*
 * Keeps 32-bit integers in the Windows registry. OpenKey turns a root and path into an open key
 * handle and hands it to a Win32Key, which reads and writes values through it and closes it when
 * destroyed. A registry call that fails is reported as null, a status or false, without its error
 * code.
 */
#include "Win32Registry.h"

namespace win32 {

namespace {

HKEY RootHandle(TRootKey Root) {
    switch (Root) {
    case TRootKey::CurrentUser: return HKEY_CURRENT_USER;
    }
    return HKEY_CURRENT_USER;
}

class Win32Key : public RegKeyPeer {
public:
    explicit Win32Key(HKEY Key) : key_(Key) {}
    // Closing is enough: the registry writes its keys back on its own.
    ~Win32Key() override { RegCloseKey(key_); }

    // Value is left untouched unless the result is Ok.
    TReadStatus ReadInteger(const std::string& Name, std::int32_t& Value) override {
        std::wstring name = Wide(Name);
        DWORD type = 0, size = 0;
        LONG rc = RegQueryValueExW(key_, name.c_str(), nullptr, &type, nullptr, &size);
        if (rc != ERROR_SUCCESS) return TReadStatus::Missing;
        if (type != REG_DWORD || size != sizeof(DWORD)) return TReadStatus::WrongType;
        DWORD data = 0;
        size = sizeof data;
        // Another process may change the value between the two queries, so type and size are
        // checked again; data grown past four bytes fails this call and counts as Missing.
        rc = RegQueryValueExW(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
        if (rc != ERROR_SUCCESS) return TReadStatus::Missing;
        if (type != REG_DWORD || size != sizeof(DWORD)) return TReadStatus::WrongType;
        Value = static_cast<std::int32_t>(data);
        return TReadStatus::Ok;
    }

    bool WriteInteger(const std::string& Name, std::int32_t Value) override {
        // The bits are kept: -1 is stored as 0xFFFFFFFF, which ReadInteger casts back to -1.
        DWORD data = static_cast<DWORD>(Value);
        return RegSetValueExW(key_, Wide(Name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                              sizeof data) == ERROR_SUCCESS;
    }

private:
    HKEY key_;
};

}  // namespace

std::unique_ptr<RegKeyPeer> OpenKey(TRootKey Root, const std::string& Path, bool CanCreate) {
    HKEY key = nullptr;
    std::wstring path = Wide(Path);
    LONG rc = CanCreate ? RegCreateKeyExW(RootHandle(Root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_ALL_ACCESS, nullptr, &key, nullptr)
                        : RegOpenKeyExW(RootHandle(Root), path.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (rc != ERROR_SUCCESS) return nullptr;
    return std::make_unique<Win32Key>(key);
}

}  // namespace win32
