// The framework's common routines: caption texts, rounding, the menu delay
// text, the framework's own sort, the lazy lists and the caption glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "toolbar/TBCaptionGlyphs.h"
#include "toolbar/TBCommon.h"

TEST(TBCommon, CaptionTexts) {
  struct Row {
    const wchar_t* Caption;
    const wchar_t* Stripped;
    const wchar_t* Escaped;
    const wchar_t* NoPunctuation;
    wchar_t Accel;
  };
  const Row rows[] = {
      {L"&File", L"File", L"&&File", L"&File", L'F'},
      {L"A && B", L"A & B", L"A &&&& B", L"A && B", 0},
      {L"Open...", L"Open...", L"Open...", L"Open", 0},
      {L"Go to:", L"Go to:", L"Go to:", L"Go to", 0},
      {L":", L":", L":", L":", 0},
      {L"...", L"...", L"...", L"...", 0},
      {L"Save &", L"Save ", L"Save &&", L"Save &", 0},
      {L"&a&&b&c", L"a&bc", L"&&a&&&&b&&c", L"&a&&b&c", L'c'},
      {L"", L"", L"", L"", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(StringToUtf8(r.Caption));
    EXPECT_EQ(StripAccelChars(r.Caption), r.Stripped);
    EXPECT_EQ(EscapeAmpersands(r.Caption), r.Escaped);
    EXPECT_EQ(StripTrailingPunctuation(r.Caption), r.NoPunctuation);
    EXPECT_EQ(FindAccelChar(r.Caption), r.Accel);
  }
}

TEST(TBCommon, DivRoundUpRoundsAwayFromZero) {
  struct Row {
    int X, D, Result;
  };
  const Row rows[] = {{7, 3, 3}, {6, 3, 2}, {-1, 3, -1}, {-7, 3, -3}, {7, -3, -3}, {-6, 3, -2}, {0, 5, 0},
                      {-7, -3, 3}, {26, 3, 9}};
  for (const Row& r : rows) EXPECT_EQ(DivRoundUp(r.X, r.D), r.Result) << r.X << " / " << r.D;
  EXPECT_THROW(DivRoundUp(1, 0), ERangeError);
}

TEST(TBCommon, MulDivRoundsToNearest) {
  EXPECT_EQ(TBMulDiv(19, 22, 19), 22);
  EXPECT_EQ(TBMulDiv(10, 3, 4), 8);  // 7.5
  EXPECT_EQ(TBMulDiv(-10, 3, 4), -8);
  EXPECT_EQ(TBMulDiv(7, 2, 3), 5);  // 4.67
  EXPECT_EQ(TBMulDiv(1, 1, 0), -1);
}

TEST(TBCommon, MenuShowDelayText) {
  String abc = L"abc", minus = L"-5", ok = L"250", hex = L"$10";
  EXPECT_EQ(MenuShowDelayFromText(nullptr), 400);
  EXPECT_EQ(MenuShowDelayFromText(&abc), 0);
  EXPECT_EQ(MenuShowDelayFromText(&minus), 0);
  EXPECT_EQ(MenuShowDelayFromText(&ok), 250);
  EXPECT_EQ(MenuShowDelayFromText(&hex), 16);
}

TEST(TBCommon, VerticalFacesOnlyWhenTheNameFits) {
  EXPECT_EQ(VerticalFaceName(L"MS Mincho"), L"@MS Mincho");
  const String thirty(30, L'x'), thirtyOne(31, L'x');
  EXPECT_EQ(VerticalFaceName(thirty), L"@" + thirty);  // 31 characters: fits
  EXPECT_EQ(VerticalFaceName(thirtyOne), L"");  // 32 would not
  EXPECT_EQ(VerticalFaceName(L""), L"");
}

TEST(TBCommon, HintParts) {
  EXPECT_EQ(GetShortHint(L"Open|Opens a file"), L"Open");
  EXPECT_EQ(GetLongHint(L"Open|Opens a file"), L"Opens a file");
  EXPECT_EQ(GetShortHint(L"Open"), L"Open");
  EXPECT_EQ(GetLongHint(L"Open"), L"Open");
  EXPECT_EQ(GetShortHint(L"|Long only"), L"");
}

namespace {

struct TKeyed {
  int Key;
  char Name;
};

String Names(const std::vector<TKeyed*>& v) {
  String s;
  for (auto* k : v) s += static_cast<wchar_t>(k->Name);
  return s;
}

int CompareKeys(TKeyed* a, TKeyed* b, void*) { return a->Key - b->Key; }

}  // namespace

TEST(TBCommon, SortListKeepsTheFrameworksOrderOfTies) {
  // Ties decide which toolbar comes first: the order must be this loop's.
  TKeyed a{1, 'A'}, b{1, 'B'}, c{1, 'C'}, d{1, 'D'}, e{1, 'E'};
  std::vector<TKeyed*> three{&a, &b, &c};
  SortList(three, CompareKeys);
  EXPECT_EQ(Names(three), L"CBA");
  std::vector<TKeyed*> five{&a, &b, &c, &d, &e};
  SortList(five, CompareKeys);
  EXPECT_EQ(Names(five), L"DECAB");
}

TEST(TBCommon, SortListSorts) {
  std::vector<TKeyed> items;
  uint32_t seed = 12345;
  for (int i = 0; i < 200; ++i) {
    seed = seed * 1103515245 + 12345;
    items.push_back({static_cast<int>((seed >> 16) % 50), static_cast<char>('a' + i % 26)});
  }
  std::vector<TKeyed*> v;
  for (auto& k : items) v.push_back(&k);
  int calls = 0;
  SortList(v, [&](TKeyed* x, TKeyed* y, void* extra) {
    EXPECT_EQ(extra, &calls);
    ++calls;
    return x->Key - y->Key;
  }, &calls);
  for (size_t i = 1; i < v.size(); ++i) EXPECT_LE(v[i - 1]->Key, v[i]->Key);
  std::vector<TKeyed*> one{&items[0]}, none;
  SortList(one, CompareKeys);
  SortList(none, CompareKeys);
  EXPECT_EQ(one[0], &items[0]);
}

TEST(TBCommon, LazyListsExistOnlyWhileTheyHaveEntries) {
  TTBLazyList<int> list;
  EXPECT_TRUE(AddToList(list, 1));
  ASSERT_TRUE(list);
  EXPECT_FALSE(AddToList(list, 1));
  EXPECT_TRUE(AddToFrontOfList(list, 2));
  EXPECT_FALSE(AddToFrontOfList(list, 1));
  EXPECT_EQ(*list, (std::vector<int>{2, 1}));
  RemoveFromList(list, 3);
  RemoveFromList(list, 2);
  ASSERT_TRUE(list);
  RemoveFromList(list, 1);
  EXPECT_FALSE(list);
  RemoveFromList(list, 1);
  EXPECT_FALSE(list);
}

namespace {
struct THandler {
  int Calls = 0;
  void On(int v) { Calls += v; }
  void Other(int v) { Calls -= v; }
};
}  // namespace

TEST(TBCommon, MethodsCompareByObjectAndMember) {
  THandler h1, h2;
  auto a = TBMethod<&THandler::On>(&h1);
  EXPECT_TRUE(MethodsEqual(a, TBMethod<&THandler::On>(&h1)));
  EXPECT_FALSE(MethodsEqual(a, TBMethod<&THandler::On>(&h2)));
  EXPECT_FALSE(MethodsEqual(a, TBMethod<&THandler::Other>(&h1)));
  a(5);
  EXPECT_EQ(h1.Calls, 5);
}

TEST(TBCommon, HandlerExceptionsGoToTheHook) {
  std::vector<String> shown;
  TBExceptionHandler() = [&](const Exception& e) { shown.push_back(e.Message); };
  TBCallShowingExceptions([] { throw Exception(L"boom"); });
  TBCallShowingExceptions([] { Abort(); });
  TBExceptionHandler() = nullptr;
  EXPECT_EQ(shown, std::vector<String>{L"boom"});
}

namespace {

struct TGlyphBox {
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1, Count = 0;  // right and bottom inclusive
};

TGlyphBox BoxOf(const std::vector<bool>& m, int w, int h) {
  TGlyphBox b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (m[static_cast<size_t>(y * w + x)]) {
        b.Left = std::min(b.Left, x);
        b.Right = std::max(b.Right, x);
        b.Top = std::min(b.Top, y);
        b.Bottom = std::max(b.Bottom, y);
        ++b.Count;
      }
  return b;
}

}  // namespace

// The caption glyphs drawn where the system lacks its symbol font: inside
// the button's raised edges, centred, growing with the button, each with
// its shape.
TEST(TBCaptionGlyphs, GlyphsKeepTheirShapesInsideTheButtonsEdges) {
  const struct {
    int w, h;
  } sizes[] = {{16, 14}, {18, 16}, {20, 18}, {24, 18}, {24, 22}, {32, 30}, {40, 40}};
  int lastSide = 0, lastCloseWidth = 0;
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
    const int w = s.w, h = s.h;
    auto at = [w](const std::vector<bool>& m, int x, int y) { return static_cast<bool>(m[static_cast<size_t>(y * w + x)]); };
    for (TTBCaptionGlyph g : {cgClose, cgMinimize, cgMaximize, cgRestore}) {
      const std::vector<bool> m = CaptionGlyphMask(g, w, h);
      ASSERT_EQ(m.size(), static_cast<size_t>(w * h));
      const TGlyphBox b = BoxOf(m, w, h);
      ASSERT_GT(b.Count, 0) << static_cast<int>(g);
      EXPECT_GE(b.Left, 2);
      EXPECT_GE(b.Top, 2);
      EXPECT_LT(b.Right, w - 2);
      EXPECT_LT(b.Bottom, h - 2);
    }
    // The cross: the same seen in a mirror, and as tall as it is wide.
    const auto close = CaptionGlyphMask(cgClose, w, h);
    const TGlyphBox c = BoxOf(close, w, h);
    for (int y = c.Top; y <= c.Bottom; ++y)
      for (int x = c.Left; x <= c.Right; ++x) EXPECT_EQ(at(close, x, y), at(close, c.Left + c.Right - x, y));
    EXPECT_LE(std::abs((c.Right - c.Left) - (c.Bottom - c.Top)), 1);
    EXPECT_LE(std::abs((c.Left + c.Right + 1) - w), 1);  // centred across
    // It grows with the button's smaller side.
    const int side = std::min(w, h);
    if (side > lastSide) {
      EXPECT_GT(c.Right - c.Left, lastCloseWidth);
    }
    if (side == lastSide) {
      EXPECT_EQ(c.Right - c.Left, lastCloseWidth);
    }
    lastSide = side;
    lastCloseWidth = c.Right - c.Left;
    // The bar: low, flat and towards the left.
    const TGlyphBox bar = BoxOf(CaptionGlyphMask(cgMinimize, w, h), w, h);
    EXPECT_GT(bar.Top, h / 2);
    EXPECT_GT(bar.Right - bar.Left, 2 * (bar.Bottom - bar.Top + 1));
    EXPECT_LT(bar.Left + bar.Right, w);
    // The window: a closed outline, hollow, with a title bar thicker than
    // its bottom.
    const auto max = CaptionGlyphMask(cgMaximize, w, h);
    const TGlyphBox mb = BoxOf(max, w, h);
    for (int x = mb.Left; x <= mb.Right; ++x) EXPECT_TRUE(at(max, x, mb.Top) && at(max, x, mb.Bottom)) << x;
    for (int y = mb.Top; y <= mb.Bottom; ++y) EXPECT_TRUE(at(max, mb.Left, y) && at(max, mb.Right, y)) << y;
    const int mid = (mb.Left + mb.Right) / 2;
    int titleRows = 0, bottomRows = 0;
    while (at(max, mid, mb.Top + titleRows)) ++titleRows;
    while (at(max, mid, mb.Bottom - bottomRows)) ++bottomRows;
    EXPECT_GT(titleRows, bottomRows);
    EXPECT_LT(titleRows + bottomRows, mb.Bottom - mb.Top + 1);  // hollow between
    // Two windows, one behind at the top right, one in front at the bottom
    // left: the box's top-left and bottom-right corners stay empty.
    const auto restore = CaptionGlyphMask(cgRestore, w, h);
    const TGlyphBox rb = BoxOf(restore, w, h);
    EXPECT_FALSE(at(restore, rb.Left, rb.Top));
    EXPECT_FALSE(at(restore, rb.Right, rb.Bottom));
    EXPECT_TRUE(at(restore, rb.Right, rb.Top));
    EXPECT_TRUE(at(restore, rb.Left, rb.Bottom));
  }
  // Nothing for an empty button.
  EXPECT_TRUE(CaptionGlyphMask(cgClose, 0, 10).empty());
}

