// The Zudadez2 theme's borders, grips, separators, menu items, edit buttons
// and status bar, in the pixels of a memory DIB.
#include "Zudadez2TestFixture.h"

using namespace zudadez2test;

namespace {

using Zudadez2Borders = TZudadez2Test;

// AllowDrag is set in every toolbar built here, so a test that wants a toolbar without a drag
// handle has to clear it itself.
TTBTToolbarInfo Toolbar(int viewType, bool vertical, int dragStyle, int closeState = 0) {
  TTBTToolbarInfo t{};
  t.ViewType = viewType;
  t.IsVertical = vertical;
  t.AllowDrag = true;
  t.DragHandleStyle = dragStyle;
  t.CloseButtonState = closeState;
  return t;
}

}  // namespace

// Each dot is a 2 by 2 block of shade with three light pixels along its lower right. The test
// checks all seven, then the number of dots and of columns for each handle style.
TEST_F(Zudadez2Borders, TheGripDotIsSevenPixelsOfFaceMixedWithShadeAndLight) {
  Reset(80, 26);
  theme_->PaintToolbarNCArea(Canvas(), RECT{0, 0, 80, 26}, Toolbar(vtNormalToolbar, false, tbtDragSingle));
  // Border 2, handle left + 1, top + 4: the first dot at (3, 6), then every 4 rows while y < 26 - 4 - 3.
  for (int y : {6, 10, 14, 18}) {
    EXPECT_EQ(At(3, y), Mix(GripFaceColor, GripShadeColor, 64)) << y;
    EXPECT_EQ(At(3, y + 1), Mix(GripFaceColor, GripShadeColor, 32));
    EXPECT_EQ(At(4, y), Mix(GripFaceColor, GripShadeColor, 48));
    EXPECT_EQ(At(4, y + 1), Mix(GripFaceColor, GripShadeColor, 16));
    EXPECT_EQ(At(4, y + 2), Mix(GripFaceColor, GripLightColor, 72));
    EXPECT_EQ(At(5, y + 2), Mix(GripFaceColor, GripLightColor, 128));
    EXPECT_EQ(At(5, y + 1), Mix(GripFaceColor, GripLightColor, 96));
  }
  // The next dot would start at row 22, which is not below the limit of 26 - 4 - 3 = 19.
  EXPECT_NE(At(3, 22), Mix(GripFaceColor, GripShadeColor, 64));  // no fifth dot
  EXPECT_NE(At(7, 6), Mix(GripFaceColor, GripShadeColor, 64));   // single: no second column
  Clear();
  theme_->PaintToolbarNCArea(Canvas(), RECT{0, 0, 80, 26}, Toolbar(vtNormalToolbar, false, tbtDragDouble));
  // The second column of a double grip stands 4 pixels right of the first, at 3 + 4.
  EXPECT_EQ(At(7, 6), Mix(GripFaceColor, GripShadeColor, 64));
  Clear();
  theme_->PaintToolbarNCArea(Canvas(), RECT{0, 0, 80, 26}, Toolbar(vtNormalToolbar, false, tbtDragNone));
  // Dragging is still allowed here, so the style alone removes the dots.
  EXPECT_NE(At(3, 6), Mix(GripFaceColor, GripShadeColor, 64));
}

