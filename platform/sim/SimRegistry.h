#ifndef PLATFORM_SIM_SIMREGISTRY_H
#define PLATFORM_SIM_SIMREGISTRY_H

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "Backend.h"

namespace sim {

// A stored value with its type, as the registry keeps it.
struct RegValue {
    enum Type { Dword, String } Kind = Dword;
    std::uint32_t Number = 0;
    std::string Text;

    static RegValue Dw(std::uint32_t N) { return {Dword, N, {}}; }
    static RegValue Sz(std::string S) { return {String, 0, std::move(S)}; }
    bool operator==(const RegValue&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const RegValue& v) {
        return v.Kind == Dword ? os << "REG_DWORD " << v.Number : os << "REG_SZ \"" << v.Text << '"';
    }
};

// The current user's registry, in memory: keys by path, typed values.
class SimRegistry {
public:
    void Clear();

    void CreateKey(const std::string& Path);
    void DeleteKey(const std::string& Path);
    bool HasKey(const std::string& Path) const;
    void Set(const std::string& Path, const std::string& Name, RegValue Value);
    void Remove(const std::string& Path, const std::string& Name);
    std::optional<RegValue> Get(const std::string& Path, const std::string& Name) const;
    int KeyCount() const { return static_cast<int>(keys_.size()); }

    // While set, creating keys and storing values fail, as on a registry
    // the user may not write.
    bool WritesFail = false;
    // While set, closing a key that was written to fails, as a store that
    // commits a save when its key closes can fail there. The values written
    // stay stored: this registry only reports it.
    bool ClosesFail = false;
    int Writes = 0;

    std::unique_ptr<RegKeyPeer> Open(const std::string& Path, bool CanCreate);

private:
    std::map<std::string, std::map<std::string, RegValue>> keys_;
};

}  // namespace sim

#endif
