// Image effects: the image is drawn over a copy of the background it will
// cover, and only the pixels where it changed that copy are rewritten.
#include <algorithm>
#include <cstring>

#include "themes/TBTUtils.h"
#include "gui/GdiGuards.h"

namespace {

uint32_t* Row(TBitmap* b, int y) { return reinterpret_cast<uint32_t*>(b->ScanLine(y)); }
// Pixels hold red in bits 16 to 23, the reverse of a COLORREF, so a TColor goes through
// ColorToPixel before its channels are mixed with these.
int R(uint32_t p) { return (p >> 16) & 0xFF; }
int G(uint32_t p) { return (p >> 8) & 0xFF; }
int B(uint32_t p) { return p & 0xFF; }
// Clamping each channel lets the effects overshoot: 240 + 32 ends as 255 instead of spilling into
// the next channel.
uint32_t Pixel(int r, int g, int b) {
  return static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16 | static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8 |
         static_cast<uint32_t>(std::clamp(b, 0, 255));
}
bool SameRgb(uint32_t a, uint32_t b) { return ((a ^ b) & 0xFFFFFF) == 0; }

// Rows 0..H-1 of the work bitmap hold the background under R, rows H..2H-1
// the image drawn over the same background. Answers false when nothing fits.
bool Capture(TCanvas* canvas, const RECT& r, TImageList* list, int index, int& w, int& h) {
  // The image is cropped to the rectangle, not scaled; w and h are the size that both halves use.
  w = std::min<int>(r.right - r.left, list->Width());
  h = std::min<int>(r.bottom - r.top, list->Height());
  if (w <= 0 || h <= 0) return false;
  TBitmap* work = WorkBitmap32();
  work->SetSize(w, 2 * h);
  BitBlt(work->Canvas()->Handle(), 0, 0, w, h, canvas->Handle(), r.left, r.top, SRCCOPY);
  for (int y = 0; y < h; ++y) std::memcpy(Row(work, h + y), Row(work, y), static_cast<size_t>(w) * 4);
  list->Draw(work->Canvas(), 0, h, index, true);
  // GDI may still hold the drawing in its batch, and the caller reads the pixels directly from
  // memory.
  GdiFlush();
  return true;
}

// Rewrites every image pixel of the upper half and copies it back.
template <class Effect>
void ApplyEffect(TCanvas* canvas, const RECT& r, TImageList* list, int index, Effect effect) {
  int w, h;
  if (!Capture(canvas, r, list, index, w, h)) return;
  // This has to be the bitmap that Capture just filled, so nothing in between may draw on or
  // resize the shared work bitmap.
  TBitmap* work = WorkBitmap32();
  for (int y = 0; y < h; ++y) {
    uint32_t* back = Row(work, y);
    const uint32_t* image = Row(work, h + y);
    // An image pixel with exactly the background's colour cannot be told from a transparent one
    // and stays as it is.
    for (int x = 0; x < w; ++x)
      if (!SameRgb(back[x], image[x])) back[x] = effect(image[x], back[x]);
  }
  BitBlt(canvas->Handle(), r.left, r.top, w, h, work->Canvas()->Handle(), 0, 0, SRCCOPY);
}

}  // namespace

void DrawImageForBackground(TCanvas* canvas, const RECT& r, TImageList* imageList, int index, bool darkBackground) {
  if (!darkBackground) {
    imageList->Draw(canvas, r.left, r.top, index, true);
    return;
  }
  ApplyEffect(canvas, r, imageList, index, [](uint32_t p, uint32_t) {
    // The weights add up to 255, so a grey of value g gives 255 * g. Greys from 254 up turn black,
    // greys up to 100 turn white, and then everything gains 32: near-white ends as 32, dark as
    // 255, a grey of 150 as 182.
    const int l = 76 * R(p) + 150 * G(p) + 29 * B(p);
    if (l > 64768)
      p = 0;
    else if (l < 25600)
      p = 0xFFFFFF;
    return Pixel(R(p) + 32, G(p) + 32, B(p) + 32);
  });
}

