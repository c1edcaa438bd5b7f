#include "Intervals.h"
#include "Layouts.h"

namespace forms {

const TFormLayout<TIntervalsDlg>& IntervalsLayout() {
    static const TFormLayout<TIntervalsDlg> layout{
        .ClassName = "TIntervalsDlg",
        .Name = "IntervalsDlg",
        .Form = {.Left = 245, .Top = 108, .ClientWidth = 257, .ClientHeight = 176,
                 .Caption = "Intervals",
                 .BorderStyle = bsDialog,
                 .BorderIcons = biSystemMenu,
                 .Position = poScreenCenter,
                 .ParentFont = true},
        .Components = {
            {.ClassName = "TButton", VELK_FIELD(TIntervalsDlg, OKBtn), .Bounds = {47, 140, 75, 25},
             .Props = {.Caption = "OK", .TabOrder = 0, .ModalResult = mrOk, .Default = true},
             .OnClick = &TIntervalsDlg::OKBtnClick},
            {.ClassName = "TButton", VELK_FIELD(TIntervalsDlg, CancelBtn), .Bounds = {143, 140, 75, 25},
             .Props = {.Caption = "Cancel", .TabOrder = 1, .ModalResult = mrCancel, .Cancel = true}},
            {.ClassName = "TBevel", VELK_FIELD(TIntervalsDlg, Bevel1), .Bounds = {8, 8, 241, 121},
             .Props = {.Shape = bsFrame}},
            {.ClassName = "TRadioGroup", VELK_FIELD(TIntervalsDlg, RadioGroupMP), .Bounds = {24, 16, 97, 97},
             .Props = {.Caption = "Micro-pause (mins)", .TabOrder = 2, .Items = {"3", "4", "5", "6"}, .ItemIndex = 0}},
            {.ClassName = "TRadioGroup", VELK_FIELD(TIntervalsDlg, RadioGroupRB), .Bounds = {128, 16, 105, 97},
             .Props = {.Caption = "Rest break (mins)", .TabOrder = 3, .Items = {"30", "40", "50", "60"}, .ItemIndex = 0}},
        },
        .OnCreate = &TIntervalsDlg::FormCreate};
    return layout;
}

}  // namespace forms
