/*
 * Decides where shadow strips go and computes the alpha of their pictures, without keeping any
 * state. ShadowStrips sorts one or two rectangles into cases and gives each strip its bounds and
 * rounded ends. FillHorzShadow and FillVertShadow take such ends, let EndLengths divide the strip,
 * and fill two corners with a plain band between them. Corners and bands fade at the same rate, so
 * the pieces join without a visible seam.
 */
#include "themes/TBTShadowShapes.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A corner piece: the alpha falls with a weighted distance from the pixel
// (x0, y0) of full opacity; X and Y give that distance per pixel.
template <class XDist, class YDist>
void FillCorner(TShadowPicture& p, const RECT& a, XDist xDist, YDist yDist) {
  const int n = a.right - a.left, m = a.bottom - a.top;
  if (n <= 0 || m <= 0) return;
  const int s = std::max(n, m);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) {
      const int x = xDist(j, n, s), y = yDist(i, m, s);
      // Along one axis this is 256 / s per pixel, the same as in the bands. With s = 4, one step
      // sideways gives f = 64 and alpha 191, while one step diagonally gives 96 and 159. Values
      // above 254 are cut to alpha 0, so it never goes negative.
      const int f = (x + y + std::max(x, y)) * 128 / s;
      p.SetAlpha(a.left + j, a.top + i, f > 254 ? 0 : 255 - f);
    }
}

// The lengths of the two rounded ends of a strip `length` long and `thick`
// across; ends that do not fit share the length.
void EndLengths(int length, int thick, TShadowEdges edges, int& first, int& last) {
  first = (edges & seTopLeft) ? thick : 0;
  last = (edges & seBottomRight) ? thick : 0;
  if (first + last <= length) return;
  // A strip 5 long and 4 thick with both ends rounded gets 2 and 3, leaving no band. The odd pixel
  // goes to the last end.
  if (first && last) {
    first = length / 2;
    last = length - first;
  } else if (first) {
    first = length;
  } else {
    last = length;
  }
}

}  // namespace

// Four rows get 255, 191, 127 and 63. The alpha stays within 0 to 255 for any height, and an empty
// area runs no loop, so there is no division by zero.
void FillHorzBand(TShadowPicture& p, const RECT& a) {
  const int rows = a.bottom - a.top;
  for (int i = 0; i < rows; ++i)
    for (int x = a.left; x < a.right; ++x) p.SetAlpha(x, a.top + i, 255 - i * 256 / rows);
}

void FillVertBand(TShadowPicture& p, const RECT& a) {
  const int columns = a.right - a.left;
  for (int y = a.top; y < a.bottom; ++y)
    for (int j = 0; j < columns; ++j) p.SetAlpha(a.left + j, y, 255 - j * 256 / columns);
}

void FillStartCorner(TShadowPicture& p, const RECT& a) {
  FillCorner(p, a, [](int j, int, int s) { return std::abs(j - s + 1); },
             [](int i, int m, int s) { return std::abs(i + s - m); });
}

void FillEndCorner(TShadowPicture& p, const RECT& a) {
  FillCorner(p, a, [](int j, int n, int s) { return std::abs(j + s - n); },
             [](int i, int m, int s) { return std::abs(i + s - m); });
}

void FillTopCorner(TShadowPicture& p, const RECT& a) {
  FillCorner(p, a, [](int j, int n, int s) { return std::abs(j + s - n); },
             [](int i, int, int s) { return std::abs(i - s + 1); });
}

void FillHorzShadow(TShadowPicture& p, TShadowEdges edges) {
  int first, last;
  EndLengths(p.Width, p.Height, edges, first, last);
  FillStartCorner(p, RECT{0, 0, first, p.Height});
  FillEndCorner(p, RECT{p.Width - last, 0, p.Width, p.Height});
  FillHorzBand(p, RECT{first, 0, p.Width - last, p.Height});
}

void FillVertShadow(TShadowPicture& p, TShadowEdges edges) {
  int first, last;
  EndLengths(p.Height, p.Width, edges, first, last);
  FillTopCorner(p, RECT{0, 0, p.Width, first});
  FillEndCorner(p, RECT{0, p.Height - last, p.Width, p.Height});
  FillVertBand(p, RECT{0, first, p.Width, p.Height - last});
}