TEST_F(Zudadez2Borders, ToolbarBorderCornersAndShadowColumn) {
  Reset(80, 26);
  TTBTToolbarInfo t = Toolbar(vtNormalToolbar, false, tbtDragNone);
  t.AllowDrag = false;
  theme_->PaintToolbarNCArea(Canvas(), RECT{0, 0, 80, 26}, t);
  // One band for each of the 26 rows, fading from the edge shadow to the button face. The loops
  // leave out the first and last pixel because the corners have colours of their own, checked
  // below.
  const std::vector<TColor> column = SplitGradientBands(26, Rgb(EdgeShadowColor), Rgb(clBtnFace));
  for (int y = 1; y < 25; ++y) EXPECT_EQ(At(79, y), static_cast<COLORREF>(column[static_cast<size_t>(y)])) << y;
  for (int x = 1; x < 79; ++x) EXPECT_EQ(At(x, 25), Rgb(EdgeShadowColor)) << x;
  EXPECT_EQ(At(0, 0), Sys(COLOR_BTNFACE));
  EXPECT_EQ(At(78, 0), Sys(COLOR_BTNFACE));
  EXPECT_EQ(At(79, 25), Rgb(GradientDarkColor));
  const std::vector<TColor> rows = SplitGradientBands(26, Rgb(GradientDarkColor), Rgb(GradientLightColor));
  // The interior is checked too, since the painter also lays the toolbar gradient, dark at the top
  // and light at the bottom.
  EXPECT_EQ(At(40, 12), static_cast<COLORREF>(rows[12]));
  // A vertical toolbar: the shadow row at the bottom, the line at the right.
  Reset(26, 80);
  // IsVertical is still false in t, so it is the shape of the rectangle, taller than wide, that
  // turns the border round.
  theme_->PaintToolbarNCArea(Canvas(), RECT{0, 0, 26, 80}, t);
  for (int y = 1; y < 79; ++y) EXPECT_EQ(At(25, y), Rgb(EdgeShadowColor)) << y;
  for (int y : {0, 78, 79}) EXPECT_EQ(At(0, y), Rgb(GradientDarkColor)) << y;
  // Menu bars are flat.
  Reset(80, 26);
  t.ViewType = vtMenuBar;
  theme_->PaintToolbarNCArea(Canvas(), RECT{0, 0, 80, 26}, t);
  // Both points lie where a normal toolbar has its shadow column and bottom line, so finding the
  // menu bar colour there shows that neither is drawn.
  EXPECT_EQ(At(79, 12), Rgb(Colors().MenuBarColor));
  EXPECT_EQ(At(40, 25), Rgb(Colors().MenuBarColor));
}

TEST_F(Zudadez2Borders, ToolbarCloseButtonInTheHotStateColours) {
  Reset(80, 26);
  theme_->PaintToolbarNCArea(Canvas(), RECT{0, 0, 80, 26},
                             Toolbar(vtNormalToolbar, false, tbtDragSingle, cbsVisible | cbsHot));
  // Handle (2, 2, 16, 24); the button 13 wide and as high from the top.
  const auto& hot = Colors().ButtonColors[zbsHot];
  EXPECT_EQ(At(2, 2), Rgb(hot.Frame));
  // The button starts at 2 and is 13 wide, so its last row and column is 2 + 13 - 1 = 14, and its
  // inside runs from 3 to 13.
  EXPECT_EQ(At(14, 14), Rgb(hot.Frame));
  EXPECT_EQ(At(3, 3), Rgb(hot.Fill));
  // Counting pixels in the text colour finds the cross without fixing its place. The count depends
  // on the frame and fill having other colours.
  int cross = 0;
  for (int y = 3; y < 14; ++y)
    for (int x = 3; x < 14; ++x) cross += At(x, y) == Rgb(hot.Text);
  EXPECT_EQ(cross, 26);  // the set bits of the small cross
}

