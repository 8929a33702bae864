#pragma once
// The portable rules of the Zudadez2 theme: its colour set derived from the
// system colours, the state a button or menu item is painted in, and the
// band colours of its two-part "split" gradient.
#include <array>
#include <vector>

#include "themes/TBTThemeTypes.h"

// Fill, Text, Frame of an item state; Frame, Fill, Text of a window state.
struct TZudadez2ItemColors {
  TColor Fill, Text, Frame;
};
struct TZudadez2WindowColors {
  TColor Frame, Fill, Text;
};

// Button states: normal, disabled, checked, pushed, hot, disabled and
// keyboard-hot, hot and checked, open submenu.
constexpr int zbsNormal = 0, zbsDisabled = 1, zbsChecked = 2, zbsPushed = 3, zbsHot = 4, zbsDisabledHot = 5,
              zbsHotChecked = 6, zbsOpen = 7;
// Menu item states: normal, disabled, hot, disabled and keyboard-hot.
constexpr int zmsNormal = 0, zmsDisabled = 1, zmsHot = 2, zmsDisabledHot = 3;
// Parts of an item colour set.
constexpr int zpFill = 0, zpText = 1, zpFrame = 2;

struct TZudadez2Colors {
  TColor MenuBarColor, ToolbarColor, PopupColor, DockPanelColor, PopupFrameColor;
  // Active and inactive toolbar, active and inactive dock panel.
  std::array<TZudadez2WindowColors, 4> WindowColors;
  std::array<TZudadez2ItemColors, 4> MenuItemColors;
  std::array<TZudadez2ItemColors, 8> ButtonColors;
  TColor MenuSeparatorColor, ToolbarSeparatorColor;
};

// The whole set from the current system colours; every colour that is not
// clNone then goes through Snap (the display's nearest solid colour; none natively).
using TColorSnap = TColor (*)(TColor rgb);
TZudadez2Colors ComputeZudadez2Colors(TColorSnap snap);

int Zudadez2ButtonState(const TTBTItemInfo& i);
bool IsZudadez2PopupMenuItem(const TTBTItemInfo& i);
int Zudadez2MenuItemState(const TTBTItemInfo& i);
inline TColor ItemColorPart(const TZudadez2ItemColors& c, int part) {
  return part == zpFill ? c.Fill : part == zpText ? c.Text : c.Frame;
}

// The colour of each one-pixel band of the split gradient across an extent
// of pixels, from A and B (RGB values): the first half runs from B to A,
// the second starts beyond A and returns to it. One band for an extent of 1
// (in the middle colour); none for 0 or less.
std::vector<TColor> SplitGradientBands(int extent, TColor a, TColor b);
