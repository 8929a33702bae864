#pragma once
// The portable rules behind the tree's expand buttons, line brush and
// background picture: the brush patterns, the band look of tree lines, and
// where the pieces of a tiled or a fixed picture land in a painted area.
#include <array>
#include <cstdint>
#include <vector>

#include "tree/LazyTreesView.h"

enum class TLTButtonStyle : uint8_t { bsRectangle, bsTriangle };
using enum TLTButtonStyle;
enum class TLTButtonFillMode : uint8_t { fmTreeColor, fmWindowColor, fmShaded, fmTransparent };
using enum TLTButtonFillMode;
enum class TLTLineMode : uint8_t { lmNormal, lmBands };
using enum TLTLineMode;
// Which margins of a cell's content are asked for: the sums of both sides,
// or one pair.
enum class TLTCellContentMarginType : uint8_t { ccmtAllSides, ccmtTopLeftOnly, ccmtBottomRightOnly };
using enum TLTCellContentMarginType;

// Eight rows of an 8 x 8 monochrome brush, the low byte of each word used;
// a 0 bit paints the line colour, a 1 bit the gap colour.
using TLTLineStyleBits = std::array<uint16_t, 8>;
// Every other pixel (rows 0x55, 0xAA, ...).
TLTLineStyleBits DottedLineBits();
// Every pixel.
TLTLineStyleBits SolidLineBits();

// A row's line image as bands: a full-height line on each level's left
// edge, with the node's own level closed at the bottom. An expanded node
// with visible children keeps every level open.
TLineImage BandLineImage(const TLineImage& image, bool expandedWithVisibleChildren);

// One blit of a background picture: the target rectangle and the picture
// point copied to its top-left corner.
struct TLTBackgroundPiece {
  TTreeRect Target;
  TTreePoint Source;
  bool operator==(const TLTBackgroundPiece& o) const {
    return Target == o.Target && Source.X == o.Source.X && Source.Y == o.Source.Y;
  }
};
// The picture repeated over `r`: `offset` says where `r` lies in the tree's
// picture space, `pictureOffset` moves the picture. Empty for an empty
// picture or rectangle.
std::vector<TLTBackgroundPiece> TiledBackgroundPieces(const TTreeRect& r, TTreePoint offset, TTreeSize picture,
                                                      TTreePoint pictureOffset);
// The picture once at `pictureOffset` in window space; the part over `r`
// (which lies at `offset` in that space). False when they do not meet.
bool StaticBackgroundPiece(const TTreeRect& r, TTreePoint offset, TTreeSize picture, TTreePoint pictureOffset,
                           TLTBackgroundPiece& piece);
