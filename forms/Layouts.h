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

// The application icon, compiled in from VelkTime.ico: the clock of
// icons/VelkTime.svg drawn for each size from 16 to 256 pixels.
extern const TIcon AppIcon;

}  // namespace forms

#endif
