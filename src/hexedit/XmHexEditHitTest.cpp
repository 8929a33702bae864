/*
 * Turns a client point into a region and, where one applies, a column, row and nibble flag. Both
 * public functions go through Hit, which settles region and column from x, then the row from y,
 * and finally lets fold glyphs, collapsed sections and short rows override that result. With
 * clamping, x is measured against the caret's column alone, so a drag that leaves the column still
 * yields a position.
 */
#include "hexedit/XmHexEditHitTest.h"

#include <algorithm>

namespace {

enum class TMode { Cell, Boundary };

struct THit {
  THitRegion Region = hrNone;
  int64_t Column = 0;
  int64_t Row = 0;
  bool Nibble = false;  // low nibble (cell) or nibble zone (boundary)
};

// Column of a point inside the hex column, by cell or by nearest boundary.
void HexColumnAt(const TXmHexEditLayout& l, const THitTestState& state, int x, TMode mode, bool clamped,
                 bool plainRounding, THit& hit) {
  int remainder;
  hit.Column = l.HexXToColumn(x, remainder);
  // Scaled by 5 so that 0.6 and 1.6 character widths compare exactly in integers: with c = 10,
  // remainders 6 to 15 are the nibble zone and 16 onward belongs to the next byte.
  const int64_t c = l.CharWidth, w5 = 5 * static_cast<int64_t>(remainder);
  if (mode == TMode::Cell) {
    hit.Nibble = remainder >= c && remainder < 2 * c;
    return;
  }
  const bool inZone = w5 >= 3 * c && w5 < 8 * c;  // 0.6 c <= W < 1.6 c
  if (!clamped) {
    hit.Nibble = inZone;
    if (w5 >= 8 * c) ++hit.Column;
  } else if (!plainRounding && state.LowNibble) {
    // With the caret on a second digit the column advances only in a drag to the right of the
    // press point; otherwise it stays on the same byte, and DragTo compares this column with the
    // pressed one.
    hit.Nibble = inZone;
    if (state.MouseSelecting && x > state.MouseDownX && w5 >= 8 * c) ++hit.Column;
  } else if (remainder >= c) {
    ++hit.Column;
  }
}

int64_t TextColumnAt(const TXmHexEditLayout& l, int x, TMode mode) {
  const int64_t c = l.CharWidth;
  if (mode == TMode::Cell) return (x - l.TextLeft) / c + l.FirstTextByte();
  // Adding 0.375 of a width before dividing puts the switch to the next boundary at about 0.625 of
  // a cell: with c = 8, pixel 4 gives 7 / 8 = 0 and pixel 5 gives 8 / 8 = 1.
  int64_t rounded = RoundHalfEven(static_cast<double>(x - l.TextLeft) + 0.375 * static_cast<double>(c));
  return rounded / c + l.FirstTextByte();
}

THit Hit(const TXmHexEditLayout& l, const TStreamSections& sections, const THitTestState& state, int x, int y,
         bool clamp, TMode mode, bool plainRounding) {
  THit hit;
  bool foldCandidate = false;
  if (clamp) {
    if (state.CaretRegion == crHex) {
      hit.Region = hrHex;
      if (x < l.HexLeft) hit.Column = 0;
      else if (x > l.HexRight) hit.Column = l.BytesPerRow;
      else HexColumnAt(l, state, x, mode, true, plainRounding, hit);
    } else {
      hit.Region = hrText;
      if (x < l.TextLeft) hit.Column = 0;
      else if (x > l.TextRight) hit.Column = l.BytesPerRow;
      else hit.Column = TextColumnAt(l, x, mode);
    }
  } else if (x >= 0 && x < l.OffsetLeft) {
    hit.Region = hrBorder;
  } else if (x >= l.OffsetLeft && x < l.OffsetRight) {
    hit.Region = hrOffsetArea;
    hit.Column = x / l.CharWidth;
  } else if (x >= l.FoldLeft && x < l.FoldRight && sections.Count() >= 2) {
    hit.Region = hrFoldGlyph;
    foldCandidate = true;
  } else if (x >= l.OffsetRight && x < l.HexLeft) {
    hit.Region = hrGap;
  } else if (l.HexLeft < l.HexRight && x >= l.HexLeft && x <= l.HexRight) {
    hit.Region = hrHex;
    HexColumnAt(l, state, x, mode, false, plainRounding, hit);
  } else if (x >= l.HexRight && x < l.TextLeft) {
    hit.Region = hrColumnGap;
  } else if (l.TextLeft < l.TextRight && x >= l.TextLeft && x <= l.TextRight) {
    hit.Region = hrText;
    hit.Column = TextColumnAt(l, x, mode);
  } else if (l.TextLeft < l.TextRight && x > l.TextRight && x < l.ClientWidth) {
    hit.Region = hrBeyondText;
  } else {
    hit.Region = hrNone;
  }

  // Rows; above the rows the horizontal result gives way.
  if (!clamp && y < l.RowsTop) {
    hit.Region = y < l.HeaderTop ? hrBorder : y < l.HeaderBottom ? hrOffsetArea : hrGap;
    hit.Column = hit.Row = 0;
    hit.Nibble = false;
    return hit;
  }
  const int64_t lastRow = std::max<int64_t>(sections.RowCount() - 1, 0);
  hit.Row = std::clamp<int64_t>(state.TopRow + (y - l.RowsTop) / l.LineHeight, 0, lastRow);

  if (foldCandidate) {
    const int64_t glyphTop =
        l.RowsTop + (hit.Row - state.TopRow) * l.LineHeight + (l.LineHeight - TXmHexEditLayout::FoldGlyphSize) / 2;
    // The row was clamped, so a point below the last row is tied to that row; the y check rejects
    // it.
    if (!(sections.IsSectionFirstRow(hit.Row) && y >= glyphTop && y < glyphTop + TXmHexEditLayout::FoldGlyphSize)) {
      hit.Region = hrGap;
      hit.Row = 0;
    }
    hit.Column = 0;
    return hit;
  }

  int headerWidth = 0;
  const bool dataArea = clamp || hit.Region == hrHex || hit.Region == hrText || hit.Region == hrColumnGap ||
                        hit.Region == hrBeyondText || (hit.Region == hrNone && x >= l.DataLeft);
  if (dataArea && sections.IsRowCollapsed(hit.Row, &headerWidth)) {
    const bool onLabel = x >= l.DataLeft && x < l.DataLeft + headerWidth;
    // A clamped boundary query reports the label across the whole row, because DragTo ignores
    // hrSectionHeader and the selection would stall over a collapsed section.
    hit.Region = (onLabel || (clamp && mode == TMode::Boundary)) ? hrSectionLabel : hrSectionHeader;
    hit.Column = x > l.DataLeft + headerWidth / 2 ? 1 : 0;
    hit.Nibble = false;
    return hit;
  }

  if (hit.Region == hrHex || hit.Region == hrText) {
    if (sections.SectionsEmpty()) {
      hit.Column = hit.Row = 0;
      hit.Nibble = false;
    } else {
      // One past the last byte stays allowed as the end boundary: a row whose last column is 4
      // accepts 0 to 5.
      hit.Column = std::clamp<int64_t>(hit.Column, 0, sections.LastColumnInRow(hit.Row) + 1);
    }
  }
  return hit;
}

}  // namespace

THitRegion HitTest(const TXmHexEditLayout& layout, const TStreamSections& sections, const THitTestState& state,
                   int x, int y, int64_t& column, int64_t& row, bool& onLowNibble, bool clampToActiveColumn) {
  // The final false has no effect, since cell mode returns before the rounding choice is read.
  THit hit = Hit(layout, sections, state, x, y, clampToActiveColumn, TMode::Cell, false);
  column = hit.Column;
  row = hit.Row;
  onLowNibble = hit.Nibble;
  return hit.Region;
}

THitRegion HitTestBoundary(const TXmHexEditLayout& layout, const TStreamSections& sections,
                           const THitTestState& state, int x, int y, int64_t& column, int64_t& row,
                           bool& inNibbleZone, bool clampToActiveColumn, bool plainRounding) {
  THit hit = Hit(layout, sections, state, x, y, clampToActiveColumn, TMode::Boundary, plainRounding);
  column = hit.Column;
  row = hit.Row;
  inNibbleZone = hit.Nibble;
  return hit.Region;
}
