#ifndef DIALOGS_INTERVALS_H
#define DIALOGS_INTERVALS_H

#include "Vcl.h"

// Picks the two intervals from fixed choices, in minutes, and hands them to
// the main window on OK.
class TIntervalsDlg : public TForm {
public:  // bound by the form layout
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;
    TBevel* Bevel1 = nullptr;
    TRadioGroup* RadioGroupMP = nullptr;
    TRadioGroup* RadioGroupRB = nullptr;

    void FormCreate(TObject* Sender);
    void OKBtnClick(TObject* Sender);

    explicit TIntervalsDlg(TComponent* Owner);
    const char* ClassName() const override { return "TIntervalsDlg"; }
};

#endif
