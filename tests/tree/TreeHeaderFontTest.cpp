// The header's own font on a memory DIB (classic look): captions in the
// header's font and colour, or the tree's under ParentFont; the header's
// height grows with a larger font under toAutoChangeScale.
#include <functional>

#include "TreeOwnerEventsFixture.h"

using namespace guitest;

namespace {

// How far a colour's pixels reach, in a bitmap's rows.
struct TInk {
  int count = 0, top = INT32_MAX, bottom = -1;
  int Height() const { return count ? bottom - top + 1 : 0; }
};

TInk InkOf(TBitmap& bmp, bool (*match)(int r, int g, int b)) {
  TInk ink;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) {
      const COLORREF c = GetPixel(bmp.Canvas()->Handle(), x, y);
      if (!match(GetRValue(c), GetGValue(c), GetBValue(c))) continue;
      ++ink.count;
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  return ink;
}
bool Reddish(int r, int g, int b) { return r > 160 && g < 90 && b < 90; }
bool Bluish(int r, int g, int b) { return b > 160 && r < 90 && g < 90; }

// Two 150-px columns captioned "Wide", a header 40 px tall, a blue
// Tahoma -11 tree font.
class TreeHeaderFont : public TreeOwnerEventsFixture {
 protected:
  void SetUp() override {
    Build(2, 150, {}, 0);
    tree_->Core().DoStateChange({}, {tsUseThemes, tsUseExplorerTheme});  // the classic look
    for (TColumnIndex c = 0; c < 2; ++c) Columns()[c].SetText(L"Wide");
    tree_->Header().SetHeight(40);
    tree_->Font()->SetName(L"Tahoma");
    tree_->Font()->SetHeight(-11);
    tree_->Font()->SetColor(clBlue);
  }
  static TLTHeaderFont Font(int height, TColor color) {
    TLTHeaderFont f;
    f.Name = L"Tahoma";
    f.Height = height;
    f.Color = color;
    return f;
  }
};

}  // namespace

TEST_F(TreeHeaderFont, CaptionsTakeTheHeadersFontUnlessItFollowsTheTrees) {
  tree_->SetHeaderParentFont(true);
  auto parent = PaintHeaderBitmap();
  const TInk treeInk = InkOf(*parent, Bluish);
  EXPECT_GT(treeInk.count, 20);
  EXPECT_EQ(InkOf(*parent, Reddish).count, 0);

  tree_->SetHeaderFont(Font(-24, clRed));
  EXPECT_FALSE(tree_->Header().ParentFont);
  auto own = PaintHeaderBitmap();
  const TInk headerInk = InkOf(*own, Reddish);
  EXPECT_EQ(InkOf(*own, Bluish).count, 0);
  // "Wide" at 24 px against 11 px: twice as tall, and far more ink.
  EXPECT_GE(headerInk.Height(), treeInk.Height() * 2 - 1);
  EXPECT_GT(headerInk.count, treeInk.count * 3);
}

TEST_F(TreeHeaderFont, AParentFontFollowsTheTreesFontAndAnOwnOneDoesNot) {
  tree_->SetHeaderParentFont(true);
  EXPECT_EQ(tree_->Header().Font.Height, -11);
  tree_->Font()->SetHeight(-20);
  tree_->Font()->SetColor(clRed);
  EXPECT_EQ(tree_->Header().Font.Height, -20);  // streamed as the tree's
  EXPECT_EQ(tree_->Header().Font.Color, clRed);
  const TInk followed = InkOf(*PaintHeaderBitmap(), Reddish);
  EXPECT_GT(followed.Height(), 10);

  tree_->SetHeaderFont(Font(-11, clBlue));
  tree_->Font()->SetHeight(-30);
  EXPECT_EQ(tree_->Header().Font.Height, -11);
  auto own = PaintHeaderBitmap();
  EXPECT_EQ(InkOf(*own, Reddish).count, 0);
  EXPECT_LT(InkOf(*own, Bluish).Height(), followed.Height());
}

