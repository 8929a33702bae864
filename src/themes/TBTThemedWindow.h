#pragma once
// What the themed toolbar, tool window and dockable panel share: answers to
// the theme layer's queries, the floating frame's border from the theme, the
// colour handed down to child controls, and the device context of a docked
// frame prepared for painting.
#include <windows.h>

#include <functional>

#include "gui/Controls.h"
#include "gui/MessageDispatch.h"
#include "toolbar/TBTypes.h"

// MSG_QUERYVIEWTYPE (the view type) and MSG_QUERYCOLOR (the effective colour
// in WParam, 1 in Result); false for any other message.
bool AnswerThemeQuery(TMessage& Message, int ViewType, TColor EffectiveColor);
// The border of the floating frame: the theme's view border for the view type
// with vtFloating added. False without an active theme.
bool ThemedFloatingBorder(int ViewType, TPoint& Border);
// CM_PARENTCOLORCHANGED (1, Color) to the control.
void SendParentColor(TControl* Control, TColor Color);
void SendParentColorToChildren(TWinControl* Window, TColor Color);
// Paints a docked window's non-client area: on ADC when DrawToDC, else on
// the window's DC limited to the update region Clip with ClientArea (window
// coordinates, from the window rectangle) left out. Paint gets the DC and
// the whole window rectangle from (0, 0). False when no DC could be had.
bool PaintThemedDockedFrame(TWinControl* Window, bool DrawToDC, HDC ADC, HRGN Clip,
                      const std::function<RECT(const RECT& Whole)>& ClientArea,
                      const std::function<void(HDC DC, const RECT& Whole)>& Paint);
