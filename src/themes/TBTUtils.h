#pragma once
// What the themes draw with below the level of a theme: GDI routines that
// take a colour instead of a pen or brush, dither fills, 3D frames, glyph
// patterns, gradients, image effects for disabled, faded and dark-background
// images, the unit's scratch bitmaps and small caption font, the optional
// blend functions, and the drop-shadow strips of popups.
#include <windows.h>

#include <array>
#include <memory>

#include "gui/Controls.h"
#include "gui/GdiGuards.h"
#include "gui/Graphics.h"
#include "themes/TBTColors.h"
#include "themes/TBTShadowShapes.h"

// Counted start-up and shut-down of the unit: the first start binds the
// blend functions and makes the stock objects; the last stop empties the
// gradient cache, frees the stock objects and unloads msimg32.
void TBTUtilsStartup();
void TBTUtilsShutdown();
// Frees the hidden shadow strips kept for later popups.
void FreeSpareShadows();

// GetNearestColor of the mix on the screen, so palette displays get a solid colour.
TColor ColorMixNearest(TColor c1, TColor c2, int w1);

// Pens and brushes of a colour (clNone: a null pen, a hollow brush).
TOwnedPen CreateColorPen(TColor c);
TOwnedBrush CreateColorBrush(TColor c);
// Nothing for clNone (answers false); system colours use the system's brushes.
bool FillRectColor(HDC dc, const RECT& r, TColor c);
// With Adjust, R then shrinks by one on every side (also for clNone).
bool FrameRectColor(HDC dc, RECT& r, TColor c, bool adjust);
void DrawLineColor(HDC dc, int x1, int y1, int x2, int y2, TColor c);
bool PolylineColor(HDC dc, const POINT* points, int highIndex, TColor c);
void PolygonColor(HDC dc, const POINT* points, int highIndex, TColor penColor, TColor brushColor);
void RoundRectColor(HDC dc, int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight, TColor penColor,
                    TColor brushColor);
// An 8 x 8 checkerboard pattern brush, C2 on the pixels whose x and y are both
// even or both odd (its top-left pixel is C2).
TOwnedBrush CreateDitherBrush(TColor c1, TColor c2);
void FillRectDither(HDC dc, const RECT& r, TColor c1, TColor c2);
// Top-left and bottom-right lines inside R. Adjust shrinks R by one on every
// side; otherwise its right and bottom end two less and left and top stay.
void DrawFrame3D(HDC dc, RECT& r, TColor topLeftColor, TColor bottomRightColor, bool adjust);
// A halftone XOR frame (3 wide at the sides, 2 at top and bottom) erased at
// OldRect and drawn at NewRect (either may be null).
void DrawDraggingOutline(HDC dc, const RECT* newRect, const RECT* oldRect);
void FillPixels(uint32_t* dest, int count, uint32_t value);
// Paints color where the monochrome bitmap has its bits set, from (x, y);
// clear bits leave the destination.
void BlitMonoInColor(HDC dc, int x, int y, int width, int height, HBITMAP mono, TColor color);
// Pattern: eight rows, the low byte of each a row of pixels with bit 7 the
// leftmost. Its top-left Width x Height pixels are painted in Color where
// set, centred in R; clear bits leave the destination.
void DrawGlyphPattern(HDC dc, const RECT& r, int width, int height, const uint16_t* pattern, TColor color);
// Direction 0 left to right, 1 top to bottom. Without the system's
// GradientFill the fill is made of one-pixel bands from the gradient cache.
void GradientFillRect(HDC dc, const RECT& r, TColor c1, TColor c2, int direction);
// The client size of a control; for an MDI form, the size of its MDI client.
POINT GetControlClientSize(TWinControl* control);

// Image effects: image Index of ImageList drawn at R's top-left.
// DarkBackground false draws plainly; true turns near-white pixels black,
// near-black pixels white, and lightens all image pixels by 32.
void DrawImageForBackground(TCanvas* canvas, const RECT& r, TImageList* imageList, int index, bool darkBackground);
// The image pixels mixed Opacity/255 with Color.
void DrawImageFaded(TCanvas* canvas, const RECT& r, TImageList* imageList, int index, TColor color,
                    uint8_t opacity);
