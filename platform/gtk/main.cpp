#include "GtkBackend.h"
#include "WinMain.h"

namespace {
// The show command a Windows program gets when started the ordinary way.
constexpr int ShowDefault = 10;
}  // namespace

int main(int argc, char** argv) {
    gtkb::Gtk().SetArgs(argc, argv);
    return WinMain(nullptr, nullptr, const_cast<char*>(""), ShowDefault);
}