// Paints the same panel twice, with LowColorDisplay off and then on. In the first case solid rings
// of face and brush colour are expected, in the second a dithered ring between two rings of the
// brush colour.
TEST_F(Zudadez2Borders, DockPanelFrameDitheredOnLowColourDisplays) {
  Reset(60, 60);
  TTBTDockPanelInfo p{};
  p.ViewType = vtDockPanelClass;
  p.IsVertical = true;
  p.BorderSize = POINT{3, 3};
  // The brush colour is an input of the painter: it becomes the body colour c0 in the checks. It
  // is set again before the second paint, which therefore does not rely on what the first one left
  // in the canvas.
  Canvas()->Brush()->SetColor(clWindow);
  const COLORREF c0 = Sys(COLOR_WINDOW), face = Sys(COLOR_BTNFACE);
  const int lum = ColorLuminance(clBtnFace);
  // The expected pixels hold only for a button face in this luminance range, so another system
  // colour scheme stops the test here instead of giving misleading failures below.
  ASSERT_TRUE(lum >= 64 && lum <= 250);
  ASSERT_FALSE(LowColorDisplay);
  theme_->PaintDockPanelNCArea(Canvas(), RECT{0, 0, 60, 60}, p);
  EXPECT_EQ(At(30, 0), face);
  EXPECT_EQ(At(30, 1), c0);
  EXPECT_EQ(At(59, 30), face);
  EXPECT_EQ(At(2, 2), face);  // the top corners of the ring inside the two frames
  EXPECT_EQ(At(57, 2), face);
  // Only the top corners of this ring take the face colour; (2, 57) is its bottom left corner.
  EXPECT_NE(At(2, 57), face);
  const bool saved = LowColorDisplay;
  LowColorDisplay = true;
  Clear();
  Canvas()->Brush()->SetColor(clWindow);
  theme_->PaintDockPanelNCArea(Canvas(), RECT{0, 0, 60, 60}, p);
  // LowColorDisplay is global, so it is put back right after the paint, before any check, and
  // later tests see the old value.
  LowColorDisplay = saved;
  // The dot has to stand out from the face: button shadow when the luminance is above 63, white
  // otherwise. On row 1 it falls on odd columns, for example x = 5, where 5 + 1 is even.
  const COLORREF dot = lum > 63 ? Sys(COLOR_BTNSHADOW) : RGB(255, 255, 255);
  EXPECT_EQ(At(30, 0), c0);
  // The second ring is the checkerboard: even/odd pairs take the dot colour.
  for (int x = 4; x < 56; ++x) EXPECT_EQ(At(x, 1), ((x + 1) % 2 == 0) ? dot : c0) << x;
  EXPECT_EQ(At(1, 1), c0);
  EXPECT_EQ(At(30, 2), c0);
}

TEST_F(Zudadez2Borders, DockPanelCaptionBandAndCloseButton) {
  Reset(80, 60);
  TTBTDockPanelInfo p{};
  p.ViewType = vtDockPanelClass;
  p.IsVertical = true;
  p.BorderSize = POINT{3, 3};
  p.CloseButtonState = cbsVisible;
  p.Caption = L"";
  Canvas()->Brush()->SetColor(clWindow);
  theme_->PaintDockPanelNCArea(Canvas(), RECT{0, 0, 80, 60}, p);
  // The caption height comes from the system, so the band and the button are computed from it and
  // not written as fixed pixels.
  const int h = GetSystemMetrics(SM_CYSMCAPTION);
  // The caption band K = (3, 3, 77, 3 + h - 1); the gradient reaches one
  // row below it, over the C0 line, and ends in the dark colour.
  EXPECT_EQ(At(40, 3 + h - 1), Rgb(GradientDarkColor));
  EXPECT_EQ(At(40, 3), Rgb(GradientLightColor));
  const auto& normal = Colors().ButtonColors[zbsNormal];
  // Counting only the cross makes sense while the normal state has no frame, so this is asserted
  // before the count.
  ASSERT_EQ(normal.Frame, clNone);
  // The normal close button paints only its cross over the band.
  int cross = 0;
  // The button is a square at the right end of the band, whose exclusive right edge is 80 - 3 =
  // 77.
  for (int y = 3; y < 3 + h; ++y)
    for (int x = 77 - h + 1; x < 77; ++x) cross += At(x, y) == Rgb(normal.Text);
  EXPECT_EQ(cross, 26);
}

