#include "Exception.h"

std::string FormatMessage(const std::string& Format, const std::string& Arg) {
    std::string out = Format;
    if (auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, Arg);
    return out;
}
