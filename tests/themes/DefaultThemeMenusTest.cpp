// The Default theme's classic menus, popup frames, separators, edit frames
// and buttons, toolbar grips, floating frames, dock panels, MDI buttons and
// status bar, in the pixels of a memory DIB; and the bitmap of the MDI
// system menu images.
#include <vector>

#include "themes/ThemesTestFixture.h"

using namespace themestest;

namespace {

// Base of the edit and toolbar border fixtures further down as well. The tests draw with theme_ on
// Canvas() and read the result back with At for one pixel and Painted for the number of changed
// pixels in a rectangle.
class DefaultMenus : public TDefaultThemeTest {
 protected:
  // The theme may change the record it gets; each call gets its own copy.
  void PaintMenuItem(const RECT& r, TTBTItemInfo i) { theme_->PaintMenuItem(Canvas(), r, i); }
};


}  // namespace

TEST_F(DefaultMenus, PopupFramesAreThreeRingsTheThirdInTheBackgroundColour) {
  Reset(40, 30);
  const RECT r{0, 0, 40, 30};
  ThemeManager->SetFlatMenuStyle(1);  // no flat menus whatever the system says
  ASSERT_FALSE(UseFlatMenus);
  struct Case {
    int viewType;
    COLORREF ringsLeft[3], ringsBottom[3];
  } cases[] = {
      {vtListPopup,
       {Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOW), Sys(COLOR_WINDOW)},
       {Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOW), Sys(COLOR_WINDOW)}},
      {vtPopupMenu,
       {Sys(COLOR_3DLIGHT), Sys(COLOR_BTNHIGHLIGHT), Rgb(MenuBarColor)},
       {Sys(COLOR_3DDKSHADOW), Sys(COLOR_BTNSHADOW), Rgb(MenuBarColor)}},
      {vtToolboxPopup,
       {Sys(COLOR_3DLIGHT), Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNFACE)},
       {Sys(COLOR_3DDKSHADOW), Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE)}},
  };
  // Ring k is read on the left at column k and at the bottom at row 29 - k, both halfway along the
  // side and clear of the corners. A raised frame is light on the left and dark at the bottom, so
  // one side alone would not tell it from a flat one.
  for (const Case& c : cases) {
    Clear();
    theme_->PaintPopupNCArea(Canvas(), r, TTBTPopupInfo{nullptr, c.viewType, {}, {3, 3}, 0, 0});
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(At(k, 15), c.ringsLeft[k]) << std::hex << c.viewType << " ring " << k;
      EXPECT_EQ(At(20, 29 - k), c.ringsBottom[k]) << std::hex << c.viewType << " ring " << k;
    }
    // Three rings on each side of 40 x 30 leave {3, 3, 37, 27}, which belongs to the popup's
    // content and must not be touched.
    EXPECT_EQ(Painted({3, 3, 37, 27}), 0);
  }
  // Flat menus replace the two bevel rings with a single shadow line, and the remaining two rings
  // take the menu bar colour.
  ThemeManager->SetFlatMenuStyle(2);
  ASSERT_TRUE(UseFlatMenus);
  Clear();
  theme_->PaintPopupNCArea(Canvas(), r, TTBTPopupInfo{nullptr, vtPopupMenu, {}, {3, 3}, 0, 0});
  EXPECT_EQ(At(0, 15), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(1, 15), Rgb(MenuBarColor));
  EXPECT_EQ(At(2, 15), Rgb(MenuBarColor));
  EXPECT_EQ(At(20, 29), Sys(COLOR_BTNSHADOW));
}

