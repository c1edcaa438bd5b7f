#ifndef PLATFORM_GTK_PICTURECACHE_H
#define PLATFORM_GTK_PICTURECACHE_H

#include <map>

#include <gtk/gtk.h>

#include "Types.h"

namespace gtkb {

// The pictures compiled into the program that its forms show, each decoded
// once and kept for the process's life. (The windows' icon is WindowIcon's.)
class PictureCache {
public:
    GdkPixbuf* Picture(const TIcon& Icon);  // owned here; null if unreadable
    // The picture to draw Icon with at Pixels device pixels across: the
    // program's own icon comes at the size drawn nearest that.
    GdkPixbuf* Picture(const TIcon& Icon, int Pixels);

private:
    GdkPixbuf* Decode(const TIcon& Icon);  // Picture, or an Exception

    std::map<const TIcon*, GdkPixbuf*> pictures_;
};

}  // namespace gtkb

#endif