// The item starts disabled. The horizontal line must appear all the same, while the vertical one
// must paint nothing until Enabled is set.
TEST_F(Zudadez2Borders, SeparatorsHorizontalAlwaysVerticalOnlyEnabled) {
  TTBTItemInfo i = ItemInfo(vtPopupMenu, 0, false);
  i.PopupMargin = 20;
  theme_->PaintSeparator(Canvas(), RECT{0, 0, 60, 9}, i, true, false);
  const int y = 9 / 2;
  EXPECT_EQ(At(29, y), Rgb(Colors().MenuSeparatorColor));  // from Left + margin + 9
  EXPECT_EQ(At(28, y), kBackground);
  // The line stops short of the right edge: with a width of 60 the last painted column is 57.
  EXPECT_EQ(At(57, y), Rgb(Colors().MenuSeparatorColor));
  EXPECT_EQ(At(58, y), kBackground);
  Clear();
  theme_->PaintSeparator(Canvas(), RECT{0, 0, 8, 30}, i, false, false);
  EXPECT_EQ(PaintedAll(), 0);
  i.Enabled = true;
  theme_->PaintSeparator(Canvas(), RECT{0, 0, 8, 30}, i, false, false);
  // The light line lies on the middle, 8 / 2 = 4, and the dark line one pixel to its left,
  // starting one row higher.
  EXPECT_EQ(At(4, 4), RGB(255, 255, 255));
  EXPECT_EQ(At(3, 3), Rgb(GradientDarkColor));
  // On toolbars an etched pair.
  Clear();
  TTBTItemInfo t = ItemInfo(vtNormalToolbar, ioToolbarStyle);
  theme_->PaintSeparator(Canvas(), RECT{0, 0, 40, 8}, t, true, false);
  EXPECT_EQ(At(4, 4), RGB(255, 255, 255));
  EXPECT_EQ(At(3, 3), Rgb(GradientDarkColor));
}

// The line divides a combo item from its arrow area. Keyboard hover must give the same separator
// colour as no hover, although the item is hot in both hover cases.
TEST_F(Zudadez2Borders, ComboSplitLineTakesTheFrameColourOnlyUnderTheMouse) {
  const int w = GetSystemMetrics(SM_CXMENUCHECK);
  const RECT r{0, 0, 60, 20};
  // The arrow area is as wide as the system's menu check mark, so the line's column is computed
  // from that metric.
  const int x = r.right - w - 1;
  struct Case {
    TTBTHoverKind hover;
    bool mouse;
  } cases[] = {{hkMouseHover, true}, {hkKeyboardHover, false}, {hkNone, false}};
  for (const Case& c : cases) {
    Clear();
    TTBTItemInfo i = ItemInfo(vtPopupMenu, ioCombo, true, c.hover);
    theme_->PaintMenuItem(Canvas(), r, i);
    const COLORREF expected = c.mouse ? Rgb(theme_->ItemStateColor(i, zpFrame)) : Rgb(Colors().MenuSeparatorColor);
    EXPECT_EQ(At(x, 10), expected) << static_cast<int>(c.hover);
  }
}

// The painter draws both halves from one item, changing Pushed between them, so the test also
// checks that the caller's item comes back unchanged.
TEST_F(Zudadez2Borders, SpinButtonHalvesAndTheirArrows) {
  Reset(40, 40);
  TTBTItemInfo i = ItemInfo(vtNormalToolbar | vtEmbedded);
  const RECT r{10, 10, 24, 30};
  theme_->PaintEditButton(Canvas(), r, i, TTBTEditBtnInfo{ebtSpin, ebfPressed});
  EXPECT_FALSE(i.Pushed);  // restored
  // B = (10, 9, 25, 31): up half to row 20, down half from row 20.
  TTBTItemInfo pushed = i;
  // ebfPressed presses only the upper half, so the top frame is compared with a pushed copy and
  // the bottom frame with the item as it was.
  pushed.Pushed = true;
  EXPECT_EQ(At(10, 9), Rgb(theme_->ButtonStateColor(pushed, zpFrame)));
  EXPECT_EQ(At(10, 30), Rgb(theme_->ButtonStateColor(i, zpFrame)));
  const COLORREF text = Rgb(theme_->ItemStateColor(i, zpText));
  const int x = (10 + 25) / 2;
  // The halves meet at (9 + 31) / 2 = 20. With x = 17 the arrow centres are rows 14 and 25, so the
  // tips are expected at rows 13 and 26.
  const int upY = (9 + 20 - 1) / 2, downY = (20 + 31) / 2;
  EXPECT_EQ(At(x, upY - 1), text);  // the up arrow's tip
  EXPECT_EQ(At(x, downY + 1), text);
}

