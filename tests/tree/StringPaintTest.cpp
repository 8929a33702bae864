// The string tree's cell painting, checked in pixels of memory DIBs against
// the expected text drawn with DrawTextW in the same font.
#include <gtest/gtest.h>

#include "gui/GdiGuards.h"
#include "tree/LazyTrees.UtilsWin.h"
#include "tree/LazyTreesStringPaint.h"

namespace {

// A window host that measures on canvases, with one column 0 as the main
// column when `columns` is set.
class TCanvasHost : public TLazyTreeHost, public TStringTreePaintHost {
 public:
  // A negative height asks GDI for a character height of 13 without the internal leading, where a
  // positive one would ask for the whole cell.
  TCanvasHost() { font.SetName(L"Liberation Sans"), font.SetHeight(-13), font.SetColor(clBlack); }
  bool HandleAllocated() override { return true; }
  TCanvas* Canvas() override { return bitmap.Canvas(); }
  // A null canvas means the host's own 200 x 20 bitmap here and in the measuring methods below, so
  // the tree can measure when nobody is painting.
  void SelectTreeFont(TCanvas* c) override { (c ? c : Canvas())->Font()->Assign(font); }
  TTreeSize TextExtent(TCanvas* c, std::wstring_view t) override { return CanvasTextExtent(c ? c : Canvas(), t); }
  int TextHeight(TCanvas* c) override { return CanvasTextHeight(c ? c : Canvas()); }
  void CalcTextRect(TCanvas* c, std::wstring_view t, TTreeRect& r, uint32_t f) override {
    CanvasCalcTextRect(c ? c : Canvas(), t, r, f);
  }
  TColumnIndex MainColumn() override { return columns ? 0 : ColumnNone; }
  bool UseColumns() override { return columns; }
  TFont* Font() override { return &font; }

  bool columns = true;
  TFont font;
  TBitmap bitmap{200, 20};
};

// Paint sends a cell through the painter, Expected draws the picture it should give, and Same
// compares the two. The handlers read text, staticText and defaultDraw at each call, so a test
// sets them just before it paints.
class StringPaint : public ::testing::Test {
 protected:
  StringPaint() : tree(&host), painter(tree, host) {
    tree.OnGetText = [this](TLazyTreeCore*, PLazyNode, TColumnIndex, TVSTTextType type, String& t) {
      t = type == ttNormal ? text : staticText;
    };
    tree.OnDrawText = [this](TLazyTreeCore*, TCanvas*, PLazyNode, TColumnIndex, const String& t, const TTreeRect&,
                             bool& defaultDraw) {
      // Records the text handed to the event, which is the shortened one if the painter shortened
      // it, and lets the test decide whether the default drawing follows.
      drawn.push_back(t);
      defaultDraw = this->defaultDraw;
    };
    tree.SetRootNodeCount(1);
    // The tree's text height and ellipsis width are taken from this font handle, so it is passed
    // before the first cell is measured or painted.
    painter.FontChanged(host.font.Handle());
  }
  // Paints the node's cell (content 0..width) on white and returns the bitmap.
  std::unique_ptr<TBitmap> Paint(int width, TAlignment alignment = taLeftJustify) {
    auto bmp = std::make_unique<TBitmap>(width, 20);
    Clear(bmp.get());
    TLTPaintInfo info;
    info.Canvas = bmp->Canvas();
    info.Node = tree.GetFirstNoInit();
    // The column has to agree with what UseColumns answers, so a test changes host.columns before
    // it calls Paint.
    info.Column = host.columns ? 0 : ColumnNone;
    info.CellRect = info.ContentRect = {0, 0, width, 20};
    info.Alignment = alignment;
    // This is the width of the whole text, not of the cell. The tree keeps the width of the main
    // column's text, so a test that changed the text after painting would have to invalidate the
    // node first.
    info.NodeWidth = tree.DoGetNodeWidth(info.Node, info.Column, bmp->Canvas());
    painter.DoPaintNode(info);
    return bmp;
  }
  // `s` drawn as the cell draws it: inside the text margins, centred vertically.
  std::unique_ptr<TBitmap> Expected(int width, const String& s, UINT align = DT_LEFT) {
    auto bmp = std::make_unique<TBitmap>(width, 20);
    Clear(bmp.get());
    bmp->Canvas()->Font()->Assign(host.font);
    // The margin is 4 pixels on either side: in a cell of 120 the text may run from 4 to 116,
    // which are the 112 pixels Shortened allows it.
    RECT r{4, 0, width - 4, 20};
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand from
    // turning into an underline.
    bmp->Canvas()->TextRect(r, s, DT_NOPREFIX | DT_VCENTER | DT_SINGLELINE | align);
    return bmp;
  }
  static void Clear(TBitmap* bmp) {
    bmp->Canvas()->Brush()->SetColor(clWhite);
    bmp->Canvas()->FillRect({0, 0, bmp->Width(), bmp->Height()});
  }
  // The size of a sets the loops, so both bitmaps need the same size, as those compared here have.
  static bool Same(TBitmap* a, TBitmap* b) {
    for (int y = 0; y < a->Height(); ++y)
      for (int x = 0; x < a->Width(); ++x)
        if (a->Canvas()->Pixel(x, y) != b->Canvas()->Pixel(x, y)) return false;
    return true;
  }
  // Counts the pixels that differ from white, which is meaningful only on a bitmap that Clear has
  // filled before.
  static int Ink(TBitmap* a) {
    int n = 0;
    for (int y = 0; y < a->Height(); ++y)
      for (int x = 0; x < a->Width(); ++x) n += a->Canvas()->Pixel(x, y) != clWhite;
    return n;
  }
  String Shortened(const String& s, int width) {
    TBitmap probe(10, 10);
    probe.Canvas()->Font()->Assign(host.font);
    // ShortenTextToWidth gets a bare DC and measures with whatever font is selected there, so the
    // canvas measures once with its font before the handle is passed on.
    probe.Canvas()->TextExtent(String());
    return ShortenTextToWidth(probe.Canvas()->Handle(), s, width - 8, 0);
  }

