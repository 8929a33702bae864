// Header images on a memory DIB (classic look): a column's ImageIndex glyph
// from the header's list beside its caption, only under hoShowImages, greyed
// on a disabled column, moved with a pressed button; a click on it is on the
// icon.
#include <functional>

#include "TreeOwnerEventsFixture.h"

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
