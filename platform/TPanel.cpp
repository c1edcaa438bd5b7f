#include "TPanel.h"

#include "Layout.h"

void TPanel::LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) {
    TWinControl::LoadLayout(AParent, Bounds, Props);
    if (Props.BevelInner) BevelInner = *Props.BevelInner;
    if (Props.BevelOuter) BevelOuter = *Props.BevelOuter;
    ParentColor = Props.ParentColor;
}