TEST_F(DefaultMenus, AHotMenuItemIsHighlightedRightOfItsImageColumn) {
  Reset(120, 20);
  const RECT r{0, 0, 120, 20};
  TTBTItemInfo i = ItemInfo(vtPopupMenu, ioAppActive);
  // With a 16-pixel image and a margin of 20, the image column is 0 to 19, column 20 stays free,
  // and the highlight starts at 21.
  i.ImageWidth = i.ImageHeight = 16;
  i.PopupMargin = 20;
  PaintMenuItem(r, i);
  EXPECT_EQ(PaintedAll(), 0);  // not hot: nothing

  i.HoverKind = hkMouseHover;
  PaintMenuItem(r, i);
  EXPECT_EQ(At(21, 10), Sys(COLOR_HIGHLIGHT));
  EXPECT_EQ(At(119, 19), Sys(COLOR_HIGHLIGHT));
  EXPECT_EQ(At(20, 10), kBackground);
  // The image column gets the raised edge of a hot button.
  EXPECT_EQ(At(0, 0), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(19, 19), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(10, 10), kBackground);

  Clear();  // flat menus put the column on the toolbar face first
  ThemeManager->SetFlatMenuStyle(2);
  PaintMenuItem(r, i);
  EXPECT_EQ(At(10, 10), Sys(COLOR_BTNFACE));
  EXPECT_EQ(At(0, 0), Sys(COLOR_BTNHIGHLIGHT));
  // Back to classic menus, or the column of the checked item below would be drawn by the flat
  // rules.
  ThemeManager->SetFlatMenuStyle(1);

  Clear();
  TTBTItemInfo checked = ItemInfo(vtPopupMenu, ioAppActive);
  // The item is not hot, so its column is sunken instead of raised and the text part gets no
  // highlight.
  checked.Selected = true;  // a check mark counts as an image
  checked.PopupMargin = 20;
  PaintMenuItem(r, checked);
  EXPECT_EQ(At(0, 0), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(30, 10), kBackground);
}

TEST_F(DefaultMenus, SubmenuArrowAtHalfTheBottomAndEmbossedWhenDisabled) {
  Reset(120, 20);
  const RECT r{0, 0, 120, 20};
  const int w = GetSystemMetrics(SM_CXMENUCHECK);
  // The arrow's place depends on the system's check mark width. With w = 15, for example, x is 120
  // - 10 - 2 = 108. Its columns run from x to the tip at x + 3.
  const int x = 120 - (2 * w) / 3 - 2, y = 20 / 2;
  PaintMenuItem(r, ItemInfo(vtPopupMenu, ioSubmenuItem, true, hkMouseHover));
  EXPECT_EQ(At(x + 1, y), Sys(COLOR_HIGHLIGHTTEXT));
  EXPECT_EQ(At(x + 3, y), Sys(COLOR_HIGHLIGHTTEXT));
  EXPECT_EQ(At(x + 4, y), Sys(COLOR_HIGHLIGHT));

  Clear();
  PaintMenuItem(r, ItemInfo(vtPopupMenu, ioSubmenuItem, false));
  EXPECT_EQ(At(x + 3, y), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(x + 4, y + 1), Sys(COLOR_BTNHIGHLIGHT));
  // The dark arrow has columns of 7, 5, 3 and 1 pixels, 16 in all. The light copy lies one pixel
  // right and down, and the dark one covers all of it but 2 + 2 + 2 + 1 = 7.
  EXPECT_EQ(PaintedAll(), 16 + 7);  // the light copy shows below and right of the dark one

  Clear();  // disabled, reached by keyboard: highlighted, no light copy
  PaintMenuItem(r, ItemInfo(vtPopupMenu, ioSubmenuItem, false, hkKeyboardHover));
  EXPECT_EQ(At(x + 3, y), Sys(COLOR_BTNSHADOW));
  // This is where the tip of the light copy would be; the highlight shows there instead.
  EXPECT_EQ(At(x + 4, y + 1), Sys(COLOR_HIGHLIGHT));
}

TEST_F(DefaultMenus, SplitMenuItemsGetASunkenArrowPartWhenHot) {
  Reset(120, 20);
  const int w = GetSystemMetrics(SM_CXMENUCHECK);
  PaintMenuItem(RECT{0, 0, 120, 20}, ItemInfo(vtPopupMenu, ioCombo, true, hkMouseHover));
  EXPECT_EQ(At(120 - w - 1, 10), Sys(COLOR_HIGHLIGHT));
  // The arrow part is as wide as the check mark and ends at the right edge. Its dark top left and
  // light bottom right make it sunken, while the rest of the item keeps the plain highlight.
  EXPECT_EQ(At(120 - w, 0), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(119, 19), Sys(COLOR_BTNHIGHLIGHT));
}

