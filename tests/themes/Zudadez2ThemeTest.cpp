// The Zudadez2 theme's registration and glyphs, colours and metrics, split
// gradient, backgrounds, popup frames, buttons and images, in the pixels of
// a memory DIB.
#include "Zudadez2TestFixture.h"

#include <vector>

using namespace zudadez2test;

namespace {

using Zudadez2 = TZudadez2Test;

// Each word is one row of a 16 by 16 glyph, with bit 15 as the leftmost pixel. The MDI button test
// uses the same rows through their index: 0 for close, 2 for minimise and 3 for restore.
const uint16_t kGlyphRows[4][16] = {
    {0, 0, 0, 0, 0, 0x0C30, 0x0660, 0x03C0, 0x0180, 0x03C0, 0x0660, 0x0C30, 0, 0, 0, 0},
    {0, 0, 0, 0, 0x1FF0, 0x1FF0, 0x1010, 0x1010, 0x1010, 0x1010, 0x1010, 0x1010, 0x1FF0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0FC0, 0x0FC0, 0, 0, 0},
    {0, 0, 0, 0, 0x07F0, 0x07F0, 0x0410, 0x1FD0, 0x1FD0, 0x1070, 0x1040, 0x1040, 0x1FC0, 0, 0, 0},
};

}  // namespace

// Follows the reference count through sharing, the last release and a new acquire. The glyph image
// list must exist exactly as long as the instance does.
TEST_F(Zudadez2, RegisteredOnceAndItsGlyphsLiveWithItsInstances) {
  EXPECT_TRUE(IsThemeAvailable(L"Zudadez2"));
  EXPECT_EQ(Zudadez2ThemeInstanceCount(), 1);
  ASSERT_NE(Zudadez2GlyphImages(), nullptr);
  EXPECT_EQ(ImageList_GetImageCount(Zudadez2GlyphImages()), 4);
  // A second user shares the instance; the glyphs go with the last one.
  TTBTTheme* second = AcquireTheme(L"Zudadez2");
  EXPECT_EQ(second, acquired_);
  ReleaseTheme(second);
  // This release only drops the second reference, so the instance stays until the fixture's own
  // one goes.
  EXPECT_EQ(Zudadez2ThemeInstanceCount(), 1);
  ReleaseTheme(acquired_);
  EXPECT_EQ(Zudadez2ThemeInstanceCount(), 0);
  EXPECT_EQ(Zudadez2GlyphImages(), nullptr);
  // TearDown releases acquired_, so a fresh reference is needed here. theme_ still holds the
  // pointer from SetUp and must not be used after this point.
  acquired_ = AcquireTheme(L"Zudadez2");
  EXPECT_NE(Zudadez2GlyphImages(), nullptr);
}

// The white pixels of TBTGLYPHS are the set bits of the rows: they are the
// image list's mask (white is the mask colour).
TEST_F(Zudadez2, TheLoadedGlyphsAreTheRows) {
  HIMAGELIST list = Zudadez2GlyphImages();
  ASSERT_NE(list, nullptr);
  for (int g = 0; g < 4; ++g) {
    // The caller owns the returned bitmap and deletes it at the end of each pass.
    HBITMAP glyph = CreateZudadez2GlyphBitmap(g);
    ASSERT_NE(glyph, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, glyph);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // Column 0 reads bit 15 and column 15 reads bit 0.
        const bool set = (kGlyphRows[g][y] >> (15 - x)) & 1;
        EXPECT_EQ(GetPixel(dc, x, y) == RGB(255, 255, 255), set) << "glyph " << g << " at " << x << "," << y;
      }
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(glyph);
  }
  // The valid indexes are 0 to 3, and the first one past them gives null.
  EXPECT_EQ(CreateZudadez2GlyphBitmap(4), nullptr);
}

