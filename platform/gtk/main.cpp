#include <cstdlib>
#include <cstring>

#include <malloc.h>

#include <gio/gio.h>

#include "DisplayBackend.h"
#include "GtkBackend.h"
#include "WinMain.h"

namespace {

// The show command a Windows program gets when started the ordinary way.
constexpr int ShowDefault = 10;

// GLib before 2.76 keeps its small blocks in slabs and per-thread caches of
// its own, which for this program hold some 400 KiB more than malloc does
// for the same objects; later GLib uses malloc alone. GLib makes the choice
// when it first hands out a small block, which the libraries' initializers
// already do, so it is made before any of them runs: the executable's
// pre-initializers run first, once the libraries are loaded. (Restarting the
// program with G_SLICE set would cost a second start-up.)
void UseMallocForSmallBlocks(int, char**, char** Env) {
    for (char** e = Env; e && *e; ++e)
        if (std::strncmp(*e, "G_SLICE=", 8) == 0) return;  // the user's choice
    if (glib_check_version(2, 76, 0)) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS  // no other way to choose without the environment
        g_slice_set_config(G_SLICE_CONFIG_ALWAYS_MALLOC, TRUE);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
}
[[gnu::section(".preinit_array"), gnu::used]] void (*const UseMallocForSmallBlocksFirst)(int, char**, char**) =
    UseMallocForSmallBlocks;

// The program opens no file but local ones, while GIO would load its module
// for remote files and start that module's daemon over the session bus, with
// two threads and half a megabyte more. GIO reads the choice on the first
// use of its file system, made here; the variable is then taken out again,
// so that no program started from this one inherits it.
//
// Even so, GIO loads every module that offers a file system before it picks
// the one asked for by name: the one for remote files and its library, some
// 450 KiB resident all day and never called. So its modules folder is read
// only once the choice is made: GIO first looks into no folder, and then
// learns of the modules there as it would have, each loaded when something
// asks for what it offers (a settings store, a volume monitor).
void UseLocalFilesOnly() {
    if (g_getenv("GIO_USE_VFS")) {  // the user's choice
        g_vfs_get_default();
        return;
    }
    const bool modules = !g_getenv("GIO_MODULE_DIR");  // else the user's choice too
    g_setenv("GIO_USE_VFS", "local", TRUE);
    if (modules) g_setenv("GIO_MODULE_DIR", "", TRUE);
    g_vfs_get_default();
    g_unsetenv("GIO_USE_VFS");
    if (modules) {
        g_unsetenv("GIO_MODULE_DIR");
        g_io_modules_scan_all_in_directory(VELK_GIO_MODULE_DIR);
    }
}

// Start-up frees much of what it allocated (the theme's parse, font matching)
// between blocks still in use, where malloc keeps it; once start-up is over
// the free pages go back to the system. Once is enough: idle, the program
// allocates next to nothing.
gboolean ReleaseStartUpMemory(gpointer) {
    malloc_trim(0);
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    UseLocalFilesOnly();
    // The toolkit's helper threads live for a moment at start-up (font
    // matching); an arena of their own would outlive them, half used.
    mallopt(M_ARENA_MAX, 1);
    // Runs when the main loop first has nothing else to do.
    g_idle_add_full(G_PRIORITY_LOW, ReleaseStartUpMemory, nullptr, nullptr);
    gtkb::DisplayBackend::Choose();
    gtkb::Gtk().SetArgs(argc, argv);
    return WinMain(nullptr, nullptr, const_cast<char*>(""), ShowDefault);
}
