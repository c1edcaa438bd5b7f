#include "TImage.h"

#include "Layout.h"

void TImage::LoadLayout(TComponent* AParent, const TBounds& Bounds, const TProps& Props) {
    TControl::LoadLayout(AParent, Bounds, Props);
    Picture = Props.Picture;
    Stretch = Props.Stretch;
}

Exception TImage::Unreadable() const { return Exception("Cannot load the picture of '" + Name + "'"); }

std::unique_ptr<ControlPeer> TImage::MakePeer(FormPeer& Form) {
    std::unique_ptr<ImagePeer> peer = Form.Create(*this);
    if (Picture && !peer->SetPicture(*Picture, Stretch)) throw Unreadable();
    return peer;
}
