/*
 * Turns a range of byte offsets into pixel rectangles for the hex and text columns, and those into
 * the rectangle list of a fill or outline region. RangeBlocks walks the sections and hands
 * expanded ones to RawRangeBlocks, which cuts the range into at most three blocks and lets
 * AddBlock compute their pixels. OutlineExtension works on offsets and rows before blocks are
 * built, while StretchOutlineBlocks adjusts finished blocks. No state is kept between calls;
 * scroll position and geometry come in through the view and layout arguments.
 */
#include "hexedit/XmHexEditBlocks.h"

#include <algorithm>

namespace {

// Far enough outside any client area, small enough for the platform's regions.
constexpr int64_t kFar = 1 << 28;

// Clamps while still in 64 bits, since a row far from the top row would overflow int: 20,000,000
// rows of 16 pixels give 320,000,000, cut to 268,435,456.
int ClampCoord(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kFar, kFar)); }

// A zero-width rectangle left of the client area. It keeps the row's top and bottom, so a block
// carries a rectangle for both columns even when one is not shown.
TBlockRect Hidden(const TXmHexEditLayout& l, int top, int bottom) { return {-l.CharWidth, top, -l.CharWidth, bottom}; }

// Rectangles of the byte columns C0..C1 over the rows R0..R1.
void AddBlock(const TBlockView& v, int64_t r0, int64_t r1, int64_t c0, int64_t c1, int64_t first, int64_t last,
              int sectionNo, TSectionBlocks& blocks) {
  const TXmHexEditLayout& l = v.Layout;
  const int top = ClampCoord(l.RowsTop + (r0 - v.TopRow) * l.LineHeight);
  // Bottom is exclusive, hence r1 + 1: a block with r0 equal to r1 is one line high.
  const int bottom = ClampCoord(l.RowsTop + (r1 + 1 - v.TopRow) * l.LineHeight);
  TSectionBlock b;
  b.FirstRow = r0;
  b.LastRow = r1;
  b.FirstOffset = first;
  b.LastOffset = last;
  b.SectionNo = sectionNo;
  const int64_t leftCol = l.In.LeftCol;
  if (l.In.VisibleColumns != vcText && leftCol < l.BytesPerRow && c1 >= leftCol)
    b.HexRect = {l.HexColumnX(std::max(c0, leftCol), 0), top, l.HexColumnX(c1, 2), bottom};
  else
    b.HexRect = Hidden(l, top, bottom);
  const int64_t firstText = l.FirstTextByte();
  // Columns scrolled out on the left are cut off. With firstText 4, columns 2..6 start at TextLeft
  // and end three characters further right.
  if (l.In.VisibleColumns != vcHex && c1 >= firstText)
    b.TextRect = {ClampCoord(l.TextLeft + (std::max(c0, firstText) - firstText) * l.CharWidth), top,
                  ClampCoord(l.TextLeft + (c1 + 1 - firstText) * l.CharWidth), bottom};
  else
    b.TextRect = Hidden(l, top, bottom);
  blocks.push_back(b);
}

}  // namespace

int SectionLabelX(const TXmHexEditLayout& l) {
  if (l.In.VisibleColumns != vcText) return l.HexColumnX(0, 0);
  return ClampCoord(l.DataLeft - static_cast<int64_t>(l.In.LeftCol) * l.CharWidth);
}

// The frame starts one pixel above the row and grows with the offset digits: 8 digits at a
// character width of 10 make it 19 * 10 + 4 = 194 pixels wide.
TBlockRect SectionLabelFrame(const TXmHexEditLayout& l, int64_t topRow, int64_t row) {
  const int x = SectionLabelX(l);
  const int y = ClampCoord(l.RowsTop + (row - topRow) * l.LineHeight);
  return {x, y - 1, x + (2 * l.OffsetDigits + 3) * l.CharWidth + 4, y + l.LineHeight};
}

