/*
 * Applies the text fitting and line blending rules to Windows device contexts, and adds helpers
 * for origins, clipping and image lists. The text overloads wrap GDI measuring in a callback and
 * pass it to the device-free functions of the same name. AlphaBlendRect gets the pixel memory of
 * the selected DIB sections from DibOf, cuts each row to both bitmaps and hands it to a line
 * blender.
 */
#include "tree/LazyTrees.UtilsWin.h"

#include <algorithm>

#include "gui/GdiGuards.h"

void SetBrushOriginDevice(HDC dc, int x, int y) {
  POINT p{x, y};
  // SetBrushOrgEx expects device units, so the logical point is converted first.
  LPtoDP(dc, &p, 1);
  SetBrushOrgEx(dc, p.x, p.y, nullptr);
}

void SetBrushOriginDevice(TCanvas* canvas, int x, int y) { SetBrushOriginDevice(canvas->Handle(), x, y); }

void SetCanvasWindowOrigin(TCanvas* canvas, int x, int y) {
  HDC dc = canvas->Handle();
  // Clearing the previous origin keeps it out of the conversion below; otherwise repeated calls
  // with the same point would add up.
  SetWindowOrgEx(dc, 0, 0, nullptr);
  POINT p{x, y};
  LPtoDP(dc, &p, 1);
  SetWindowOrgEx(dc, p.x, p.y, nullptr);
}

void ClipCanvasToRect(TCanvas* canvas, RECT r, HRGN region) {
  HDC dc = canvas->Handle();
  // Clip regions are in device units. The rectangle is converted as its two corner points, but the
  // caller's region is combined as it is and so must be in device units already.
  LPtoDP(dc, reinterpret_cast<POINT*>(&r), 2);
  const TOwnedRegion clip = RectRegion(r);
  if (!clip) return;
  if (region) CombineRgn(clip, clip, region, RGN_AND);
  SelectClipRgn(dc, clip);  // takes a copy; the caller's DC keeps it
}

void MeasureDrawText(HDC dc, const String& text, RECT& r, UINT format) {
  // DT_CALCRECT draws nothing and only adjusts the rectangle to the text. Starting from 1 by 1
  // keeps the old size of r out of the result, while left and top stay.
  r.right = r.left + 1;
  r.bottom = r.top + 1;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
}

String ShortenTextToWidth(HDC dc, const String& text, int width, int ellipsisWidth) {
  return ShortenTextToWidth(
      [dc](std::wstring_view t) {
        SIZE s{};
        GetTextExtentPoint32W(dc, t.data(), static_cast<int>(t.size()), &s);
        return static_cast<int>(s.cx);
      },
      text, width, ellipsisWidth);
}

String WrapTextToWidth(HDC dc, const String& text, const RECT& bounds, bool rightToLeft, UINT format) {
  return WrapTextToWidth(
      [&](std::wstring_view t) {
        // Each piece is measured in a fresh copy, because measuring overwrites the right and
        // bottom edges.
        RECT r = bounds;
        MeasureDrawText(dc, String(t), r, format);
        return static_cast<int>(r.right - r.left);
      },
      text, static_cast<int>(bounds.right - bounds.left), rightToLeft);
}

namespace {
// The pixels of the 32-bit DIB section selected into a context.
struct TDibPixels {
  uint8_t* bits = nullptr;
  int width = 0, height = 0;
  bool topDown = false;
  uint32_t* Row(int row) const {
    int line = topDown ? row : height - row - 1;
    return reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(line) * static_cast<size_t>(width) * 4);
  }
};

