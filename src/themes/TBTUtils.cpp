/*
 * Draws lines, frames, fills, dithers, glyphs and gradients on a device context from plain colour
 * values, with pens and brushes that live for one call. Behind this sits shared state: the
 * optional blend functions and one set of stock objects, a scratch bitmap, a monochrome bitmap, a
 * one-pixel screen bitmap and a caption font. A counted start sets both up and the last matching
 * stop releases them. The stock set is also made on first use, so its accessors work before a
 * start, while GradientFillRect tests its function pointer and paints bands itself when that is
 * null.
 */
#include "themes/TBTUtils.h"

#include <algorithm>
#include <optional>
#include <utility>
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

// A GDI bitmap selected into its own memory DC. The members go in reverse
// order: the bitmap is put out of the DC, then the DC, then the bitmap freed.
struct TMemoryBitmap {
  TOwnedBitmap Bitmap;
  std::optional<TMemoryDC> Dc;
  std::optional<TSelectedObject> Selected;
  int Width = 0, Height = 0;
  // Same order as destruction: GDI won't delete a bitmap that is still selected into a DC, so the
  // selection has to go first. Calling it on an empty object does nothing.
  void Free() {
    Selected.reset();
    Dc.reset();
    Bitmap.Reset();
    Width = Height = 0;
  }
  // Takes ownership of the bitmap. The old one is released first, because replacing Bitmap while
  // it is still selected would try to free it inside its DC.
  void Attach(TOwnedBitmap bitmap, int width, int height) {
    Free();
    Bitmap = std::move(bitmap);
    Dc.emplace();
    Selected.emplace(*Dc, Bitmap);
    Width = width;
    Height = height;
  }
  HDC Handle() const { return Dc ? Dc->Handle() : nullptr; }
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

// A colour's brush for one call: the system's own for a system colour (never
// freed), else one made here and freed with this.
struct TColorBrush {
  // Made must stay declared before Handle: members are initialised in declaration order, and
  // Handle reads Made. A system colour is a negative value with its index in the low byte, hence
  // the sign test and the mask.
  TOwnedBrush Made;
  HBRUSH Handle;
  explicit TColorBrush(TColor c)
      : Made(c < 0 ? TOwnedBrush() : SolidBrush(ColorToRGB(c))),
        Handle(c < 0 ? GetSysColorBrush(c & 0xFF) : Made.Handle()) {}
};

}  // namespace

// ---------------------------------------------------------------------------
// Start-up and stock objects.

void TBTUtilsStartup() {
  if (g_startCount++ > 0) return;
  LoadBlendFunctions();
  CreateStockObjects();
}

void TBTUtilsShutdown() {
  // A stop without a start is ignored, so the count can't fall below zero and upset a later start.
  if (g_startCount == 0 || --g_startCount > 0) return;
  FreeSpareShadows();
  ClearGradientCache();
  FreeStockObjects();
  UnloadBlendFunctions();
}

void CreateStockObjects() {
  // Makes repeated calls harmless, whether they come from Stock() or from start-up. Mono stays
  // empty here, since WorkMonoDC makes it at the size asked for.
  if (g_stock) return;
  auto* s = new TStockObjects;
  s->Work32 = std::make_unique<TBitmap>();
  s->Work32->SetPixelFormat(pf32bit);
  // The bitmap is made compatible with the screen's DC; a fresh memory DC holds a monochrome
  // bitmap and would give a monochrome one.
  s->ScreenPixel.Attach(TOwnedBitmap(CreateCompatibleBitmap(TScreenDC(), 1, 1)), 1, 1);
  s->CaptionFont = std::make_unique<TFont>();
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  // If the query fails, the font keeps the defaults of a new TFont.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
    s->CaptionFont->SetHandle(TOwnedFont(CreateFontIndirectW(&ncm.lfSmCaptionFont)));  // SetHandle copies it
  g_stock = s;
}

void FreeStockObjects() {
  if (!g_stock) return;
  g_stock->Mono.Free();
  g_stock->ScreenPixel.Free();
  delete g_stock;
  g_stock = nullptr;
}

