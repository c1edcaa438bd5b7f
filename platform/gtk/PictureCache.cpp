#include "PictureCache.h"

#include <cstdlib>
#include <cstring>

#include "Exception.h"
#include "WindowIcons.h"

namespace gtkb {

GdkPixbuf* PictureCache::Decode(const TIcon& Icon) {
    GdkPixbuf* picture = Picture(Icon);
    if (!picture) throw Exception("The program's icon cannot be read");
    return picture;
}

GdkPixbuf* PictureCache::Picture(const TIcon& Icon, int Pixels) {
    // The forms' icon shown at another size than it was drawn for (a
    // scaled screen) is taken from the same picture drawn nearest that
    // size, not blurred up from 32 pixels.
    bool formIcon = Icon.Size == FormIcon.Size && std::memcmp(Icon.Data, FormIcon.Data, Icon.Size) == 0;
    if (!formIcon || Pixels <= 0) return Picture(Icon);
    GdkPixbuf* best = nullptr;
    for (std::size_t i = 0; i < WindowIconCount; ++i) {
        GdkPixbuf* picture = Decode(WindowIcons[i]);
        if (!best || std::abs(gdk_pixbuf_get_width(picture) - Pixels) <= std::abs(gdk_pixbuf_get_width(best) - Pixels))
            best = picture;
    }
    return best;
}

GdkPixbuf* PictureCache::Picture(const TIcon& Icon) {
    if (auto it = pictures_.find(&Icon); it != pictures_.end()) return it->second;
    GdkPixbuf* pixbuf = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (Icon.Data && gdk_pixbuf_loader_write(loader, Icon.Data, Icon.Size, nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (pixbuf) g_object_ref(pixbuf);
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    pictures_[&Icon] = pixbuf;
    return pixbuf;
}

}  // namespace gtkb
