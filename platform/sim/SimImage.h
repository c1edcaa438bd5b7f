#ifndef PLATFORM_SIM_SIMIMAGE_H
#define PLATFORM_SIM_SIMIMAGE_H

#include "SimControl.h"

class TImage;

namespace sim {

// A picture is shown when it is a whole .ico file: a header, its
// directory, and every picture the directory lists within the file. That
// is as far as a window system reads before it decodes one.
class SimImage : public SimPeer<ImagePeer> {
public:
    explicit SimImage(const TImage& Image);
    bool SetPicture(const TIcon& Picture, bool Stretch) override;
};

}  // namespace sim

#endif
