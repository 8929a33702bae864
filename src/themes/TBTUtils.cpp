#include "themes/TBTUtils.h"

#include <algorithm>
#include <vector>

#include "gui/Forms.h"
#include "gui/GdiGuards.h"
#include "toolbar/TBCommonWin.h"

TUpdateLayeredWindowFunc UpdateLayeredWindowFunc = nullptr;
TAlphaBlendFunc AlphaBlendFunc = nullptr;
TGradientFillFunc GradientFillFunc = nullptr;

namespace {

int g_startCount = 0;
HMODULE g_msimg32 = nullptr;

// A GDI bitmap selected into its own memory DC.
struct TMemoryBitmap {
  HBITMAP Bitmap = nullptr;
  HDC Dc = nullptr;
  HGDIOBJ Old = nullptr;
  int Width = 0, Height = 0;
  void Free() {
    if (Dc) {
      SelectObject(Dc, Old);
      DeleteDC(Dc);
    }
    if (Bitmap) DeleteObject(Bitmap);
    *this = {};
  }
  void Attach(HBITMAP bitmap, int width, int height) {
    Free();
    Bitmap = bitmap;
    Dc = CreateCompatibleDC(nullptr);
    Old = SelectObject(Dc, bitmap);
    Width = width;
    Height = height;
  }
};

struct TStockObjects {
  std::unique_ptr<TBitmap> Work32;
  TMemoryBitmap Mono;
  TMemoryBitmap ScreenPixel;
  std::unique_ptr<TFont> CaptionFont;
};
TStockObjects* g_stock = nullptr;

TStockObjects& Stock() {
  if (!g_stock) CreateStockObjects();
  return *g_stock;
}

HBRUSH ColorBrush(TColor c, bool& temporary) {
  temporary = c >= 0;
  return c < 0 ? GetSysColorBrush(c & 0xFF) : CreateSolidBrush(ColorToRGB(c));
}

}  // namespace

// ---------------------------------------------------------------------------
// Start-up and stock objects.

void TBTUtilsStartup() {
  if (g_startCount++ > 0) return;
  LoadBlendFunctions();
  CreateStockObjects();
}

void TBTUtilsShutdown() {
  if (g_startCount == 0 || --g_startCount > 0) return;
  FreeSpareShadows();
  ClearGradientCache();
  FreeStockObjects();
  UnloadBlendFunctions();
}

void CreateStockObjects() {
  if (g_stock) return;
  auto* s = new TStockObjects;
  s->Work32 = std::make_unique<TBitmap>();
  s->Work32->SetPixelFormat(pf32bit);
  HDC screen = GetDC(nullptr);
  s->ScreenPixel.Attach(CreateCompatibleBitmap(screen, 1, 1), 1, 1);
  ReleaseDC(nullptr, screen);
  s->CaptionFont = std::make_unique<TFont>();
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
    s->CaptionFont->SetHandle(CreateFontIndirectW(&ncm.lfSmCaptionFont));
  g_stock = s;
}

void FreeStockObjects() {
  if (!g_stock) return;
  g_stock->Mono.Free();
  g_stock->ScreenPixel.Free();
  delete g_stock;
  g_stock = nullptr;
}

void RecreateStockObjects() {
  FreeStockObjects();
  CreateStockObjects();
}

TBitmap* WorkBitmap32() { return Stock().Work32.get(); }
HDC ScreenPixelDC() { return Stock().ScreenPixel.Dc; }
TFont* SmallCaptionFont() { return Stock().CaptionFont.get(); }

void LoadBlendFunctions() {
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll"))
    UpdateLayeredWindowFunc =
        reinterpret_cast<TUpdateLayeredWindowFunc>(reinterpret_cast<void*>(GetProcAddress(user32, "UpdateLayeredWindow")));
  if (!g_msimg32) {
    const UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    g_msimg32 = LoadLibraryW(L"msimg32.dll");
    SetErrorMode(oldMode);
  }
  if (g_msimg32) {
    AlphaBlendFunc = reinterpret_cast<TAlphaBlendFunc>(reinterpret_cast<void*>(GetProcAddress(g_msimg32, "AlphaBlend")));
    GradientFillFunc =
        reinterpret_cast<TGradientFillFunc>(reinterpret_cast<void*>(GetProcAddress(g_msimg32, "GradientFill")));
  }
}

