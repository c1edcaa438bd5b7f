#ifndef PLATFORM_GTK_TEXTFIT_H
#define PLATFORM_GTK_TEXTFIT_H

#include <string>

#include <gtk/gtk.h>

#include "Types.h"

namespace gtkb {

// Shrinks the font of Label, which shows Text in Font in Window, until the
// text fits Width pixels: the layout's face may be missing and its stand-in
// wider. It never goes below a readable share of the layout's size.
void FitText(GtkWidget* Label, const std::string& Text, int Width, const TFont& Font, GtkWidget* Window);

}  // namespace gtkb

#endif