// Needs first and last inside the section. With 16 bytes per row and a section starting at 0, the
// range 5..40 becomes 5..15, 16..31 and 32..40.
void RawRangeBlocks(const TBlockView& v, const TVisualSection& section, int64_t first, int64_t last, int sectionNo,
                    TSectionBlocks& blocks) {
  const int64_t bpr = v.Layout.BytesPerRow, start = section.GetStartOffset();
  if (bpr <= 0 || last < first) return;
  // Columns count from the section's start, not from offset 0, so a section starting at 100 has
  // byte 100 in column 0.
  int64_t rowA = section.GetFirstRow() + (first - start) / bpr, colA = (first - start) % bpr;
  const int64_t rowB = section.GetFirstRow() + (last - start) / bpr, colB = (last - start) % bpr;
  auto rowOffset = [&](int64_t row) { return start + (row - section.GetFirstRow()) * bpr; };
  if (colA > 0) {
    const int64_t end = rowA == rowB ? colB : bpr - 1;
    AddBlock(v, rowA, rowA, colA, end, first, rowOffset(rowA) + end, sectionNo, blocks);
    if (rowA == rowB) return;
    ++rowA;
  }
  // The last row is a block of its own when it ends before the row's last
  // column (also the short last row of a section), so the rest of that row
  // is not taken for part of the range.
  const bool trailing = colB < bpr - 1;
  const int64_t fullLast = trailing ? rowB - 1 : rowB;
  // No full rows may remain: for 5..20 the first block ends row 0, and row 1 is the trailing one,
  // so fullLast is 0 and rowA 1.
  if (fullLast >= rowA)
    AddBlock(v, rowA, fullLast, 0, bpr - 1, rowOffset(rowA), trailing ? rowOffset(fullLast) + bpr - 1 : last,
             sectionNo, blocks);
  if (trailing) AddBlock(v, rowB, rowB, 0, colB, rowOffset(rowB), last, sectionNo, blocks);
}

// The rows choose which sections are visited; the offsets alone limit the bytes within them. A
// block can therefore reach beyond firstRow..lastRow unless the caller's offsets match those rows.
TSectionBlocks RangeBlocks(const TBlockView& v, int64_t firstRow, int64_t lastRow, int64_t firstOffset,
                           int64_t lastOffset) {
  TSectionBlocks blocks;
  if (lastOffset < firstOffset) return blocks;
  const TXmHexEditLayout& l = v.Layout;
  int sectionNo = 0;
  int64_t row = std::max<int64_t>(firstRow, 0);
  while (row <= lastRow) {
    int index;
    if (!v.Sections.FindSectionByRow(row, index)) break;
    const TVisualSection& s = *v.Sections.GetItem(index);
    const int64_t sStart = s.GetStartOffset(), sLast = sStart + s.GetSize() - 1;
    const int64_t a = std::max(firstOffset, sStart), b = std::min(lastOffset, sLast);
    // Empty sections and those outside the range take no number, so sectionNo counts from 1 over
    // the sections that yield blocks.
    if (s.GetSize() > 0 && a <= b) {
      ++sectionNo;
      // A collapsed section has no byte cells to mark, so its label stands in for whatever part of
      // the range it holds.
      if (s.GetCollapsed()) {
        const int top = ClampCoord(l.RowsTop + (s.GetFirstRow() - v.TopRow) * l.LineHeight);
        const int x = SectionLabelX(l);
        const TBlockRect label{x, top, x + s.GetHeaderWidth(), top + l.LineHeight};
        TSectionBlock block;
        block.FirstRow = block.LastRow = s.GetFirstRow();
        block.FirstOffset = a;
        block.LastOffset = std::min(a + s.GetSize() - 1, sLast);
        block.SectionNo = sectionNo;
        const bool inText = l.In.VisibleColumns == vcText;
        block.HexRect = inText ? Hidden(l, label.Top, label.Bottom) : label;
        block.TextRect = inText ? label : Hidden(l, label.Top, label.Bottom);
        blocks.push_back(block);
      } else {
        RawRangeBlocks(v, s, a, b, sectionNo, blocks);
      }
    }
    const int64_t next = s.GetFirstRow() + s.GetRowCount();
    // Without progress to a later row the loop would never end.
    if (next <= row) break;
    row = next;
  }
  return blocks;
}

