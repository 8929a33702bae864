// Layout routines of the themes: frame captions and close buttons, drag
// handles, the hover rule and themed item sizes.
#include <gtest/gtest.h>

#include "themes/TBTLayout.h"

namespace {

// RECT has no comparison operator of its own, so the four sides are compared one by one.
bool SameLayoutRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Describes a docked toolbar with a border of 2 and a client area of 100 by 22. The rectangles
// expected below are worked out from these numbers.
TTBTToolbarInfo Toolbar(bool allowDrag, int dragStyle, int closeState) {
  TTBTToolbarInfo t{};
  t.AllowDrag = allowDrag;
  t.DragHandleStyle = dragStyle;
  t.CloseButtonState = closeState;
  t.BorderSize = {2, 2};
  t.ClientWidth = 100;
  t.ClientHeight = 22;
  return t;
}

// Text of W x H pixels per character, lines of H plus a leading of 1.
class TFixedMeasurer : public TTextMeasurer {
 public:
  // With fixed metrics the expected sizes are plain arithmetic and do not depend on installed
  // fonts. A test may change H between two measurements.
  int W = 6, H = 13;
  // A rotated text swaps its sides: "Find" is 24 by 13 upright and 13 by 24 when turned.
  SIZE TextSize(const String& text, uint32_t, bool rotated) override {
    const int width = TextWidthNoAccel(text);
    return rotated ? SIZE{H, width} : SIZE{width, H};
  }
  int TextWidthNoAccel(const String& text) override {
    int n = 0;
    // A single ampersand marks the access key and takes no width, while a pair stands for one
    // visible ampersand. At the first of a pair the ++i steps over the second and the count goes
    // up by one. "&Open" counts 4 characters, 24 pixels, and "a&&b" counts 3, 18 pixels.
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] != L'&' || (i + 1 < text.size() && text[i + 1] == L'&' && ++i)) ++n;
    return n * W;
  }
  int ExternalLeading() override { return 1; }
};

}  // namespace

