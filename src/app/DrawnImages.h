#pragma once
// Images drawn on magenta and added to an image list in one strip. Adding
// each alone fetches a screen DC and tells every toolbar using the list,
// which at start-up cost as much as drawing the window's other parts.
#include <windows.h>

#include "gui/GdiGuards.h"
#include "gui/Graphics.h"

constexpr COLORREF kDrawnImageBackground = RGB(255, 0, 255);

// `draw(dc, cell, i)` paints image i of `count` into `cell` (0, 0 to the
// list's image size): the DC is moved and clipped to that image's place.
// Returns the index of the first image added.
template <class Draw>
int AddDrawnImages(TImageList& list, int count, Draw draw) {
  const int w = list.Width(), h = list.Height();
  TBitmap strip(w * count, h, pf32bit);
  HDC dc = strip.Canvas()->Handle();
  FillSolidRect(dc, RECT{0, 0, w * count, h}, kDrawnImageBackground);
  const RECT cell{0, 0, w, h};
  for (int i = 0; i < count; ++i) {
    POINT origin{};
    SetViewportOrgEx(dc, i * w, 0, &origin);
    {
      // As on a bitmap of its own: nothing drawn reaches the neighbours.
      const TClipRegion clip(dc, RectRegion(i * w, 0, (i + 1) * w, h));
      draw(dc, cell, i);
    }
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  }
  return list.AddMasked(&strip, static_cast<TColor>(kDrawnImageBackground));
}

// One image: the same, for a list whose images come one at a time.
template <class Draw>
int AddDrawnImage(TImageList& list, Draw draw) {
  return AddDrawnImages(list, 1, [&](HDC dc, const RECT& r, int) { draw(dc, r); });
}
