#pragma once
// The classic measuring of item viewers, their hint text and the split of a
// split button: portable rules over plain inputs, with text measured through
// an interface (the viewer passes its canvas; tests pass fixed metrics).
#include <functional>

#include "rtl/SysUtils.h"

class TTBTextMeasurer {
 public:
  virtual ~TTBTextMeasurer() = default;
  // Height of the font (text metrics height) and its external leading.
  virtual int TextHeight() = 0;
  virtual int ExternalLeading() = 0;
  // Width of a text as drawn (no prefix processing).
  virtual int TextWidth(const String& text) = 0;
  // Measuring with the font turned by 270 degrees (vertical toolbars).
  virtual void SetRotated(bool rotated) = 0;
};

// What the classic size of an item viewer depends on.
struct TTBViewerSizeInput {
  bool ToolbarStyle = false;  // IsToolbarStyle
  bool CaptionShown = false;
  bool Rotated = false;  // IsRotated
  bool ImageShown = false;
  bool HasImageList = false;
  int ImageWidth = 0, ImageHeight = 0;
  bool ImageAboveCaption = false;  // tboImageAboveCaption
  bool Submenu = false, Combo = false, DropdownArrow = false;
  bool VerticalView = false;
  String Caption;  // GetCaptionText (accelerator markers still in)
  String ShortCutText;
};

// The classic size of an item viewer (toolbar buttons and menu items).
void ClassicCalcSize(const TTBViewerSizeInput& in, TTBTextMeasurer& text, int& width, int& height);
// The size of a separator: 6 x 6 in toolbars; in menus the height grows by
// two thirds of the font height, rounded up.
void SeparatorCalcSize(bool toolbarStyle, int fontHeight, int& width, int& height);
// Width of the image column of a menu item of this height.
int MenuImageColumnWidth(bool hasImageList, int imageWidth, int imageHeight, int itemHeight);

// What an item's hint is made of.
struct TTBHintInput {
  String Hint;  // "short|long"
  String Caption;  // GetCaptionText
  bool NoAutoHint = false;  // tboNoAutoHint
  bool Submenu = false, Combo = false, CaptionShown = true;
  // The action's hint hook: false vetoes the hint (nullptr: no action).
  std::function<bool(String&)> ActionHint;
  bool ShortCutsInHints = false;  // the application's HintShortCuts
  String ShortCutText;
};
String ViewerHintText(const TTBHintInput& in);

// Whether a press at X lands on the button part of an item of this width
// (the rest of a split button is its arrow).
bool PtInButtonPart(int x, int width, bool submenu, bool combo, bool toolbarStyle, int menuCheckWidth);
