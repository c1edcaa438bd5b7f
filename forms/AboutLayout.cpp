#include "About.h"
#include "Identity.h"
#include "Layouts.h"

namespace forms {

const TFormLayout<TAboutBox>& AboutLayout() {
    static const TFormLayout<TAboutBox> layout{
        .ClassName = "TAboutBox",
        .Name = "AboutBox",
        .Form = {.Left = 240, .Top = 223, .ClientWidth = 185, .ClientHeight = 143,
                 .Caption = "About",
                 .BorderStyle = bsDialog,
                 .BorderIcons = biSystemMenu | biMinimize,
                 .Position = poScreenCenter,
                 .Font = {"MS Sans Serif", -11}},
        .Components = {
            {.ClassName = "TPanel", VELK_FIELD(TAboutBox, Panel1), .Bounds = {8, 8, 169, 89},
             .Props = {.TabOrder = 0, .BevelInner = bvRaised, .BevelOuter = bvLowered, .ParentColor = true}},
            {.ClassName = "TImage", VELK_FIELD(TAboutBox, ProgramIcon), .Parent = "Panel1", .Bounds = {8, 8, 33, 33},
             .Props = {.Picture = &AppIcon, .Stretch = true}},
            {.ClassName = "TLabel", VELK_FIELD(TAboutBox, ProductName), .Parent = "Panel1", .Bounds = {56, 8, 45, 13},
             .Props = {.Caption = identity::ProductName}},
            {.ClassName = "TLabel", VELK_FIELD(TAboutBox, Version), .Parent = "Panel1", .Bounds = {56, 32, 59, 13},
             .Props = {.Caption = identity::VersionText}},
            {.ClassName = "TLabel", VELK_FIELD(TAboutBox, Copyright), .Parent = "Panel1", .Bounds = {8, 56, 140, 13},
             .Props = {.Caption = identity::Copyright}},
            {.ClassName = "TButton", VELK_FIELD(TAboutBox, OKButton), .Bounds = {55, 108, 75, 25},
             .Props = {.Caption = "OK", .TabOrder = 1, .ModalResult = mrOk, .Default = true}},
        }};
    return layout;
}

}  // namespace forms
