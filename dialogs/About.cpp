#include "About.h"

#include "Layouts.h"

TAboutBox::TAboutBox(TComponent* Owner) : TForm(Owner) { InitializeComponent(forms::AboutLayout()); }
