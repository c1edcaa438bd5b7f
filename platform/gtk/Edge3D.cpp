#include "Edge3D.h"

namespace gtkb {

void Edge3D(cairo_t* cr, double x, double y, double w, double h, double tl, double br) {
    if (w < 1 || h < 1) return;
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, tl, tl, tl);
    cairo_move_to(cr, x + 0.5, y + h - 1);
    cairo_line_to(cr, x + 0.5, y + 0.5);
    cairo_line_to(cr, x + w - 1, y + 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, br, br, br);
    cairo_move_to(cr, x + w - 0.5, y);
    cairo_line_to(cr, x + w - 0.5, y + h - 0.5);
    cairo_line_to(cr, x, y + h - 0.5);
    cairo_stroke(cr);
}

void Line(cairo_t* cr, double y, double w, double grey) {
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_move_to(cr, 0, y + 0.5);
    cairo_line_to(cr, w, y + 0.5);
    cairo_stroke(cr);
}

}  // namespace gtkb
