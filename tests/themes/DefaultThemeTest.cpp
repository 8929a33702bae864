// The Default theme's colours, metrics and margins, and its classic painting
// of buttons, arrows, chevrons, check marks and captions, in the pixels of a
// memory DIB.
#include "themes/ThemesTestFixture.h"

using namespace themestest;

namespace {

using DefaultTheme = TDefaultThemeTest;


}  // namespace

TEST_F(DefaultTheme, IntegerAndBooleanMetrics) {
  // Pairs of metric index and expected value. The indexes 0, 2 and 99 check the answer -1, which
  // index 35 also gives, so -1 alone doesn't tell a caller that an index is unknown.
  const std::pair<int, int> metrics[] = {{10, 11}, {20, 8},  {21, 3},  {32, 1},  {33, 2},  {34, 2},
                                         {35, -1}, {36, 2},  {37, 4},  {50, 6},  {60, 2},  {61, 2},
                                         {62, 1},  {65, 13}, {66, 0},  {0, -1},  {2, -1},  {99, -1}};
  for (auto [index, value] : metrics) EXPECT_EQ(theme_->GetIntegerMetrics(index), value) << index;
  for (int index = 0; index < 10; ++index) EXPECT_FALSE(theme_->GetBooleanMetrics(index)) << index;
  EXPECT_EQ(theme_->MenuSeparatorSize(), -1);
  EXPECT_EQ(theme_->GetPopupShadowType(), 1);
}

TEST_F(DefaultTheme, MarginsAndBordersByViewType) {
  // One struct serves all the calls, so each must write all four fields. The id 7 shows it: it has
  // to replace the 1, 3, 1, 1 left by the status pane with zeros.
  TTBTMargins m{};
  theme_->GetMargins(midToolbarItem, m);
  EXPECT_TRUE(m.LeftWidth == 2 && m.RightWidth == 2 && m.TopHeight == 2 && m.BottomHeight == 2);
  theme_->GetMargins(midMenuItem, m);
  EXPECT_TRUE(m.LeftWidth == 0 && m.RightWidth == 0 && m.TopHeight == 2 && m.BottomHeight == 2);
  theme_->GetMargins(midStatusPane, m);
  EXPECT_TRUE(m.LeftWidth == 1 && m.RightWidth == 3 && m.TopHeight == 1 && m.BottomHeight == 1);
  theme_->GetMargins(7, m);
  EXPECT_TRUE(m.LeftWidth == 0 && m.RightWidth == 0 && m.TopHeight == 0 && m.BottomHeight == 0);

  // Floating windows take their border from the system metrics, and vtResizable chooses the sizing
  // frame over the fixed one. The other kinds have constant borders, and types without a border
  // give 0.
  struct Case {
    int viewType, x, y;
  } borders[] = {
      {vtListPopup, 1, 1},
      {vtPopupMenu, 3, 3},
      {vtChevronPopup, 3, 3},
      {vtNormalToolbar, 2, 2},
      {vtDockPanelClass + 1, 2, 2},
      {vtNormalToolbar | vtFloating, GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYFIXEDFRAME)},
      {vtToolWindow | vtFloating | vtResizable, GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)},
      {0, 0, 0},
      {vtSpareClass, 0, 0},
  };
  for (const Case& c : borders) {
    // Starts at -1 so that the cases expecting 0 pass only if GetViewBorder really writes the
    // point.
    POINT b{-1, -1};
    theme_->GetViewBorder(c.viewType, b);
    EXPECT_TRUE(b.x == c.x && b.y == c.y) << std::hex << c.viewType;
  }
  theme_->GetViewMargins(vtNormalToolbar | vtFloating, m);
  EXPECT_TRUE(m.LeftWidth == 4 && m.RightWidth == 4 && m.TopHeight == 2 && m.BottomHeight == 1);
  // Without vtFloating the margins must return to zero, although m still holds 4, 4, 2, 1 from the
  // call before.
  theme_->GetViewMargins(vtNormalToolbar, m);
  EXPECT_TRUE(m.LeftWidth == 0 && m.RightWidth == 0 && m.TopHeight == 0 && m.BottomHeight == 0);
}

