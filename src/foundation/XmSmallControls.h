#pragma once
// Small descendants of the library's controls, each adding one behaviour.
#include "foundation/XmGroupBoxes.h"
#include "foundation/XmLabel.h"
#include "foundation/XmTabControl.h"
#include "foundation/XmPanel.h"
#include "foundation/XmStatusBar.h"
#include "foundation/XmSizeGrip.h"
#include "foundation/XmDropFiles.h"
#include "foundation/XmGraphics.h"
#include "foundation/XmHotLink.h"
#include "foundation/XmBlending.h"
#include "foundation/XmRichEdit.h"
