#ifndef PLATFORM_GTK_MNEMONIC_H
#define PLATFORM_GTK_MNEMONIC_H

#include <string>

namespace gtkb {

// '&' marks a mnemonic in the layer's captions, '_' in GTK's; "&&" is a
// literal '&'.
std::string ToMnemonic(const std::string& Caption);
std::string WithoutMnemonic(const std::string& Caption);

}  // namespace gtkb

#endif
