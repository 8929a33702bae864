// Header images on a memory DIB (classic look): a column's ImageIndex glyph
// from the header's list beside its caption, only under hoShowImages, greyed
// on a disabled column, moved with a pressed button; a click on it is on the
// icon.
#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <functional>

#include "TreeOwnerEventsFixture.h"
#include "tree/LazyTreesResources.h"

using namespace guitest;

namespace {

struct TBox {
  int count = 0, left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};

// The pixels of one exact colour inside columns [x0, x1).
TBox BoxOf(TBitmap& bmp, COLORREF colour, int x0, int x1) {
  TBox b;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = x0; x < x1; ++x) {
      if (GetPixel(bmp.Canvas()->Handle(), x, y) != colour) continue;
      ++b.count;
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
      b.right = std::max(b.right, x + 1);
      b.bottom = std::max(b.bottom, y + 1);
    }
  return b;
}

// Two 150-px columns captioned "Name", a 24-px header, a 16 x 16 list of a
// lime image and a red one.
class TreeHeaderImages : public TreeOwnerEventsFixture {
 protected:
  void SetUp() override {
    Build(2, 150, {hoShowImages}, 0);
    tree_->Core().DoStateChange({}, {tsUseThemes, tsUseExplorerTheme});  // the classic look
    for (TColumnIndex c = 0; c < 2; ++c) Columns()[c].SetText(L"Name");
    TBitmap strip(32, 16, pf24bit);
    strip.Canvas()->Brush()->SetColor(clLime);
    strip.Canvas()->FillRect({0, 0, 16, 16});
    strip.Canvas()->Brush()->SetColor(clRed);
    strip.Canvas()->FillRect({16, 0, 32, 16});
    images_.AddMasked(&strip, clFuchsia);
    tree_->Header().SetImages(&images_);
    tree_->Header().SetMainColumn(1);
    tree_->SetHeaderFont({clBlack, -11, L"Tahoma", 0, 0});
  }
  void TearDown() override {
    tree_->Header().SetImages(nullptr);
    TreeOwnerEventsFixture::TearDown();
  }
  TImageList images_{16, 16};
};

constexpr COLORREF Lime = RGB(0, 255, 0), Red = RGB(255, 0, 0), Black = RGB(0, 0, 0);

}  // namespace

TEST_F(TreeHeaderImages, AColumnsGlyphStandsLeftOfItsCaptionWhenShown) {
  struct Case {
    const char* name;
    std::function<void(TLazyStringTree*)> setup;
    int glyphLeft;  // -1: no glyph
  };
  const Case cases[] = {
      {"shown", [](TLazyStringTree*) {}, 4},
      {"main column: not moved in", [](TLazyStringTree* t) { t->Header().SetMainColumn(0); }, 6},
      {"without hoShowImages",
       [](TLazyStringTree* t) { t->Header().SetOptions(t->Header().Options() - hoShowImages); }, -1},
      {"without a list", [](TLazyStringTree* t) { t->Header().SetImages(nullptr); }, -1},
      {"without an index", [](TLazyStringTree* t) { t->Header().Columns()[0].SetImageIndex(-1); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree_->Header().SetOptions(tree_->Header().Options() + hoShowImages);
    tree_->Header().SetImages(&images_);
    tree_->Header().SetMainColumn(1);
    Columns()[0].SetImageIndex(0);
    c.setup(tree_);
    auto bmp = PaintHeaderBitmap();
    const TBox glyph = BoxOf(*bmp, Lime, 0, 150);
    const TBox text = BoxOf(*bmp, Black, 0, 150);
    ASSERT_GT(text.count, 10);
    if (c.glyphLeft < 0) {
      EXPECT_EQ(glyph.count, 0);
      EXPECT_FALSE(Columns()[0].HasImage);
      EXPECT_LT(text.left, 12);  // the caption takes the glyph's room
      continue;
    }
    // The whole 16 x 16 image, centred in the 20-px content, the caption
    // after it and the column's spacing.
    EXPECT_EQ(glyph.count, 256);
    EXPECT_EQ(glyph.left, c.glyphLeft);
    EXPECT_EQ(glyph.top, 4);
    EXPECT_EQ(glyph.right - glyph.left, 16);
    EXPECT_GE(text.left, 23);
    EXPECT_TRUE(Columns()[0].HasImage);
  }
}

TEST_F(TreeHeaderImages, ADisabledColumnsGlyphIsGreyedAndAPressedOneMoves) {
  Columns()[0].SetImageIndex(1);
  Columns()[1].SetImageIndex(1);
  Columns()[1].SetOptions(Columns()[1].Options() - coEnabled);
  auto bmp = PaintHeaderBitmap();
  const TBox enabled = BoxOf(*bmp, Red, 0, 150), disabled = BoxOf(*bmp, Red, 150, 300);
  EXPECT_EQ(enabled.count, 256);
  EXPECT_LT(disabled.count, 200);
  // Something is drawn where the disabled glyph goes.
  int inked = 0;
  const COLORREF face = GetPixel(bmp->Canvas()->Handle(), 150 + 40, 1);
  for (int y = 4; y < 20; ++y)
    for (int x = 150 + 4; x < 150 + 20; ++x) inked += GetPixel(bmp->Canvas()->Handle(), x, y) != face;
  EXPECT_GT(inked, 100);

  Columns().DownIndex = 0;
  const TBox pressed = BoxOf(*PaintHeaderBitmap(), Red, 0, 150);
  Columns().DownIndex = ColumnNone;
  EXPECT_EQ(pressed.left, enabled.left + 1);
  EXPECT_EQ(pressed.top, enabled.top + 1);
}

TEST_F(TreeHeaderImages, AClickOrDoubleClickOnTheGlyphIsOnTheIcon) {
  Columns()[0].SetImageIndex(0);
  PaintHeaderBitmap();
  std::vector<TLTHeaderHitPositions> hits;
  tree_->OnHeaderClick = [&](TLTHeader*, const TLTHeaderHitInfo& info) { hits.push_back(info.HitPosition); };
  for (int x : {10, 80}) {
    HeaderDown(x);
    HeaderUp(x);
  }
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0], (TLTHeaderHitPositions{hhiOnColumn, hhiOnIcon}));
  EXPECT_EQ(hits[1], TLTHeaderHitPositions{hhiOnColumn});
  hits.clear();
  tree_->OnHeaderDblClick = tree_->OnHeaderClick;
  tree_->OnHeaderClick = nullptr;  // the release after a double click is a click of its own
  for (int x : {10, 80}) {
    HeaderDown(x, true);
    HeaderUp(x);
  }
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0], (TLTHeaderHitPositions{hhiOnColumn, hhiOnIcon}));
  EXPECT_EQ(hits[1], TLTHeaderHitPositions{hhiOnColumn});
}

