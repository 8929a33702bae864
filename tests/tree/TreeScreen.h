#pragma once
// Screen points of a tree's client points, and what the screen shows, for
// the tree's Wine tests that read the real screen.
#include <windows.h>

#include <memory>

#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesWindow.h"

inline POINT ScreenOf(TBaseLazyTree* t, int x, int y) {
  POINT p{x, y};
  ClientToScreen(t->Handle(), &p);
  return p;
}

inline POINTL ScreenL(TBaseLazyTree* t, int x, int y) {
  const POINT p = ScreenOf(t, x, y);
  return {p.x, p.y};
}

// What the screen shows in a rectangle (screen coordinates).
inline std::unique_ptr<TBitmap> GrabScreen(RECT r) {
  auto b = std::make_unique<TBitmap>(r.right - r.left, r.bottom - r.top, pf32bit);
  HDC screen = GetDC(nullptr);
  BitBlt(b->Canvas()->Handle(), 0, 0, b->Width(), b->Height(), screen, r.left, r.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  GdiFlush();
  return b;
}

// The screen over a control's client area, in its client coordinates.
inline std::unique_ptr<TBitmap> GrabClientOf(TWinControl* c) {
  RECT r{0, 0, c->ClientWidth(), c->ClientHeight()};
  MapWindowPoints(c->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
  return GrabScreen(r);
}

// Pixels that differ between two pictures of one size (-1: sizes differ).
inline int PixelsApart(TBitmap* a, TBitmap* b) {
  if (a->Width() != b->Width() || a->Height() != b->Height()) return -1;
  int n = 0;
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x) n += guitest::PixelOf(a, x, y) != guitest::PixelOf(b, x, y);
  return n;
}

// Whether the screen over the control's client area is exactly what the
// control paints.
inline bool ScreenShows(TWinControl* c) { return PixelsApart(GrabClientOf(c).get(), guitest::Paint(c).get()) == 0; }

// Pumps until the screen shows the control's painting (a window's pixels
// reach the screen some time after its painting, later still on a busy
// machine); true when it does.
inline bool WaitForScreenToShow(TWinControl* c, unsigned ms = 5000) {
  return guitest::WaitFor([&] { return ScreenShows(c); }, ms);
}