// Everything handed out earlier by WorkBitmap32, ScreenPixelDC, SmallCaptionFont and WorkMonoDC is
// invalid after this, so callers should fetch these anew and not keep them.
void RecreateStockObjects() {
  FreeStockObjects();
  CreateStockObjects();
}

TBitmap* WorkBitmap32() { return Stock().Work32.get(); }
HDC ScreenPixelDC() { return Stock().ScreenPixel.Handle(); }
TFont* SmallCaptionFont() { return Stock().CaptionFont.get(); }

void LoadBlendFunctions() {
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll"))
    UpdateLayeredWindowFunc =
        reinterpret_cast<TUpdateLayeredWindowFunc>(reinterpret_cast<void*>(GetProcAddress(user32, "UpdateLayeredWindow")));
  // LoadLibraryW adds a reference each time, so a second call must not load again;
  // UnloadBlendFunctions gives back just one. user32 is only looked up, takes no reference and is
  // not freed.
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
  // The pointers are cleared before the library goes, so none is left pointing into unloaded code.
  UpdateLayeredWindowFunc = nullptr;
  AlphaBlendFunc = nullptr;
  GradientFillFunc = nullptr;
  if (g_msimg32) FreeLibrary(g_msimg32);
  g_msimg32 = nullptr;
}

// ---------------------------------------------------------------------------
// Colours and GDI routines.

TColor ColorMixNearest(TColor c1, TColor c2, int w1) {
  // The mask drops the high byte, which could otherwise make the result negative and have
  // TColorBrush take it for a system colour.
  return static_cast<TColor>(GetNearestColor(ScreenPixelDC(), static_cast<COLORREF>(ColorMix(c1, c2, w1))) &
                             0xFFFFFF);
}

TOwnedPen CreateColorPen(TColor c) {
  if (c == clNone) return TOwnedPen(CreatePen(PS_NULL, 1, 0));
  return SolidPen(1, ColorToRGB(c));
}

TOwnedBrush CreateColorBrush(TColor c) {
  if (c == clNone) {
    LOGBRUSH lb{BS_HOLLOW, 0, 0};
    return TOwnedBrush(CreateBrushIndirect(&lb));
  }
  return SolidBrush(ColorToRGB(c));
}

bool FillRectColor(HDC dc, const RECT& r, TColor c) {
  if (c == clNone) return false;
  FillRect(dc, &r, TColorBrush(c).Handle);
  return true;
}

bool FrameRectColor(HDC dc, RECT& r, TColor c, bool adjust) {
  bool drew = false;
  if (c != clNone) {
    FrameRect(dc, &r, TColorBrush(c).Handle);
    drew = true;
  }
  if (adjust) InflateRect(&r, -1, -1);
  return drew;
}

void DrawLineColor(HDC dc, int x1, int y1, int x2, int y2, TColor c) {
  if (c == clNone) return;
  const TOwnedPen pen(CreateColorPen(c));
  // Declared after the pen, so it is destroyed first and the pen is out of the DC when it is
  // deleted. The other pen and brush routines rely on the same order.
  const TSelectedObject selected(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  // LineTo leaves out the end point: from (0, 0) to (5, 0) it paints x 0 to 4.
  LineTo(dc, x2, y2);
}

// highIndex is the index of the last point, not the count: three points are passed as 2. The last
// point itself is not painted.
bool PolylineColor(HDC dc, const POINT* points, int highIndex, TColor c) {
  if (c == clNone) return false;
  const TOwnedPen pen(CreateColorPen(c));
  const TSelectedObject selected(dc, pen);
  return Polyline(dc, points, highIndex + 1) != FALSE;
}

void PolygonColor(HDC dc, const POINT* points, int highIndex, TColor penColor, TColor brushColor) {
  // With just one colour clNone the shape is still drawn, using a null pen or a hollow brush for
  // that part.
  if (penColor == clNone && brushColor == clNone) return;
  const TOwnedPen pen(CreateColorPen(penColor));
  const TOwnedBrush brush(CreateColorBrush(brushColor));
  const TSelectedObject selectedPen(dc, pen), selectedBrush(dc, brush);
  Polygon(dc, points, highIndex + 1);
}

void RoundRectColor(HDC dc, int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight, TColor penColor,
                    TColor brushColor) {
  if (penColor == clNone && brushColor == clNone) return;
  const TOwnedPen pen(CreateColorPen(penColor));
  const TOwnedBrush brush(CreateColorBrush(brushColor));
  const TSelectedObject selectedPen(dc, pen), selectedBrush(dc, brush);
  RoundRect(dc, x1, y1, x2, y2, ellipseWidth, ellipseHeight);
}

TOwnedBrush CreateDitherBrush(TColor c1, TColor c2) {
  const COLORREF a = ColorToRGB(c1), b = ColorToRGB(c2);
  const TOwnedBitmap bitmap(CreateCompatibleBitmap(TScreenDC(), 8, 8));
  {
    const TMemoryDC dc;
    const TSelectedObject selected(dc, bitmap);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) SetPixel(dc, x, y, (x + y) % 2 == 0 ? b : a);
  }
  return TOwnedBrush(CreatePatternBrush(bitmap));  // keeps its own copy
}