TEST_F(DefaultTheme, ViewAndItemColours) {
  // The dock panel entry is compared with DockPanelColor() itself, so it only shows that the two
  // agree. The line after the loop pins the actual colour as a mix of clBtnFace and clWindow.
  const std::pair<int, TColor> views[] = {
      {vtNormalToolbar, clBtnFace},          {vtMenuBar, clBtnFace},
      {vtPopupMenu, MenuBarColor},           {vtListPopup, clWindow},
      {vtToolboxPopup, clBtnFace},           {vtChevronPopup, MenuBarColor},
      {vtPopupClass, clBtnFace},             {vtDockPanelClass + 1, theme_->DockPanelColor()},
      {vtSpareClass, clBtnFace},             {0, clBtnFace},
  };
  for (auto [viewType, color] : views) EXPECT_EQ(theme_->GetViewColor(viewType), color) << std::hex << viewType;
  EXPECT_EQ(theme_->DockPanelColor(), ColorMixNearest(clBtnFace, clWindow, 64));

  // Hovering gives a popup item the highlight colour only when ioToolbarStyle is absent; with it
  // the item keeps the view's colour.
  EXPECT_EQ(theme_->GetItemColor(ItemInfo(vtPopupMenu, 0, true, hkMouseHover)), clHighlight);
  EXPECT_EQ(theme_->GetItemColor(ItemInfo(vtPopupMenu, 0, true, hkNone)), MenuBarColor);
  EXPECT_EQ(theme_->GetItemColor(ItemInfo(vtPopupMenu, ioToolbarStyle, true, hkMouseHover)), MenuBarColor);

  // The cases show which rule wins. Disabled beats hovering, a menu bar item turns grey without
  // ioAppActive even though it is enabled, and a keyboard hover counts like a mouse hover for the
  // highlighted text.
  struct Text {
    TTBTItemInfo info;
    TColor color;
  } texts[] = {
      {ItemInfo(vtPopupMenu, 0, false, hkMouseHover), clGrayText},
      {ItemInfo(vtNormalToolbar, ioToolbarStyle | ioAppActive), clBtnText},
      {ItemInfo(vtMenuBar, ioToolbarStyle), clGrayText},  // the application is not active
      {ItemInfo(vtMenuBar, ioToolbarStyle | ioAppActive), clBtnText},
      {ItemInfo(vtPopupMenu, ioAppActive, true, hkKeyboardHover), clHighlightText},
      {ItemInfo(vtPopupMenu, ioAppActive), MenuBarTextColor},
  };
  for (const Text& t : texts) EXPECT_EQ(theme_->GetItemTextColor(t.info), t.color);
  TTBTItemInfo pushed = ItemInfo(vtNormalToolbar);
  EXPECT_TRUE(theme_->GetImageOffset(Canvas(), pushed, nullptr).x == 0);
  pushed.Pushed = true;
  // The image of a pushed item moves one pixel right and down, the same shift that pushed arrows
  // and captions get below.
  const POINT offset = theme_->GetImageOffset(Canvas(), pushed, nullptr);
  EXPECT_TRUE(offset.x == 1 && offset.y == 1);
}