TEST_F(TreeHeaderImages, AFreedListLeavesTheHeaderWithoutImages) {
  Columns()[0].SetImageIndex(0);
  auto* list = new TImageList(16, 16);
  TBitmap strip(16, 16, pf24bit);
  strip.Canvas()->Brush()->SetColor(clLime);
  strip.Canvas()->FillRect({0, 0, 16, 16});
  list->AddMasked(&strip, clFuchsia);
  tree_->Header().SetImages(list);
  EXPECT_EQ(BoxOf(*PaintHeaderBitmap(), Lime, 0, 150).count, 256);
  delete list;
  EXPECT_EQ(tree_->Header().Images(), nullptr);
  EXPECT_EQ(BoxOf(*PaintHeaderBitmap(), Lime, 0, 150).count, 0);
  Settle();  // the repaint it asked for
}

TEST_F(TreeHeaderImages, AHotColumnKeepsItsGlyphAndTakesTheHotCaptionColour) {
  Columns()[0].SetImageIndex(0);
  tree_->Header().SetOptions(tree_->Header().Options() + hoHotTrack);
  tree_->Colors.HeaderHotColor = clRed;
  Columns().HoverIndex = 0;
  auto bmp = PaintHeaderBitmap();
  Columns().HoverIndex = ColumnNone;
  const TBox glyph = BoxOf(*bmp, Lime, 0, 150);
  EXPECT_EQ(glyph.count, 256);
  EXPECT_EQ(glyph.left, 4);
  // The caption in the hot colour, after the glyph; the other column's stays black.
  const TBox hot = BoxOf(*bmp, Red, 0, 150);
  EXPECT_GT(hot.count, 10);
  EXPECT_GE(hot.left, 23);
  EXPECT_EQ(BoxOf(*bmp, Black, 0, 150).count, 0);
  EXPECT_GT(BoxOf(*bmp, Black, 150, 300).count, 10);
}

// ---------------------------------------------------------------------------
// The layout of a button's parts, left to right and right to left, and the
// sort arrow of the explorer look: each header is compared pixel for pixel
// with the bare buttons on which the test draws the glyph, the caption and
// the sort glyph itself where the layout rules put them.

