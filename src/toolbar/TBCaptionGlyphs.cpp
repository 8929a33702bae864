#include "toolbar/TBCaptionGlyphs.h"

#include <algorithm>
#include <cmath>

namespace {

// The caption glyphs are designed on a square of 16 units (a unit is the
// square's side / 16 pixels); the arrows as the system lays out its own.
class TGlyphCanvas {
 public:
  // The square of the button's smaller side less `inset`, centred (at least
  // `least` pixels).
  TGlyphCanvas(int width, int height, int inset, int least)
      : w_(width), h_(height), bits_(static_cast<size_t>(std::max(width, 0) * std::max(height, 0)), false) {
    const int side = std::min(width, height);
    size_ = std::max(side - inset, least);
    left_ = (width - size_) / 2;
    top_ = (height - size_) / 2;
  }
  // A coordinate of the design, in pixels (rounded half up).
  int X(double units) const { return left_ + static_cast<int>(std::floor(units * size_ / 16.0 + 0.5)); }
  int Y(double units) const { return top_ + static_cast<int>(std::floor(units * size_ / 16.0 + 0.5)); }
  // A thickness of the design: at least one pixel.
  int Thick(double units) const { return std::max(1, static_cast<int>(std::floor(units * size_ / 16.0 + 0.5))); }

  // Only inside the button's raised edges (two pixels on each side).
  void Set(int x, int y, bool on = true) {
    if (x >= 2 && y >= 2 && x < w_ - 2 && y < h_ - 2) bits_[static_cast<size_t>(y * w_ + x)] = on;
  }
  void Fill(int l, int t, int r, int b, bool on = true) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Set(x, y, on);
  }
  // A window: sides and bottom `side` pixels thick, a title bar `bar` high.
  void Window(int l, int t, int r, int b, int side, int bar) {
    Fill(l, t, r, std::min(t + bar, b));
    Fill(l, t, l + side, b);
    Fill(r - side, t, r, b);
    Fill(l, b - side, r, b);
  }
  // Both diagonals of a box, `stroke` pixels across (measured along a row).
  void Cross(int l, int t, int r, int b, int stroke) {
    const int rows = b - t, span = r - l - stroke;
    for (int i = 0; i < rows; ++i) {
      const int x = l + (rows > 1 ? (i * span * 2 + (rows - 1)) / (2 * (rows - 1)) : span / 2);
      for (int k = 0; k < stroke; ++k) {
        Set(x + k, t + i);
        Set(r - 1 - (x - l) - k, t + i);
      }
    }
  }
  // An arrow as the system draws its scroll arrows on the cell (the canvas
  // square): a tip of one pixel on the cell's middle line (at 15/32 of the
  // cell), widening by a pixel on each side per row (per column for left and
  // right) over n rows, at least 3 and otherwise 0.29 of the cell. The tip of
  // an up or left arrow lies 5/16 of the cell in, that of a down or right
  // arrow on the pixel before 703/1024 of it.
  void Arrow(TTBCaptionGlyph glyph) {
    const int e = size_, n = std::max(3, 29 * e / 100), middle = 15 * e / 32;
    const bool vertical = glyph == cgArrowUp || glyph == cgArrowDown;
    const bool back = glyph == cgArrowUp || glyph == cgArrowLeft;
    const int tip = back ? 5 * e / 16 : 703 * e / 1024 - 1;
    for (int i = 0; i < n; ++i) {
      const int along = tip + (back ? i : -i);
      for (int across = middle - i; across <= middle + i; ++across) {
        if (vertical)
          Set(left_ + across, top_ + along);
        else
          Set(left_ + along, top_ + across);
      }
    }
  }
  std::vector<bool> Take() { return std::move(bits_); }

 private:
  int w_, h_, size_ = 0, left_ = 0, top_ = 0;
  std::vector<bool> bits_;
};

}  // namespace

std::vector<bool> CaptionGlyphMask(TTBCaptionGlyph Glyph, int Width, int Height) {
  if (Glyph >= cgArrowUp) {
    // The cell is the button's square less a pixel all round.
    TGlyphCanvas c(Width, Height, 2, 1);
    if (Width > 0 && Height > 0) c.Arrow(Glyph);
    return c.Take();
  }
  TGlyphCanvas c(Width, Height, 6, 5);
  if (Width <= 0 || Height <= 0) return c.Take();
  const int side = c.Thick(1), bar = std::max(2, c.Thick(2.5));
  switch (Glyph) {
    case cgClose:
      c.Cross(c.X(1), c.Y(1), c.X(15), c.Y(15), c.Thick(2.5));
      break;
    case cgMinimize: {
      const int bottom = c.Y(14.75);
      c.Fill(c.X(0.5), bottom - c.Thick(1.75), c.X(10.5), bottom);
      break;
    }
    case cgMaximize:
      c.Window(c.X(-0.75), c.Y(2), c.X(14.75), c.Y(15.5), side, bar);
      break;
    case cgRestore: {
      // The window behind shows only outside the one in front.
      const int fl = c.X(-0.75), ft = c.Y(6), fr = c.X(11.5), fb = c.Y(15.5);
      c.Window(c.X(3.5), c.Y(0.75), c.X(14.75), c.Y(10.75), side, bar);
      c.Fill(fl, ft, fr, fb, false);
      c.Window(fl, ft, fr, fb, side, bar);
      break;
    }
    default:
      break;
  }
  return c.Take();
}