TEST_F(Zudadez2, MetricsMarginsAndBorders) {
  // The pairs are a metric index and its expected value. Indexes 0, 50 and 64 are expected to give
  // -1.
  const std::pair<int, int> metrics[] = {{10, 12}, {20, 8}, {21, 3}, {32, 0}, {33, 8},  {34, 3}, {35, 3},
                                         {36, 2},  {37, 2}, {50, -1}, {60, 1}, {61, 2}, {62, 2}, {65, 14},
                                         {66, 1},  {0, -1}, {64, -1}};
  for (auto [index, value] : metrics) EXPECT_EQ(theme_->GetIntegerMetrics(index), value) << index;
  // Of the first ten indexes only 5, 6 and 7 are true.
  for (int index = 0; index < 10; ++index)
    EXPECT_EQ(theme_->GetBooleanMetrics(index), index >= 5 && index <= 7) << index;
  EXPECT_EQ(theme_->GetPopupShadowType(), 3);
  TTBTMargins m{};
  theme_->GetMargins(midMenuItem, m);
  EXPECT_TRUE(m.LeftWidth == 1 && m.RightWidth == 1 && m.TopHeight == 3 && m.BottomHeight == 3);
  theme_->GetMargins(midStatusPane, m);
  EXPECT_TRUE(m.LeftWidth == 3 && m.RightWidth == 3 && m.TopHeight == 1 && m.BottomHeight == 1);
  // m still holds the 3 and 1 of the status pane, so reading zeros shows that the call really
  // wrote them.
  theme_->GetViewMargins(vtPopupMenu, m);
  EXPECT_TRUE(m.LeftWidth == 0 && m.TopHeight == 0);
  struct Case {
    int viewType, x, y;
  } borders[] = {
      {vtNormalToolbar | vtFloating, GetSystemMetrics(SM_CXFIXEDFRAME) - 1, GetSystemMetrics(SM_CYFIXEDFRAME) - 1},
      {vtDockPanelClass | vtFloating | vtResizable, GetSystemMetrics(SM_CXFRAME) - 1,
       GetSystemMetrics(SM_CYFRAME) - 1},
      {vtNormalToolbar, 2, 2},
      {vtDockPanelClass, 2, 2},
      {vtPopupMenu, 1, 2},
      {vtListPopup, 2, 2},
      {0, 0, 0},
  };
  for (const Case& c : borders) {
    // Starting from -1 makes the last case meaningful: a view type of 0 must write zeros and not
    // leave the point untouched.
    POINT b{-1, -1};
    theme_->GetViewBorder(c.viewType, b);
    EXPECT_TRUE(b.x == c.x && b.y == c.y) << std::hex << c.viewType << " " << b.x << "," << b.y;
  }
}

TEST_F(Zudadez2, ViewAndItemColours) {
  const auto& z = Colors();
  EXPECT_EQ(z.ToolbarColor, static_cast<TColor>(0xFFFFFF));
  EXPECT_EQ(theme_->GetViewColor(vtMenuBar), z.MenuBarColor);
  EXPECT_EQ(theme_->GetViewColor(vtNormalToolbar), z.ToolbarColor);
  EXPECT_EQ(theme_->GetViewColor(vtListPopup), clWindow);
  EXPECT_EQ(theme_->GetViewColor(vtPopupMenu), z.PopupColor);
  EXPECT_EQ(theme_->GetViewColor(vtDockPanelClass), z.DockPanelColor);
  EXPECT_EQ(theme_->GetViewColor(0), clBtnFace);
  // A plain button has no fill of its own: the view's colour; on an opaque
  // toolbar the toolbar colour, framed in the button shadow or, checked, the window frame.
  TTBTItemInfo i = ItemInfo(vtNormalToolbar);
  EXPECT_EQ(theme_->GetItemColor(i), z.ToolbarColor);
  // A menu bar button that is embedded falls under the same rule as one on a normal toolbar.
  i.ViewType = vtMenuBar | vtEmbedded;
  EXPECT_EQ(theme_->GetItemColor(i), z.ToolbarColor);
  EXPECT_EQ(theme_->ButtonStateColor(i, zpFrame), clBtnShadow);
  i.Selected = true;
  EXPECT_EQ(theme_->ButtonStateColor(i, zpFrame), clWindowFrame);
  // ItemStateColor returns the entry of the colour table as it is, while ButtonStateColor has
  // replaced the frame for this same item.
  EXPECT_EQ(theme_->ItemStateColor(i, zpFrame), z.ButtonColors[zbsChecked].Frame);
  TTBTItemInfo menu = ItemInfo(vtPopupMenu, 0, true, hkMouseHover);
  EXPECT_EQ(theme_->GetItemColor(menu), z.MenuItemColors[zmsHot].Fill);
  EXPECT_EQ(theme_->GetItemTextColor(menu), z.MenuItemColors[zmsHot].Text);
  // HoverKind is still hkMouseHover, so this shows that the disabled state wins over the hot one.
  menu.Enabled = false;
  EXPECT_EQ(theme_->GetItemTextColor(menu), z.MenuItemColors[zmsDisabled].Text);
}

