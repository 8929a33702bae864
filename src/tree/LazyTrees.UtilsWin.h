#pragma once
// The tree's drawing utilities over device contexts and canvases: origins
// and clipping, measuring and fitting text, alpha blending of 32-bit DIB
// sections, image list colours and drawing.
#include <windows.h>
#include <commctrl.h>

#include "gui/Graphics.h"
#include "tree/LazyTrees.Utils.h"

// The tree's 64-bit rectangles as the system's, moved by (dx, dy), and back.
inline RECT ToRect(const TTreeRect& r, int64_t dx = 0, int64_t dy = 0) {
  return {static_cast<LONG>(r.Left + dx), static_cast<LONG>(r.Top + dy), static_cast<LONG>(r.Right + dx),
          static_cast<LONG>(r.Bottom + dy)};
}
inline TTreeRect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The brush origin at logical (x, y): patterns keep their phase whatever
// window and viewport origins the context has.
void SetBrushOriginDevice(HDC dc, int x, int y);
void SetBrushOriginDevice(TCanvas* canvas, int x, int y);
void SetCanvasWindowOrigin(TCanvas* canvas, int x, int y);
// Clips to `r` (logical units), intersected with `region` when given.
void ClipCanvasToRect(TCanvas* canvas, RECT r, HRGN region = nullptr);
// The size `text` needs drawn with `format`: `r` keeps its top-left corner.
void MeasureDrawText(HDC dc, const String& text, RECT& r, UINT format);
String ShortenTextToWidth(HDC dc, const String& text, int width, int ellipsisWidth);
String WrapTextToWidth(HDC dc, const String& text, const RECT& bounds, bool rightToLeft, UINT format);
// Blends rectangle `r` of the source onto the target at `target`, both
// contexts holding 32-bit DIB sections (abkConstantAlphaAndColor works on
// the target alone, inside `r`, with `bias` as the colour).
void AlphaBlendRect(HDC source, HDC target, RECT r, POINT targetPoint, TAlphaBlendKind mode, int constantAlpha,
                    int bias);
COLORREF ColorToImageListColor(TColor color);
void DrawImageEnabled(TImageList* images, int index, TCanvas* canvas, int x, int y, UINT style, bool enabled);
// A grey rendering of the image (ILS_SATURATE).
void DrawImageSaturated(TImageList* images, TCanvas* canvas, int x, int y, int index);
