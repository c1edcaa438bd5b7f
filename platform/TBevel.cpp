#include "TBevel.h"

#include "Layout.h"

void TBevel::LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) {
    TControl::LoadLayout(AParent, Bounds, Props);
    if (Props.Shape) Shape = *Props.Shape;
}