void FillRectDither(HDC dc, const RECT& r, TColor c1, TColor c2) {
  FillRect(dc, &r, CreateDitherBrush(c1, c2));
}

void DrawFrame3D(HDC dc, RECT& r, TColor topLeftColor, TColor bottomRightColor, bool adjust) {
  // Right and bottom now name the last pixels inside. For {0, 0, 10, 10} they become 9: the first
  // line runs (0, 9), (0, 0), (9, 0), the second (9, 0), (9, 9), (-1, 9). Polyline omits its end
  // point, so the second needs left - 1 to reach x 0. Both corners where the lines meet end up in
  // the bottom-right colour.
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

void BlitMonoInColor(HDC dc, int x, int y, int width, int height, HBITMAP mono, TColor color) {
  const TMemoryDC src(dc);
  const TSelectedObject selectedMono(src, mono);
  const TColorBrush brush(color);
  // Declared after the brush, so the DC gets its old brush back before this one is freed.
  const TSavedDC saved(dc);  // the text and back colours, the brush
  // When a monochrome source is copied to a colour DC, clear bits take the text colour and set
  // bits the back colour. Black and white thus give S all zeros or all ones, and the raster
  // operation yields D or P.
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  SelectObject(dc, brush.Handle);
  constexpr DWORD kRopBrushWhereSet = 0x00E20746;  // D xor (S and (P xor D))
  BitBlt(dc, x, y, width, height, src, 0, 0, kRopBrushWhereSet);
}

void DrawGlyphPattern(HDC dc, const RECT& r, int width, int height, const uint16_t* pattern, TColor color) {
  // The + 1 sends an odd spare pixel to the left and top: a 7-wide glyph in 0 to 16 starts at (16
  // - 7 + 1) / 2 = 5, leaving 5 pixels before it and 4 after. The bitmap is 8 x 8, so width and
  // height must not exceed 8.
  BlitMonoInColor(dc, (r.left + r.right - width + 1) / 2, (r.top + r.bottom - height + 1) / 2, width, height,
                  TOwnedBitmap(CreateBitmap(8, 8, 1, 1, pattern)), color);
}

void GradientFillRect(HDC dc, const RECT& r, TColor c1, TColor c2, int direction) {
  if (!RectVisible(dc, &r)) return;
  const COLORREF a = ColorToRGB(c1), b = ColorToRGB(c2);
  if (GradientFillFunc) {
    // Vertex colours are 16 bits a channel, so each byte moves to the high half: 0xFF becomes
    // 0xFF00.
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
  // Colours are fetched for the full length, not the clipped part, so a partial repaint matches
  // what is already on screen.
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
  // At design time, or before the client window exists, the form is measured like any other
  // control. The control must not be null.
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
  // The requested size is stored, not the one raised to 1, so a repeated request for width 0 still
  // matches and reuses the bitmap. Nothing is cleared: at an unchanged size the last drawing is
  // still there. A different size frees the DC returned before.
  if (!mono.Dc || mono.Width != width || mono.Height != height)
    mono.Attach(TOwnedBitmap(CreateBitmap(std::max(width, 1), std::max(height, 1), 1, 1, nullptr)), width, height);
  return mono.Handle();
}