TEST_F(DefaultMenus, ADisabledSeparatorPaintsNothing) {
  for (bool horizontal : {false, true})
    for (bool line : {false, true}) {
      TTBTItemInfo i = ItemInfo(vtPopupMenu, 0, false);
      theme_->PaintSeparator(Canvas(), RECT{0, 0, 40, 8}, i, horizontal, line);
      i.ViewType = vtNormalToolbar;
      i.ItemOptions = ioToolbarStyle;
      // The toolbar separators go to a rectangle clear of the menu ones and nothing is cleared
      // between the calls, so the single count after the loops covers every combination.
      theme_->PaintSeparator(Canvas(), RECT{0, 10, 6, 32}, i, horizontal, line);
    }
  EXPECT_EQ(PaintedAll(), 0);
}

TEST_F(DefaultMenus, SeparatorsAreEtchedLines) {
  theme_->PaintSeparator(Canvas(), RECT{0, 0, 40, 8}, ItemInfo(vtPopupMenu), true, false);
  EXPECT_EQ(At(1, 3), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(38, 4), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(0, 3), kBackground);
  EXPECT_EQ(At(39, 3), kBackground);
  // Two lines, in rows 3 and 4, each one pixel short of both ends: 40 - 2 = 38.
  EXPECT_EQ(Painted({0, 0, 40, 8}), 2 * 38);

  Clear();  // a line separator of a docked toolbar keeps 4 pixels free at each end
  // In a height of 22 the lines run from row 4 to row 17, side by side in columns 2 and 3.
  theme_->PaintSeparator(Canvas(), RECT{0, 0, 6, 22}, ItemInfo(vtNormalToolbar, ioToolbarStyle), false, true);
  EXPECT_EQ(At(2, 4), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(3, 17), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(2, 3), kBackground);
  EXPECT_EQ(At(2, 18), kBackground);
}

// ---------------------------------------------------------------------------
// Edit items: a 60 x 22 field with a 13-pixel spin or drop-down button.

class DefaultEdit : public DefaultMenus {
 protected:
  // Clears first, so a test may call it several times and see only the last state. The enabled
  // flag goes into the item and the state into the button; a disabled control needs both, as the
  // disabled spin test passes them.
  void Paint(int buttonType, int state, bool enabled = true) {
    Clear();
    TTBTItemInfo i = ItemInfo(vtNormalToolbar, 0, enabled);
    TTBTEditInfo e{};
    e.RightBtnWidth = 13;
    e.RightBtnInfo = {buttonType, state};
    theme_->PaintEditFrame(Canvas(), RECT{0, 0, 60, 22}, i, e);
  }
  // The button's area after its 2-pixel gap: (47, 2, 58, 20); the arrows'
  // centre column and rows.
  static constexpr int kX = (47 + 58) / 2, kUpY = (3 * 2 + 20 + 3) / 4, kDownY = (3 * 20 + 2 - 4) / 4;
};

// The constants come out as kX = 52, kUpY = 29 / 4 = 7 and kDownY = 58 / 4 = 14 by whole-number
// division. So the upper arrow's point is at row 5, and row 4 above it is empty.
TEST_F(DefaultEdit, FrameFieldAndSpinArrows) {
  Paint(ebtSpin, 0);
  EXPECT_EQ(At(0, 10), kBackground);
  EXPECT_EQ(At(1, 10), Sys(COLOR_BTNFACE));
  EXPECT_EQ(At(2, 10), Sys(COLOR_WINDOW));
  EXPECT_EQ(At(30, 10), Sys(COLOR_WINDOW));
  EXPECT_EQ(At(46, 10), Sys(COLOR_WINDOW));  // the short line in the field's colour
  EXPECT_EQ(At(47, 5), Sys(COLOR_WINDOW));   // each half framed in the field's colour
  EXPECT_EQ(At(50, 4), kBackground);
  EXPECT_EQ(At(kX, kUpY - 1), Sys(COLOR_BTNTEXT));
  EXPECT_EQ(At(kX, kUpY - 2), Sys(COLOR_BTNTEXT));
  EXPECT_EQ(At(kX, kUpY - 3), kBackground);
  EXPECT_EQ(At(kX, kDownY + 1), Sys(COLOR_BTNTEXT));
  EXPECT_EQ(At(kX, kDownY + 3), kBackground);
}

