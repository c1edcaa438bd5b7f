#ifndef PLATFORM_GTK_EDGE3D_H
#define PLATFORM_GTK_EDGE3D_H

#include <cairo.h>

namespace gtkb {

// The greys of a 3D edge.
constexpr double Shadow = 0.5, Highlight = 1.0;

// The classic two-colour edge of a 3D frame: one colour along the top and
// left, the other along the bottom and right.
void Edge3D(cairo_t* Cr, double X, double Y, double W, double H, double TopLeft, double BottomRight);
// A one-pixel horizontal line across W at Y.
void Line(cairo_t* Cr, double Y, double W, double Grey);

}  // namespace gtkb

#endif