// The three states differ in edge and interior: hovering raises the edge, pushing swaps its two
// colours, and a checked button that isn't hovered also gets a dithered interior.
TEST_F(DefaultTheme, AHoveredButtonGetsItsRaisedEdgeAndAPushedOneASunkenEdge) {
  const RECT r{4, 4, 27, 26};
  theme_->PaintButton(Canvas(), r, ItemInfo(vtNormalToolbar, ioToolbarStyle));
  EXPECT_EQ(PaintedAll(), 0);  // neither hot nor down: nothing
  theme_->PaintButton(Canvas(), r, ItemInfo(vtNormalToolbar, ioToolbarStyle, true, hkMouseHover));
  EXPECT_EQ(At(4, 4), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(26, 25), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(10, 10), kBackground);
  // The rectangle is 23 x 22, so a one-pixel ring has two full rows of 23 and two columns of 20,
  // the corners being counted in the rows: 86 pixels and nothing inside.
  EXPECT_EQ(Painted(r), 2 * 23 + 2 * 20);

  Clear();
  TTBTItemInfo down = ItemInfo(vtNormalToolbar, ioToolbarStyle, true, hkMouseHover);
  down.Pushed = true;
  theme_->PaintButton(Canvas(), r, down);
  EXPECT_EQ(At(4, 4), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(26, 25), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(10, 10), kBackground);  // pushed: no dither

  Clear();
  TTBTItemInfo checked = ItemInfo(vtNormalToolbar, ioToolbarStyle);
  checked.Selected = true;  // checked, not hovered: dithered inside the edge
  theme_->PaintButton(Canvas(), r, checked);
  const COLORREF face = Sys(COLOR_BTNFACE), light = Sys(COLOR_BTNHIGHLIGHT);
  // The dither is a checkerboard on the parity of x + y: 10 + 10 = 20 is even and gives the
  // highlight colour, while 11 + 10 = 21 is odd and gives the face colour.
  EXPECT_EQ(At(10, 10), (10 + 10) % 2 == 0 ? light : face);
  EXPECT_EQ(At(11, 10), (11 + 10) % 2 == 0 ? light : face);
}

TEST_F(DefaultTheme, WithFlatMenusHotButtonsAreFilledAndMenuBarItemsHighlighted) {
  ThemeManager->SetFlatMenuStyle(2);
  // Stops here if the setting didn't take effect, since the fills expected below belong to flat
  // menus only.
  ASSERT_TRUE(UseFlatMenus);
  const RECT r{4, 4, 27, 26};
  theme_->PaintButton(Canvas(), r, ItemInfo(vtNormalToolbar, ioToolbarStyle, true, hkMouseHover));
  EXPECT_EQ(At(10, 10), Sys(COLOR_BTNFACE));
  EXPECT_EQ(At(4, 4), Sys(COLOR_BTNHIGHLIGHT));
  Clear();
  theme_->PaintButton(Canvas(), r, ItemInfo(vtMenuBar, ioToolbarStyle, true, hkMouseHover));
  EXPECT_EQ(At(4, 4), Sys(COLOR_HIGHLIGHT));
  // A hot menu bar item covers its whole rectangle, 23 * 22 = 506 pixels, edge included, where the
  // toolbar button above keeps a raised edge around its fill.
  EXPECT_EQ(Painted(r), 23 * 22);
  Clear();
  theme_->PaintButton(Canvas(), r, ItemInfo(vtMenuBar, ioToolbarStyle));
  EXPECT_EQ(PaintedAll(), 0);
}

// The item is neither hot nor pushed, which on a plain toolbar paints nothing; vtEmbedded makes
// the button fill all 20 * 20 pixels itself.
TEST_F(DefaultTheme, ButtonsOnAnOpaqueToolbarAreFilledFlatEdges) {
  const RECT r{0, 0, 20, 20};
  theme_->PaintButton(Canvas(), r, ItemInfo(vtNormalToolbar | vtEmbedded, ioToolbarStyle));
  // A flat edge with the middle filled.
  EXPECT_EQ(At(10, 10), Sys(COLOR_BTNFACE));
  EXPECT_EQ(Painted(r), 400);
}