TEST_F(Zudadez2, AHotImageMovesUpAndLeftOnlyWhenNeitherCheckedNorPushed) {
  TTBTItemInfo i = ItemInfo(vtNormalToolbar, 0, true, hkMouseHover);
  TImageList plain;
  // The lambda captures i by reference, so each call sees the state set just before it.
  auto offset = [&](TImageList* list) { return theme_->GetImageOffset(Canvas(), i, list); };
  EXPECT_EQ(offset(&plain).x, -1);
  EXPECT_EQ(offset(&plain).y, -1);
  i.Selected = true;
  EXPECT_EQ(offset(&plain).x, 0);
  i.Selected = false;
  i.Pushed = true;
  EXPECT_EQ(offset(&plain).x, 0);
  // Pushed is still true here. An item whose popup is open keeps the raised image even though it
  // is pushed.
  i.IsPopupParent = true;
  EXPECT_EQ(offset(&plain).x, -1);
  i.HoverKind = hkNone;
  EXPECT_EQ(offset(&plain).x, 0);
}

TEST_F(Zudadez2, TheSplitGradientPaintsOneBandPerRowOrColumn) {
  const TColor a = RGB(100, 120, 140), b = RGB(200, 210, 220);
  // The short extents cover the empty rectangle and those with hardly any room for two halves; 17
  // is an odd length, which cannot be split evenly.
  for (int extent : {0, 1, 2, 3, 17}) {
    Clear();
    FillSplitGradient(Dc(), RECT{4, 2, 20, 2 + extent}, a, b, true);
    const std::vector<TColor> bands = SplitGradientBands(extent, a, b);
    for (int y = 0; y < extent; ++y) {
      EXPECT_EQ(At(4, 2 + y), static_cast<COLORREF>(bands[static_cast<size_t>(y)])) << extent << " row " << y;
      EXPECT_EQ(At(19, 2 + y), static_cast<COLORREF>(bands[static_cast<size_t>(y)]));
    }
    // The rectangle is 16 wide, so an extent of 3 must paint exactly 48 pixels. More would mean
    // that the gradient ran outside, and an extent of 0 must paint none.
    EXPECT_EQ(Painted(RECT{0, 0, Width(), Height()}), 16 * extent) << extent;
  }
  Clear();
  FillSplitGradient(Dc(), RECT{0, 0, 9, 4}, a, b, false);  // columns
  const std::vector<TColor> bands = SplitGradientBands(9, a, b);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(At(x, 3), static_cast<COLORREF>(bands[static_cast<size_t>(x)]));
}

