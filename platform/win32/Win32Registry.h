#ifndef PLATFORM_WIN32_WIN32REGISTRY_H
#define PLATFORM_WIN32_WIN32REGISTRY_H

#include "Win.h"

#include <memory>
#include <string>

#include "Backend.h"

namespace win32 {

// Opens Path below Root with full access, creating it (non-volatile) when
// CanCreate; null when that fails.
std::unique_ptr<RegKeyPeer> OpenKey(TRootKey Root, const std::string& Path, bool CanCreate);

}  // namespace win32

#endif
