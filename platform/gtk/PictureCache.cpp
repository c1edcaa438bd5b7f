#include "PictureCache.h"

#include <cstdlib>
#include <cstring>

#include "Exception.h"
#include "WindowIcons.h"

namespace gtkb {

namespace {

// A PNG file's width, from its header (the IHDR chunk comes first); 0 if
// the file is too short to have one.
int PngWidth(const TIcon& Icon) {
    if (!Icon.Data || Icon.Size < 24) return 0;
    const unsigned char* w = Icon.Data + 16;
    return static_cast<int>(static_cast<unsigned>(w[0]) << 24 | w[1] << 16 | w[2] << 8 | w[3]);
}

// Whether Icon is the icon file the forms show (VelkTime.ico), known by its
// size and digest from the build.
bool IsFormIcon(const TIcon& Icon) {
    if (!Icon.Data || Icon.Size != VELK_FORM_ICON_SIZE) return false;
    gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, Icon.Data, Icon.Size);
    if (!digest) throw Exception("Cannot read the picture's digest");
    bool same = std::strcmp(digest, VELK_FORM_ICON_SHA256) == 0;
    g_free(digest);
    return same;
}

}  // namespace

GdkPixbuf* PictureCache::Decode(const TIcon& Icon) {
    GdkPixbuf* picture = Picture(Icon);
    if (!picture) throw Exception("The program's icon cannot be read");
    return picture;
}

GdkPixbuf* PictureCache::Picture(const TIcon& Icon, int Pixels) {
    // The forms' icon shown at another size than it was drawn for (a
    // scaled screen) is taken from the same picture drawn nearest that
    // size, not blurred up from 32 pixels.
    if (Pixels <= 0 || !IsFormIcon(Icon)) return Picture(Icon);
    // Chosen by the widths their headers give, so that only the one shown
    // is decoded and kept.
    const TIcon* best = nullptr;
    for (std::size_t i = 0; i < WindowIconCount; ++i) {
        const TIcon& icon = WindowIcons[i];
        if (!best || std::abs(PngWidth(icon) - Pixels) <= std::abs(PngWidth(*best) - Pixels)) best = &icon;
    }
    return Decode(*best);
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