TDibPixels DibOf(HDC dc) {
  auto bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
  DIBSECTION ds{};
  // GetObjectW fills a whole DIBSECTION only for a DIB section; for an ordinary bitmap it returns
  // the smaller size of a BITMAP, and the assertion fails.
  LT_ASSERT(bitmap && GetObjectW(bitmap, sizeof(ds), &ds) == sizeof(ds) && ds.dsBm.bmBits,
            L"Alpha blending DC error: no bitmap available.");
  LT_ASSERT(ds.dsBm.bmPlanes * ds.dsBm.bmBitsPixel == 32, L"Alpha blending error: bitmap must use 32 bpp.");
  TDibPixels p;
  p.bits = static_cast<uint8_t*>(ds.dsBm.bmBits);
  p.width = ds.dsBm.bmWidth;
  p.height = ds.dsBm.bmHeight;
  p.topDown = ds.dsBmih.biHeight < 0;
  // With a single row both orders give the same address, so no probe is needed.
  if (!p.topDown && p.height > 1) {
    // Some systems report a top-down section with a positive height: ask
    // GDI where its top-left pixel lies, and put the bits back.
    auto* first = reinterpret_cast<uint32_t*>(p.bits);
    uint32_t* lastRow = p.Row(0);
    uint32_t savedFirst = *first, savedLast = *lastRow;
    POINT origin{0, 0};
    // SetPixelV takes logical units, so device point 0, 0 is converted back to them.
    DPtoLP(dc, &origin, 1);
    const TClipRegion unclipped(dc, nullptr);  // the probe must reach the pixel, wherever the DC clips
    // GDI may hold drawing calls back. Flushing before the probe completes earlier drawing, and
    // flushing after it makes the pixel visible in memory.
    GdiFlush();
    SetPixelV(dc, origin.x, origin.y, RGB(1, 2, 3));
    GdiFlush();
    // The pixel holds red above green above blue, so RGB(1, 2, 3) reads as 0x010203. The last row
    // must lack that value, or a bitmap that already had it in the first pixel would pass for
    // top-down.
    p.topDown = (*first & 0xFFFFFF) == 0x010203 && (*lastRow & 0xFFFFFF) != 0x010203;
    *first = savedFirst;
    *lastRow = savedLast;
  }
  return p;
}
}  // namespace

void AlphaBlendRect(HDC source, HDC target, RECT r, POINT targetPoint, TAlphaBlendKind mode, int constantAlpha,
                    int bias) {
  if (IsRectEmpty(&r)) return;
  TDibPixels dst = DibOf(target);
  // This mode reads neither the source context nor targetPoint, and bias carries the colour
  // instead of a brightness shift.
  if (mode == abkConstantAlphaAndColor) {
    // Only inside the target bitmap: a rectangle beyond it must not write past the bits.
    int left = std::max<int>(r.left, 0), right = std::min<int>(r.right, dst.width);
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, dst.height); ++y)
      if (right > left) BlendLineConstantColor(dst.Row(y) + left, right - left, static_cast<uint32_t>(bias), constantAlpha);
    return;
  }
  TDibPixels src = DibOf(source);
  int width = r.right - r.left;
  for (int y = 0; y < r.bottom - r.top; ++y) {
    int sy = r.top + y, ty = targetPoint.y + y;
    if (sy < 0 || sy >= src.height || ty < 0 || ty >= dst.height) continue;
    // The part of the row inside both bitmaps.
    int from = std::max({0, -static_cast<int>(r.left), -static_cast<int>(targetPoint.x)});
    // Both limits count from the rectangle's left edge. With r.left -5, width 20, target x 2, a
    // target 10 wide and a source 100 wide, from is 5 and to is 8: source pixels 0 to 2 land on
    // target pixels 7 to 9.
    int to = std::min({width, src.width - static_cast<int>(r.left), dst.width - static_cast<int>(targetPoint.x)});
    if (to <= from) continue;
    const uint32_t* s = src.Row(sy) + r.left + from;
    uint32_t* t = dst.Row(ty) + targetPoint.x + from;
    switch (mode) {
      case abkConstantAlpha: BlendLineConstantAlpha(s, t, to - from, constantAlpha, bias); break;
      case abkPerPixelAlpha: BlendLinePerPixelAlpha(s, t, to - from, bias); break;
      case abkMasterAlpha: BlendLineMasterAlpha(s, t, to - from, constantAlpha, bias); break;
      // Handled by the early return above, so it cannot occur here.
      case abkConstantAlphaAndColor: break;
    }
  }
}

COLORREF ColorToImageListColor(TColor color) {
  // These two are markers rather than colours and have image list constants of their own, so they
  // are sorted out before the conversion to RGB.
  if (color == clNone) return CLR_NONE;
  if (color == clDefault) return CLR_DEFAULT;
  return ColorToRGB(color);
}

// The style affects enabled images only; the disabled path does not pass it on.
void DrawImageEnabled(TImageList* images, int index, TCanvas* canvas, int x, int y, UINT style, bool enabled) {
  if (enabled)
    ImageList_Draw(images->Handle(), index, canvas->Handle(), x, y, style);
  else
    DrawImageSaturated(images, canvas, x, y, index);
}

void DrawImageSaturated(TImageList* images, TCanvas* canvas, int x, int y, int index) {
  IMAGELISTDRAWPARAMS params{};
  params.cbSize = sizeof(params);
  params.himl = images->Handle();
  params.i = index;
  params.hdcDst = canvas->Handle();
  params.x = x;
  params.y = y;
  // ILS_SATURATE drains the colour from the image, which gives the grey look of a disabled item.
  params.fState = ILS_SATURATE;
  ImageList_DrawIndirect(&params);
}