TEST_F(TreeHeaderFont, ALargerFontGrowsTheHeaderOnlyUnderAutoChangeScale) {
  auto textHeight = [](int fontHeight) {
    TFont f;
    f.SetName(L"Tahoma");
    f.SetHeight(fontHeight);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, f.Handle());
    SIZE q{};
    GetTextExtentPoint32W(dc, L"Q", 1, &q);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return static_cast<int>(q.cy);
  };
  Columns()[1].SetSpacing(8);
  tree_->Tree().TreeOptions().SetAutoOptions(tree_->Tree().AutoOptions() - toAutoChangeScale);
  tree_->Header().SetHeight(20);
  tree_->SetHeaderFont(Font(-40, clBlack));
  EXPECT_EQ(tree_->Header().Height(), 20);

  tree_->Tree().TreeOptions().SetAutoOptions(tree_->Tree().AutoOptions() + toAutoChangeScale);
  tree_->SetHeaderFont(Font(-40, clBlack));
  // The text, the largest spacing and half of it again.
  EXPECT_EQ(tree_->Header().Height(), textHeight(-40) + 8 + 4);
  const int grown = tree_->Header().Height();
  tree_->SetHeaderFont(Font(-9, clBlack));
  EXPECT_EQ(tree_->Header().Height(), grown);  // never shrinks
  RECT w, c;
  GetWindowRect(W(), &w);
  GetClientRect(W(), &c);
  EXPECT_LE(c.bottom, (w.bottom - w.top) - grown);
}

TEST_F(TreeHeaderFont, AStreamedFontIsPaintedAndGrowsTheHeaderUnderAutoChangeScale) {
  auto& options = tree_->TreeOptions();
  options.SetAutoOptions(options.AutoOptions() - toAutoChangeScale);
  tree_->SetHeaderFont(Font(-40, clRed));
  tree_->Header().SetHeight(20);
  TMemoryStream s;
  tree_->Header().SaveToStream(&s);

  tree_->SetHeaderFont(Font(-11, clBlue));
  options.SetAutoOptions(options.AutoOptions() + toAutoChangeScale);
  s.SetPosition(0);
  tree_->Header().LoadFromStream(&s);
  EXPECT_EQ(tree_->Header().Font.Height, -40);
  TFont big;
  big.SetName(L"Tahoma");
  big.SetHeight(-40);
  // The default spacing is 3: the text, 3 and 1.
  EXPECT_EQ(tree_->Header().Height(), FontTextHeight(&big) + 3 + 1);
  auto bmp = PaintHeaderBitmap();
  EXPECT_EQ(InkOf(*bmp, Bluish).count, 0);
  EXPECT_GT(InkOf(*bmp, Reddish).Height(), 20);
}

TEST_F(TreeHeaderFont, ApplyScaleGrowsTheFontTheHeaderRoomAndTheColumns) {
  auto& options = tree_->TreeOptions();
  options.SetAutoOptions(options.AutoOptions() - toAutoChangeScale);
  tree_->SetHeaderFont(Font(-11, clRed));
  tree_->Header().SetHeight(20);
  const TInk before = InkOf(*PaintHeaderBitmap(), Reddish);
  tree_->Header().ApplyScale(2, 1);
  // The point size at the screen's resolution, twice over.
  TFont expected;
  expected.SetHeight(-11);
  const int size = expected.Size();
  expected.SetSize(size * 2);
  EXPECT_EQ(tree_->Header().Font.Height, expected.Height());
  EXPECT_EQ(tree_->Header().Height(), 40);
  EXPECT_EQ(Columns()[0].Width(), 300);
  EXPECT_EQ(Columns()[1].Width(), 300);
  // The window gives the header its new room, and paints the larger font.
  const RECT header = tree_->HeaderRect();
  EXPECT_EQ(header.bottom - header.top, 40);
  RECT w;
  GetWindowRect(W(), &w);
  POINT origin{0, 0};
  ClientToScreen(W(), &origin);
  EXPECT_EQ(origin.y - w.top, header.bottom);  // the client area starts below it
  const TInk after = InkOf(*PaintHeaderBitmap(), Reddish);
  EXPECT_GE(after.Height(), before.Height() * 2 - 2);
  // Back by the inverse scale.
  tree_->Header().ApplyScale(1, 2);
  expected.SetSize(size);
  EXPECT_EQ(tree_->Header().Font.Height, expected.Height());
  EXPECT_EQ(tree_->Header().Height(), 20);
  EXPECT_EQ(Columns()[0].Width(), 150);
}