  // Members are built in the order of their declaration: the tree takes the host's address and the
  // painter takes both, so the host stays first and the painter last.
  TCanvasHost host;
  String text = L"A rather long cell text that cannot fit", staticText;
  std::vector<String> drawn;
  bool defaultDraw = true;
  TLazyStringTreeCore tree;
  TStringTreeCellPainter painter;
};

TEST_F(StringPaint, ATooWideTextIsDrawnShortenedWithAnEllipsis) {
  String expected = Shortened(text, 120);
  // At least one character must stand before the dots. This also keeps size() - 3 below from
  // wrapping around, as it is unsigned.
  ASSERT_GT(expected.size(), 3u);
  ASSERT_EQ(expected.substr(expected.size() - 3), L"...");
  auto shot = Paint(120);
  EXPECT_TRUE(Same(shot.get(), Expected(120, expected).get()));
  // Checked before the next two paints, since each of them adds another entry to drawn.
  EXPECT_EQ(drawn, (std::vector<String>{expected}));
  // Right-aligned columns draw it from the right; centred ones from the left.
  EXPECT_TRUE(Same(Paint(120, taRightJustify).get(), Expected(120, expected, DT_RIGHT).get()));
  EXPECT_TRUE(Same(Paint(120, taCenter).get(), Expected(120, expected).get()));
}

// The counterpart to the test above: a text that fits in the 142 pixels between the margins is
// really centred, whereas a shortened one starts at the left.
TEST_F(StringPaint, AFittingTextKeepsItsAlignment) {
  text = L"short";
  EXPECT_TRUE(Same(Paint(150, taCenter).get(), Expected(150, text, DT_CENTER).get()));
}

TEST_F(StringPaint, WithoutColumnsTheTextIsNeverShortened) {
  // Paint now passes ColumnNone. The event gets the full text, and what does not fit is cut off at
  // pixel 116, because DrawTextW clips to its rectangle unless told otherwise.
  host.columns = false;
  auto shot = Paint(120);
  EXPECT_EQ(drawn, (std::vector<String>{text}));
  EXPECT_TRUE(Same(shot.get(), Expected(120, text).get()));
}

TEST_F(StringPaint, AnEmptyTextPaintsNothing) {
  text.clear();
  staticText = L"static";
  // With static text switched on, the test shows that an empty normal text suppresses the static
  // one too, and that OnDrawText is not even called.
  tree.TreeOptions().SetStringOptions(tree.StringOptions() + toShowStaticText);
  EXPECT_EQ(Ink(Paint(150).get()), 0);
  EXPECT_TRUE(drawn.empty());
  // Nor does a tree without text events, though GetText answers "Node".
  tree.OnGetText = nullptr;
  EXPECT_EQ(Ink(Paint(150).get()), 0);
  EXPECT_TRUE(drawn.empty());
}

TEST_F(StringPaint, OnDrawTextCanDrawTheTextItself) {
  defaultDraw = false;
  EXPECT_EQ(Ink(Paint(120).get()), 0);
  // The event is still raised exactly once, so a handler that clears defaultDraw has its chance to
  // draw.
  EXPECT_EQ(drawn.size(), 1u);
}

TEST_F(StringPaint, StaticTextFollowsTheNormalText) {
  text = L"abc";
  staticText = L"static";
  tree.TreeOptions().SetStringOptions(tree.StringOptions() + toShowStaticText);
  auto shot = Paint(200);
  auto normal = Expected(200, text);
  // The node width already holds both margins of the normal text. If that text is 20 pixels wide,
  // the width is 28 and the static text starts at 32, after a margin of its own.
  int normalWidth = tree.DoGetNodeWidth(tree.GetFirstNoInit(), 0);
  RECT r{normalWidth + 4, 0, 200, 20};
  normal->Canvas()->TextRect(r, staticText, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  EXPECT_TRUE(Same(shot.get(), normal.get()));
}

TEST_F(StringPaint, FontMetricsComeFromTheNewFont) {
  TFont big;
  big.SetName(L"Liberation Sans");
  big.SetHeight(-30);
  PLazyNode n = tree.GetFirstNoInit();
  // Measuring first fills the width cache, without which the last check could not tell a reset
  // from a width never measured.
  tree.DoGetNodeWidth(n, 0);
  ASSERT_NE(tree.CachedTextWidth(n), 0);
  // host.font keeps its height of -13, so metrics that match the big font can only come from the
  // handle passed here.
  painter.FontChanged(big.Handle());
  TBitmap probe(10, 10);
  probe.Canvas()->Font()->Assign(big);
  EXPECT_EQ(tree.TextHeight(), CanvasTextHeight(probe.Canvas()));
  EXPECT_EQ(tree.EllipsisWidth(), CanvasTextExtent(probe.Canvas(), L"...").cx);
  EXPECT_EQ(tree.CachedTextWidth(n), 0);
}

// ---------------------------------------------------------------------------

TEST(UtilsWin, AlphaBlendRectOnDibSections) {
  TBitmap source(8, 4), target(8, 4);
  source.Canvas()->Brush()->SetColor(0x204060);
  source.Canvas()->FillRect({0, 0, 8, 4});
  target.Canvas()->Brush()->SetColor(0x000000);
  target.Canvas()->FillRect({0, 0, 8, 4});
  // GDI may batch its drawing, so it is flushed before the pixels are read straight from the
  // bitmap's memory.
  GdiFlush();
  // Reads a row as 32-bit pixels and masks off the high byte, which is not part of the colour.
  auto pixel = [&](int x, int y) { return reinterpret_cast<uint32_t*>(target.ScanLine(y))[x] & 0xFFFFFF; };
  // Alpha 0 without bias, and the colour mode with alpha 0, change nothing.
  AlphaBlendRect(source.Canvas()->Handle(), target.Canvas()->Handle(), {0, 0, 8, 4}, {0, 0}, abkConstantAlpha, 0, 0);
  AlphaBlendRect(source.Canvas()->Handle(), target.Canvas()->Handle(), {0, 0, 8, 4}, {0, 0}, abkConstantAlphaAndColor,
                 0, 0x0000FF);
  EXPECT_EQ(pixel(3, 2), 0u);
  // Half of the source into the lower right quarter only.
  AlphaBlendRect(source.Canvas()->Handle(), target.Canvas()->Handle(), {0, 0, 4, 2}, {4, 2}, abkConstantAlpha, 128, 0);
  uint32_t expected = 0;
  // The expected value comes from the line routine run on a single pixel over black. Any source
  // pixel will do, as the source has one colour throughout.
  uint32_t src = reinterpret_cast<uint32_t*>(source.ScanLine(0))[0], dst = 0;
  BlendLineConstantAlpha(&src, &dst, 1, 128, 0);
  expected = dst & 0xFFFFFF;
  // The blended area covers x 4 to 7 and y 2 to 3: (5, 3) lies inside, (3, 3) just left of it and
  // (5, 1) just above.
  EXPECT_EQ(pixel(5, 3), expected);
  EXPECT_EQ(pixel(3, 3), 0u);
  EXPECT_EQ(pixel(5, 1), 0u);
  // A clipped target is blended where asked, the clip notwithstanding.
  {
    // The clip leaves only x 6 and 7 of the top row, while the blend goes to (0, 0). The constant
    // colour mode needs no source, hence the null DC.
    const TClipRegion clipped(target.Canvas()->Handle(), RectRegion(6, 0, 8, 1));
    AlphaBlendRect(nullptr, target.Canvas()->Handle(), {0, 0, 1, 1}, {}, abkConstantAlphaAndColor, 255, 0x0000FF);
  }
  uint32_t red = 0;
  BlendLineConstantColor(&red, 1, 0x0000FF, 255);
  EXPECT_EQ(pixel(0, 0), red & 0xFFFFFF);
  EXPECT_EQ(pixel(0, 3), 0u);
  // A rectangle beyond the bitmaps writes nothing outside them.
  AlphaBlendRect(source.Canvas()->Handle(), target.Canvas()->Handle(), {-5, -5, 50, 50}, {6, 3}, abkConstantAlpha,
                 255, 0);
  // A 24-bit source is refused with an assertion instead of being read as 32-bit pixels.
  TBitmap rgb(4, 4, pf24bit);
  EXPECT_THROW(AlphaBlendRect(rgb.Canvas()->Handle(), target.Canvas()->Handle(), {0, 0, 2, 2}, {0, 0},
                              abkConstantAlpha, 10, 0),
               EAssertionFailed);
  // A new memory DC holds only the default 1 x 1 monochrome bitmap, which is no DIB section and so
  // has no pixel memory to blend.
  HDC empty = CreateCompatibleDC(nullptr);
  try {
    AlphaBlendRect(empty, empty, {0, 0, 2, 2}, {0, 0}, abkConstantAlpha, 10, 0);
    ADD_FAILURE();
  } catch (const EAssertionFailed& e) {
    // rfind from position 0 can match only at the very start, so this checks a prefix and accepts
    // further text behind it.
    EXPECT_EQ(e.Message.rfind(L"Alpha blending DC error: no bitmap available.", 0), 0u);
  }
  DeleteDC(empty);
}

// The canvas set-up routines take their points and rectangles in the DC's
// logical units and leave device units behind: a brush origin, a window
// origin that cancels the viewport's, a clip region (cut to a given one).
TEST(UtilsWin, CanvasOriginsAndClipInDeviceUnits) {
  struct Case {
    POINT viewport, window;
    int scale;  // device pixels per logical unit
    bool region;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}, 1, false}, {{7, 3}, {0, 0}, 1, false}, {{7, 3}, {-20, 11}, 1, true},
      {{0, 0}, {5, -4}, 1, true}, {{-6, 9}, {2, 1}, 2, false},
  };
  TBitmap bmp(64, 64);
  TCanvas* canvas = bmp.Canvas();
  HDC dc = canvas->Handle();
  const TOwnedRegion given = RectRegion(10, 0, 30, 40);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.viewport.x) + "," + std::to_string(c.viewport.y) + " window " +
                 std::to_string(c.window.x) + "," + std::to_string(c.window.y) + " x" + std::to_string(c.scale));
    // Mapping, origins and clip region all belong to the DC, so each case works on a saved state
    // and leaves nothing behind for the next.
    const TSavedDC saved(dc);
    // The extents take effect only in a scalable mapping mode; in the default MM_TEXT the two
    // calls below would be ignored.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, c.scale, c.scale, nullptr);
    SetViewportOrgEx(dc, c.viewport.x, c.viewport.y, nullptr);
    SetWindowOrgEx(dc, c.window.x, c.window.y, nullptr);
    // The mapping GDI applies, worked out by hand. In the last case (3, 5) becomes (1 * 2 - 6, 4 *
    // 2 + 9) = (-4, 17).
    auto device = [&](int x, int y) {
      return POINT{(x - c.window.x) * c.scale + c.viewport.x, (y - c.window.y) * c.scale + c.viewport.y};
    };
    POINT p;
    SetBrushOriginDevice(canvas, 3, 5);
    GetBrushOrgEx(dc, &p);
    EXPECT_EQ(p.x, device(3, 5).x);
    EXPECT_EQ(p.y, device(3, 5).y);

    const RECT r{2, 4, 12, 9};
    const POINT topLeft = device(r.left, r.top), bottomRight = device(r.right, r.bottom);
    ClipCanvasToRect(canvas, r, c.region ? given.Handle() : nullptr);
    const TOwnedRegion clip = EmptyRegion(), expected = RectRegion(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    // In the third case the rectangle is (29, -4, 39, 1) and the cut leaves the single pixel (29,
    // 0). In the fourth it ends at x 7, left of the given region, so the cut is empty.
    if (c.region) CombineRgn(expected, expected, given, RGN_AND);
    // 1 means that a clip region is set, even an empty one; 0 would mean that there is none.
    ASSERT_EQ(GetClipRgn(dc, clip), 1);
    EXPECT_TRUE(EqualRgn(clip, expected));
    EXPECT_TRUE(EqualRgn(given, RectRegion(10, 0, 30, 40)));  // the caller's region stays as it was

    // The window origin: the point in device units, whatever origin the window had.
    SetCanvasWindowOrigin(canvas, 3, -5);
    GetWindowOrgEx(dc, &p);
    // The window origin set by the case does not enter: the last case gives 3 * 2 - 6 = 0 and -5 *
    // 2 + 9 = -1.
    EXPECT_EQ(p.x, 3 * c.scale + c.viewport.x);
    EXPECT_EQ(p.y, -5 * c.scale + c.viewport.y);
    GetViewportOrgEx(dc, &p);
    EXPECT_EQ(p.x, c.viewport.x);
    EXPECT_EQ(p.y, c.viewport.y);
  }
}

TEST(UtilsWin, TextFittingOnADeviceContext) {
  TBitmap bmp(10, 10);
  bmp.Canvas()->Font()->SetName(L"Liberation Sans");
  HDC dc = bmp.Canvas()->Handle();
  bmp.Canvas()->TextExtent(String());
  SIZE dots{};
  GetTextExtentPoint32W(dc, L"...", 3, &dots);
  EXPECT_EQ(ShortenTextToWidth(dc, L"abc", dots.cx - 1, 0), L"");
  SIZE a{};
  GetTextExtentPoint32W(dc, L"a", 1, &a);
  // Room for exactly one character and the dots is enough, so the limit is inclusive. The 0 leaves
  // the dots to be measured by the function.
  EXPECT_EQ(ShortenTextToWidth(dc, L"abc", dots.cx + a.cx, 0), L"a...");
  // One pixel is narrower than any of the letters, so each gets a line of its own, and the space
  // vanishes in the break.
  RECT bounds{0, 0, 1, 100};
  String wrapped = WrapTextToWidth(dc, L"ab cd", bounds, false, DT_SINGLELINE);
  EXPECT_EQ(wrapped, L"a\nb\nc\nd");
}

}  // namespace