TEST_F(DefaultTheme, DropDownArrowsPointDownOrLeftAndEmbossWhenDisabled) {
  const RECT r{0, 0, 12, 12};  // centre (6, 5)
  theme_->PaintDropDownArrow(Canvas(), r, ItemInfo(vtNormalToolbar, ioToolbarStyle));
  const COLORREF arrow = Rgb(MenuBarTextColor);
  for (POINT p : {POINT{4, 5}, POINT{8, 5}, POINT{6, 6}, POINT{6, 7}}) EXPECT_EQ(At(p.x, p.y), arrow) << p.x << "," << p.y;
  EXPECT_EQ(At(6, 8), kBackground);
  EXPECT_EQ(At(3, 5), kBackground);
  // Three rows narrowing from 5 to 3 to 1 pixels: x 4 to 8 at y 5, x 5 to 7 at y 6, and the tip at
  // (6, 7). The count of 9 rules out stray pixels elsewhere.
  EXPECT_EQ(Painted(r), 5 + 3 + 1);

  Clear();
  TTBTItemInfo pushed = ItemInfo(vtPopupMenu);
  pushed.Pushed = true;  // moves by (1, 1); menu-style items use clBtnText
  theme_->PaintDropDownArrow(Canvas(), r, pushed);
  // The tip moves from (6, 7) to (7, 8). The widest row moves from y 5 to y 6, which leaves (7, 5)
  // empty.
  EXPECT_EQ(At(7, 8), Sys(COLOR_BTNTEXT));
  EXPECT_EQ(At(7, 5), kBackground);

  Clear();
  TTBTItemInfo vertical = ItemInfo(vtNormalToolbar, ioToolbarStyle);
  vertical.IsVertical = true;
  theme_->PaintDropDownArrow(Canvas(), r, vertical);
  // Column 6 reaches up to y 3 while column 7 is empty, so the widest column is on the right and
  // the arrow points left.
  EXPECT_EQ(At(5, 5), arrow);
  EXPECT_EQ(At(6, 3), arrow);
  EXPECT_EQ(At(7, 5), kBackground);

  Clear();
  theme_->PaintDropDownArrow(Canvas(), r, ItemInfo(vtNormalToolbar, ioToolbarStyle, false));
  // The highlight copy sits one pixel right and down, so its middle row also covers (6, 7). Shadow
  // there means the shadow copy was drawn last; (7, 8) is the tip of the highlight copy alone.
  EXPECT_EQ(At(6, 7), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(7, 8), Sys(COLOR_BTNHIGHLIGHT));
}

TEST_F(DefaultTheme, ChevronGlyphsSitInTheirBoxes) {
  const RECT r{0, 0, 16, 22};
  theme_->PaintChevron(Canvas(), r, ItemInfo(vtNormalToolbar, ioToolbarStyle));
  // The glyph's box spans the full width but only rows 4 to 8, so the chevron sits near the top of
  // the 22 pixel high button and not in its middle.
  ExpectGlyph(RECT{0, 4, 16, 9}, 8, 5, HorzChevronPattern, Sys(COLOR_BTNTEXT));
  EXPECT_EQ(Painted(r), 20);  // the set bits of the 8 x 5 pattern, nothing else

  Clear();
  TTBTItemInfo vertical = ItemInfo(vtNormalToolbar, ioToolbarStyle);
  vertical.IsVertical = true;
  vertical.Pushed = true;
  theme_->PaintChevron(Canvas(), RECT{0, 0, 22, 16}, vertical);
  // The box runs from y 1 to 17 although the button ends at 16, because a pushed glyph moves down
  // by one.
  ExpectGlyph(RECT{14, 1, 19, 17}, 5, 8, VertChevronPattern, Sys(COLOR_BTNTEXT));

  Clear();
  theme_->PaintChevron(Canvas(), r, ItemInfo(vtNormalToolbar, ioToolbarStyle, false));
  // The shadow copy in the box, over the highlight copy one pixel down and right.
  ExpectGlyph(RECT{0, 4, 16, 9}, 8, 5, HorzChevronPattern, Sys(COLOR_BTNSHADOW));
  // Row 9 lies just below the shadow's box, so only the last row of the moved highlight copy can
  // colour it.
  EXPECT_EQ(At(6, 9), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(7, 9), kBackground);
}