void UnloadBlendFunctions() {
  UpdateLayeredWindowFunc = nullptr;
  AlphaBlendFunc = nullptr;
  GradientFillFunc = nullptr;
  if (g_msimg32) FreeLibrary(g_msimg32);
  g_msimg32 = nullptr;
}

// ---------------------------------------------------------------------------
// Colours and GDI routines.

TColor ColorMixNearest(TColor c1, TColor c2, int w1) {
  return static_cast<TColor>(GetNearestColor(ScreenPixelDC(), static_cast<COLORREF>(ColorMix(c1, c2, w1))) &
                             0xFFFFFF);
}

HPEN CreateColorPen(TColor c) {
  if (c == clNone) return CreatePen(PS_NULL, 1, 0);
  return CreatePen(PS_SOLID, 1, ColorToRGB(c));
}

HBRUSH CreateColorBrush(TColor c) {
  if (c == clNone) {
    LOGBRUSH lb{BS_HOLLOW, 0, 0};
    return CreateBrushIndirect(&lb);
  }
  return CreateSolidBrush(ColorToRGB(c));
}

bool FillRectColor(HDC dc, const RECT& r, TColor c) {
  if (c == clNone) return false;
  bool temporary;
  HBRUSH b = ColorBrush(c, temporary);
  FillRect(dc, &r, b);
  if (temporary) DeleteObject(b);
  return true;
}

bool FrameRectColor(HDC dc, RECT& r, TColor c, bool adjust) {
  bool drew = false;
  if (c != clNone) {
    bool temporary;
    HBRUSH b = ColorBrush(c, temporary);
    FrameRect(dc, &r, b);
    if (temporary) DeleteObject(b);
    drew = true;
  }
  if (adjust) InflateRect(&r, -1, -1);
  return drew;
}

void DrawLineColor(HDC dc, int x1, int y1, int x2, int y2, TColor c) {
  if (c == clNone) return;
  HPEN pen = CreateColorPen(c);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

bool PolylineColor(HDC dc, const POINT* points, int highIndex, TColor c) {
  if (c == clNone) return false;
  HPEN pen = CreateColorPen(c);
  HGDIOBJ old = SelectObject(dc, pen);
  const bool ok = Polyline(dc, points, highIndex + 1) != FALSE;
  SelectObject(dc, old);
  DeleteObject(pen);
  return ok;
}

void PolygonColor(HDC dc, const POINT* points, int highIndex, TColor penColor, TColor brushColor) {
  if (penColor == clNone && brushColor == clNone) return;
  HPEN pen = CreateColorPen(penColor);
  HBRUSH brush = CreateColorBrush(brushColor);
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  Polygon(dc, points, highIndex + 1);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void RoundRectColor(HDC dc, int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight, TColor penColor,
                    TColor brushColor) {
  if (penColor == clNone && brushColor == clNone) return;
  HPEN pen = CreateColorPen(penColor);
  HBRUSH brush = CreateColorBrush(brushColor);
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  RoundRect(dc, x1, y1, x2, y2, ellipseWidth, ellipseHeight);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

HBRUSH CreateDitherBrush(TColor c1, TColor c2) {
  const COLORREF a = ColorToRGB(c1), b = ColorToRGB(c2);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) SetPixel(dc, x, y, (x + y) % 2 == 0 ? b : a);
  SelectObject(dc, old);
  DeleteDC(dc);
  HBRUSH brush = CreatePatternBrush(bitmap);  // keeps its own copy
  DeleteObject(bitmap);
  return brush;
}

void FillRectDither(HDC dc, const RECT& r, TColor c1, TColor c2) {
  HBRUSH brush = CreateDitherBrush(c1, c2);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void DrawFrame3D(HDC dc, RECT& r, TColor topLeftColor, TColor bottomRightColor, bool adjust) {
  --r.right;
  --r.bottom;
  const POINT topLeft[3] = {{r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}};
  PolylineColor(dc, topLeft, 2, topLeftColor);
  const POINT bottomRight[3] = {{r.right, r.top}, {r.right, r.bottom}, {r.left - 1, r.bottom}};
  PolylineColor(dc, bottomRight, 2, bottomRightColor);
  if (adjust) {
    ++r.left;
    ++r.top;
  } else {
    --r.right;
    --r.bottom;
  }
}

void DrawDraggingOutline(HDC dc, const RECT* newRect, const RECT* oldRect) {
  DrawHalftoneInvertRect(dc, newRect, oldRect, SIZE{3, 2}, SIZE{3, 2});
}

void FillPixels(uint32_t* dest, int count, uint32_t value) { std::fill_n(dest, std::max(count, 0), value); }

void DrawGlyphPattern(HDC dc, const RECT& r, int width, int height, const uint16_t* pattern, TColor color) {
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, pattern);
  HDC src = CreateCompatibleDC(dc);
  HGDIOBJ oldBmp = SelectObject(src, mono);
  bool temporary;
  HBRUSH brush = ColorBrush(color, temporary);
  const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0)), oldBk = SetBkColor(dc, RGB(255, 255, 255));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  BitBlt(dc, (r.left + r.right - width + 1) / 2, (r.top + r.bottom - height + 1) / 2, width, height, src, 0, 0,
         0x00E20746);
  SelectObject(dc, oldBrush);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);
  if (temporary) DeleteObject(brush);
  SelectObject(src, oldBmp);
  DeleteDC(src);
  DeleteObject(mono);
}