namespace {

// Where the rules put the parts of a 150-px button's 146 x 20 content
// (margin 4, spacing 3; the column is not the main column, so its glyph
// goes 2 px further left), relative to the content's top left.
struct TExpectedCell {
  int glyphX, glyphY, textX, textY, textRight, sortX, sortY;
};
TExpectedCell ExpectedCell(bool rightToLeft, SIZE text, SIZE sort) {
  const int w = 146, h = 20, margin = 4, spacing = 3, glyph = 16;
  const int tw = text.cx + 2;  // the caption's room: its extent and 2 px
  TExpectedCell e{};
  e.glyphY = (h - glyph) / 2;
  e.textY = std::max(-5, static_cast<int>((h - text.cy) / 2));
  e.sortY = (h - sort.cy) / 2;
  if (!rightToLeft) {
    // Left aligned: glyph, caption, then the sort glyph.
    e.glyphX = margin - 2;
    e.textX = margin + glyph + spacing;
    e.sortX = std::min(e.textX + tw + spacing, w - margin - static_cast<int>(sort.cx));
    e.textRight = std::min(e.textX + tw, e.sortX - spacing);
  } else {
    // Mirrored to the right: the caption ends at the margin, the glyph
    // before it, the sort glyph before the glyph.
    e.textX = w - margin - tw;
    e.textRight = e.textX + tw;
    e.glyphX = e.textX - spacing - glyph - 2;
    e.sortX = e.textX - spacing - glyph - spacing - static_cast<int>(sort.cx);
  }
  return e;
}

// Pixels that differ between two bitmaps of one size (the first reported).
int Differences(TBitmap& a, TBitmap& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (GetPixel(a.Canvas()->Handle(), x, y) != GetPixel(b.Canvas()->Handle(), x, y)) {
        if (n++ == 0) ADD_FAILURE() << "first difference at " << x << ", " << y;
      }
  return n;
}

}  // namespace

TEST_F(TreeHeaderImages, RightToLeftTheCaptionGoesRightWithTheGlyphAndSortGlyphBeforeIt) {
  tree_->Header().SetOptions(tree_->Header().Options() + hoShowSortGlyphs);
  const String caption = L"Name";
  SIZE text{};
  {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, tree_->HeaderFont()->Handle());
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  ASSERT_NE(SharedUtilityImages, nullptr);
  for (const bool rightToLeft : {false, true}) {
    SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
    TLazyTreeColumn& column = Columns()[0];
    column.SetBiDiMode(rightToLeft ? bdRightToLeft : bdLeftToRight);
    // The bare buttons: no caption, glyph or sort glyph in column 0.
    column.SetText(L"");
    column.SetImageIndex(-1);
    tree_->Header().SetSortColumn(ColumnNone);
    auto expected = PaintHeaderBitmap();
    column.SetText(caption);
    column.SetImageIndex(0);
    tree_->Header().SetSortColumn(0);
    tree_->Header().SetSortDirection(sdAscending);
    auto painted = PaintHeaderBitmap();

    const TExpectedCell e = ExpectedCell(rightToLeft, text, {16, 16});
    const int left = 2, top = 2;  // the content inside the button's 2-px edges
    HDC dc = expected->Canvas()->Handle();
    RECT glyph{left + e.glyphX, top + e.glyphY, left + e.glyphX + 16, top + e.glyphY + 16};
    HBRUSH lime = CreateSolidBrush(Lime);
    FillRect(dc, &glyph, lime);
    DeleteObject(lime);
    HGDIOBJ old = SelectObject(dc, tree_->HeaderFont()->Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Black);
    RECT r{left + e.textX, top + e.textY, left + e.textRight, top + e.textY + text.cy};
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r,
              DT_NOPREFIX | DT_LEFT | (rightToLeft ? DT_RTLREADING : 0));
    SelectObject(dc, old);
    ImageList_Draw(SharedUtilityImages->Handle(), 3, dc, left + e.sortX, top + e.sortY, ILD_TRANSPARENT);
    EXPECT_EQ(Differences(*painted, *expected), 0);
    // The order is mirrored: sort glyph, glyph, caption from the left.
    if (rightToLeft) EXPECT_LT(e.sortX + 16, e.glyphX);
    else EXPECT_LT(e.glyphX + 16, e.textX);
    EXPECT_EQ(Columns()[0].ImageRect.Left, left + e.glyphX);
  }
}

