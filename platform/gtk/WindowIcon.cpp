#include "WindowIcon.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include <X11/Xatom.h>
#include <gdk/gdkx.h>

#include "Exception.h"
#include "WindowIcons.h"

namespace gtkb {

namespace {

// Items moved per request: small enough for any X server's request size and
// for malloc to keep no large block, large enough for few round trips.
constexpr long Piece = 8 * 1024;

// The icon as _NET_WM_ICON holds it: for each size, width, height and the
// rows of non-premultiplied ARGB pixels, one per item (a long, to Xlib).
void Append(std::vector<unsigned long>& Out, const TIcon& Icon) {
    // Named as PNG, the loader need not guess the type from the MIME database.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    GdkPixbuf* picture = nullptr;
    if (loader && gdk_pixbuf_loader_write(loader, Icon.Data, Icon.Size, nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr))
        picture = gdk_pixbuf_loader_get_pixbuf(loader);
    else if (loader)
        gdk_pixbuf_loader_close(loader, nullptr);
    bool usable = picture && gdk_pixbuf_get_colorspace(picture) == GDK_COLORSPACE_RGB &&
                  gdk_pixbuf_get_bits_per_sample(picture) == 8 && gdk_pixbuf_get_n_channels(picture) >= 3;
    if (!usable) {
        if (loader) g_object_unref(loader);
        throw Exception("The program's icon cannot be read");
    }
    int w = gdk_pixbuf_get_width(picture), h = gdk_pixbuf_get_height(picture);
    int channels = gdk_pixbuf_get_n_channels(picture), stride = gdk_pixbuf_get_rowstride(picture);
    bool alpha = gdk_pixbuf_get_has_alpha(picture);
    const guchar* pixels = gdk_pixbuf_read_pixels(picture);
    Out.push_back(w);
    Out.push_back(h);
    for (int y = 0; y < h; ++y) {
        const guchar* p = pixels + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < w; ++x, p += channels) {
            unsigned long a = alpha ? p[3] : 0xff;
            Out.push_back(a << 24 | static_cast<unsigned long>(p[0]) << 16 | p[1] << 8 | p[2]);
        }
    }
    g_object_unref(loader);  // and the picture with it
}

// Whether Window has the property at all.
bool Has(Display* X, Window Of, Atom Property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(X, Of, Property, 0, 0, False, XA_CARDINAL, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return status == Success && type == XA_CARDINAL && format == 32;
}

// Decodes the pictures and writes them to each window of To, one size at a
// time.
void Store(Display* X, std::initializer_list<Window> To, Atom Property) {
    for (std::size_t i = 0; i < WindowIconCount; ++i) {
        std::vector<unsigned long> items;
        Append(items, WindowIcons[i]);
        for (std::size_t at = 0; at < items.size(); at += Piece) {
            int n = static_cast<int>(std::min<std::size_t>(Piece, items.size() - at));
            for (Window to : To)
                XChangeProperty(X, to, Property, XA_CARDINAL, 32, i == 0 && at == 0 ? PropModeReplace : PropModeAppend,
                                reinterpret_cast<const unsigned char*>(items.data() + at), n);
        }
    }
}

// Copies the property from one window to another, a piece at a time.
void Copy(Display* X, Window From, Window To, Atom Property) {
    long offset = 0;  // in 32-bit units
    unsigned long after = 0;
    do {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned char* data = nullptr;
        int status = XGetWindowProperty(X, From, Property, offset, Piece, False, XA_CARDINAL, &type, &format, &count,
                                        &after, &data);
        if (status != Success || type != XA_CARDINAL || format != 32 || count == 0) {
            if (data) XFree(data);
            throw Exception("Cannot give the window the program's icon");
        }
        XChangeProperty(X, To, Property, XA_CARDINAL, 32, offset == 0 ? PropModeReplace : PropModeAppend, data,
                        static_cast<int>(count));
        XFree(data);
        offset += static_cast<long>(count);
    } while (after > 0);
}

}  // namespace

void WindowIcon::Give(GtkWidget* Widget) {
    GdkWindow* window = gtk_widget_get_window(Widget);
    if (!window || !GDK_IS_X11_WINDOW(window)) return;
    GdkDisplay* display = gdk_window_get_display(window);
    GdkWindow* leader = gdk_display_get_default_group(display);
    if (!leader) throw Exception("Cannot give the window the program's icon");
    Display* x = gdk_x11_display_get_xdisplay(display);
    Atom property = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_ICON");
    Window from = gdk_x11_window_get_xid(leader);
    gdk_x11_display_error_trap_push(display);
    try {
        // The first window is written as the leader is, not read back.
        Window to = gdk_x11_window_get_xid(window);
        if (Has(x, from, property)) Copy(x, from, to, property);
        else Store(x, {from, to}, property);
    } catch (...) {
        gdk_x11_display_error_trap_pop_ignored(display);
        throw;
    }
    if (gdk_x11_display_error_trap_pop(display)) throw Exception("Cannot give the window the program's icon");
}

}  // namespace gtkb
