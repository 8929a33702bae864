#pragma once
// Screen points of a tree's client points, and what the screen shows, for
// the tree's Wine tests that read the real screen.
#include <windows.h>

#include <memory>

#include "gui/Graphics.h"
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
