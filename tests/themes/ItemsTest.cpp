// Themed items and their viewers: font settings, separators, sizes, and what
// the viewers paint through the Default theme (classic) into memory DIBs and
// in a real toolbar window.
#include <oleacc.h>

#include "gui/GdiGuards.h"
#include "gui/RealPointer.h"
#include "themes/ThemedHost.h"

using namespace themestest;
using guitest::Settle;

namespace {

// Fixture for tests that compare pixels. PaintViewer sizes the memory DIB to one viewer and paints
// it there, and the tests then read single points with At or count the painted ones with
// PaintedAll.
class ThemedItems : public TThemedWindowTest {
 protected:
  // The viewer of `item` in the bar's view, painted alone into the DIB.
  TTBItemViewer* PaintViewer(TTBCustomItem* item, bool hover, bool pushed) {
    // The item is looked up in the bar's own view, so this helper is for items on the toolbar.
    // Items shown in a popup have their viewer in the popup's view, and those tests repeat these
    // steps themselves.
    TTBItemViewer* v = Bar->View->Find(item);
    const RECT b = v->BoundsRect();
    // With the DIB exactly as large as the viewer, (0, 0) is the viewer's top left corner, and
    // Width() and Height() are its size in the checks that follow.
    Reset(b.right - b.left, b.bottom - b.top);
    v->Paint(Canvas(), RECT{0, 0, Width(), Height()}, hover, pushed, false);
    return v;
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Font settings.

TEST(FontSettings, SizeInPercentOfAnEightPointFont) {
  TFont font;
  font.SetSize(8);
  TFontSettings s;
  s.SetSize(150);
  // The size is scaled by percent with rounding: (8 x 150 + 50) div 100 = 12.
  s.Apply(&font);
  EXPECT_EQ(font.Size(), 12);
}

// Covers the three cases of a style setting: set to true, set to false, and not set at all, where
// the value already in the LOGFONTW must survive. Italic starts at 1 to show that tsFalse clears
// it, and strikeout starts at 1 to show that an unset style keeps it.
TEST(FontSettings, ApplyToALogicalFont) {
  TFontSettings s;
  s.SetSize(150);
  s.SetBold(tsTrue);
  s.SetItalic(tsFalse);
  s.SetUnderline(tsTrue);
  s.SetColor(clRed);
  // lfFaceName holds 32 characters including the terminator, so a name of 40 has to be cut to 31.
  s.SetName(String(40, L'x'));
  LOGFONTW lf{};
  lf.lfHeight = -11;
  lf.lfItalic = 1;
  lf.lfStrikeOut = 1;
  TColor color = clBlack;
  s.Apply(lf, color);
  EXPECT_EQ(lf.lfHeight, -16);  // (-11 x 150 + 50) div 100
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfStrikeOut, 1);  // left alone
  EXPECT_EQ(color, clRed);
  EXPECT_EQ(String(lf.lfFaceName), String(31, L'x'));  // at most 31 characters
  // This second Apply works on the lf already changed above, so the weight must come down from 700
  // to 400 and not merely stay at its starting value.
  s.SetBold(tsFalse);
  s.Apply(lf, color);
  EXPECT_EQ(lf.lfWeight, 400);
  // A handle of the transformed font.
  HFONT src = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  // Only the size is set here. The colour is passed by reference and must come back as it went in,
  // since these settings name none.
  TFontSettings big;
  big.SetSize(200);
  TColor unchanged = clBlue;
  const TOwnedFont made = big.CreateTransformedFont(src, unchanged);
  LOGFONTW out{};
  // Reading the LOGFONTW back from the new handle checks the font GDI holds, not the numbers that
  // were meant for it. The source font remains the test's own and is deleted at the end.
  GetObjectW(made, sizeof out, &out);
  EXPECT_EQ(out.lfHeight, -21);  // (-11 x 200 + 50) div 100
  EXPECT_EQ(unchanged, clBlue);
  DeleteObject(src);
}

TEST(FontSettings, AssignFiresOnceAndNotForEqualValues) {
  TFontSettings a, b;
  int changes = 0;
  a.OnChange = [&](TObject*) { ++changes; };
  // Two freshly made settings are equal, so assigning one to the other must give no notice.
  a.Assign(b);
  EXPECT_EQ(changes, 0);
  b.SetSize(120);
  b.SetBold(tsTrue);
  b.SetName(L"Arial");
  // Three properties differ at this point, yet the whole assignment counts as a single change.
  a.Assign(b);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(a.SameAs(b));
  a.SetSize(120);  // equal: no notice
  EXPECT_EQ(changes, 1);
}

// ---------------------------------------------------------------------------
// Items and sizes.

TEST_F(ThemedItems, SettersStoreAndReMeasure) {
  TTBTItem* item = AddThemed(Form, Bar->Items, L"Find");
  // The right edge is noted first because the next check is relative: doubling the font size must
  // push it outwards, whatever the font in use.
  const int before = Bar->View->Find(item)->BoundsRect().right;
  item->FontSettings()->SetSize(200);
  EXPECT_GT(Bar->View->Find(item)->BoundsRect().right, before);
  // The minimum is far wider than the caption needs, so the width becomes exactly 300. The test
  // calls no Arrange of its own after a setter, and the new bounds must be there when they are
  // read.
  item->SetMinWidth(300);
  EXPECT_EQ(Bar->View->Find(item)->BoundsRect().right - Bar->View->Find(item)->BoundsRect().left, 300);
  item->SetStretch(true);
  EXPECT_TRUE(item->ItemStyle() & tbisStretch);
  auto* split = AddThemed<TTBTSubmenuItem>(Form, Bar->Items, L"Split");
  EXPECT_TRUE(split->ItemStyle() & tbisSubmenu);
  split->SetDropdownCombo(true);
  EXPECT_TRUE(split->ItemStyle() & tbisCombo);
  // Between two buttons: the framework hides leading and trailing separators.
  TTBTSeparatorItem* sep = AddThemedSeparator(Form, Bar->Items);
  AddThemed(Form, Bar->Items, L"After");
  EXPECT_EQ(sep->Size(), -1);
  // The default size is -1, and a value below that still reads back as -1.
  sep->SetSize(-2);
  EXPECT_EQ(sep->Size(), -1);
  sep->SetSize(9);
  const RECT s = Bar->View->Find(sep)->BoundsRect();
  EXPECT_EQ(s.right - s.left, 9);  // a toolbar: Size x Size
}

TEST_F(ThemedItems, AMenuItemWithoutImagesIsAtLeast16PlusItsMargins) {
  auto* menu = AddThemed<TTBTSubmenuItem>(Form, Bar->Items, L"Menu");
  TTBTItem* item = AddThemed(Form, menu, L"Open");
  // The height is checked in an open popup because the line is measured as a menu line there, with
  // the popup view's own font.
  auto popup = tbtest::OpenItemPopup(menu, {100, 100});
  TTBItemViewer* v = popup->View()->Find(item);
  TTBTMargins m{};
  ActiveTheme->GetMargins(midMenuItem, m);
  const int fontLine = FontTextHeight(popup->View()->GetFont());
  // The expected height is built from the live font and the theme's margins. With a font line of
  // 15 and margins of 2 and 2, it would be 16 + 4 = 20, and with a line of 18 it would be 22.
  EXPECT_EQ(v->BoundsRect().bottom - v->BoundsRect().top, std::max(16, fontLine) + m.TopHeight + m.BottomHeight);
  popup.reset();
  // A toolbar button without caption and image.
  TTBTItem* empty = AddThemed(Form, Bar->Items, L"");
  int w = 0, h = 0;
  // CalcSize is called directly, so the result is the button's bare size, before the toolbar can
  // stretch it to the height of a row.
  Bar->View->Find(empty)->CalcSize(Canvas(), w, h);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 6);
}

TEST_F(ThemedItems, ItemsOfAToolboxPopupMeasureAsButtons) {
  auto* menu = AddThemed<TTBTSubmenuItem>(Form, Bar->Items, L"Colours");
  menu->SetToolBoxPopup(true);
  // The image list is declared ahead of the popup, so it is destroyed after it and stays valid for
  // as long as the popup can paint.
  TSquareImages images;
  menu->SetSubMenuImages(images.List());
  TTBTItem* red = AddThemed(Form, menu, L"", 0);
  auto popup = tbtest::OpenItemPopup(menu, {100, 100});
  // The popup's view type is what makes its items measure as buttons, so it is checked before the
  // sizes that depend on it.
  EXPECT_EQ(WindowViewTypeOf(popup.get()), vtToolboxPopup);
  TTBItemViewer* v = popup->View()->Find(red);
  EXPECT_TRUE(v->IsToolbarStyle());
  // 16 + 6 by 16 + 6: a button, not a menu line.
  EXPECT_EQ(v->BoundsRect().right - v->BoundsRect().left, 6 + 16 + 1);
  EXPECT_EQ(v->BoundsRect().bottom - v->BoundsRect().top, 22);
  popup.reset();
  // A toolbox submenu names its role.
  EXPECT_EQ(Bar->View->Find(menu)->GetAccRole(), ROLE_SYSTEM_BUTTONDROPDOWNGRID);
}

// ---------------------------------------------------------------------------
// Painting.

TEST_F(ThemedItems, ASplitButtonPressedWithoutTheCaptureHasItsArrowDown) {
  // The caption is left empty, so the viewer has just its two halves, and one corner pixel of each
  // tells whether that half is raised or sunken.
  auto* split = AddThemed<TTBTSubmenuItem>(Form, Bar->Items, L"");
  split->SetDropdownCombo(true);
  PaintViewer(split, true, true);
  // Width() is the viewer's width only after PaintViewer has resized the DIB, so the arrow's left
  // edge has to be computed after that call.
  const int arrowLeft = Width() - ActiveTheme->SplitBtnArrowWidth();
  // The button half raised (hot, not pushed), the arrow half sunken.
  EXPECT_EQ(At(0, 0), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(arrowLeft, 0), Sys(COLOR_BTNSHADOW));
  // With the view's capture the press is the button's.
  Bar->View->SetCapture();
  // The arguments are the same as before and only the capture differs, so the swap of raised and
  // sunken halves comes from the capture alone.
  PaintViewer(split, true, true);
  Bar->View->CancelCapture();
  EXPECT_EQ(At(0, 0), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(arrowLeft, 0), Sys(COLOR_BTNHIGHLIGHT));
}

TEST_F(ThemedItems, MenuCaptionsStartAfterTheImageColumn) {
  auto* menu = AddThemed<TTBTSubmenuItem>(Form, Bar->Items, L"Menu");
  TTBTItem* item = AddThemed(Form, menu, L"WWW");
  item->FontSettings()->SetColor(clRed);  // beats the theme's text colour
  const auto popup = tbtest::OpenItemPopup(menu, {100, 100});
  TTBItemViewer* v = popup->View()->Find(item);
  const RECT b = v->BoundsRect();
  Reset(b.right - b.left, b.bottom - b.top);
  v->Paint(Canvas(), RECT{0, 0, Width(), Height()}, false, false, false);
  const int column = ImageColumnWidth(v);
  // A menu line is laid out from the left as the image and text space, the image column and the
  // left caption margin. The caption begins after their sum.
  const int left = ActiveTheme->MenuImageTextSpace() + column + ActiveTheme->MenuLeftCaptionMargin();
  int first = -1;
  // The scan goes column by column from the left, so the first hit gives the leftmost x. It looks
  // for pure red, and a glyph edge blended with the background does not count.
  for (int x = 0; x < Width() && first < 0; ++x)
    for (int y = 0; y < Height(); ++y)
      if (At(x, y) == RGB(255, 0, 0)) first = x;
  ASSERT_GE(first, 0) << "no caption in the item's colour";
  // "W" starts at its left edge or within a pixel of it.
  EXPECT_GE(first, left);
  EXPECT_LE(first, left + 1);
}

// The expected pixels are not written down. The theme paints the mark alone first, that picture is
// stored, and the viewer's own painting is then compared with it point by point.
TEST_F(ThemedItems, CheckedMenuLinesShowTheirMarkInTheLeftSquare) {
  auto* menu = AddThemed<TTBTSubmenuItem>(Form, Bar->Items, L"Menu");
  TTBTItem* check = AddThemed(Form, menu, L"Check");
  check->SetChecked(true);
  TTBTItem* radio = AddThemed(Form, menu, L"Radio");
  radio->SetRadioItem(true);
  radio->SetChecked(true);
  const auto popup = tbtest::OpenItemPopup(menu, {100, 100});
  TTBTMargins m{};
  ActiveTheme->GetMargins(midMenuItem, m);
  for (TTBTItem* item : {check, radio}) {
    TTBItemViewer* v = popup->View()->Find(item);
    const RECT b = v->BoundsRect();
    const int h = b.bottom - b.top;
    const RECT square{0, m.TopHeight, h - m.TopHeight - m.BottomHeight, h - m.BottomHeight};
    // What the theme draws in the square, for this kind of mark.
    Reset(b.right - b.left, h);
    TTBTItemInfo info = ItemInfo(vtPopupMenu, item->RadioItem() ? ioRadio : 0);
    info.Selected = true;
    ActiveTheme->PaintCheckMark(Canvas(), square, info);
    std::vector<COLORREF> expected;
    for (int y = square.top; y < square.bottom; ++y)
      for (int x = square.left; x < square.right; ++x) expected.push_back(At(x, y));
    // Without this the reference mark would still be in the DIB, and the comparison would pass
    // even if the viewer painted no mark.
    Clear();
    v->Paint(Canvas(), RECT{0, 0, Width(), Height()}, false, false, false);
    size_t k = 0;
    int marks = 0;
    for (int y = square.top; y < square.bottom; ++y)
      for (int x = square.left; x < square.right; ++x, ++k) {
        // Only points the theme touched are compared, because the viewer may paint its own
        // background at the others. The loop header still advances k here, which keeps it in step
        // with the stored pixels.
        if (expected[k] == kBackground) continue;
        ++marks;
        EXPECT_EQ(At(x, y), expected[k]) << x << "," << y;
      }
    // This guards against an empty reference: had the theme drawn nothing, the loop above would
    // have compared nothing and passed.
    EXPECT_GT(marks, 4);
  }
}

TEST_F(ThemedItems, ImagesAndTheirEvents) {
  TSquareImages images;
  TTBTItem* item = AddThemed(Form, Bar->Items, L"", 1);
  item->SetImages(images.List());
  RECT eventRect{};
  POINT eventOffset{-1, -1};
  // The start value of -1 differs from the flags expected below, so a handler that is not called
  // fails the checks.
  int eventFlags = -1;
  item->OnDrawImage = [&](TTBCustomItem*, TTBItemViewer*, TCanvas*, const RECT& r, POINT offset, int flags) {
    eventRect = r;
    eventOffset = offset;
    eventFlags = flags;
  };
  int adjustFlags = -1;
  item->OnAdjustFont = [&](TTBCustomItem*, TTBItemViewer*, TFont*, int flags) { adjustFlags = flags; };
  PaintViewer(item, true, true);
  // Centred in the button, pushed by one pixel.
  EXPECT_EQ(eventRect.right - eventRect.left, 16);
  // The rectangle given to the handler stays centred, and the shift of a pushed button arrives
  // separately as the offset. The pixel check below therefore adds the offset of 1 and then 8 to
  // reach the middle of the 16 pixel image.
  EXPECT_EQ(eventRect.left, (Width() - 16) / 2);
  EXPECT_EQ(eventOffset.x, 1);
  EXPECT_EQ(eventOffset.y, 1);
  EXPECT_EQ(eventFlags, isfHot | isfPushed);
  EXPECT_EQ(adjustFlags, isfHot | isfPushed);
  EXPECT_EQ(At(eventRect.left + 1 + 8, eventRect.top + 1 + 8), TSquareImages::Color(1));
}

TEST_F(ThemedItems, PaintThemedImageTakesItsLookFromTheFlags) {
  TSquareImages images;
  Reset(16, 16);
  const RECT r{0, 0, 16, 16};
  // The flags carry the state in their low bits and the class of view above them. With no class
  // bits the image counts as a toolbar image.
  PaintThemedImage(Canvas(), r, images.List(), 2, isfHot);
  EXPECT_EQ(At(8, 8), TSquareImages::Color(2));  // a hot toolbar image as it is
  Clear();
  PaintThemedImage(Canvas(), r, images.List(), 2, 0x100 | isfDisabled);
  // The disabled colour is kept and later compared with what DrawImageShaded gives, so the test
  // does not rest on a fixed colour.
  const COLORREF disabled = At(8, 8);
  EXPECT_NE(disabled, TSquareImages::Color(2));
  EXPECT_NE(disabled, kBackground);
  Clear();
  DrawImageShaded(Canvas(), r, images.List(), 2, 0);  // the classic disabled look
  EXPECT_EQ(At(8, 8), disabled);
}

TEST_F(ThemedItems, SeparatorsOfSizeZeroPaintNothing) {
  // The separator needs a button on either side, because the framework hides separators at the
  // ends of a bar.
  AddThemed(Form, Bar->Items, L"Before");
  TTBTSeparatorItem* sep = AddThemedSeparator(Form, Bar->Items);
  AddThemed(Form, Bar->Items, L"After");
  PaintViewer(sep, false, false);
  EXPECT_GT(PaintedAll(), 0);  // the theme's line
  sep->SetSize(0);
  // At size zero the viewer's own bounds may be empty, so it gets a fixed area of 8 by 8 where
  // stray painting would show.
  Reset(8, 8);
  Bar->View->Find(sep)->Paint(Canvas(), RECT{0, 0, 8, 8}, false, false, false);
  EXPECT_EQ(PaintedAll(), 0);
}

TEST_F(ThemedItems, AHoveredButtonGetsItsRaisedEdge) {
  TTBTItem* a = AddThemed(Form, Bar->Items, L"First");
  TTBTItem* b = AddThemed(Form, Bar->Items, L"Second");
  Bar->Arrange();
  const RECT ra = Bar->View->Find(a)->BoundsRect(), rb = Bar->View->Find(b)->BoundsRect();
  auto before = guitest::Paint(Bar);
  EXPECT_EQ(guitest::PixelOf(before.get(), ra.left, ra.top), Rgb(ActiveTheme->GetViewColor(vtNormalToolbar)));
  // The pointer stands over the button, as in a real hover: after a move
  // with the pointer elsewhere, the leave follows at once.
  const POINT at{(ra.left + ra.right) / 2, (ra.top + ra.bottom) / 2};
  // Both forms of the point are needed: the screen position to move the pointer, and the client
  // position for the mouse message.
  POINT screen = at;
  ClientToScreen(Bar->Handle(), &screen);
  // The destructor moves the pointer away when the test ends, also when a failed ASSERT returns
  // early, so the next test does not start with a button hovered.
  struct PointerAside {
    ~PointerAside() { guitest::MovePointerTo(guitest::ScreenCorner()); }
  } aside;
  guitest::MovePointerTo(screen);
  // Arrival alone is not enough. If another window covered the bar at this point, the bar would
  // not be the one hovered.
  ASSERT_TRUE(guitest::WaitFor(
      [&] { return guitest::PointerArrivedAt(screen, 0) && WindowFromPoint(screen) == Bar->Handle(); }, 30000));
  // The move is also sent directly, so the hover does not depend on when the system's own mouse
  // message is handled.
  SendMessageW(Bar->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  ASSERT_TRUE(guitest::WaitFor([&] { return Bar->View->Selected() == Bar->View->Find(a); }, 30000));
  auto hovered = guitest::Paint(Bar);
  EXPECT_EQ(guitest::PixelOf(hovered.get(), ra.left, ra.top), Sys(COLOR_BTNHIGHLIGHT));
  // The right and bottom bounds are exclusive, so the last pixel of the edge is one less in both
  // directions.
  EXPECT_EQ(guitest::PixelOf(hovered.get(), ra.right - 1, ra.bottom - 1), Sys(COLOR_BTNSHADOW));
  // The other button stays flat.
  EXPECT_EQ(guitest::PixelOf(hovered.get(), rb.left, rb.top), Rgb(ActiveTheme->GetViewColor(vtNormalToolbar)));
}
