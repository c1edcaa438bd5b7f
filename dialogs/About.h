#ifndef DIALOGS_ABOUT_H
#define DIALOGS_ABOUT_H

#include "Vcl.h"

// The program's icon, name and version.
class TAboutBox : public TForm {
public:  // bound by the form layout
    TPanel* Panel1 = nullptr;
    TImage* ProgramIcon = nullptr;
    TLabel* ProductName = nullptr;
    TLabel* Version = nullptr;
    TLabel* Copyright = nullptr;
    TButton* OKButton = nullptr;

    explicit TAboutBox(TComponent* Owner);
    const char* ClassName() const override { return "TAboutBox"; }
};

#endif
