#include "SimImage.h"

#include <cstdint>

#include "TImage.h"

namespace sim {

namespace {

std::uint32_t Read(const unsigned char* At, int Bytes) {
    std::uint32_t value = 0;
    for (int i = Bytes - 1; i >= 0; --i) value = value << 8 | At[i];
    return value;
}

bool WholeIcon(const TIcon& Icon) {
    const unsigned char* d = Icon.Data;
    if (!d || Icon.Size < 6 || Read(d, 2) != 0 || Read(d + 2, 2) != 1) return false;
    std::size_t count = Read(d + 4, 2);
    if (count == 0 || 6 + 16 * count > Icon.Size) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* entry = d + 6 + 16 * i;
        std::uint64_t bytes = Read(entry + 8, 4), offset = Read(entry + 12, 4);
        if (bytes == 0 || offset + bytes > Icon.Size) return false;
    }
    return true;
}

}  // namespace

SimImage::SimImage(const TImage& Image) : SimPeer(Image) {}

bool SimImage::SetPicture(const TIcon& Picture, bool) {
    if (!WholeIcon(Picture)) return false;
    State.Picture = &Picture;
    return true;
}

}  // namespace sim