std::array<std::optional<TShadowStrip>, 6> ShadowStrips(RECT r1, RECT r2, int size, bool halve) {
  enum { V1, H1, V2, H2, V3, H3 };
  std::array<std::optional<TShadowStrip>, 6> s;
  if (halve) size /= 2;
  const TShadowEdges both = seTopLeft | seBottomRight;
  auto vert = [&](int slot, int l, int t, int r, int b, TShadowEdges e) {
    s[static_cast<size_t>(slot)] = TShadowStrip{RECT{l, t, r, b}, e, true};
  };
  auto horz = [&](int slot, int l, int t, int r, int b, TShadowEdges e) {
    s[static_cast<size_t>(slot)] = TShadowStrip{RECT{l, t, r, b}, e, false};
  };
  auto empty = [](const RECT& r) { return r.right <= r.left || r.bottom <= r.top; };
  const bool has1 = !empty(r1), has2 = !empty(r2);
  if (!has1 && !has2) return s;
  // With size 4, {10, 10, 50, 30} gives V1 {50, 14, 54, 30} and H1 {14, 30, 54, 34}. H1 owns the
  // bottom-right corner, so V1 stops at the bottom edge with a square end and the two do not
  // overlap.
  if (has1 != has2) {
    const RECT r = has1 ? r1 : r2;
    vert(V1, r.right, r.top + size, r.right + size, r.bottom, seTopLeft);
    horz(H1, r.left + size, r.bottom, r.right + size, r.bottom + size, both);
    return s;
  }
  // An overlap of up to 2 pixels still counts as touching: a bottom at 102 against a top at 100 is
  // treated as stacked.
  const bool overlapVert = r1.bottom > r2.top + 2 && r1.top < r2.bottom - 2;
  if (!overlapVert) {
    // Stacked: R1 is the upper one.
    if (r1.top > r2.top) std::swap(r1, r2);
    // H1 and H3 shade only the parts of the upper rectangle's bottom edge that stick out past the
    // lower one.
    if (r1.left + size < r2.left) horz(H1, r1.left + size, r1.bottom, r2.left, r1.bottom + size, seTopLeft);
    horz(H2, r2.left + size, r2.bottom, r2.right + size, r2.bottom + size, both);
    vert(V1, r1.right, r1.top + size, r1.right + size, r1.bottom, seTopLeft);
    if (r1.right > r2.right) horz(H3, r2.right, r1.bottom, r1.right + size, r1.bottom + size, both);
    if (r1.right + size < r2.right)
      vert(V2, r2.right, r2.top + size, r2.right + size, r2.bottom, seTopLeft);
    else
      vert(V2, r2.right, r2.top + 1, r2.right + size, r2.bottom, 0);
    return s;
  }
  if (r1.right > r2.left + 2 && r1.left < r2.right - 2) return s;  // overlapping: no shadow fits
  // Side by side: R1 is the left one.
  if (r1.left > r2.left) std::swap(r1, r2);
  if (r1.top + size < r2.top) vert(V1, r1.right, r1.top + size, r1.right + size, r2.top, seTopLeft);
  // Here the vertical strip runs on past the bottom and owns the corner, so H2 ends at r2.right.
  vert(V2, r2.right, r2.top + size, r2.right + size, r2.bottom + size, both);
  horz(H1, r1.left + size, r1.bottom, r1.right, r1.bottom + size, seTopLeft);
  if (r1.bottom > r2.bottom) vert(V3, r1.right, r2.bottom, r1.right + size, r1.bottom + size, both);
  // H2 gets an indented, rounded start only if R2 reaches more than size below R1; otherwise it
  // starts square at R2's left edge.
  if (r1.bottom + size < r2.bottom)
    horz(H2, r2.left + size, r2.bottom, r2.right, r2.bottom + size, seTopLeft);
  else
    horz(H2, r2.left, r2.bottom, r2.right, r2.bottom + size, 0);
  return s;
}
