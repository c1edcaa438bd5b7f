#ifndef PLATFORM_HEADING_H
#define PLATFORM_HEADING_H

class TControl;
class TLabel;

// The label a screen reader names a control without a caption of its own
// by (a progress bar): of the labels beside it in its parent, the nearest
// one above it that overlaps it across, or failing that the nearest one on
// its left on the same line. Null when there is none.
TLabel* HeadingOf(const TControl& Control);

#endif
