// The label item in a real themed toolbar: its size rule, centring of a
// one-character caption by its glyph, and painting when the font cannot
// give glyph metrics.
#include "themes/TBTLabelItem.h"
#include "themes/ThemedHost.h"

using namespace themestest;
using guitest::PixelOf;

namespace {

// A font that answers no glyph metrics (as a raster font does).
class TNoGlyphLabelViewer : public TTBTLabelItemViewer {
 public:
  using TTBTLabelItemViewer::TTBTLabelItemViewer;

 protected:
  bool GetGlyphMetrics(HDC, wchar_t, TEXTMETRICW&, GLYPHMETRICS&) override {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
};

class TNoGlyphLabel : public TTBTLabelItem {
 public:
  using TTBTLabelItem::TTBTLabelItem;
  TTBItemViewerClass GetItemViewerClass(TTBView*) override { return ItemViewerClassOf<TNoGlyphLabelViewer>(); }
};

// One form for the suite (showing a window waits on the display); a fresh
// toolbar per test.
class LabelItem : public TCanvasTest {
 protected:
  static TForm* SharedForm;
  static void SetUpTestSuite() {
    SharedForm = new TForm(Application);
    SharedForm->SetBounds(60, 60, 500, 200);
    SharedForm->Show();
    guitest::Settle();
  }
  static void TearDownTestSuite() {
    delete SharedForm;
    SharedForm = nullptr;
    guitest::Settle();
  }
  void SetUp() override {
    TCanvasTest::SetUp();
    Form = SharedForm;
    Bar = new TThemedToolbar(Form);
    Bar->SetParent(Form);
    guitest::Settle();
  }
  void TearDown() override {
    delete Bar;
    guitest::Settle();
    TCanvasTest::TearDown();
  }
  template <class T = TTBTLabelItem>
  T* Add(const wchar_t* caption) {
    auto* l = new T(Bar);
    l->SetCaption(caption);
    Bar->Items->Add(l);
    Bar->Arrange();
    return l;
  }
  SIZE SizeOf(TTBCustomItem* item) {
    const TRect r = Bar->View->Find(item)->BoundsRect();
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  SIZE TextSize(const wchar_t* s) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Bar->View->GetFont()->Handle());
    SIZE size{};
    GetTextExtentPoint32W(dc, s, static_cast<int>(wcslen(s)), &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{size.cx, tm.tmHeight};
  }
  // Rows of the viewer's rectangle that hold a pixel unlike its corner.
  std::pair<int, int> InkRows(TTBCustomItem* item) {
    auto shot = guitest::Paint(Bar);
    const TRect r = Bar->View->Find(item)->BoundsRect();
    const COLORREF back = PixelOf(shot.get(), r.left, r.top);
    int top = -1, bottom = -1;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (PixelOf(shot.get(), x, y) != back) {
          if (top < 0) top = y - r.top;
          bottom = y - r.top;
        }
    return {top, bottom};
  }
  TForm* Form = nullptr;
  TThemedToolbar* Bar = nullptr;
};

TForm* LabelItem::SharedForm = nullptr;

}  // namespace

TEST_F(LabelItem, SizesFollowTheCaptionMarginAndOrientation) {
  const SIZE zero = TextSize(L"0"), word = TextSize(L"of 12");
  struct TCase {
    const wchar_t* caption;
    int margin;
    TTBTLabelOrientation orientation;
    int width, height;
  };
  const TCase cases[] = {
      // An empty label keeps a digit's size; the toolbar counts the margin three times.
      {L"", 0, tbtoAuto, std::max<int>(zero.cx, 6) + 1, std::max<int>(zero.cy, 6) + 1},
      {L"of 12", 0, tbtoHorizontal, word.cx + 1, word.cy + 1},
      {L"of 12", 2, tbtoHorizontal, word.cx + 2 + 5, word.cy + 2 + 5},
      {L"of 12", 0, tbtoVertical, word.cy + 1, word.cx + 1},
      {L"of 12\tignored", 0, tbtoHorizontal, word.cx + 1, word.cy + 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << String(c.caption) << " margin " << c.margin);
    auto* label = Add(c.caption);
    label->SetMargin(c.margin);
    label->SetOrientation(c.orientation);
    Bar->Arrange();
    const SIZE s = SizeOf(label);
    EXPECT_EQ(s.cx, c.width);
    EXPECT_GE(s.cy, c.height);  // the toolbar may stretch the row
    EXPECT_GE(s.cx, 7);
    EXPECT_GE(s.cy, 7);
    delete label;
  }
}

TEST_F(LabelItem, IsNeitherSelectableNorHintedAndClicksGoThrough) {
  auto* label = Add(L"of 3");
  EXPECT_FALSE(label->ItemStyle() & tbisSelectable);
  EXPECT_TRUE(label->ItemStyle() & tbisClicksTransparent);
  EXPECT_TRUE(label->ItemStyle() & tbisStretch);
  EXPECT_TRUE(label->Options() & tboNoAutoHint);
  EXPECT_TRUE(label->ShowAccelChar());
}

TEST_F(LabelItem, OneCharacterIsCentredByItsGlyph) {
  auto* label = Add(L"M");
  const TRect r = Bar->View->Find(label)->BoundsRect();
  const auto [top, bottom] = InkRows(label);
  ASSERT_GE(top, 0);
  const int height = r.bottom - r.top;
  // The glyph's middle sits at the label's middle (within rounding).
  EXPECT_NEAR(top + bottom + 1, height, 2);
}

TEST_F(LabelItem, WithoutGlyphMetricsOneCharacterIsCentredByItsLineAndNothingRaises) {
  auto* label = Add<TNoGlyphLabel>(L"M");
  std::pair<int, int> rows;
  EXPECT_NO_THROW(rows = InkRows(label));
  ASSERT_GE(rows.first, 0);  // painted
  // As DT_VCENTER places the line in the label's rectangle.
  const TRect r = Bar->View->Find(label)->BoundsRect();
  TBitmap bmp(r.right - r.left, r.bottom - r.top, pf32bit);
  TCanvas* c = bmp.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect({0, 0, bmp.Width(), bmp.Height()});
  SelectObject(c->Handle(), Bar->View->GetFont()->Handle());
  SetBkMode(c->Handle(), TRANSPARENT);
  RECT all{0, 0, bmp.Width(), bmp.Height()};
  DrawTextW(c->Handle(), L"M", 1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  int top = -1;
  for (int y = 0; y < bmp.Height() && top < 0; ++y)
    for (int x = 0; x < bmp.Width(); ++x)
      if (PixelOf(&bmp, x, y) != RGB(255, 255, 255)) {
        top = y;
        break;
      }
  EXPECT_EQ(rows.first, top);
}
