#include "Layouts.h"
#include "VelkMain.h"

namespace forms {

const TFormLayout<TMain>& MainLayout() {
    static const TFormLayout<TMain> layout{
        .ClassName = "TMain",
        .Name = "Main",
        .Form = {.Left = 311, .Top = 214, .ClientWidth = 202, .ClientHeight = 161,
                 .Caption = "Velk Timer",
                 .BorderStyle = bsSingle,
                 .BorderIcons = biSystemMenu | biMinimize,
                 .WindowState = wsMinimized,
                 .Font = {"MS Sans Serif", -11},
                 .Menu = "MainMenu"},
        .Components = {
            {.ClassName = "TTimer", VELK_FIELD(TMain, MPTimer), .OnTimer = &TMain::MPTimerTimer},
            {.ClassName = "TProgressBar", VELK_FIELD(TMain, MPProgressBar), .Bounds = {8, 32, 185, 25},
             .Props = {.TabOrder = 0, .Min = 0, .Max = 100}},
            {.ClassName = "TLabel", VELK_FIELD(TMain, Label1), .Bounds = {8, 8, 58, 13},
             .Props = {.Caption = "Micro-pause"}},
            {.ClassName = "TProgressBar", VELK_FIELD(TMain, RBProgressBar), .Bounds = {8, 88, 185, 25},
             .Props = {.TabOrder = 1, .Min = 0, .Max = 100}},
            {.ClassName = "TLabel", VELK_FIELD(TMain, Label2), .Bounds = {8, 64, 52, 13},
             .Props = {.Caption = "Rest break"}},
            {.ClassName = "TTimer", VELK_FIELD(TMain, RBTimer), .OnTimer = &TMain::RBTimerTimer},
            {.ClassName = "TMainMenu", VELK_FIELD(TMain, MainMenu)},
            {.ClassName = "TMenuItem", VELK_FIELD(TMain, Settings), .Parent = "MainMenu",
             .Props = {.Caption = "&Settings"}},
            {.ClassName = "TMenuItem", VELK_FIELD(TMain, SettingsIntervals), .Parent = "Settings",
             .Props = {.Caption = "&Intervals"}, .OnClick = &TMain::SettingsIntervalsClick},
            {.ClassName = "TMenuItem", VELK_FIELD(TMain, Help), .Parent = "MainMenu",
             .Props = {.Caption = "&Help"}},
            {.ClassName = "TMenuItem", VELK_FIELD(TMain, HelpAbout), .Parent = "Help",
             .Props = {.Caption = "&About"}, .OnClick = &TMain::HelpAboutClick},
            {.ClassName = "TButton", VELK_FIELD(TMain, Reset), .Bounds = {56, 128, 89, 25},
             .Props = {.Caption = "Reset", .TabOrder = 2}, .OnClick = &TMain::ResetClick},
            {.ClassName = "TBevel", VELK_FIELD(TMain, Bevel1), .Bounds = {0, 0, 202, 2},
             .Props = {.Align = alTop}},
        }};
    return layout;
}

}  // namespace forms
