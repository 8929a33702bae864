// Alpha pictures of drop-shadow strips and where the strips go.
#include <gtest/gtest.h>

#include "themes/TBTShadowShapes.h"

namespace {

// RECT has no comparison operator of its own, so the four sides are compared one by one.
bool SameShapeRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void ExpectStrip(const std::optional<TShadowStrip>& s, RECT bounds, TShadowEdges edges, bool vertical,
                 const char* name) {
  // A missing strip ends this helper before the optional is read, but not the test that called it.
  // The name tells in the output which strip failed.
  ASSERT_TRUE(s.has_value()) << name;
  EXPECT_TRUE(SameShapeRect(s->Bounds, bounds)) << name << ": " << s->Bounds.left << "," << s->Bounds.top << ","
                                       << s->Bounds.right << "," << s->Bounds.bottom;
  EXPECT_EQ(s->Edges, edges) << name;
  EXPECT_EQ(s->Vertical, vertical) << name;
}

// Positions in the array that ShadowStrips returns, vertical and horizontal strips taking turns:
// V1 is 0, H1 is 1 and H3 is 5.
enum { V1, H1, V2, H2, V3, H3 };

}  // namespace

TEST(ShadowPicture, BandsFadeAwayFromThePopup) {
  TShadowPicture p(3, 4);
  // A band four rows high loses 64 per row, 255, 191, 127, 63, and is even along its length.
  FillHorzBand(p, {0, 0, 3, 4});
  const int rows[4] = {255, 191, 127, 63};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(p.Alpha(x, y), rows[y]);
  EXPECT_EQ(p.Pixels[0] & 0xFFFFFF, 0u);  // black
  TShadowPicture v(4, 2);
  // Here the fading runs along x, so the same four values are found in the columns.
  FillVertBand(v, {0, 0, 4, 2});
  for (int x = 0; x < 4; ++x) EXPECT_EQ(v.Alpha(x, 1), rows[x]);
}

TEST(ShadowPicture, CornersFadeFromTheirFullPixelAndVanishPast254) {
  TShadowPicture end(4, 4);
  // Full at the top left. The top row falls by 64 per pixel to 63 at x = 3, and going down that
  // column the alpha drops to 31 and then 0.
  FillEndCorner(end, {0, 0, 4, 4});
  struct Case {
    int x, y, alpha;
  } endCases[] = {{0, 0, 255}, {1, 0, 191}, {2, 1, 95}, {3, 0, 63}, {3, 1, 31}, {3, 2, 0}, {3, 3, 0}};
  for (const Case& c : endCases) EXPECT_EQ(end.Alpha(c.x, c.y), c.alpha) << c.x << "," << c.y;

  TShadowPicture start(4, 4);
  // The mirror image of the end corner, with its full pixel at the top right.
  FillStartCorner(start, {0, 0, 4, 4});
  EXPECT_EQ(start.Alpha(3, 0), 255);
  EXPECT_EQ(start.Alpha(0, 0), 63);
  EXPECT_EQ(start.Alpha(0, 2), 0);

  TShadowPicture top(4, 4);
  // The upper end of a vertical strip: full at the bottom left and fading upwards.
  FillTopCorner(top, {0, 0, 4, 4});
  EXPECT_EQ(top.Alpha(0, 3), 255);
  EXPECT_EQ(top.Alpha(0, 2), 191);
  EXPECT_EQ(top.Alpha(3, 0), 0);
}

TEST(ShadowPicture, AHorizontalStripHasRoundedEndsAndABandBetween) {
  TShadowPicture p(12, 4);
  // Of the twelve columns each end takes as many as the strip is thick: 0 to 3 and 8 to 11 are
  // corners, 4 to 7 the band.
  FillHorzShadow(p, seTopLeft | seBottomRight);
  EXPECT_EQ(p.Alpha(3, 0), 255);  // start corner, full at its top right
  EXPECT_EQ(p.Alpha(0, 0), 63);
  EXPECT_EQ(p.Alpha(4, 0), 255);  // band
  EXPECT_EQ(p.Alpha(7, 3), 63);
  EXPECT_EQ(p.Alpha(8, 0), 255);  // end corner, full at its top left
  EXPECT_EQ(p.Alpha(11, 3), 0);

  TShadowPicture plain(12, 4);
  // With no edge asked for, the band runs the whole length, so row 1 is 191 in all twelve columns.
  FillHorzShadow(plain, 0);
  for (int x = 0; x < 12; ++x) EXPECT_EQ(plain.Alpha(x, 1), 191);
}

TEST(ShadowPicture, AStripShorterThanItsEndsSharesItsLength) {
  TShadowPicture p(6, 4);
  FillHorzShadow(p, seTopLeft | seBottomRight);
  // Each end three columns: the two middle pixels mirror each other.
  EXPECT_EQ(p.Alpha(2, 0), 191);
  EXPECT_EQ(p.Alpha(3, 0), 191);
  EXPECT_EQ(p.Alpha(0, 0), p.Alpha(5, 0));

  TShadowPicture one(3, 4);
  FillHorzShadow(one, seTopLeft);  // the single end takes the whole length
  // Only three of the corner's four columns fit. The faint outer end stays at 63 and the full
  // pixel is cut off, so the last column shows 191.
  EXPECT_EQ(one.Alpha(2, 0), 191);
  EXPECT_EQ(one.Alpha(0, 0), 63);

  TShadowPicture v(4, 12);
  FillVertShadow(v, seTopLeft);
  EXPECT_EQ(v.Alpha(0, 3), 255);
  EXPECT_EQ(v.Alpha(0, 0), 63);
  // The last row lies past the rounded top and shows the plain band: 255, 191, 127, 63.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(v.Alpha(x, 11), 255 - x * 64);
}

