#pragma once
// The shapes of drawn popup shadows: the alpha pictures of the strips along
// a popup's right and bottom edges (fading away from the popup, rounded at
// their ends) and where the strips go around one or two rectangles (the
// popup, and the item or control it opened from).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "themes/TBTBase.h"

// Which ends of a strip get a rounded, fading corner.
enum TShadowEdge : uint8_t { seTopLeft = 1, seBottomRight = 2 };
using TShadowEdges = uint8_t;

// A W x H picture of black pixels with alpha in the top byte, rows top down.
struct TShadowPicture {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  TShadowPicture(int width, int height)
      : Width(width), Height(height), Pixels(static_cast<size_t>(width) * static_cast<size_t>(height)) {}
  uint8_t Alpha(int x, int y) const { return static_cast<uint8_t>(Pixels[Index(x, y)] >> 24); }
  void SetAlpha(int x, int y, int alpha) { Pixels[Index(x, y)] = static_cast<uint32_t>(alpha) << 24; }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x); }
};

// Pieces of a picture, each filling the area A of it.
void FillHorzBand(TShadowPicture& p, const RECT& a);    // fades downwards
void FillVertBand(TShadowPicture& p, const RECT& a);    // fades to the right
void FillStartCorner(TShadowPicture& p, const RECT& a); // full at the top-right pixel
void FillEndCorner(TShadowPicture& p, const RECT& a);   // full at the top-left pixel
void FillTopCorner(TShadowPicture& p, const RECT& a);   // full at the bottom-left pixel

// The whole picture of a strip below a rectangle (horizontal) or right of it
// (vertical), with its rounded ends.
void FillHorzShadow(TShadowPicture& p, TShadowEdges edges);
void FillVertShadow(TShadowPicture& p, TShadowEdges edges);

struct TShadowStrip {
  RECT Bounds;
  TShadowEdges Edges;
  bool Vertical;
};

// The strips V1, H1, V2, H2, V3, H3 (in this order; absent ones empty) around
// R1 and R2, screen rectangles of which an empty one counts as absent. Size is
// halved when Halve (low-colour display, or no alpha blending available).
std::array<std::optional<TShadowStrip>, 6> ShadowStrips(RECT r1, RECT r2, int size, bool halve);