TEST_F(Zudadez2Borders, StatusBarLinesAndGripper) {
  Reset(60, 24);
  theme_->PaintStatusBar(Canvas(), RECT{0, 0, 60, 24}, sbpBackground);
  // The third argument of Mix is the weight of the shadow here, so the shadow is strongest on the
  // first row and fades into the face; the three bottom rows darken again towards the edge.
  const int top[5] = {200, 128, 64, 32, 12};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(At(30, k), Mix(clBtnShadow, clBtnFace, top[k])) << k;
  const int bottom[3] = {8, 16, 24};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(At(30, 21 + k), Mix(clBtnShadow, clBtnFace, bottom[k])) << k;
  EXPECT_EQ(At(30, 10), Sys(COLOR_BTNFACE));
  Clear();
  theme_->PaintStatusBar(Canvas(), RECT{0, 0, 60, 24}, sbpGripper);
  // The dots form a triangle in the lower right corner, three, two and one to a row, 4 pixels
  // apart.
  for (POINT p : {POINT{48, 20}, POINT{52, 20}, POINT{56, 20}, POINT{52, 16}, POINT{56, 16}, POINT{56, 12}}) {
    EXPECT_EQ(At(p.x, p.y), Mix(clBtnFace, clBtnShadow, 16));
    EXPECT_EQ(At(p.x + 1, p.y + 1), Mix(clBtnFace, clBtnShadow, 64));
    EXPECT_EQ(At(p.x + 2, p.y + 2), Mix(clBtnFace, clBtnHighlight, 128));
  }
  // Six dots of seven pixels make 42, which shows that the gripper paints nothing between or
  // around them.
  EXPECT_EQ(Painted(RECT{0, 0, 60, 24}), 6 * 7);
  Clear();
  theme_->PaintStatusBar(Canvas(), RECT{0, 0, 30, 24}, sbpPane);
  // The pane's edge is a dark column 3 pixels from the right, 30 - 3 = 27, with a light one beside
  // it.
  EXPECT_EQ(At(27, 4), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(28, 5), Sys(COLOR_BTNHIGHLIGHT));
}

TEST_F(Zudadez2Borders, FloatingToolbarFrameCaptionAndInactiveCloseButton) {
  Reset(100, 60);
  TTBTWindowInfo w{};
  w.ViewType = vtNormalToolbar | vtFloating;
  w.ClientWidth = 100 - 6;
  w.ClientHeight = 60 - 6;
  w.ShowCaption = true;
  w.FloatingBorderSize = POINT{3, 3};
  w.CloseButtonState = cbsVisible;
  // The painter draws the parts named here, so all three are needed for the checks on the border,
  // the caption and the button.
  w.RedrawPart = rpBorder | rpCaption | rpCloseButton;
  w.Caption = L"";
  w.Active = false;
  Canvas()->Brush()->SetColor(clBtnFace);
  theme_->PaintFloatingBorder(Canvas(), RECT{0, 0, 100, 60}, w);
  // Active is false, which selects the second colour set.
  const auto& set = Colors().WindowColors[1];
  EXPECT_EQ(At(0, 0), Rgb(set.Frame));
  // The border is 3 wide: two rings of frame colour and an inner one in the brush colour.
  EXPECT_EQ(At(1, 30), Rgb(set.Frame));
  EXPECT_EQ(At(2, 30), Sys(COLOR_BTNFACE));  // the ring just outside the client
  EXPECT_EQ(At(2, 2), Rgb(set.Frame));       // its corners are cut
  const int h = GetSystemMetrics(SM_CYSMCAPTION);
  EXPECT_EQ(At(40, 3 + h - 1), Sys(COLOR_BTNFACE));  // caption's bottom line
  // The inactive close button: state 1 paints no fill, so the cross is in the set's text colour.
  int cross = 0;
  // The search covers a square of the caption height at the right, ending at 100 - 3 = 97.
  for (int y = 3; y < 3 + h; ++y)
    for (int x = 97 - h; x < 97; ++x) cross += At(x, y) == Rgb(set.Text);
  EXPECT_EQ(cross, 26);
}
