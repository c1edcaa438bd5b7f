#include "TImage.h"

#include "Layout.h"

void TImage::LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) {
    TControl::LoadLayout(AParent, Bounds, Props);
    Picture = Props.Picture;
    Stretch = Props.Stretch;
}