TEST_F(Zudadez2, BackgroundsFlatOnMenuBarsGradientOnToolbarsBandOnPopups) {
  const RECT r{0, 0, 60, 20}, none{0, 0, 0, 0};
  // The bands depend only on the length and the two colours, so this table for 20 serves the rows
  // of a toolbar 20 high and the columns of one 20 wide.
  const std::vector<TColor> rows = SplitGradientBands(20, Rgb(GradientDarkColor), Rgb(GradientLightColor));
  // The red passed in shows which colour source is used: a toolbar ignores it for the gradient,
  // while menu bars and embedded views fill with it.
  theme_->PaintBackgnd(Canvas(), none, r, r, clRed, false, vtNormalToolbar);
  for (int y = 0; y < 20; ++y) EXPECT_EQ(At(30, y), static_cast<COLORREF>(rows[static_cast<size_t>(y)])) << y;
  Clear();
  theme_->PaintBackgnd(Canvas(), none, r, r, clRed, false, vtMenuBar);
  EXPECT_EQ(Painted(r), 60 * 20);
  EXPECT_EQ(At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(At(59, 19), RGB(255, 0, 0));
  Clear();
  theme_->PaintBackgnd(Canvas(), none, r, r, clRed, false, vtNormalToolbar | vtEmbedded);
  EXPECT_EQ(At(30, 10), RGB(255, 0, 0));
  Clear();
  // With the transparent argument set, nothing may be painted.
  theme_->PaintBackgnd(Canvas(), none, r, r, clRed, true, vtNormalToolbar);
  EXPECT_EQ(PaintedAll(), 0);
  // A vertical toolbar (taller than wide): the colour changes by column.
  Clear();
  const RECT tall{0, 0, 20, 40};
  theme_->PaintBackgnd(Canvas(), none, tall, tall, clRed, false, vtToolWindow);
  // Equal pixels at the top and bottom of one column show that the bands run downwards.
  EXPECT_EQ(At(3, 0), At(3, 39));
  EXPECT_EQ(At(3, 0), static_cast<COLORREF>(rows[3]));
  // Popup menus: the image column at the left of the clipped rectangle.
  Clear();
  // The clip starts at 5, away from the left edge of the area, so the 24 pixel column must cover 5
  // to 28 and the plain colour begin at 29.
  const RECT clip{5, 0, 60, 20};
  theme_->PaintBackgnd(Canvas(), none, r, clip, clRed, false, vtPopupMenu);
  const std::vector<TColor> columns = SplitGradientBands(24, Rgb(GradientDarkColor), Rgb(GradientLightColor));
  for (int x = 0; x < 24; ++x) EXPECT_EQ(At(5 + x, 7), static_cast<COLORREF>(columns[static_cast<size_t>(x)])) << x;
  EXPECT_EQ(At(29, 7), RGB(255, 0, 0));
  EXPECT_EQ(At(4, 7), kBackground);
  // With a dock rectangle the painted rectangle picks the direction: wider
  // than high gives rows.
  Clear();
  // The dock is taller than wide and the painted rectangle is wider than high, so the two would
  // give different directions and the check can tell which one counts.
  const RECT dock{0, 0, 10, 100};
  theme_->PaintBackgnd(Canvas(), dock, r, r, clRed, false, vtNormalToolbar);
  EXPECT_EQ(At(0, 5), At(59, 5));
  EXPECT_EQ(At(0, 5), static_cast<COLORREF>(rows[5]));
}

TEST_F(Zudadez2, APopupFrameOpensTowardsItsMenuBarItem) {
  Reset(80, 60);
  const RECT popup{10, 20, 70, 58};
  TTBTPopupInfo info{};
  info.ViewType = vtPopupMenu;
  // The item's exclusive bottom of 21 makes it overlap the popup's top row 20, and its sides limit
  // the gap to columns 21 to 48.
  info.ParentRect = RECT{20, 2, 50, 21};  // the item's bottom edge on the frame row
  theme_->PaintPopupNCArea(Canvas(), popup, info);
  const COLORREF frame = Rgb(Colors().PopupFrameColor), open = Rgb(Colors().ToolbarColor);
  // With equal colours the checks on the gap would prove nothing, so the test stops.
  ASSERT_NE(frame, open);
  EXPECT_EQ(At(10, 20), frame);
  EXPECT_EQ(At(20, 20), frame);  // the line runs from Left + 1 to Right - 1
  for (int x = 21; x < 49; ++x) EXPECT_EQ(At(x, 20), open) << x;
  EXPECT_EQ(At(49, 20), frame);
  EXPECT_EQ(At(69, 57), frame);
  EXPECT_EQ(At(40, 40), Rgb(Colors().PopupColor));
  // Opened from a submenu item at the left: a vertical gap.
  Clear();
  // The right edge of 11 overlaps the popup's left column 10, so the gap now runs down that column
  // from row 31 to 38.
  info.ParentRect = RECT{0, 30, 11, 40};
  theme_->PaintPopupNCArea(Canvas(), popup, info);
  for (int y = 31; y < 39; ++y) EXPECT_EQ(At(10, y), open) << y;
  EXPECT_EQ(At(10, 30), frame);
  EXPECT_EQ(At(10, 39), frame);
  // No parent item: a closed frame.
  Clear();
  // An empty parent rectangle means that there is no item to open towards.
  info.ParentRect = RECT{};
  theme_->PaintPopupNCArea(Canvas(), popup, info);
  EXPECT_EQ(At(30, 20), frame);
}

// The item is not hot, so the button itself paints nothing and each pixel of the glyph square can
// be compared with its bit, both for set and for clear ones.
TEST_F(Zudadez2, MDIButtonGlyphsTakeTheTextColour) {
  const RECT r{10, 10, 30, 30};
  TTBTItemInfo i = ItemInfo(vtMenuBar);
  const COLORREF text = Rgb(theme_->ItemStateColor(i, zpText));
  struct Case {
    UINT kind;
    int glyph;
  } cases[] = {{DFCS_CAPTIONCLOSE, 0}, {DFCS_CAPTIONMIN, 2}, {DFCS_CAPTIONRESTORE, 3}};
  for (const Case& c : cases) {
    Clear();
    theme_->PaintMDIButton(Canvas(), r, i, c.kind);
    // The glyph is centred: in the 20 pixel button from 10 to 30 it starts at (40 - 16) / 2 = 12.
    const int x0 = (r.left + r.right - 16) / 2, y0 = (r.top + r.bottom - 16) / 2;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool set = (kGlyphRows[c.glyph][y] >> (15 - x)) & 1;
        if (set)
          EXPECT_EQ(At(x0 + x, y0 + y), text) << c.glyph << " " << x << "," << y;
        else
          EXPECT_NE(At(x0 + x, y0 + y), text) << c.glyph << " " << x << "," << y;
      }
  }
  Clear();
  theme_->PaintMDIButton(Canvas(), r, i, DFCS_CAPTIONMAX);  // no glyph: only the (empty) button
  EXPECT_EQ(PaintedAll(), 0);
}

