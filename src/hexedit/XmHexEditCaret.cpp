/*
 * Converts between caret cells, data offsets and pixels, and turns a requested length into a
 * selection inside the data. The functions keep no state: rows and offsets come from the sections,
 * pixel positions from the layout, and the caller stores the results. A cell's column may be one
 * past the row's last byte, so two cells can show the same offset at a row boundary;
 * CaretCellOfOffset chooses between them.
 */
#include "hexedit/XmHexEditCaret.h"

#include <algorithm>
#include <cstdint>

TCaretCell ClampCaretCell(const TStreamSections& sections, TCaretCell cell, bool& lowNibble) {
  if (sections.SectionsEmpty()) {
    lowNibble = false;
    return {};
  }
  const int64_t lastRow = std::max<int64_t>(sections.RowCount() - 1, 0);
  // The row is settled first because the column limit depends on it.
  if (cell.Row > lastRow) {
    cell.Row = lastRow;
    cell.Column = sections.LastColumnInRow(lastRow) + 1;
    lowNibble = false;
  }
  if (cell.Row < 0) cell.Row = 0;
  const int64_t lastColumn = sections.LastColumnInRow(cell.Row) + 1;
  if (cell.Column > lastColumn) {
    cell.Column = lastColumn;
    lowNibble = false;
  }
  if (cell.Column < 0) cell.Column = 0;
  return cell;
}

int64_t CellOffset(const TStreamSections& sections, TCaretCell cell) {
  // A folded section takes one row, so column 1 reads the start of the next row: the offset after
  // the section.
  if (sections.IsRowCollapsed(cell.Row)) return sections.RowToOffset(cell.Row + cell.Column);
  int64_t rowOffset = sections.RowToOffset(cell.Row);
  return rowOffset < 0 ? -1 : rowOffset + cell.Column;
}

TCaretPixels CaretPixels(const TXmHexEditLayout& l, const TStreamSections& sections, TCaretCell cell,
                         bool lowNibble, bool forwardSelection, int64_t topRow) {
  TCaretPixels p;
  const int c = l.CharWidth;
  int headerWidth = 0;
  if (sections.IsRowCollapsed(cell.Row, &headerWidth)) {
    p.OnHeader = true;
    p.HexX = p.TextX = cell.Column == 0 ? l.DataLeft : l.DataLeft + headerWidth;
  } else {
    const int64_t afterLast = sections.LastColumnInRow(cell.Row) + 1;
    int hexX;
    // The low nibble wins over the trailing position. In a forward selection, column 3 is drawn
    // behind byte 2, not before byte 3.
    if (lowNibble) hexX = l.HexColumnX(cell.Column, 1);
    else if ((forwardSelection && cell.Column > 0) || (cell.Column == afterLast && cell.Column > 0))
      hexX = l.HexColumnX(cell.Column - 1, 2);  // trails the byte before
    else hexX = l.HexColumnX(cell.Column, 0);
    if (hexX < l.HexLeft) hexX = -2 * c;
    else if (hexX > l.HexRight) hexX = l.ClientWidth + 2 * c;
    p.HexX = hexX;

    int64_t textX = (cell.Column - l.FirstTextByte()) * c + l.TextLeft;
    if (textX < l.TextLeft) textX = -2 * c;
    else if (textX > l.TextRight) textX = l.ClientWidth + 2 * c;
    p.TextX = static_cast<int>(textX);
  }
  // Parked while still 64 bits wide, since a far-off row may give a y that no int holds.
  int64_t y = (cell.Row - topRow) * l.LineHeight + l.RowsTop;
  if (y < l.RowsTop) y = -l.LineHeight;
  else if (y >= l.ClientHeight) y = l.ClientHeight + l.LineHeight;
  p.Y = static_cast<int>(y);
  return p;
}

THitRegion GetCellPositionInColumn(const TXmHexEditLayout& l, int64_t column, int64_t row, TCaretRegion region,
                                   int64_t topRow, int& x, int& y) {
  y = static_cast<int>(std::clamp<int64_t>((row - topRow) * l.LineHeight + l.RowsTop, INT32_MIN, INT32_MAX));
  if (region == crHex) {
    x = l.HexColumnX(column, 0);
    return hrHex;
  }
  if (l.In.VisibleColumns != vcHex)
    x = static_cast<int>(std::clamp<int64_t>((column - l.FirstTextByte()) * l.CharWidth + l.TextLeft, INT32_MIN,
                                             INT32_MAX));
  return hrText;
}

TSelectionRange SelectionForLength(int64_t selStart, int64_t selAnchor, int64_t value, bool extending,
                                   int64_t dataSize) {
  TSelectionRange r;
  if (extending) {
    const int64_t a = selAnchor;
    if (value >= 1) {
      r.Start = a;
      r.Length = std::min(value, dataSize - a);
    } else if (value < 0) {
      // With the anchor at 10, -4 selects 6..9, while -15 stops at 0 with length 10.
      if (-value > a) {
        r.Start = 0;
        r.Length = a;
      } else {
        r.Start = a + value;
        r.Length = -value;
      }
    } else {
      r.Start = selStart;
      r.Length = 0;
    }
  } else {
    r.Start = selStart;
    r.Length = value;
  }
  // Start is limited first, as the room left for Length depends on it.
  r.Start = std::clamp<int64_t>(r.Start, 0, std::max<int64_t>(dataSize, 0));
  r.Length = std::clamp<int64_t>(r.Length, 0, std::max<int64_t>(dataSize - r.Start, 0));
  return r;
}

TCaretCell CaretCellOfOffset(const TStreamSections& sections, int64_t offset, bool afterRowEnd,
                             const TCaretCell* oldCell) {
  if (sections.SectionsEmpty()) return {};
  // With 16 bytes per row, offset 32 is column 16 of row 1 and also column 0 of row 2; keeping the
  // old cell stops the caret from jumping between them. Its bounds are tested before CellOffset
  // looks it up.
  if (oldCell && oldCell->Row >= 0 && oldCell->Row < sections.RowCount() && oldCell->Column >= 0 &&
      oldCell->Column <= sections.LastColumnInRow(oldCell->Row) + 1 && CellOffset(sections, *oldCell) == offset)
    return *oldCell;
  TCaretCell cell{sections.OffsetToColumn(offset), sections.OffsetToRow(offset)};
  if (cell.Row < 0) return {};
  // An offset past the last row is shown behind that row's last byte. Row 0 has no row before it
  // to move to.
  if (cell.Row > 0 && (cell.Row >= sections.RowCount() || (afterRowEnd && cell.Column == 0))) {
    cell.Row -= 1;
    cell.Column = sections.LastColumnInRow(cell.Row) + 1;
  }
  return cell;
}