TRectArray BlockRects(const TSectionBlocks& blocks, bool text) {
  TRectArray rects;
  rects.reserve(blocks.size());
  for (const TSectionBlock& b : blocks) rects.push_back(text ? b.TextRect : b.HexRect);
  return rects;
}

// Negative inflate shrinks the rectangles. The result is not parallel to the blocks: empty ones
// are dropped and bridges follow at the end.
TRectArray BlocksRegionRects(const TSectionBlocks& blocks, bool text, int inflate) {
  TRectArray rects = BlockRects(blocks, text);
  std::vector<bool> empty(rects.size());
  for (size_t i = 0; i < rects.size(); ++i) {
    // Tested before inflating, because a hidden zero-width rectangle would gain width and show up;
    // tested again afterwards, because shrinking can use a rectangle up.
    empty[i] = rects[i].IsEmpty();
    rects[i] = {rects[i].Left - inflate, rects[i].Top - inflate, rects[i].Right + inflate, rects[i].Bottom + inflate};
    empty[i] = empty[i] || rects[i].IsEmpty();
  }
  TRectArray out;
  for (size_t i = 0; i < rects.size(); ++i)
    if (!empty[i]) out.push_back(rects[i]);
  for (size_t i = 0; i + 1 < rects.size(); ++i) {
    if (empty[i] || empty[i + 1]) continue;
    const TBlockRect& a = rects[i];
    const TBlockRect& b = rects[i + 1];
    // Shrinking pulls touching blocks apart: with inflate -1, rows 0..16 and 16..32 become 1..15
    // and 17..31. The bridge fills 15..17 where both overlap horizontally, keeping the region in
    // one piece.
    const TBlockRect bridge{std::max(a.Left, b.Left), a.Bottom, std::min(a.Right, b.Right), b.Top};
    if (!bridge.IsEmpty()) out.push_back(bridge);
  }
  return out;
}

// Widens the drawn offsets by up to one row on either side where the selection goes on, so the
// outline gets no false edge at the border of the drawn part. With 16 bytes per row in one
// section, selection 5..100 and drawn rows 2..3 (32..63), the result is 16..79.
TOutlineExtension OutlineExtension(const TStreamSections& sections, int bytesPerRow, int64_t dataSize, int64_t start,
                                   int64_t length, int64_t firstRow, int64_t lastRow, int64_t firstOffset,
                                   int64_t lastOffset) {
  TOutlineExtension e{firstOffset, lastOffset, false, false};
  const int64_t end = start + length - 1;
  if (start < firstOffset && firstRow > 0) {
    // A collapsed neighbour is not entered by offset; the flag asks for the block's edge to be
    // moved instead.
    if (sections.IsRowCollapsed(firstRow - 1))
      e.StretchTop = true;
    else
      e.First = sections.OffsetToRow(start) == firstRow - 1 ? start : sections.RowToOffset(firstRow - 1);
  }
  if (end > lastOffset && lastRow + 1 < sections.RowCount()) {
    if (sections.IsRowCollapsed(lastRow + 1))
      e.StretchBottom = true;
    else
      e.Last = sections.OffsetToRow(end) == lastRow + 1
                   ? end
                   : std::min(sections.RowToOffset(lastRow + 1) + bytesPerRow, dataSize) - 1;
  }
  return e;
}

// Expects blocks from top to bottom, as the first and last are changed. The rectangle moved is
// that of the column without the caret, and its edge lands a full line outside the client area.
void StretchOutlineBlocks(TSectionBlocks& blocks, bool stretchTop, bool stretchBottom, TCaretRegion caretRegion,
                          const TXmHexEditLayout& layout) {
  if (blocks.empty()) return;
  auto rect = [caretRegion](TSectionBlock& b) -> TBlockRect& {
    return caretRegion == crText ? b.HexRect : b.TextRect;
  };
  if (stretchTop) rect(blocks.front()).Top = -layout.LineHeight;
  if (stretchBottom) rect(blocks.back()).Bottom = layout.ClientHeight + layout.LineHeight;
}