// The frame takes one pixel on each side, so the gradient inside a button 22 high has 20 bands and
// starts at row 1. It runs from the state's fill to the light gradient colour.
TEST_F(Zudadez2, HotButtonsGlowWithTheSplitGradientAndAThinFrame) {
  const RECT r{0, 0, 24, 22};
  TTBTItemInfo i = ItemInfo(vtNormalToolbar, ioToolbarStyle, true, hkMouseHover);
  theme_->PaintButton(Canvas(), r, i);
  EXPECT_EQ(At(0, 0), Rgb(theme_->ButtonStateColor(i, zpFrame)));
  EXPECT_EQ(At(23, 21), Rgb(theme_->ButtonStateColor(i, zpFrame)));
  const std::vector<TColor> rows =
      SplitGradientBands(20, Rgb(theme_->ButtonStateColor(i, zpFill)), Rgb(GradientLightColor));
  for (int y = 0; y < 20; ++y) EXPECT_EQ(At(5, 1 + y), static_cast<COLORREF>(rows[static_cast<size_t>(y)])) << y;
  // A plain button paints nothing.
  Clear();
  i.HoverKind = hkNone;
  theme_->PaintButton(Canvas(), r, i);
  // A plain button must leave the toolbar behind it visible, so not a single pixel may change.
  EXPECT_EQ(PaintedAll(), 0);
}

TEST_F(Zudadez2, CheckMarkAndDropDownArrowInTheTextColour) {
  TTBTItemInfo i = ItemInfo(vtNormalToolbar);
  const RECT r{0, 0, 20, 20};
  theme_->PaintCheckMark(Canvas(), r, i);
  const COLORREF text = Rgb(theme_->ButtonStateColor(i, zpText));
  // X and Y are the centre of the rectangle, 10 and 10 here, so the mark's left end is at (6, 9)
  // and its right end at (12, 7).
  EXPECT_EQ(At(6, 9), text);   // (X - 4, Y - 1)
  EXPECT_EQ(At(12, 7), text);  // (X + 2, Y - 3)
  Clear();
  theme_->PaintDropDownArrow(Canvas(), r, i);
  EXPECT_EQ(At(10, 11), Rgb(theme_->ItemStateColor(i, zpText)));  // the tip
  // The arrow widens by one pixel to each side for every row above the tip, so two rows up its
  // left end is at 10 - 2.
  EXPECT_EQ(At(8, 9), Rgb(theme_->ItemStateColor(i, zpText)));
  EXPECT_EQ(At(10, 12), kBackground);
}