TEST_F(DefaultEdit, HotSpinHalvesAreRaisedWithALongLine) {
  Paint(ebtSpin, ebfHot);
  EXPECT_EQ(At(46, 10), Sys(COLOR_BTNFACE));
  EXPECT_EQ(At(47, 2), Sys(COLOR_BTNHIGHLIGHT));
  // The middle of rows 2 to 20 is 11. The upper half ends before row 10 and the lower starts at
  // row 12, which leaves two rows free between their edges.
  EXPECT_EQ(At(57, 9), Sys(COLOR_BTNSHADOW));  // the upper half ends one row early
  EXPECT_EQ(At(47, 12), Sys(COLOR_BTNHIGHLIGHT));  // the lower half starts one row late
  EXPECT_EQ(At(57, 19), Sys(COLOR_BTNSHADOW));
}

TEST_F(DefaultEdit, APressedHalfIsSunkenItsArrowMovesAndTheLineIsLong) {
  Paint(ebtSpin, ebfPressed);
  EXPECT_EQ(At(46, 10), Sys(COLOR_BTNFACE));
  EXPECT_EQ(At(47, 2), Sys(COLOR_BTNSHADOW));
  // The arrow moves one pixel right and down: the point at (52, 6) is now at (53, 7), and the old
  // tip at (52, 5) is empty.
  EXPECT_EQ(At(kX + 1, kUpY), Sys(COLOR_BTNTEXT));
  EXPECT_EQ(At(kX, kUpY - 2), kBackground);
  EXPECT_EQ(At(kX, kDownY + 1), Sys(COLOR_BTNTEXT));  // the other arrow stays
  Paint(ebtSpin, ebfDownPressed);
  EXPECT_EQ(At(46, 10), Sys(COLOR_BTNFACE));
  // The same shift for the lower arrow, from (52, 15) to (53, 16), while the upper one keeps its
  // place.
  EXPECT_EQ(At(kX + 1, kDownY + 2), Sys(COLOR_BTNTEXT));
  EXPECT_EQ(At(kX, kUpY - 1), Sys(COLOR_BTNTEXT));
}

TEST_F(DefaultEdit, ADisabledSpinHasEmbossedArrowsOnly) {
  Paint(ebtSpin, ebfDisabled, false);
  EXPECT_EQ(At(30, 10), kBackground);  // a disabled field keeps what is under it
  EXPECT_EQ(At(46, 10), kBackground);
  EXPECT_EQ(At(kX, kUpY - 1), Sys(COLOR_BTNSHADOW));
  // The light copy of the arrow, one pixel right and down, shows at its far corner (55, 8).
  EXPECT_EQ(At(kX + 3, kUpY + 1), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(47, 5), kBackground);  // no frames round the halves
}

TEST_F(DefaultEdit, AHotDropDownButtonIsRaisedAroundItsArrow) {
  Paint(ebtDropDown, ebfHot);
  EXPECT_EQ(At(46, 10), Sys(COLOR_BTNFACE));
  EXPECT_EQ(At(47, 2), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(57, 19), Sys(COLOR_BTNSHADOW));
  // The arrow is centred in the button less its one-pixel edge, (48, 3, 57, 19), and raised by one
  // row: x = 52, y = 10.
  const int x = (48 + 57) / 2, y = (3 + 19) / 2 - 1;
  EXPECT_EQ(At(x, y + 1), Sys(COLOR_BTNTEXT));
  EXPECT_EQ(At(x, y + 3), kBackground);
}

// ---------------------------------------------------------------------------
// Docked toolbar borders: grips and the close button in the drag handle.

class DefaultToolbarBorder : public DefaultMenus {
 protected:
  // The braces zero the fields that are not set below, so there is no border until a test sets
  // BorderStyle. A closeState of 0 means no close button.
  TTBTToolbarInfo Info(int dragStyle, int closeState, bool vertical = false) {
    TTBTToolbarInfo t{};
    t.ViewType = vtNormalToolbar;
    t.IsVertical = vertical;
    t.AllowDrag = true;
    t.ClientWidth = 100;
    t.ClientHeight = 26;
    t.DragHandleStyle = dragStyle;
    t.CloseButtonState = closeState;
    t.EffectiveColor = clBtnFace;
    return t;
  }
  void Paint(const TTBTToolbarInfo& t, RECT r = RECT{0, 0, 100, 26}) {
    Reset(100, 26);
    // Set after Reset and before painting; the tests then expect the button face wherever no grip,
    // edge or glyph is drawn.
    Canvas()->Brush()->SetColor(clBtnFace);
    theme_->PaintToolbarNCArea(Canvas(), r, t);
  }
};

