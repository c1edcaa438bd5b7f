#ifndef PLATFORM_VCL_H
#define PLATFORM_VCL_H

// Everything a form unit uses from the layer.
#include "Constants.h"
#include "Exception.h"
#include "Layout.h"
#include "TApplication.h"
#include "TBevel.h"
#include "TButton.h"
#include "TForm.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TPanel.h"
#include "TProgressBar.h"
#include "TRadioGroup.h"
#include "TRegistry.h"
#include "TTimer.h"

#endif
