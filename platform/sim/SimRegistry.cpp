#include "SimRegistry.h"

namespace sim {

namespace {

class SimKey : public RegKeyPeer {
public:
    SimKey(SimRegistry& Registry, std::string Path) : registry_(Registry), path_(std::move(Path)) {}

    TReadStatus ReadInteger(const std::string& Name, std::int32_t& Value) override {
        auto v = registry_.Get(path_, Name);
        if (!v) return TReadStatus::Missing;
        if (v->Kind != RegValue::Dword) return TReadStatus::WrongType;
        Value = static_cast<std::int32_t>(v->Number);
        return TReadStatus::Ok;
    }

    bool WriteInteger(const std::string& Name, std::int32_t Value) override {
        if (registry_.WritesFail || !registry_.HasKey(path_)) return false;
        registry_.Set(path_, Name, RegValue::Dw(static_cast<std::uint32_t>(Value)));
        ++registry_.Writes;
        written_ = true;
        return true;
    }

    bool Close() override { return !(written_ && registry_.ClosesFail); }

private:
    SimRegistry& registry_;
    std::string path_;
    bool written_ = false;
};

}  // namespace

void SimRegistry::Clear() {
    keys_.clear();
    WritesFail = false;
    ClosesFail = false;
    Writes = 0;
}

void SimRegistry::CreateKey(const std::string& Path) { keys_[Path]; }

void SimRegistry::DeleteKey(const std::string& Path) { keys_.erase(Path); }

bool SimRegistry::HasKey(const std::string& Path) const { return keys_.count(Path) != 0; }

void SimRegistry::Set(const std::string& Path, const std::string& Name, RegValue Value) {
    keys_[Path][Name] = std::move(Value);
}

void SimRegistry::Remove(const std::string& Path, const std::string& Name) {
    if (auto k = keys_.find(Path); k != keys_.end()) k->second.erase(Name);
}

std::optional<RegValue> SimRegistry::Get(const std::string& Path, const std::string& Name) const {
    auto k = keys_.find(Path);
    if (k == keys_.end()) return std::nullopt;
    auto v = k->second.find(Name);
    if (v == k->second.end()) return std::nullopt;
    return v->second;
}

std::unique_ptr<RegKeyPeer> SimRegistry::Open(const std::string& Path, bool CanCreate) {
    if (!HasKey(Path)) {
        if (!CanCreate || WritesFail) return nullptr;
        CreateKey(Path);
    }
    return std::make_unique<SimKey>(*this, Path);
}

}  // namespace sim