// The scroll arrows drawn where the system lacks its symbol font: inside the
// edges, a tip of one pixel widening by one on each side per step towards
// the base, pointing its way, on the button's middle line, growing with the
// button's smaller side; left and right are up and down turned.
TEST(TBCaptionGlyphs, ArrowsPointTheirWayAndGrowWithTheButton) {
  const struct {
    int w, h;
  } sizes[] = {{10, 10}, {13, 13}, {16, 16}, {17, 17}, {24, 24}, {30, 14}, {14, 30}, {40, 40}};
  int lastSide = 0, lastRows = 0;
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
    const int w = s.w, h = s.h;
    auto at = [w](const std::vector<bool>& m, int x, int y) { return static_cast<bool>(m[static_cast<size_t>(y * w + x)]); };
    const auto up = CaptionGlyphMask(cgArrowUp, w, h), down = CaptionGlyphMask(cgArrowDown, w, h);
    const auto left = CaptionGlyphMask(cgArrowLeft, w, h), right = CaptionGlyphMask(cgArrowRight, w, h);
    for (const auto* m : {&up, &down, &left, &right}) {
      const TGlyphBox b = BoxOf(*m, w, h);
      ASSERT_GT(b.Count, 0);
      EXPECT_GE(b.Left, 2);
      EXPECT_GE(b.Top, 2);
      EXPECT_LT(b.Right, w - 2);
      EXPECT_LT(b.Bottom, h - 2);
    }
    // Up: row i below the tip holds 2i + 1 pixels around the tip's column.
    const TGlyphBox u = BoxOf(up, w, h);
    const int rows = u.Bottom - u.Top + 1, tip = (u.Left + u.Right) / 2;
    EXPECT_EQ(u.Right - u.Left + 1, 2 * rows - 1);
    EXPECT_EQ(u.Count, rows * rows);
    for (int i = 0; i < rows; ++i)
      for (int x = u.Left; x <= u.Right; ++x) EXPECT_EQ(at(up, x, u.Top + i), std::abs(x - tip) <= i) << x << "," << i;
    EXPECT_LE(std::abs((u.Left + u.Right + 1) - w), 3);  // near the middle across
    // Down has the same rows, the tip at the bottom.
    const TGlyphBox d = BoxOf(down, w, h);
    EXPECT_EQ(d.Count, u.Count);
    EXPECT_EQ(d.Left, u.Left);
    EXPECT_TRUE(at(down, tip, d.Bottom) && !at(down, tip - 1, d.Bottom));
    EXPECT_GE(d.Bottom, u.Bottom);
    // Left and right: up and down turned about the button's square.
    const TGlyphBox l = BoxOf(left, w, h), r = BoxOf(right, w, h);
    EXPECT_EQ(l.Count, u.Count);
    EXPECT_EQ(r.Count, u.Count);
    EXPECT_EQ(l.Right - l.Left, u.Bottom - u.Top);
    EXPECT_EQ(l.Left - (w - std::min(w, h)) / 2, u.Top - (h - std::min(w, h)) / 2);
    EXPECT_EQ(r.Right - (w - std::min(w, h)) / 2, d.Bottom - (h - std::min(w, h)) / 2);
    EXPECT_TRUE(at(left, l.Left, (l.Top + l.Bottom) / 2) && !at(left, l.Left, l.Top));
    // It grows with the button's smaller side.
    const int side = std::min(w, h);
    if (side > lastSide + 3) {
      EXPECT_GT(rows, lastRows);
    }
    if (side == lastSide) {
      EXPECT_EQ(rows, lastRows);
    }
    lastSide = side;
    lastRows = rows;
  }
  EXPECT_TRUE(CaptionGlyphMask(cgArrowUp, 0, 10).empty());
}
