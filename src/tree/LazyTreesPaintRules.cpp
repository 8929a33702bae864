/*
 * Works out tree line patterns and background picture geometry as plain values, which the caller
 * then draws. No state is kept between calls. Both picture functions add `offset` to a target
 * point to reach the picture's space, but tiling adds `pictureOffset` and wraps, while the fixed
 * picture subtracts it and clips.
 */
#include "tree/LazyTreesPaintRules.h"

#include <algorithm>

TLTLineStyleBits DottedLineBits() { return {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}; }

TLTLineStyleBits SolidLineBits() { return {}; }

TLineImage BandLineImage(const TLineImage& image, bool expandedWithVisibleChildren) {
  TLineImage bands(image.size(), ltNone);
  // Runs from the deepest level outwards because a level may copy bands[i + 1], which must be set
  // by then. For {ltTopDown, ltTopRight}, level 1 becomes ltLeftBottom and level 0 copies it.
  for (size_t i = image.size(); i-- > 0;) {
    if (expandedWithVisibleChildren) {
      bands[i] = ltLeft;
      continue;
    }
    switch (image[i]) {
      case ltNone:
      case ltTopDown:
        // A pass-through level continues the deeper level's band when that
        // level ends here (nothing below it, or its last child).
        if (i + 1 < image.size() && (image[i + 1] == ltNone || image[i + 1] == ltTopRight)) bands[i] = bands[i + 1];
        else bands[i] = ltLeft;
        break;
      case ltBottomRight:
      case ltTopDownRight:
      case ltRight:
      case ltTopRight: bands[i] = ltLeftBottom; break;
      default: bands[i] = image[i]; break;
    }
  }
  return bands;
}

namespace {
int64_t PositiveModulo(int64_t value, int64_t size) {
  // The remainder takes the sign of value: -3 % 10 is -3, which becomes 7.
  const int64_t m = value % size;
  return m < 0 ? m + size : m;
}
}  // namespace

std::vector<TLTBackgroundPiece> TiledBackgroundPieces(const TTreeRect& r, TTreePoint offset, TTreeSize picture,
                                                      TTreePoint pictureOffset) {
  std::vector<TLTBackgroundPiece> pieces;
  // This check also keeps the modulo below from dividing by zero.
  if (picture.cx <= 0 || picture.cy <= 0 || r.Right <= r.Left || r.Bottom <= r.Top) return pieces;
  int64_t sourceY = PositiveModulo(r.Top + offset.Y + pictureOffset.Y, picture.cy);
  const int64_t firstSourceX = PositiveModulo(r.Left + offset.X + pictureOffset.X, picture.cx);
  for (int64_t y = r.Top; y < r.Bottom;) {
    const int64_t h = std::min<int64_t>(r.Bottom - y, picture.cy - sourceY);
    int64_t sourceX = firstSourceX;
    // Only the first piece may start inside the picture. A width of 25 with a 10 wide picture and
    // firstSourceX 7 gives pieces of 3, 10, 10 and 2.
    for (int64_t x = r.Left; x < r.Right;) {
      const int64_t w = std::min<int64_t>(r.Right - x, picture.cx - sourceX);
      pieces.push_back({{x, y, x + w, y + h}, {sourceX, sourceY}});
      x += w;
      sourceX = 0;
    }
    y += h;
    sourceY = 0;
  }
  return pieces;
}

bool StaticBackgroundPiece(const TTreeRect& r, TTreePoint offset, TTreeSize picture, TTreePoint pictureOffset,
                           TLTBackgroundPiece& piece) {
  // Both in window space: the area at offset, the picture at its own offset.
  const int64_t left = std::max(r.Left + offset.X, pictureOffset.X);
  const int64_t top = std::max(r.Top + offset.Y, pictureOffset.Y);
  const int64_t right = std::min(r.Right + offset.X, pictureOffset.X + picture.cx);
  const int64_t bottom = std::min(r.Bottom + offset.Y, pictureOffset.Y + picture.cy);
  if (right <= left || bottom <= top) return false;
  piece.Target = {left - offset.X, top - offset.Y, right - offset.X, bottom - offset.Y};
  piece.Source = {left - pictureOffset.X, top - pictureOffset.Y};
  return true;
}