// The visual style's own arrow, of the style's size (Wine's built-in
// "Light" style, which a new prefix switches on, has the header's arrow).
TEST_F(TreeHeaderImages, UnderTheExplorerLookTheSortArrowIsTheStylesOfTheStylesSize) {
  if (!IsThemeActive()) GTEST_SKIP() << "no visual style is active in this prefix";
  TLazyStringTree& tree = *tree_;
  tree.TreeOptions().SetPaintOptions(tree.TreeOptions().PaintOptions() + toThemeAware + toUseExplorerTheme);
  tree.RecreateWnd();
  guitest::Settle();
  ASSERT_TRUE(tree.Core().HasState(tsUseExplorerTheme));
  tree.Header().SetOptions(tree.Header().Options() + hoShowSortGlyphs);
  HTHEME theme = OpenThemeData(W(), L"HEADER");
  ASSERT_NE(theme, nullptr);
  SIZE sort{};
  RECT bounds{0, 0, 100, 100};
  ASSERT_HRESULT_SUCCEEDED(GetThemePartSize(theme, nullptr, HP_HEADERSORTARROW, HSAS_SORTEDUP, &bounds, TS_TRUE, &sort));
  ASSERT_GT(sort.cx, 0);
  ASSERT_NE(sort.cx, 16);  // a size of its own, not the classic glyph's
  SIZE text{};
  {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, tree.HeaderFont()->Handle());
    GetTextExtentPoint32W(dc, L"Name", 4, &text);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  TLazyTreeColumn& column = Columns()[0];
  column.SetImageIndex(0);
  for (const TSortDirection direction : {sdAscending, sdDescending}) {
    SCOPED_TRACE(direction == sdAscending ? "ascending" : "descending");
    tree.Header().SetSortColumn(ColumnNone);
    auto expected = PaintHeaderBitmap();
    tree.Header().SetSortColumn(0);
    tree.Header().SetSortDirection(direction);
    auto painted = PaintHeaderBitmap();
    const TExpectedCell e = ExpectedCell(false, text, sort);
    const RECT arrow{2 + e.sortX, 2 + e.sortY, 2 + e.sortX + sort.cx, 2 + e.sortY + sort.cy};
    ASSERT_HRESULT_SUCCEEDED(DrawThemeBackground(theme, expected->Canvas()->Handle(), HP_HEADERSORTARROW,
                                                 direction == sdDescending ? HSAS_SORTEDDOWN : HSAS_SORTEDUP,
                                                 &arrow, nullptr));
    EXPECT_EQ(Differences(*painted, *expected), 0);
  }
  CloseThemeData(theme);
}

TEST_F(TreeHeaderImages, AColumnDragMarksTheTargetsLeftOrRightEdgeButNeverTheDraggedColumn) {
  ASSERT_NE(SharedUtilityImages, nullptr);
  TLazyTreeColumns& columns = Columns();
  auto bare = PaintHeaderBitmap();
  struct Case {
    const char* name;
    TColumnIndex drag, target;
    bool before, showMark;
    int glyph, x;  // -1: no mark
  };
  // Inside the button's 2-px edges: 4 .. 296 of the second button's 150 .. 300.
  const Case cases[] = {
      {"left half", 0, 1, true, true, 0, 150 + 2},
      {"right half", 0, 1, false, true, 1, 300 - 2 - 16},
      {"the dragged column", 1, 1, true, true, -1, 0},
      {"without coShowDropMark", 0, 1, true, false, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLazyTreeColumn& target = columns[c.target];
    target.SetOptions(c.showMark ? target.Options() + coShowDropMark : target.Options() - coShowDropMark);
    columns.DragIndex = c.drag;
    columns.DropTarget = c.target;
    columns.DropBefore = c.before;
    auto painted = PaintHeaderBitmap();
    columns.DragIndex = columns.DropTarget = ColumnNone;
    TBitmap expected(bare->Width(), bare->Height(), pf32bit);
    BitBlt(expected.Canvas()->Handle(), 0, 0, bare->Width(), bare->Height(), bare->Canvas()->Handle(), 0, 0, SRCCOPY);
    if (c.glyph >= 0)
      ImageList_Draw(SharedUtilityImages->Handle(), c.glyph, expected.Canvas()->Handle(), c.x, (24 - 16) / 2,
                     ILD_TRANSPARENT);
    EXPECT_EQ(Differences(*painted, expected), 0);
  }
  // An owner that draws the mark itself gets it, and the tree draws none.
  tree_->Header().SetOptions(tree_->Header().Options() + hoOwnerDraw);
  tree_->OnHeaderDrawQueryElements = [](TLTHeader*, THeaderPaintInfo& info, THeaderPaintElements& elements) {
    if (info.Column) elements = {hpeDropMark};
  };
  std::vector<std::pair<TColumnIndex, TLTDropMarkMode>> asked;
  tree_->OnAdvancedHeaderDraw = [&](TLTHeader*, THeaderPaintInfo& info, THeaderPaintElements elements) {
    if (elements.Contains(hpeDropMark)) asked.push_back({info.Column->Index(), info.DropMark});
  };
  columns[1].SetOptions(columns[1].Options() + coShowDropMark);
  columns.DragIndex = 0;
  columns.DropTarget = 1;
  columns.DropBefore = false;
  auto owned = PaintHeaderBitmap();
  columns.DragIndex = columns.DropTarget = ColumnNone;
  EXPECT_EQ(Differences(*owned, *bare), 0);
  ASSERT_EQ(asked.size(), 2u);  // both buttons hand the part over
  EXPECT_EQ(asked[1], (std::pair<TColumnIndex, TLTDropMarkMode>{1, dmmRight}));
  EXPECT_EQ(asked[0].second, dmmNone);
}