void GradientFillRect(HDC dc, const RECT& r, TColor c1, TColor c2, int direction) {
  if (!RectVisible(dc, &r)) return;
  const COLORREF a = ColorToRGB(c1), b = ColorToRGB(c2);
  if (GradientFillFunc) {
    TRIVERTEX v[2] = {{r.left, r.top, static_cast<COLOR16>(GetRValue(a) << 8), static_cast<COLOR16>(GetGValue(a) << 8),
                       static_cast<COLOR16>(GetBValue(a) << 8), 0},
                      {r.right, r.bottom, static_cast<COLOR16>(GetRValue(b) << 8),
                       static_cast<COLOR16>(GetGValue(b) << 8), static_cast<COLOR16>(GetBValue(b) << 8), 0}};
    GRADIENT_RECT gr{0, 1};
    GradientFillFunc(dc, v, 2, &gr, 1, direction == 0 ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
    return;
  }
  const int n = direction == 0 ? r.right - r.left : r.bottom - r.top;
  if (n < 1) return;
  const std::vector<TColor> colors = GradientCache().Get(n, static_cast<TColor>(a), static_cast<TColor>(b));
  RECT clip;
  GetClipBox(dc, &clip);
  for (int i = 0; i < n; ++i) {
    RECT band = direction == 0 ? RECT{r.left + i, r.top, r.left + i + 1, r.bottom}
                               : RECT{r.left, r.top + i, r.right, r.top + i + 1};
    RECT visible;
    if (!IntersectRect(&visible, &band, &clip)) continue;
    FillSolidRect(dc, band, static_cast<COLORREF>(colors[static_cast<size_t>(i)]));
  }
}

POINT GetControlClientSize(TWinControl* control) {
  auto* form = dynamic_cast<TCustomForm*>(control);
  if (form && form->FormStyle() == fsMDIForm && !(form->ComponentState() & csDesigning) && form->ClientHandle()) {
    RECT r;
    GetWindowRect(form->ClientHandle(), &r);
    return POINT{r.right - r.left, r.bottom - r.top};
  }
  const RECT r = control->ClientRect();
  return POINT{r.right - r.left, r.bottom - r.top};
}

// ---------------------------------------------------------------------------
// The monochrome scratch bitmap of the silhouettes (sized per call).

HDC WorkMonoDC(int width, int height) {
  TMemoryBitmap& mono = Stock().Mono;
  if (!mono.Dc || mono.Width != width || mono.Height != height)
    mono.Attach(CreateBitmap(std::max(width, 1), std::max(height, 1), 1, 1, nullptr), width, height);
  return mono.Dc;
}
