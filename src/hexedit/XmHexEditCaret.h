#pragma once
// The arithmetic of the caret and the selection: clamping a caret cell,
// the offset a cell denotes, where the caret and its counterpart are drawn,
// the selection a length request gives, and the cell that shows an offset.
// TXmHexEdit keeps the state and performs the effects (system caret,
// repaints, status reports).
#include <cstdint>

#include "hexedit/XmHexEditLayout.h"
#include "hexedit/XmHexEditSections.h"

struct TCaretCell {
  int64_t Column = 0;
  int64_t Row = 0;
  bool operator==(const TCaretCell&) const = default;
};

// The cell limited to the data: rows to 0..RowCount - 1 (a row beyond the
// end takes the end of the last row), columns to 0..last column + 1; empty
// data gives (0, 0). LowNibble is cleared where the cell had to move back.
TCaretCell ClampCaretCell(const TStreamSections& sections, TCaretCell cell, bool& lowNibble);

// Offset of a cell: the row's first offset plus the column; on a folded
// header row column 1 means the offset after the section.
int64_t CellOffset(const TStreamSections& sections, TCaretCell cell);

// Where the caret of a cell stands in both columns, parked outside the
// client area when off screen.
struct TCaretPixels {
  int HexX = 0;
  int TextX = 0;
  int Y = 0;
  bool OnHeader = false;  // a folded header row: HexX and TextX are the label's edge
};
TCaretPixels CaretPixels(const TXmHexEditLayout& layout, const TStreamSections& sections, TCaretCell cell,
                         bool lowNibble, bool forwardSelection, int64_t topRow);

// Left edge of a cell in one column. The text x is not set (and hrText still
// returned) while the text column is hidden.
THitRegion GetCellPositionInColumn(const TXmHexEditLayout& layout, int64_t column, int64_t row,
                                   TCaretRegion region, int64_t topRow, int& x, int& y);

// The selection a length request makes. While extending, the length counts
// from the anchor (negative: backwards); otherwise from SelStart.
struct TSelectionRange {
  int64_t Start = 0;
  int64_t Length = 0;
};
TSelectionRange SelectionForLength(int64_t selStart, int64_t selAnchor, int64_t value, bool extending,
                                   int64_t dataSize);

// The caret cell that shows an offset. AfterRowEnd puts an offset at a row
// start after the end of the previous row, as the end of a forward
// selection is shown. An old cell that still denotes the offset is kept.
TCaretCell CaretCellOfOffset(const TStreamSections& sections, int64_t offset, bool afterRowEnd,
                             const TCaretCell* oldCell = nullptr);
