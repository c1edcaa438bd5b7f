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

// The two halves of FitText: the size in pixels at which Text fits, and
// showing Label at a size (the layout's own when Size is not below it).
double FittingSize(const std::string& Text, int Width, const TFont& Font, GtkWidget* Window);
void ShowAtSize(GtkWidget* Label, double Size, const TFont& Font);

}  // namespace gtkb

#endif