TEST_F(DefaultTheme, CheckMarkAndRadioDot) {
  const RECT r{0, 0, 20, 20};  // centre (10, 10)
  theme_->PaintCheckMark(Canvas(), r, ItemInfo(vtPopupMenu));
  // Three points along the mark: the start of the short stroke, the low corner and a point on the
  // long stroke going up to the right.
  EXPECT_EQ(At(7, 9), Sys(COLOR_BTNTEXT));
  EXPECT_EQ(At(9, 11), Sys(COLOR_BTNTEXT));
  EXPECT_EQ(At(12, 8), Sys(COLOR_BTNTEXT));
  EXPECT_EQ(At(7, 11), Sys(COLOR_BTNHIGHLIGHT));  // the light edge below the mark
  EXPECT_EQ(At(10, 4), kBackground);

  Clear();
  theme_->PaintCheckMark(Canvas(), r, ItemInfo(vtPopupMenu, 0, false));
  // A disabled mark is drawn once in grey. The light edge goes away, so (7, 11) is background
  // again.
  EXPECT_EQ(At(9, 11), Sys(COLOR_GRAYTEXT));
  EXPECT_EQ(At(7, 11), kBackground);

  Clear();
  theme_->PaintCheckMark(Canvas(), r, ItemInfo(vtPopupMenu, ioRadio));
  EXPECT_EQ(At(10, 10), Sys(COLOR_BTNTEXT));
  EXPECT_EQ(At(9, 9), Sys(COLOR_BTNTEXT));
  // The radio dot has a light edge too, four pixels left of the centre; (3, 10) is already outside
  // it. The disabled dot below loses this edge just as the check mark does.
  EXPECT_EQ(At(6, 10), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(3, 10), kBackground);
  Clear();
  theme_->PaintCheckMark(Canvas(), r, ItemInfo(vtPopupMenu, ioRadio, false));
  EXPECT_EQ(At(10, 10), Sys(COLOR_GRAYTEXT));
  EXPECT_EQ(At(6, 10), kBackground);
}

// The expected images are built with plain DrawText calls and compared over the whole bitmap, so a
// caption that is shifted, doubled or wrongly coloured fails.
TEST_F(DefaultTheme, DisabledCaptionsAreEmbossedAndPushedOnesShifted) {
  Canvas()->Font()->Assign(*ThemeCaptionFont());
  const RECT r{0, 0, 60, 20};
  const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  // References drawn straight with DrawText.
  auto reference = [&](int dx, COLORREF c, TBitmap& into) {
    HBRUSH b = CreateSolidBrush(kBackground);
    RECT all{0, 0, 64, 48};
    FillRect(into.Canvas()->Handle(), &all, b);
    DeleteObject(b);
    HDC dc = into.Canvas()->Handle();
    HGDIOBJ old = SelectObject(dc, ThemeCaptionFont()->Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, c);
    RECT t = r;
    OffsetRect(&t, dx, dx);
    DrawTextW(dc, L"Ab", 2, &t, flags);
    SelectObject(dc, old);
    return dc;
  };
  // Flushes pending GDI drawing, then stops at the first difference. It returns a bool and so
  // gives no coordinates; the failing EXPECT_TRUE shows only which case went wrong.
  auto same = [&](TBitmap& ref) {
    GdiFlush();
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        if (At(x, y) != GetPixel(ref.Canvas()->Handle(), x, y)) return false;
    return true;
  };
  TBitmap ref(64, 48, pf32bit);
  Canvas()->Font()->SetColor(clBtnText);
  TTBTItemInfo pushed = ItemInfo(vtNormalToolbar, ioToolbarStyle);
  pushed.Pushed = true;
  theme_->PaintCaption(Canvas(), r, pushed, L"Ab", flags, false);
  reference(1, Sys(COLOR_BTNTEXT), ref);
  EXPECT_TRUE(same(ref));
  // PaintCaption must leave the canvas with a solid brush, whatever it sets while drawing text.
  EXPECT_EQ(Canvas()->Brush()->Style(), bsSolid);

  Clear();
  Canvas()->Font()->SetColor(clGrayText);
  theme_->PaintCaption(Canvas(), r, ItemInfo(vtNormalToolbar, ioToolbarStyle, false), L"Ab", flags, false);
  // Builds the embossed text in two passes: the highlight copy at (1, 1) first, then the shadow
  // copy at (0, 0) over it. The other order would let the highlight cover parts of the shadow.
  HDC refDc = reference(1, Sys(COLOR_BTNHIGHLIGHT), ref);
  // The helper put the old font back, so it has to be selected again for the second pass.
  // Transparent mode is still set, which keeps this pass from wiping out the highlight around the
  // letters.
  HGDIOBJ old = SelectObject(refDc, ThemeCaptionFont()->Handle());
  SetTextColor(refDc, Sys(COLOR_BTNSHADOW));
  RECT t = r;
  DrawTextW(refDc, L"Ab", 2, &t, flags);
  SelectObject(refDc, old);
  EXPECT_TRUE(same(ref));

  Clear();  // a disabled menu item reached by keyboard: once, in the font colour
  Canvas()->Font()->SetColor(clGrayText);
  theme_->PaintCaption(Canvas(), r, ItemInfo(vtPopupMenu, 0, false, hkKeyboardHover), L"Ab", flags, false);
  // An offset of 0 and a single pass: neither the pushed shift nor the embossing applies here.
  reference(0, Sys(COLOR_GRAYTEXT), ref);
  EXPECT_TRUE(same(ref));
}

