#pragma once
// Where an offset range stands on screen: the rectangles ("blocks") it covers
// in the hex and text columns, row piece by row piece and section by
// section, and the rectangle lists whose unions are the filled and outlined
// areas of a selection. Painting, selection repaints and the outline of the
// highlighted range all draw from these.
#include <cstdint>
#include <vector>

#include "hexedit/XmHexEditLayout.h"
#include "hexedit/XmHexEditSections.h"
#include "hexedit/XmHexEditTypes.h"

struct TBlockRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool IsEmpty() const { return Left >= Right || Top >= Bottom; }
  bool operator==(const TBlockRect&) const = default;
};
using TRectArray = std::vector<TBlockRect>;

// One rectangle of rows that a range occupies: the whole rows of one
// section, or the partial first or last row of the range, or a folded
// section's label. A rectangle in a hidden column (or one scrolled out of
// view) is empty and lies left of the client area (Left = Right = -CharWidth).
struct TSectionBlock {
  TBlockRect HexRect;
  TBlockRect TextRect;
  int64_t FirstRow = 0;
  int64_t LastRow = 0;
  int64_t FirstOffset = 0;
  int64_t LastOffset = 0;  // inclusive
  int SectionNo = 0;       // 1 for the first section of a call, so blocks of different sections stay apart
};
using TSectionBlocks = std::vector<TSectionBlock>;

// The view the blocks are placed in.
struct TBlockView {
  const TXmHexEditLayout& Layout;
  const TStreamSections& Sections;
  int64_t TopRow = 0;
};

// The blocks of FirstOffset..LastOffset, walking the sections from FirstRow
// to LastRow: a folded section gives its label; an expanded one up to three
// blocks (RawRangeBlocks).
TSectionBlocks RangeBlocks(const TBlockView& view, int64_t firstRow, int64_t lastRow, int64_t firstOffset,
                           int64_t lastOffset);
// The part First..Last of one expanded section: a leading partial row (when
// it starts after column 0), the full rows, a trailing partial row (when it
// ends before the row's last column).
void RawRangeBlocks(const TBlockView& view, const TVisualSection& section, int64_t first, int64_t last, int sectionNo,
                    TSectionBlocks& blocks);

// The x where a folded section's label "first - last" starts.
int SectionLabelX(const TXmHexEditLayout& layout);
// The label's frame on its row: one pixel above the row to its bottom.
TBlockRect SectionLabelFrame(const TXmHexEditLayout& layout, int64_t topRow, int64_t row);

// HexRects (Text false) or TextRects of the blocks.
TRectArray BlockRects(const TSectionBlocks& blocks, bool text);
// Rectangles whose union is the blocks' area in one column: each inflated by
// Inflate, plus a bridge between consecutive ones where they overlap
// horizontally, so a range that ends mid-row and goes on in the next row is
// one connected shape. Empty rectangles are left out.
TRectArray BlocksRegionRects(const TSectionBlocks& blocks, bool text, int inflate);

// For the outline of a range cut at the painted rows: the range to outline
// instead (one row beyond each cut side), and at which sides a folded
// section cuts it, so the outline must run on beyond the client area.
struct TOutlineExtension {
  int64_t First = 0, Last = 0;
  bool StretchTop = false, StretchBottom = false;
};
TOutlineExtension OutlineExtension(const TStreamSections& sections, int bytesPerRow, int64_t dataSize, int64_t start,
                                   int64_t length, int64_t firstRow, int64_t lastRow, int64_t firstOffset,
                                   int64_t lastOffset);
// Moves the outer edges of the first (StretchTop) and last block's rectangle
// in the column without the caret out of the client area.
void StretchOutlineBlocks(TSectionBlocks& blocks, bool stretchTop, bool stretchBottom, TCaretRegion caretRegion,
                          const TXmHexEditLayout& layout);
