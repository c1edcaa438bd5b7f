#include "Exception.h"

std::string Format(const std::string& Pattern, const std::string& Arg) {
    std::string out = Pattern;
    if (auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, Arg);
    return out;
}