TEST_F(DefaultTheme, BackgroundIsFilledUnlessTransparentAndDocksAreLeftAlone) {
  // Only the overlap of the two rectangles is filled: {0, 0, 30, 30} and {10, 10, 50, 50} share
  // {10, 10, 30, 30}, which is 20 x 20 pixels.
  theme_->PaintBackgnd(Canvas(), RECT{}, RECT{0, 0, 30, 30}, RECT{10, 10, 50, 50}, clBtnShadow, false, vtNormalToolbar);
  EXPECT_EQ(Painted({0, 0, Width(), Height()}), 20 * 20);
  EXPECT_EQ(At(10, 10), Sys(COLOR_BTNSHADOW));
  Clear();
  // The same call with the transparent flag set must paint nothing. PaintDock follows without a
  // Clear, so the single count of zero covers both calls.
  theme_->PaintBackgnd(Canvas(), RECT{}, RECT{0, 0, 30, 30}, RECT{0, 0, 30, 30}, clBtnShadow, true, vtNormalToolbar);
  theme_->PaintDock(Canvas(), RECT{0, 0, 30, 30}, RECT{0, 0, 30, 30}, dpCodeLeft);
  EXPECT_EQ(PaintedAll(), 0);
}

TEST_F(DefaultTheme, FrameControlsOfListItems) {
  // With the one-pixel margin the frame runs from 3 to 14, so (3, 3) is its corner and (5, 5) lies
  // inside, clear of the check.
  const RECT r{2, 2, 15, 15};
  theme_->PaintFrameControl(Canvas(), r, fckCheckBox, fcsChecked, nullptr);
  EXPECT_EQ(At(3, 3), Sys(COLOR_BTNSHADOW));  // frame inside a one-pixel margin
  EXPECT_EQ(At(2, 2), kBackground);
  EXPECT_EQ(At(5, 5), Sys(COLOR_WINDOW));
  // Integer division gives (4 + 13) / 2 = 8, so x is 7 and y is 8, and the point tested is (7, 9).
  const int x = (4 + 13) / 2 - 1, y = (4 + 13) / 2;
  EXPECT_EQ(At(x, y + 1), Sys(COLOR_BTNTEXT));  // inside the filled check
  Clear();
  theme_->PaintFrameControl(Canvas(), r, fckCheckBox, fcsDisabled, nullptr);
  // A disabled box is filled with the button face colour where the enabled one has the window
  // colour.
  EXPECT_EQ(At(5, 5), Sys(COLOR_BTNFACE));
}
