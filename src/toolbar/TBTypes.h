#pragma once
// Rectangles and points of the toolbar framework's portable code: the
// system's RECT and POINT on Windows (no conversions at the boundary), the
// same layout natively.
#include <algorithm>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
using TRect = RECT;
using TPoint = POINT;
#else
struct TRect {
  int32_t left, top, right, bottom;
};
struct TPoint {
  int32_t x, y;
};
#endif

inline TRect MakeRect(int left, int top, int right, int bottom) {
  TRect r;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  return r;
}
inline TPoint MakePoint(int x, int y) {
  TPoint p;
  p.x = x;
  p.y = y;
  return p;
}
inline int RectWidth(const TRect& r) { return r.right - r.left; }
inline int RectHeight(const TRect& r) { return r.bottom - r.top; }
inline bool RectIsEmpty(const TRect& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool RectsEqual(const TRect& a, const TRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool RectContains(const TRect& r, const TPoint& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
// True when the two rectangles share an area (empty ones share none).
inline bool RectsOverlap(const TRect& a, const TRect& b) {
  return !RectIsEmpty(a) && !RectIsEmpty(b) && std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}
inline TRect OffsetRectBy(const TRect& r, int dx, int dy) {
  return MakeRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}
