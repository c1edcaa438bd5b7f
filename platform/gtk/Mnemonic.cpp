/*
 * Rewrites captions character by character, either into GTK's mnemonic form or into plain text
 * without a mnemonic mark.
 */
#include "Mnemonic.h"

namespace gtkb {

std::string ToMnemonic(const std::string& Caption) {
    std::string out;
    for (std::size_t i = 0; i < Caption.size(); ++i) {
        char c = Caption[i];
        if (c == '&') {
            if (i + 1 < Caption.size() && Caption[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                out += '_';
            }
        } else if (c == '_') {
            // Doubled, since GTK would take a single underscore as a mnemonic mark: "a_b" becomes
            // "a__b".
            out += "__";
        } else {
            out += c;
        }
    }
    return out;
}

std::string WithoutMnemonic(const std::string& Caption) {
    std::string out;
    for (std::size_t i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == '&') {
            // A lone '&' is dropped, even at the end: "&A&&B" gives "A&B".
            if (i + 1 < Caption.size() && Caption[i + 1] == '&') out += '&', ++i;
        } else {
            out += Caption[i];
        }
    }
    return out;
}

}  // namespace gtkb
