#ifndef PLATFORM_TREGISTRY_H
#define PLATFORM_TREGISTRY_H

#include <memory>
#include <string>

#include "TObject.h"
#include "Types.h"

class RegKeyPeer;

// Reads and writes integer values of one key below RootKey. Failures raise
// ERegistryException naming the value.
class TRegistry : public TObject {
public:
    TRegistry();
    ~TRegistry() override;

    TRootKey RootKey = TRootKey::CurrentUser;

    // Opens Key below the root with full access; with CanCreate a missing
    // key is created. True when the key is now the current key.
    bool OpenKey(const std::string& Key, bool CanCreate);
    // Where a store keeps the writes to a key together, they reach it here
    // (or at destruction); raises "Failed to set data" if that fails.
    void CloseKey();

    int ReadInteger(const std::string& Name);
    void WriteInteger(const std::string& Name, int Value);

private:
    std::unique_ptr<RegKeyPeer> key_;
    std::string firstWritten_;  // named by an error of the commit at close
};

#endif