void DrawImageFaded(TCanvas* canvas, const RECT& r, TImageList* imageList, int index, TColor color,
                    uint8_t opacity) {
  const uint32_t k = ColorToPixel(color);
  // The weights add up to 255 but the sum is divided by 256. With opacity 128, an image channel of
  // 200 over a colour channel of 100 gives 38300 >> 8 = 149.
  const int o = opacity, rest = 255 - opacity;
  ApplyEffect(canvas, r, imageList, index, [&](uint32_t p, uint32_t) {
    return Pixel((R(p) * o + R(k) * rest) >> 8, (G(p) * o + G(k) * rest) >> 8, (B(p) * o + B(k) * rest) >> 8);
  });
}

void DrawImageShaded(TCanvas* canvas, const RECT& r, TImageList* imageList, int index, int level) {
  // The factor f stays within 255 at each level, so the background is darkened and not brightened.
  // At level 0 a black image pixel gives f = 170, which turns a background channel of 200 into
  // 132.
  static constexpr int kDivisor[3] = {3, 8, 20}, kOffset[3] = {170, 224, 243};
  const int d = kDivisor[std::clamp(level, 0, 2)], o = kOffset[std::clamp(level, 0, 2)];
  ApplyEffect(canvas, r, imageList, index, [d, o](uint32_t p, uint32_t b) {
    const int f = ((29 * R(p) + 150 * G(p) + 76 * B(p)) >> 8) / d + o;
    return Pixel((R(b) * f) >> 8, (G(b) * f) >> 8, (B(b) * f) >> 8);
  });
}

void DrawImageSilhouette(TCanvas* canvas, const RECT& r, TImageList* imageList, int index, TColor color,
                         bool wholeImage) {
  const int w = std::min<int>(r.right - r.left, imageList->Width());
  const int h = std::min<int>(r.bottom - r.top, imageList->Height());
  if (w <= 0 || h <= 0) return;
  constexpr uint32_t kKey = 0x00203241;
  TBitmap* work = WorkBitmap32();
  work->SetSize(w, 2 * h);
  // With wholeImage the fill is a marker colour, and a pixel that no longer has it belongs to the
  // image. Otherwise the ground is white, and pixels with a weighted sum above 46080 (greys from
  // 181 up) drop out along with it.
  for (int y = 0; y < h; ++y) FillPixels(Row(work, y), w, wholeImage ? kKey : 0xFFFFFF);
  imageList->Draw(work->Canvas(), 0, 0, index, true);
  GdiFlush();
  for (int y = 0; y < h; ++y) {
    uint32_t* row = Row(work, y);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = row[x] & 0xFFFFFF;
      if (wholeImage)
        row[x] = p == kKey ? 0xFFFFFF : 0;
      else if (p != 0)
        row[x] = 76 * R(p) + 150 * G(p) + 29 * B(p) > 46080 ? 0xFFFFFF : 0;
    }
  }
  HDC mono = WorkMonoDC(w, h);
  HDC workDc = work->Canvas()->Handle();
  // In a blit from colour to monochrome, pixels of the source's background colour become 1 and the
  // others 0, so the silhouette arrives as 0 bits. The old colour goes back because the work
  // bitmap is shared.
  const COLORREF oldWorkBk = SetBkColor(workDc, RGB(255, 255, 255));
  BitBlt(mono, 0, 0, w, h, workDc, 0, 0, SRCCOPY);
  SetBkColor(workDc, oldWorkBk);
  HDC dc = canvas->Handle();
  const TOwnedBrush brush(CreateColorBrush(color));
  // Declared after the brush and therefore destroyed before it, so the brush is out of the DC when
  // it is deleted.
  const TSavedDC saved(dc);  // the brush, text and back colours
  SelectObject(dc, brush);
  // In a blit from monochrome, 0 bits take the text colour and 1 bits the background colour: the
  // silhouette becomes white and its surroundings black.
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, RGB(0, 0, 0));
  BitBlt(dc, r.left, r.top, w, h, mono, 0, 0, 0x00E20746);
}
