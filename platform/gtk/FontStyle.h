#ifndef PLATFORM_GTK_FONTSTYLE_H
#define PLATFORM_GTK_FONTSTYLE_H

#include <map>
#include <string>

#include <gtk/gtk.h>

#include "Types.h"

namespace gtkb {

// The program's style sheet: compact controls, and one style class per font
// the layouts name, with the face this system draws it with.
class FontStyle {
public:
    // Once GTK is up; Scale is the screen's pixels per layout pixel.
    void Load(double Scale);
    // A style class that gives a window the font, and the font's family
    // and pixel size for measuring text in it.
    std::string Class(const TFont& Font);
    std::string Families(const TFont& Font) const;
    double Pixels(const TFont& Font) const;

private:
    void Reload();

    bool loaded_ = false;
    double scale_ = 1.0;
    GtkCssProvider* css_ = nullptr;
    std::map<std::pair<std::string, int>, std::string> classes_;
    mutable std::map<std::string, std::string> families_;
};

}  // namespace gtkb

#endif
