#ifndef FORMS_LAYOUTS_H
#define FORMS_LAYOUTS_H

#include "Layout.h"

class TMain;
class TIntervalsDlg;
class TAboutBox;

namespace forms {

const TFormLayout<TMain>& MainLayout();
const TFormLayout<TIntervalsDlg>& IntervalsLayout();
const TFormLayout<TAboutBox>& AboutLayout();

// The application icon (32 x 32, 16 colours), compiled in from VelkTime.ico.
extern const TIcon AppIcon;

}  // namespace forms

#endif
