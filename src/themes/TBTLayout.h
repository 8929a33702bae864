#pragma once
// Layout routines shared by the themes and the themed parts: caption band
// and close buttons of floating frames, drag handles of docked toolbars, the
// hover rule of item infos, and the size of a themed item, whose text is
// measured through an interface so the rules run without a device context.
#include <string>

#include "themes/TBTThemeTypes.h"

using String = std::wstring;

// The caption band of a floating window (relative to the frame's client
// origin unless AdjustForBorder offsets it by the border); MinusCloseButton
// takes the close button's square off its right end.
RECT GetCaptionRect(const TTBTWindowInfo& info, bool adjustForBorder, bool minusCloseButton,
                    int smallCaptionHeight);
// The square at the right end of the caption band.
RECT GetCloseButtonRect(const TTBTWindowInfo& info, bool adjustForBorder, int smallCaptionHeight);
// 0 without AllowDrag; 9, 0, 6 for a double, no or single grip; 14 with a
// close button whatever the grip.
int GetDragHandleSize(const TTBTToolbarInfo& info);
// The close button in a docked toolbar's drag handle.
RECT GetToolbarCloseButtonRect(const TTBTToolbarInfo& info);

// The hover kind of an item: none unless it is the view's selected item;
// mouse hover when enabled (or customising); keyboard hover when disabled and
// reached by keyboard (the selection does not follow the mouse).
TTBTHoverKind HoverKindOf(bool isSelectedItem, bool enabledOrCustomizing, bool selectionFollowsMouse);
// The isf* flags of an item info.
int ItemStateFlags(const TTBTItemInfo& info);

// What a themed viewer measures its item with: the view's font after the
// item's adjustments.
class TTextMeasurer {
 public:
  virtual ~TTextMeasurer() = default;
  // DrawText-style size of a text with DT_ flags; rotated: (line height,
  // width without "&" markers).
  virtual SIZE TextSize(const String& text, uint32_t flags, bool rotated) = 0;
  // Width of a text without its "&" markers.
  virtual int TextWidthNoAccel(const String& text) = 0;
  virtual int ExternalLeading() = 0;
};

// The theme's metrics an item size depends on.
struct TItemSizeMetrics {
  int SplitBtnArrowWidth = 11;
  int DropdownArrowWidth = 8;
  int MenuImageTextSpace = 1;
  int MenuLeftCaptionMargin = 2;
  int MenuRightCaptionMargin = 2;
  TTBTMargins MenuMargins{};
};

struct TItemSizeInput {
  bool ToolbarStyle = false;
  String Caption;  // empty when the caption is not shown
  uint32_t CaptionFlags = 0;
  bool Rotated = false;
  bool ImageShown = false;
  int ImageWidth = 0, ImageHeight = 0;
  TTBTItemLayout EffectiveLayout = tbtlGlyphLeft;  // glyph-left or glyph-top
  bool Wide = false;
  bool Submenu = false;
  bool SplitButton = false;
  bool DropdownArrow = false;
  bool VerticalView = false;
  String ShortCut;
  int ImageColumnWidth = 0;
  int MinWidth = 0, MinHeight = 0;
};

// The size of a themed item in toolbar or menu style.
SIZE ThemedItemSize(const TItemSizeInput& in, const TItemSizeMetrics& metrics, TTextMeasurer& measurer);

// The width of a menu's image column: the image plus the menu item margins,
// stretched in proportion when the text line is taller than the image.
int ImageColumnWidth(int imageWidth, int imageHeight, int textHeight, int externalLeading,
                     const TTBTMargins& menuMargins);

// The layout an item is drawn in: its own, or for tbtlAuto glyph-top when
// the image goes above the caption or the view is vertical, else glyph-left.
TTBTItemLayout EffectiveItemLayout(TTBTItemLayout layout, bool imageAboveCaption, bool verticalView);
// A caption is turned in a vertical toolbar unless the item chose its layout
// or puts its image above the caption.
bool ItemCaptionRotated(bool verticalView, bool toolbarStyle, TTBTItemLayout layout, bool imageAboveCaption);
// A font size scaled by a percentage: (size x percent + 50) div 100, so 8 at
// 150 % is 12 and the logical height -11 at 200 % is -21.
int ScaledFontSize(int size, int percent);

// The item info of an image drawn for a caller without item (list and edit
// items): state flags in the low bits, the view class in bits 8 to 11 (0 a
// toolbar, 1 a dock panel, 2 the spare class).
TTBTItemInfo ThemedImageItemInfo(int flags);

// Whether a separator's line runs horizontally: in a chevron popup only at a
// row break, in other popups always, in toolbars when the row-break mark and
// the vertical orientation differ.
bool SeparatorIsHorizontal(bool chevronPopup, bool popup, bool verticalView, bool lineSeparator);
