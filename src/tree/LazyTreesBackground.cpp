// The background picture behind the rows: tiled and scrolling with them,
// or fixed in the window.
#include "tree/LazyTreesWindow.h"

#include "tree/LazyTreesSolidFill.h"

// Needs the tree's option, the caller's request for this paint and a picture that is not empty.
bool TBaseLazyTree::BackgroundShown(TLTInternalPaintOptions options) {
  return core_->PaintOptions().Contains(toShowBackground) && options.Contains(poBackground) && !Background.Empty();
}

// Each piece is copied at its own size, so the picture is repeated, not stretched. The pieces are
// asked for r alone, and nothing is filled beneath them.
void TBaseLazyTree::PaintTiledBackground(HDC dc, POINT offset, const RECT& r) {
  HDC source = Background.Canvas()->Handle();
  for (const TLTBackgroundPiece& p :
       TiledBackgroundPieces({r.left, r.top, r.right, r.bottom}, {offset.x, offset.y},
                             {Background.Width(), Background.Height()}, {BackgroundOffsetX, BackgroundOffsetY}))
    BitBlt(dc, static_cast<int>(p.Target.Left), static_cast<int>(p.Target.Top),
           static_cast<int>(p.Target.Right - p.Target.Left), static_cast<int>(p.Target.Bottom - p.Target.Top), source,
           static_cast<int>(p.Source.X), static_cast<int>(p.Source.Y), SRCCOPY);
}

void TBaseLazyTree::PaintStaticBackground(HDC dc, POINT offset, const RECT& r) {
  // The colour goes down first because the picture may cover only part of r, or none of it, and
  // its transparent pixels show this fill.
  FillSolid(dc, r, color_);
  TLTBackgroundPiece p;
  // Without a piece to draw, the fill is all that r gets.
  if (!StaticBackgroundPiece({r.left, r.top, r.right, r.bottom}, {offset.x, offset.y},
                             {Background.Width(), Background.Height()}, {BackgroundOffsetX, BackgroundOffsetY}, p))
    return;
  // One size serves source and target, so neither copy below scales.
  const int w = static_cast<int>(p.Target.Right - p.Target.Left), h = static_cast<int>(p.Target.Bottom - p.Target.Top);
  HDC source = Background.Canvas()->Handle();
  // Transparent pixels keep what is below.
  if (Background.Transparent && Background.TransparentColor != clNone)
    GdiTransparentBlt(dc, static_cast<int>(p.Target.Left), static_cast<int>(p.Target.Top), w, h, source,
                      static_cast<int>(p.Source.X), static_cast<int>(p.Source.Y), w, h,
                      ColorToRGB(Background.TransparentColor));
  else
    BitBlt(dc, static_cast<int>(p.Target.Left), static_cast<int>(p.Target.Top), w, h, source,
           static_cast<int>(p.Source.X), static_cast<int>(p.Source.Y), SRCCOPY);
}

// The two modes differ in the offset they pass: with clientTop 40 and offsetY_ at -300 the tiles
// are shifted by 340, while the static picture gets 40 and ignores both scroll offsets.
void TBaseLazyTree::PaintBackgroundPicture(HDC dc, const RECT& r, int64_t clientTop) {
  // Tiled pictures scroll with the rows; a static one stays with the window.
  if (core_->PaintOptions().Contains(toStaticBackground))
    PaintStaticBackground(dc, {0, static_cast<LONG>(clientTop)}, r);
  else
    PaintTiledBackground(dc, {static_cast<LONG>(-offsetX_), static_cast<LONG>(clientTop - offsetY_)}, r);
}