TEST(ShadowStrips, OneRectangleGetsAStripRightAndBelow) {
  const RECT r{10, 20, 110, 220};
  // The second rectangle is 45 high but has no width, and that counts as empty too.
  for (const RECT empty : {RECT{0, 0, 0, 0}, RECT{5, 5, 5, 50}}) {
    auto s = ShadowStrips(empty, r, 4, false);
    // V1 starts four below the top, 20 + 4 = 24, and ends at the bottom edge, 220. H1 takes the
    // lower right corner by running on to 110 + 4 = 114, so the two strips do not overlap.
    ExpectStrip(s[V1], {110, 24, 114, 220}, seTopLeft, true, "V1");
    ExpectStrip(s[H1], {14, 220, 114, 224}, seTopLeft | seBottomRight, false, "H1");
    EXPECT_FALSE(s[V2] || s[H2] || s[V3] || s[H3]);
    auto swapped = ShadowStrips(r, empty, 4, false);
    ExpectStrip(swapped[V1], {110, 24, 114, 220}, seTopLeft, true, "V1 of R1");
  }
  // Low colour or no blending: 4 halved to 2.
  auto half = ShadowStrips({}, r, 4, true);
  ExpectStrip(half[V1], {110, 22, 112, 220}, seTopLeft, true, "V1 halved");
  ExpectStrip(half[H1], {12, 220, 112, 222}, seTopLeft | seBottomRight, false, "H1 halved");
}

TEST(ShadowStrips, NoRectangleOrTwoOverlappingOnesGetNone) {
  // The first call gets two empty rectangles. The second gets two that share the square from 50 to
  // 100.
  for (const auto& s : {ShadowStrips({}, {}, 4, false), ShadowStrips({0, 0, 100, 100}, {50, 50, 150, 150}, 4, false)})
    for (const auto& strip : s) EXPECT_FALSE(strip.has_value());
}

TEST(ShadowStrips, ADropDownUnderItsButton) {
  const RECT button{50, 0, 100, 20}, popup{50, 20, 200, 300};
  // Both orders of the arguments must give the same strips.
  for (const auto& s : {ShadowStrips(button, popup, 4, false), ShadowStrips(popup, button, 4, false)}) {
    EXPECT_FALSE(s[H1].has_value());  // the popup starts under the button's left edge
    ExpectStrip(s[H2], {54, 300, 204, 304}, seTopLeft | seBottomRight, false, "H2");
    // The button's right strip stops at 20, where the popup begins.
    ExpectStrip(s[V1], {100, 4, 104, 20}, seTopLeft, true, "V1");
    EXPECT_FALSE(s[H3].has_value());
    ExpectStrip(s[V2], {200, 24, 204, 300}, seTopLeft, true, "V2");
  }
  // A button wider than its popup: the strip under the button's overhang.
  auto wide = ShadowStrips({0, 0, 300, 20}, {10, 20, 200, 300}, 4, false);
  // The button reaches 10 beyond the popup on the left and 100 on the right. The left part, moved
  // in by 4, gives 4 to 10; the right part runs from 200 to 300 + 4.
  ExpectStrip(wide[H1], {4, 20, 10, 24}, seTopLeft, false, "H1");
  ExpectStrip(wide[H3], {200, 20, 304, 24}, seTopLeft | seBottomRight, false, "H3");
  // The strip beside the popup starts one pixel below the button instead of four below the popup's
  // top, and it has no rounded end.
  ExpectStrip(wide[V2], {200, 21, 204, 300}, 0, true, "V2 under the overhang");
}

TEST(ShadowStrips, ASubmenuBesideItsItem) {
  const RECT item{0, 50, 100, 70}, popup{100, 40, 250, 200};
  auto s = ShadowStrips(item, popup, 4, false);
  // V1 would lie above the popup, but the popup starts at 40, higher than the item at 50. V3 would
  // lie below it, but the item ends at 70, well before 200.
  EXPECT_FALSE(s[V1].has_value());
  // Side by side, the vertical strip takes the lower right corner and runs on to 204, while H2
  // stops at the popup's right edge, 250.
  ExpectStrip(s[V2], {250, 44, 254, 204}, seTopLeft | seBottomRight, true, "V2");
  ExpectStrip(s[H1], {4, 70, 100, 74}, seTopLeft, false, "H1");
  EXPECT_FALSE(s[V3].has_value());
  ExpectStrip(s[H2], {104, 200, 250, 204}, seTopLeft, false, "H2");
  // An item taller than the popup reaching below it.
  auto tall = ShadowStrips({0, 0, 100, 300}, {100, 20, 250, 200}, 4, false);
  // The item stands out 20 above the popup and 100 below it, which gives a strip from 4 to 20 and
  // another from 200 to 304.
  ExpectStrip(tall[V1], {100, 4, 104, 20}, seTopLeft, true, "V1");
  ExpectStrip(tall[V3], {100, 200, 104, 304}, seTopLeft | seBottomRight, true, "V3");
  ExpectStrip(tall[H2], {100, 200, 250, 204}, 0, false, "H2");
}