// The background darkened where the image is dark; Level 0, 1 or 2 (lighter).
void DrawImageShaded(TCanvas* canvas, const RECT& r, TImageList* imageList, int index, int level);
// The image's shape (WholeImage) or its dark pixels painted in Color.
void DrawImageSilhouette(TCanvas* canvas, const RECT& r, TImageList* imageList, int index, TColor color,
                         bool wholeImage);
inline void DrawImageDarkSilhouette(TCanvas* canvas, const RECT& r, TImageList* imageList, int index,
                                    TColor color) {
  DrawImageSilhouette(canvas, r, imageList, index, color, false);
}

// Stock objects: the scratch bitmaps of the image effects, the screen-pixel
// bitmap for GetNearestColor and visual-style metric queries, and the small
// caption font. Renewed as a whole after system changes.
void CreateStockObjects();
void FreeStockObjects();
void RecreateStockObjects();
TBitmap* WorkBitmap32();
HDC ScreenPixelDC();
TFont* SmallCaptionFont();
// The DC of the monochrome scratch bitmap, sized W x H.
HDC WorkMonoDC(int width, int height);

// The optional functions, bound at start-up (nullptr when missing).
using TUpdateLayeredWindowFunc = decltype(&::UpdateLayeredWindow);
using TAlphaBlendFunc = decltype(&::AlphaBlend);
using TGradientFillFunc = decltype(&::GradientFill);
extern TUpdateLayeredWindowFunc UpdateLayeredWindowFunc;
extern TAlphaBlendFunc AlphaBlendFunc;
extern TGradientFillFunc GradientFillFunc;
void LoadBlendFunctions();
void UnloadBlendFunctions();

// ---------------------------------------------------------------------------
// Drop shadows: borderless strip windows along a popup's right and bottom
// edges that never take the mouse or the focus.

enum class TShadowStyle : uint8_t { ssFlat, ssLayered, ssAlphaBlend };
using enum TShadowStyle;

class TShadow : public TCustomControl {
 public:
  // Flat on low-colour displays; else layered when UpdateLayeredWindow and
  // AlphaBlend are bound, alpha-blended onto what lies below when only
  // AlphaBlend is, flat when neither is.
  TShadow(const RECT& bounds, uint8_t opacity, bool loColor, TShadowEdges edges);
  // Fixes the picture of a layered strip.
  void Render();
  // New bounds, opacity and edges for a kept strip (rendered again after).
  void Reuse(const RECT& bounds, uint8_t opacity, TShadowEdges edges);
  // Shows the strip just below ParentHandle without activating it.
  void Show(HWND parentHandle);
  TShadowStyle Style() const { return style_; }
  TShadowEdges Edges() const { return edges_; }
  uint8_t Opacity() const { return opacity_; }
  bool SaveBits = false;
  // The alpha picture of the whole strip.
  virtual void FillBuffer(TShadowPicture& picture) = 0;

 protected:
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& m) override;

 private:
  // A 32-bit DIB section of the strip's picture, selected into a memory DC.
  struct TBuffer;
  uint8_t opacity_;
  TShadowEdges edges_;
  TShadowStyle style_;
};

class THorzShadow : public TShadow {
 public:
  using TShadow::TShadow;
  void FillBuffer(TShadowPicture& picture) override { FillHorzShadow(picture, Edges()); }
};

class TVertShadow : public TShadow {
 public:
  using TShadow::TShadow;
  void FillBuffer(TShadowPicture& picture) override { FillVertShadow(picture, Edges()); }
};

// The strips around a popup (R2) and the item or control it opened from (R1),
// rendered at creation. Layered strips go on to the next popup when these
// are freed (hidden until then).
class TShadows : public TObject {
 public:
  TShadows(const RECT& r1, const RECT& r2, int size, uint8_t opacity, bool loColor);
  ~TShadows() override;
  void Show(HWND parentHandle);
  bool SaveBits() const { return saveBits_; }
  void SetSaveBits(bool value);
  // V1, H1, V2, H2, V3, H3; nullptr where not needed.
  TShadow* Strip(int index) const { return strips_[static_cast<size_t>(index)]; }

 private:
  std::array<TShadow*, 6> strips_{};
  bool saveBits_ = false;
};