// Once a close button is shown, the handle is 14 wide whatever its style, even with no grip. A
// toolbar that may not be dragged has no handle at all, so a close button does not count there.
TEST(Layout, DragHandleSizeByStyleAndCloseButton) {
  struct Case {
    bool allowDrag;
    int style, close, size;
  } cases[] = {
      {true, tbtDragDouble, 0, 9},  {true, tbtDragNone, 0, 0},   {true, tbtDragSingle, 0, 6},
      {true, tbtDragDouble, 1, 14}, {true, tbtDragNone, 1, 14},  {true, tbtDragSingle, 5, 14},
      {false, tbtDragDouble, 1, 0}, {false, tbtDragSingle, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetDragHandleSize(Toolbar(c.allowDrag, c.style, c.close)), c.size) << c.style << " " << c.close;
}

TEST(Layout, ToolbarCloseButtonSitsInTheHandle) {
  TTBTToolbarInfo t = Toolbar(true, tbtDragDouble, cbsVisible);
  // The button is a square of 13, one less than the handle's 14, and starts at the border of 2: 2
  // + 13 = 15.
  EXPECT_TRUE(SameLayoutRect(GetToolbarCloseButtonRect(t), RECT{2, 2, 15, 15}));
  t.IsVertical = true;
  // On a vertical toolbar the button moves to the right end. The right edge is border plus client
  // width, 2 + 100 = 102, and the left is 102 - 13 = 89.
  EXPECT_TRUE(SameLayoutRect(GetToolbarCloseButtonRect(t), RECT{89, 2, 102, 15}));
}

TEST(Layout, FloatingCloseButtonIsASquareAtTheCaptionsRightEnd) {
  TTBTWindowInfo w{};
  w.ClientWidth = 200;
  w.FloatingBorderSize = {3, 4};
  const int small = 15;
  // The caption is one pixel less high than the small caption size, 15 - 1 = 14. A close button
  // takes a square of that side from its right end, 200 - 14 = 186, and the window's border moves
  // the whole by (3, 4).
  EXPECT_TRUE(SameLayoutRect(GetCaptionRect(w, false, false, small), RECT{0, 0, 200, 14}));
  EXPECT_TRUE(SameLayoutRect(GetCaptionRect(w, false, true, small), RECT{0, 0, 186, 14}));
  EXPECT_TRUE(SameLayoutRect(GetCaptionRect(w, true, true, small), RECT{3, 4, 189, 18}));
  const RECT k = GetCloseButtonRect(w, false, small);
  EXPECT_EQ(k.right, 200);
  EXPECT_EQ(k.right - k.left, small - 1);
  EXPECT_EQ(k.bottom - k.top, small - 1);
  // The button starts at 189, just where the shortened caption ends, and reaches to 3 + 200 = 203.
  EXPECT_TRUE(SameLayoutRect(GetCloseButtonRect(w, true, small), RECT{189, 4, 203, 18}));
}

TEST(Layout, HoverRuleAndStateFlags) {
  // An item that is not selected has no hover, whatever the other two arguments say. For an
  // enabled one the third argument makes no difference.
  EXPECT_EQ(HoverKindOf(false, true, true), hkNone);
  EXPECT_EQ(HoverKindOf(true, true, true), hkMouseHover);
  EXPECT_EQ(HoverKindOf(true, true, false), hkMouseHover);
  EXPECT_EQ(HoverKindOf(true, false, false), hkKeyboardHover);  // disabled, reached by keyboard
  EXPECT_EQ(HoverKindOf(true, false, true), hkNone);            // disabled under the mouse
  TTBTItemInfo i{};
  i.Enabled = false;
  i.HoverKind = hkKeyboardHover;
  i.Selected = true;
  // The keyboard hover of a disabled item does not add isfHot. The state comes out as disabled and
  // selected only.
  EXPECT_EQ(ItemStateFlags(i), isfDisabled | isfSelected);
  i.Enabled = true;
  i.HoverKind = hkMouseHover;
  i.Pushed = true;
  i.Selected = false;
  EXPECT_EQ(ItemStateFlags(i), isfHot | isfPushed);
}

TEST(Layout, MenuItemWithoutImagesIsAtLeast16PlusMargins) {
  TFixedMeasurer m;
  TItemSizeMetrics metrics;
  metrics.MenuMargins = {0, 0, 2, 2};
  TItemSizeInput in;
  in.Caption = L"&Open";
  in.ImageColumnWidth = 20;
  SIZE s = ThemedItemSize(in, metrics, m);
  EXPECT_EQ(s.cy, 16 + 4);  // text 13 + leading 1 is below 16
  // text 24, image column, space, both caption margins, the arrow square.
  EXPECT_EQ(s.cx, 24 + 20 + 1 + 2 + 2 + 20);
  // A taller font passes the minimum: 17 + 1 = 18 is above 16, so the text line now sets the
  // height.
  m.H = 17;
  s = ThemedItemSize(in, metrics, m);
  EXPECT_EQ(s.cy, 17 + 1 + 4);
  in.ShortCut = L"Ctrl+O";  // adds the height and its width less 6
  // The shortcut is 6 characters of 6 pixels, so the width grows by 22 + 36 - 6 = 52.
  EXPECT_EQ(ThemedItemSize(in, metrics, m).cx, s.cx + 22 + 36 - 6);
  in.MinHeight = 40;
  EXPECT_EQ(ThemedItemSize(in, metrics, m).cy, 40);
}

TEST(Layout, ToolbarButtonSizes) {
  TFixedMeasurer m;
  TItemSizeMetrics metrics;
  TItemSizeInput in;
  in.ToolbarStyle = true;
  EXPECT_EQ(ThemedItemSize(in, metrics, m).cx, 6);  // no caption, no image
  EXPECT_EQ(ThemedItemSize(in, metrics, m).cy, 6);
  in.Caption = L"Find";
  SIZE s = ThemedItemSize(in, metrics, m);
  // A toolbar button starts from 6 in each direction, and a caption adds its text and 4 more along
  // the line of writing only. Turning the text moves those 4 to the height.
  EXPECT_EQ(s.cx, 6 + 24 + 4);
  EXPECT_EQ(s.cy, 6 + 13);
  in.Rotated = true;
  s = ThemedItemSize(in, metrics, m);
  EXPECT_EQ(s.cx, 6 + 13);
  EXPECT_EQ(s.cy, 6 + 24 + 4);
  in.Rotated = false;
  in.ImageShown = true;
  in.ImageWidth = in.ImageHeight = 16;
  in.Wide = true;
  s = ThemedItemSize(in, metrics, m);
  // With the image beside the caption the widths add up, with one pixel between them: 34 + 16 + 1
  // = 51. The height follows the taller of the two, 16 + 6 = 22.
  EXPECT_EQ(s.cx, 6 + 24 + 4 + 16 + 1);
  EXPECT_EQ(s.cy, 22);
  in.EffectiveLayout = tbtlGlyphTop;
  s = ThemedItemSize(in, metrics, m);
  // With the image on top the heights add up instead, and the width stays at 34 because the
  // caption is wider than the image.
  EXPECT_EQ(s.cx, 34);
  EXPECT_EQ(s.cy, 6 + 13 + 16);
}

TEST(Layout, SplitAndDropDownButtonsGrowAlongOrAcrossTheView) {
  TFixedMeasurer m;
  TItemSizeMetrics metrics;
  TItemSizeInput in;
  in.ToolbarStyle = true;
  in.ImageShown = true;
  in.ImageWidth = in.ImageHeight = 16;
  in.Submenu = true;
  in.SplitButton = true;
  in.VerticalView = true;  // still widened
  // The arrow part of a split button adds 11 to the width even in a vertical view. A plain
  // drop-down arrow, tested next, adds its 8 to the height there.
  EXPECT_EQ(ThemedItemSize(in, metrics, m).cx, 6 + 16 + 11);
  in.SplitButton = false;
  in.DropdownArrow = true;
  SIZE s = ThemedItemSize(in, metrics, m);
  EXPECT_EQ(s.cx, 22);
  EXPECT_EQ(s.cy, 22 + 8);
  in.VerticalView = false;
  in.EffectiveLayout = tbtlGlyphTop;  // arrow beside the image: at least arrow + image + 9
  EXPECT_EQ(ThemedItemSize(in, metrics, m).cx, 8 + 16 + 9);
}

TEST(Layout, ImageColumnStretchesWithATallTextLine) {
  const TTBTMargins margins{0, 0, 2, 2};
  EXPECT_EQ(ImageColumnWidth(16, 16, 13, 1, margins), 20);
  // Here the text line is 24 + 1 + 4 = 29 high, more than the 20 of the image, and the column
  // widens in the same proportion.
  EXPECT_EQ(ImageColumnWidth(16, 16, 24, 1, margins), 20 * 29 / 20);
  EXPECT_EQ(ImageColumnWidth(0, 0, 13, 0, TTBTMargins{}), 0);
}

TEST(Layout, EffectiveLayoutAndTurnedCaptions) {
  // Automatic layout puts the image on top as soon as either flag is set. A layout chosen
  // explicitly is kept whatever the flags are.
  EXPECT_EQ(EffectiveItemLayout(tbtlAuto, false, false), tbtlGlyphLeft);
  EXPECT_EQ(EffectiveItemLayout(tbtlAuto, true, false), tbtlGlyphTop);
  EXPECT_EQ(EffectiveItemLayout(tbtlAuto, false, true), tbtlGlyphTop);
  EXPECT_EQ(EffectiveItemLayout(tbtlGlyphLeft, true, true), tbtlGlyphLeft);
  EXPECT_EQ(EffectiveItemLayout(tbtlGlyphTop, false, false), tbtlGlyphTop);
  // A caption is turned only when everything agrees: a vertical view, toolbar style, automatic
  // layout and no image above it. The last four cases each break one of these conditions.
  struct Case {
    bool vertical, toolbarStyle;
    TTBTItemLayout layout;
    bool imageAbove, rotated;
  } cases[] = {
      {true, true, tbtlAuto, false, true},       {false, true, tbtlAuto, false, false},
      {true, false, tbtlAuto, false, false},     {true, true, tbtlGlyphLeft, false, false},
      {true, true, tbtlAuto, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ItemCaptionRotated(c.vertical, c.toolbarStyle, c.layout, c.imageAbove), c.rotated)
        << c.vertical << c.toolbarStyle << static_cast<int>(c.layout) << c.imageAbove;
}

TEST(Layout, FontSizesScaleByPercentRounded) {
  EXPECT_EQ(ScaledFontSize(8, 150), 12);  // (8 x 150 + 50) div 100
  // Adding 50 before the division rounds a positive half upwards: 1350 + 50 = 1400, which gives
  // 14.
  EXPECT_EQ(ScaledFontSize(9, 150), 14);  // 13.5 rounds up
  EXPECT_EQ(ScaledFontSize(8, 100), 8);
  // Logical heights by the same formula, the quotient cut towards zero:
  EXPECT_EQ(ScaledFontSize(-11, 150), -16);  // (-1650 + 50) div 100
  EXPECT_EQ(ScaledFontSize(-11, 200), -21);  // (-2200 + 50) div 100 = -21.5, cut to -21
  EXPECT_EQ(ScaledFontSize(-12, 50), -5);    // (-600 + 50) div 100 = -5.5, cut to -5
  EXPECT_EQ(ScaledFontSize(-12, 150), -17);  // (-1800 + 50) div 100 = -17.5, cut to -17
}

TEST(Layout, ImagesOfCallersWithoutItemGetTheirViewClass) {
  // No class bits means a toolbar image, and only that class gets ioToolbarStyle. The bits 0x100
  // and 0x200 choose the dock panel and spare classes below.
  TTBTItemInfo hot = ThemedImageItemInfo(isfHot);
  EXPECT_EQ(hot.ViewType, vtToolbarClass);
  EXPECT_EQ(hot.ItemOptions, ioToolbarStyle);
  EXPECT_TRUE(hot.Enabled);
  EXPECT_EQ(hot.HoverKind, hkMouseHover);
  TTBTItemInfo panel = ThemedImageItemInfo(0x100 | isfDisabled);
  EXPECT_EQ(panel.ViewType, vtDockPanelClass);
  EXPECT_EQ(panel.ItemOptions, 0);
  EXPECT_FALSE(panel.Enabled);
  EXPECT_EQ(panel.HoverKind, hkNone);
  TTBTItemInfo spare = ThemedImageItemInfo(0x200 | isfPushed | isfSelected);
  EXPECT_EQ(spare.ViewType, vtSpareClass);
  EXPECT_TRUE(spare.Pushed);
  EXPECT_TRUE(spare.Selected);
}

TEST(Layout, SeparatorLines) {
  // Outside popups the line runs across exactly when one of vertical and lineSep is set but not
  // both. In a chevron's popup lineSep alone decides.
  struct Case {
    bool chevron, popup, vertical, lineSep, horizontal;
  } cases[] = {
      {false, false, false, false, false},  // a horizontal toolbar: an upright line
      {false, false, false, true, true},    // ... at a row break: across
      {false, false, true, false, true},    // a vertical toolbar: across
      {false, false, true, true, false},
      {false, true, false, false, true},    // menus: across
      {true, true, false, false, false},    // a chevron's list: across only at row breaks
      {true, true, false, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SeparatorIsHorizontal(c.chevron, c.popup, c.vertical, c.lineSep), c.horizontal)
        << c.chevron << c.popup << c.vertical << c.lineSep;
}