TEST_F(DefaultToolbarBorder, GripOffsetsByStyleAndCloseButton) {
  struct Case {
    int style;
    bool close;
    int offset;
  } cases[] = {{tbtDragDouble, false, 2}, {tbtDragSingle, false, 2}, {tbtDragDouble, true, 3},
               {tbtDragSingle, true, 5}};
  for (const Case& c : cases) {
    Paint(Info(c.style, c.close ? cbsVisible : 0));
    // The grip runs from row 1, or from row 13 below a close button, down to row 24. So mid is 13
    // or 19 and stays clear of both ends.
    const int o = c.offset, top = c.close ? 13 : 1, mid = (top + 25) / 2;
    SCOPED_TRACE(testing::Message() << "style " << c.style << " close " << c.close);
    EXPECT_EQ(At(o - 1, mid), Sys(COLOR_BTNFACE));
    EXPECT_EQ(At(o, mid), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(At(o + 2, mid), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(At(o + 1, top), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(At(o + 1, top - 1), Sys(COLOR_BTNFACE));
    EXPECT_EQ(At(o, 24), Sys(COLOR_BTNHIGHLIGHT));  // the set pixel at the bottom left
    if (c.style == tbtDragDouble) {
      // A grip is three pixels wide, light at o and dark at o + 2, and the second one of a double
      // handle follows directly at o + 3. With a close button that gives columns 3 to 8.
      EXPECT_EQ(At(o + 3, mid), Sys(COLOR_BTNHIGHLIGHT));
      EXPECT_EQ(At(o + 5, mid), Sys(COLOR_BTNSHADOW));
    } else {
      EXPECT_EQ(At(o + 3, mid), Sys(COLOR_BTNFACE));
    }
  }
  for (int close : {0, cbsVisible}) {
    Paint(Info(tbtDragNone, close));
    // Columns 0 to 13 take in every place where the cases above found a grip, and row 20 lies
    // below a close button.
    for (int x = 0; x < 14; ++x) EXPECT_EQ(At(x, 20), Sys(COLOR_BTNFACE)) << x;
  }
}

TEST_F(DefaultToolbarBorder, TheCloseButtonCrossAndItsPressedEdge) {
  Paint(Info(tbtDragDouble, cbsVisible));
  ExpectGlyph(RECT{0, 0, 11, 11}, 7, 7, ToolbarCloseCrossPattern,
                Sys(COLOR_BTNTEXT));
  EXPECT_EQ(At(0, 0), Sys(COLOR_BTNFACE));
  Paint(Info(tbtDragDouble, cbsVisible | cbsHot | cbsPushed));
  EXPECT_EQ(At(0, 0), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(10, 10), Sys(COLOR_BTNHIGHLIGHT));
  // Pushed in, the cross moves one pixel right and down with its square, and the edge turns from
  // raised to sunken even though the hot flag is set too.
  ExpectGlyph(RECT{1, 1, 12, 12}, 7, 7, ToolbarCloseCrossPattern,
                Sys(COLOR_BTNTEXT));
  Paint(Info(tbtDragDouble, cbsVisible | cbsHot));
  EXPECT_EQ(At(0, 0), Sys(COLOR_BTNHIGHLIGHT));
}

TEST_F(DefaultToolbarBorder, AVerticalToolbarsGripRunsAcross) {
  Paint(Info(tbtDragDouble, 0, true));
  // The same offsets as for a horizontal bar, with rows in place of columns: the grips start at
  // rows 2 and 5, and the first and last column stay free.
  EXPECT_EQ(At(50, 2), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(50, 4), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(50, 5), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(50, 7), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(50, 8), Sys(COLOR_BTNFACE));
  EXPECT_EQ(At(0, 3), Sys(COLOR_BTNFACE));
}

TEST_F(DefaultToolbarBorder, ASingleBorderMovesTheHandleIn) {
  TTBTToolbarInfo t = Info(tbtDragSingle, 0);
  t.BorderStyle = tbtBorderSingle;
  Paint(t);
  EXPECT_EQ(At(0, 10), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(99, 10), Sys(COLOR_BTNSHADOW));
  // The border takes one pixel, so the single grip's usual offset of 2 becomes 3.
  EXPECT_EQ(At(1 + 2, 12), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(1 + 1, 12), Sys(COLOR_BTNFACE));
}

// ---------------------------------------------------------------------------
// Status bar.

TEST_F(DefaultMenus, GripperGroupsHave2_3_3_4LinesBySize) {
  const COLORREF face = Sys(COLOR_BTNFACE), shadow = Sys(COLOR_BTNSHADOW), light = Sys(COLOR_BTNHIGHLIGHT);
  struct Case {
    int m;
    std::vector<COLORREF> group;
  } cases[] = {{8, {shadow, light}},
               {9, {face, shadow, light}},
               {11, {face, shadow, light}},
               {12, {shadow, shadow, light}},
               {15, {face, shadow, shadow, light}},
               {20, {face, shadow, shadow, light}}};
  for (const Case& c : cases) {
    Clear();
    const RECT r{30, 10, 30 + c.m, 10 + c.m};
    // The group of colours repeats three times, counted leftwards from the second last pixel of
    // the second last row. For size 20, four colours make 12 lines, from x = 48 down to x = 37,
    // and x = 36 is untouched.
    theme_->PaintStatusBar(Canvas(), r, sbpGripper);
    const int lines = 3 * static_cast<int>(c.group.size());
    for (int n = 0; n < lines; ++n)
      EXPECT_EQ(At(r.right - n - 2, r.bottom - 2), c.group[static_cast<size_t>(n) % c.group.size()])
          << "size " << c.m << " line " << n;
    EXPECT_EQ(At(r.right - lines - 2, r.bottom - 2), kBackground) << "size " << c.m;
    EXPECT_EQ(At(r.right - 1, r.bottom - 1), face);
  }
}

TEST_F(DefaultMenus, StatusPanesAreSunkenFrames) {
  theme_->PaintStatusBar(Canvas(), RECT{0, 0, 30, 20}, sbpPane);
  EXPECT_EQ(At(0, 0), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(27, 19), Sys(COLOR_BTNHIGHLIGHT));
  // An ordinary pane stops two pixels short of its rectangle, which leaves a gap to the next one.
  // The pane beside the gripper, checked next, uses the full width.
  EXPECT_EQ(At(28, 10), kBackground);
  theme_->PaintStatusBar(Canvas(), RECT{0, 24, 30, 44}, sbpGripperPane);
  EXPECT_EQ(At(29, 43), Sys(COLOR_BTNHIGHLIGHT));
  theme_->PaintStatusBar(Canvas(), RECT{40, 0, 60, 10}, sbpBackground);
  EXPECT_EQ(At(50, 5), Sys(COLOR_BTNFACE));
  Clear();
  // The part number 9 is not one the theme draws, and an unknown part must leave the canvas as it
  // was.
  theme_->PaintStatusBar(Canvas(), RECT{0, 0, 30, 20}, 9);
  EXPECT_EQ(PaintedAll(), 0);
}

// ---------------------------------------------------------------------------
// Floating frames, dock panels, MDI buttons.

TEST_F(DefaultMenus, FloatingFrameBorderCaptionAndCloseButton) {
  Reset(120, 80);
  const int sm = GetSystemMetrics(SM_CYSMCAPTION);
  TTBTWindowInfo w{};
  w.ParentHandle = GetDesktopWindow();
  w.ClientWidth = 114;
  // The sizes have to add up to the 120 x 80 rectangle: 114 + 2 * 3 across, and the client height
  // plus the caption plus 2 * 3 down. The checks on the client area below rely on it.
  w.ClientHeight = 80 - 6 - sm;
  w.ShowCaption = true;
  w.FloatingBorderSize = {3, 3};
  w.CloseButtonState = cbsVisible;
  w.RedrawPart = rpBorder | rpCaption | rpCloseButton;
  w.Caption = L"Tools";
  w.Active = true;
  theme_->PaintFloatingBorder(Canvas(), RECT{0, 0, 120, 80}, w);
  EXPECT_EQ(At(0, 40), Sys(COLOR_3DLIGHT));
  EXPECT_EQ(At(1, 40), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(2, 40), Sys(COLOR_BTNFACE));
  EXPECT_EQ(At(119, 40), Sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(At(118, 40), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(Painted({3, 3 + sm, 117, 77}), 0);  // the client part is left alone
  EXPECT_EQ(At(60, 3 + sm - 1), Sys(COLOR_BTNFACE));  // the row under the caption
  // It stays FALSE if the query fails, and the plain caption colour is expected then.
  BOOL gradient = FALSE;
  SystemParametersInfoW(SPI_GETGRADIENTCAPTIONS, 0, &gradient, 0);
  // The caption is drawn one row lower than the system height, and the button's square has that
  // same side, sm - 1, at the right end. A gradient caption has reached its end colour there.
  const RECT k{117 - (sm - 1), 3, 117, 3 + sm - 1};
  EXPECT_EQ(At(k.left, k.top), Sys(gradient ? COLOR_GRADIENTACTIVECAPTION : COLOR_ACTIVECAPTION));
  // The close button is the system's own caption button inside that square.
  TBitmap ref(120, 80, pf32bit);
  RECT inner = k;
  InflateRect(&inner, -2, -2);
  DrawFrameControl(ref.Canvas()->Handle(), &inner, DFC_CAPTION, DFCS_CAPTIONCLOSE);
  // GDI may hold drawing calls back in a batch; flushing makes sure the reference is finished
  // before its pixels are compared.
  GdiFlush();
  for (int y = inner.top; y < inner.bottom; ++y)
    for (int x = inner.left; x < inner.right; ++x)
      ASSERT_EQ(At(x, y), GetPixel(ref.Canvas()->Handle(), x, y)) << x << "," << y;
}

TEST_F(DefaultMenus, FloatingFramePaintsOnlyTheRequestedParts) {
  Reset(120, 80);
  TTBTWindowInfo w{};
  w.ParentHandle = GetDesktopWindow();
  w.ClientWidth = 114;
  w.ClientHeight = 50;
  w.ShowCaption = false;
  w.FloatingBorderSize = {3, 3};
  // Only the caption is asked for, but ShowCaption is false, so nothing at all may appear, not
  // even the border.
  w.RedrawPart = rpCaption;
  theme_->PaintFloatingBorder(Canvas(), RECT{0, 0, 120, 80}, w);
  EXPECT_EQ(PaintedAll(), 0);
}

TEST_F(DefaultMenus, DockPanelCaptionBandWithCloseButton) {
  Reset(100, 60);
  const int h = GetSystemMetrics(SM_CYSMCAPTION);
  TTBTDockPanelInfo p{};
  p.ViewType = vtDockPanelClass + 1;
  p.IsVertical = true;
  p.ShowCaption = true;
  p.CloseButtonState = cbsVisible;
  p.Caption = L"Panel";
  theme_->PaintDockPanelNCArea(Canvas(), RECT{0, 0, 100, 60}, p);
  EXPECT_EQ(At(0, 30), Sys(COLOR_BTNFACE));
  // Below the caption band the second ring has the window colour; beside it the band's own raised
  // edge takes that column.
  EXPECT_EQ(At(1, 1 + h + 5), Sys(COLOR_WINDOW));
  EXPECT_EQ(At(1, 1), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(98, h), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(Painted({2, 2 + h, 98, 58}), 0);
  // The close cross in the band's last square.
  const RECT band{2, 2, 98, h};
  // Repeats the theme's steps from the band to the cross. With h = 19, for example, the square
  // {79, 2, 98, 19} shrinks to {80, 3, 97, 18}, loses a column on the left and ends as {83, 5, 95,
  // 16}.
  RECT k{band.right - h, band.top, band.right, band.bottom};
  InflateRect(&k, -1, -1);
  ++k.left;
  InflateRect(&k, -2, -2);
  ExpectGlyph(k, 7, 6, CloseCrossPattern, Sys(COLOR_BTNTEXT));
}

TEST_F(DefaultMenus, MDIButtonsAreTheSystemsCaptionButtons) {
  const RECT r{4, 4, 22, 18};
  for (UINT kind : {UINT(DFCS_CAPTIONCLOSE), UINT(DFCS_CAPTIONMIN), UINT(DFCS_CAPTIONRESTORE)})
    for (bool pushed : {false, true}) {
      Clear();
      TTBTItemInfo i = ItemInfo(vtNormalToolbar, ioToolbarStyle);
      i.Pushed = pushed;
      theme_->PaintMDIButton(Canvas(), r, i, kind);
      TBitmap ref(64, 48, pf32bit);
      RECT rr = r;
      // The reference is drawn at the same coordinates in its own bitmap, so both can be read with
      // the same x and y. The system draws these buttons differently between versions and
      // settings, which rules out fixed colours. The call takes a non-const rectangle, hence the
      // copy in rr.
      DrawFrameControl(ref.Canvas()->Handle(), &rr, DFC_CAPTION, kind | (pushed ? DFCS_PUSHED : 0));
      GdiFlush();
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
          ASSERT_EQ(At(x, y), GetPixel(ref.Canvas()->Handle(), x, y)) << kind << " " << pushed;
    }
}

TEST_F(DefaultMenus, ScrollButtonsOfLongPopupsAreTheSystemsScrollArrows) {
  const RECT r{0, 0, 30, 14};
  theme_->PaintPageScrollButton(Canvas(), r, psbDown, true);
  TBitmap ref(64, 48, pf32bit);
  RECT rr = r;
  // DFCS_FLAT belongs to the expected look; without it the reference would get the ordinary raised
  // edge.
  DrawFrameControl(ref.Canvas()->Handle(), &rr, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_FLAT);
  GdiFlush();
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(At(x, y), GetPixel(ref.Canvas()->Handle(), x, y)) << x << "," << y;
}

// ---------------------------------------------------------------------------

TEST(SysMenuImages, FourMaskedImagesOnSilver) {
  TBitmap strip;
  // A null module handle means the running program, so the bitmap has to be linked into the test
  // executable itself.
  strip.LoadFromResourceName(GetModuleHandleW(nullptr), L"TBTSYSMENUIMAGES");
  EXPECT_EQ(strip.Width(), 64);
  EXPECT_EQ(strip.Height(), 16);
  TImageList images(16, 16);
  // The strip is cut into pieces as wide as the list's images, 64 / 16 = 4, and silver pixels
  // become the mask.
  images.AddMasked(&strip, clSilver);
  ASSERT_EQ(images.Count(), 4);
  TBitmap shot(64, 16, pf32bit);
  HBRUSH b = CreateSolidBrush(kBackground);
  RECT all{0, 0, 64, 16};
  // The masked pixels let this colour through, which is how the checks below tell an empty spot
  // from a drawn one.
  FillRect(shot.Canvas()->Handle(), &all, b);
  DeleteObject(b);
  // Image i lands at x = 16 * i, so the checks below read the column inside an image as 16 * i
  // plus its own x.
  for (int i = 0; i < 4; ++i) images.Draw(shot.Canvas(), i * 16, 0, i);
  GdiFlush();
  auto at = [&](int x, int y) { return GetPixel(shot.Canvas()->Handle(), x, y); };
  for (int i = 0; i < 4; ++i) EXPECT_EQ(at(i * 16, 0), kBackground) << i;  // silver is see-through
  EXPECT_EQ(at(7, 7), RGB(0, 0, 0));         // close: the cross's centre
  EXPECT_EQ(at(16 + 7, 3), RGB(0, 0, 0));    // maximise: the thick title bar
  EXPECT_EQ(at(16 + 7, 7), kBackground);     // ... over an empty window
  EXPECT_EQ(at(32 + 6, 10), RGB(0, 0, 0));   // minimise: the bar at the bottom
  EXPECT_EQ(at(32 + 6, 5), kBackground);
  EXPECT_EQ(at(48 + 7, 3), RGB(0, 0, 0));    // restore: the back window
  EXPECT_EQ(at(48 + 5, 7), RGB(0, 0, 0));    // and the front one
}
