#include <cstdlib>

#include <malloc.h>

#include <unistd.h>

#include "DisplayBackend.h"
#include "GtkBackend.h"
#include "WinMain.h"

namespace {

// The show command a Windows program gets when started the ordinary way.
constexpr int ShowDefault = 10;

// GLib before 2.76 keeps its small blocks in slabs and per-thread caches of
// its own, which for this program hold some 400 KiB more than malloc does
// for the same objects; later GLib uses malloc alone. It reads the choice
// once, before main runs, so the program starts itself again with it made.
void UseMallocForSmallBlocks(char** Argv) {
    if (!glib_check_version(2, 76, 0) || g_getenv("G_SLICE")) return;  // nothing to change, or the user's choice
    // The program's own file, not /proc/self/exe: the kernel names the
    // process after the file it runs, and ps, pgrep and task lists would
    // call it "exe". A file replaced since it started (an upgrade) is no
    // longer there, and the start goes on without.
    gchar* self = g_file_read_link("/proc/self/exe", nullptr);
    if (!self) return;
    g_setenv("G_SLICE", "always-malloc", TRUE);
    execv(self, Argv);
    // Could not start again: go on as GLib is.
    g_unsetenv("G_SLICE");
    g_free(self);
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
    UseMallocForSmallBlocks(argv);
    // The toolkit's helper threads live for a moment at start-up (font
    // matching); an arena of their own would outlive them, half used.
    mallopt(M_ARENA_MAX, 1);
    // Runs when the main loop first has nothing else to do.
    g_idle_add_full(G_PRIORITY_LOW, ReleaseStartUpMemory, nullptr, nullptr);
    gtkb::DisplayBackend::Choose();
    gtkb::Gtk().SetArgs(argc, argv);
    return WinMain(nullptr, nullptr, const_cast<char*>(""), ShowDefault);
}
