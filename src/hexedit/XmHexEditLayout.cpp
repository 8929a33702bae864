/*
 * Turns the font cell, window size and row settings into pixel positions, then answers questions
 * about them in both directions: byte column to x, and x to byte column. The geometry is computed
 * once per relayout and kept in members, so the query methods only read that stored state and are
 * right only after a relayout. LeftCol is one horizontal scroll position shared by both columns:
 * it first scrolls hex bytes away, then text characters. Scroll targets are returned unclamped,
 * and separate clamp methods bring them into range.
 */
#include "hexedit/XmHexEditLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "hexedit/XmHexEditText.h"

namespace {

// Sizes the offset column for the largest offset, dataSize - 1, with a minimum of 8 digits.
// 4294967297 bytes end at offset 0x100000000, which takes 9 hex digits. The early return also
// keeps a size of 0 from wrapping to a huge unsigned offset.
int OffsetDigitsFor(int64_t dataSize, TOffsetBase base) {
  if (dataSize < 2) return 8;
  uint64_t last = static_cast<uint64_t>(dataSize - 1);
  int n = base == obHex ? DigitCountHex(last) : base == obDec ? DigitCountDec(last) : DigitCountOct(last);
  return std::max(n, 8);
}

// Saturates instead of wrapping: scroll distances multiplied by the character width are computed
// in 64 bits and can leave the int range.
int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

// Each step uses members set by the steps before it, so the order matters. Comparisons with the
// last relayout read prev_, which is overwritten only at the end.
TLayoutUpdate TXmHexEditLayout::Update(const TLayoutInput& input) {
  TLayoutUpdate result;
  In = input;
  // The corrected size goes into In, because Group() reads it from there and later divisions
  // depend on it.
  if (In.ByteGroupSize < MinByteGroupSize || In.ByteGroupSize > MaxByteGroupSize) In.ByteGroupSize = 1;
  const int g = In.ByteGroupSize;
  // Saved before RowBitmapWidth is recomputed, so that growth can be detected below.
  const int oldRowBitmapWidth = RowBitmapWidth;

  // Character cell; a font without width or height still gets one pixel, so
  // that no division below can fail.
  CharWidth = std::max(1, input.CharWidth);
  LineHeight = std::max(1, input.FontLineHeight + input.ExtraLineSpacing);
  CellWidth = CharWidth;
  const int c = CharWidth;

  OffsetDigits = OffsetDigitsFor(In.DataSize, In.OffsetBase);

  // Horizontal frame.
  OffsetGap = 2 * c;
  ColumnGap = In.VisibleColumns == vcHexAndText ? 2 * c : 0;
  HeaderGap = c / 2 + 2;
  OffsetLeft = 2 * c;
  OffsetRight = OffsetLeft + OffsetDigits * c;
  DataLeft = OffsetRight + OffsetGap;
  ClientWidth = In.ClientWidth;

  // With 8-pixel characters and a client width of 800, (800 - 16) / 8 gives 98 cells; 8 offset
  // digits and a gap of 2 leave 88 in AvailChars. A narrow window can make AvailChars negative.
  CellsAcross = (ClientWidth - OffsetLeft) / c;
  AvailChars = CellsAcross - OffsetDigits - OffsetGap / c;

  // Bytes that fit into a row.
  int fitted;
  // With both columns, a group costs 2g hex digits, one blank and g text characters. The + 1 is
  // there because the last group needs no blank. For 88 characters and g = 1, (88 + 1 - 2) / 4
  // gives 21 bytes, which use 62 + 2 + 21 = 85 characters; 22 bytes would need 89.
  switch (In.VisibleColumns) {
    case vcHexAndText: fitted = ((AvailChars + 1 - ColumnGap / c) / (3 * g + 1)) * g; break;
    case vcText: fitted = AvailChars; break;
    default: fitted = ((AvailChars + 1) / (2 * g + 1)) * g; break;
  }
  // A window too narrow for one group still gets one, so a row is never empty.
  if (fitted < 1) fitted = g;
  // The row width type ends at 4096: a very wide window keeps the most whole
  // groups that fit under that limit.
  fitted = std::min(fitted, (MaxBytesPerRow / g) * g);
  FittedBytesPerRow = fitted;
  int bpr = In.FitRows ? fitted : std::clamp(In.BytesPerRow, MinBytesPerRow, MaxBytesPerRow);
  // Rounds down to whole groups but keeps at least one: with groups of 4, 10 becomes 8 and 3
  // becomes 4.
  bpr = std::max(1, bpr / g) * g;
  BytesPerRow = bpr;

  // Characters per row.
  if (HexShown()) {
    HexCharsPerRow = (bpr / g) * (2 * g + 1) - 1;
    if (bpr % g != 0) HexCharsPerRow += (bpr % g) * 2 + 1;
  } else {
    HexCharsPerRow = 0;
  }
  TextCharsPerRow = TextShown() ? bpr : 0;

  // Row bitmap and spacing array.
  RowBitmapWidth = std::min(std::max(TextCharsPerRow, HexCharsPerRow) * c + ColumnGap, ClientWidth);
  const bool cellChanged = c != prev_.CharWidth || LineHeight != prev_.LineHeight;
  // A row that only gets narrower asks for no resize and keeps the previous SpacingLength.
  if (RowBitmapWidth > oldRowBitmapWidth || cellChanged) {
    result.RowBitmapResize = true;
    SpacingLength = std::max(RowBitmapWidth, 0) / c + 2;
  }
  // A changed character width rewrites the whole array, since the old entries would still hold the
  // old width.
  if (static_cast<int>(Spacing.size()) < SpacingLength || c != prev_.CharWidth)
    Spacing.assign(static_cast<size_t>(std::max(SpacingLength, 0)), c);

  // Columns.
  const int64_t L = In.LeftCol;
  if (HexShown()) {
    HexLeft = DataLeft;
    // Counts hex characters scrolled off to the left. With g = 2 and L = 5, two groups take 10 and
    // one more byte takes 2, so 12. From L = bpr on, the count is at least the hex width plus the
    // gap, so with both columns shown HexRight falls left of HexLeft and the branch below runs.
    int64_t hidden = L < bpr ? (L / g) * (2 * g + 1) + (L % g) * 2
                             : static_cast<int64_t>(bpr) * (2 * g + 1) - 1 + ColumnGap / c;
    HexRight = ClampToInt(HexLeft + (HexCharsPerRow - hidden) * c);
    if (HexRight < HexLeft) {
      HexRight = HexLeft;
      TextLeft = DataLeft;
      // Only the part of L beyond bpr scrolls the text: with bpr = 16 and L = 20, 16 - 20 + 16
      // leaves 12 characters.
      TextRight = ClampToInt(TextLeft + (TextCharsPerRow - L + bpr) * c);
    } else {
      TextLeft = HexRight + ColumnGap;
      TextRight = TextLeft + TextCharsPerRow * c;
    }
  } else {
    HexLeft = HexRight = TextLeft = DataLeft;
    TextRight = ClampToInt(TextLeft + (TextCharsPerRow - L) * c);
  }

  // Vertical frame.
  HeaderTop = HeaderGap;
  HeaderBottom = HeaderTop + LineHeight;
  RowsTop = HeaderBottom + HeaderGap;
  ClientHeight = In.ClientHeight;
  // Clipping must come after TextLeft was derived from the full HexRight, or a text column beyond
  // the window edge would be pulled into view. The outer max keeps widths from going negative.
  HexRight = std::max(std::min(HexRight, ClientWidth), HexLeft);
  TextRight = std::max(std::min(TextRight, ClientWidth), TextLeft);

  // Fold glyph left of the data, centred in the first data row.
  FoldLeft = DataLeft - FoldGlyphSize - 4;
  FoldRight = FoldLeft + FoldGlyphSize;
  FoldTop = RowsTop + (LineHeight - FoldGlyphSize) / 2;
  FoldBottom = FoldTop + FoldGlyphSize;

  // Rows.
  FullyVisibleRows = (ClientHeight - RowsTop) / LineHeight;
  VisibleRows = static_cast<int>(CeilDiv(ClientHeight - RowsTop, LineHeight));

  // Visible cells.
  if (HexLeft < HexRight) {
    GroupWidth = (2 * g + 1) * c;
    // One character is added because the last group has no trailing blank. With g = 2, c = 8 and a
    // 100-pixel column, w = 108 holds two 40-pixel groups, or 4 bytes. The r below is 28 - 8 = 20,
    // which adds one full byte and a second, partly visible one: 5 and 6.
    int w = HexRight - HexLeft + c;
    FullyVisibleHexBytes = PartlyVisibleHexBytes = (w / GroupWidth) * g;
    int r = w % GroupWidth - c;
    if (r > 0) {
      FullyVisibleHexBytes += r / (2 * c);
      PartlyVisibleHexBytes += static_cast<int>(CeilDiv(r, 2 * c));
    }
  } else {
    GroupWidth = 1;
    FullyVisibleHexBytes = PartlyVisibleHexBytes = 0;
  }
  FullyVisibleTextChars = (TextRight - TextLeft) / c;
  PartlyVisibleTextChars = static_cast<int>(CeilDiv(TextRight - TextLeft, c));
  switch (In.VisibleColumns) {
    case vcHexAndText: VisibleByteColumns = std::min(FullyVisibleHexBytes, FullyVisibleTextChars); break;
    case vcHex: VisibleByteColumns = FullyVisibleHexBytes; break;
    case vcText: VisibleByteColumns = FullyVisibleTextChars; break;
  }

  // What changed.
  result.BytesPerRowChanged = bpr != prev_.BytesPerRow || In.RowWidthSet;
  if (result.BytesPerRowChanged) result.Changes |= lcBytesPerRow;
  if (c != prev_.CharWidth) result.Changes |= lcCharWidth;
  if (LineHeight != prev_.LineHeight) result.Changes |= lcLineHeight;
  result.CharCellChanged = cellChanged;

  // Held back until CompleteUpdate, because the row count and end column also decide whether the
  // view changed.
  pendingViewChange_ = cellChanged || result.BytesPerRowChanged || AvailChars != prev_.AvailChars ||
                       FullyVisibleRows != prev_.FullyVisibleRows || HexCharsPerRow != prev_.HexChars ||
                       TextCharsPerRow != prev_.TextChars;
  prev_.BytesPerRow = bpr;
  prev_.GroupSize = g;
  prev_.CharWidth = c;
  prev_.LineHeight = LineHeight;
  prev_.AvailChars = AvailChars;
  prev_.FullyVisibleRows = FullyVisibleRows;
  prev_.TextChars = TextCharsPerRow;
  prev_.HexChars = HexCharsPerRow;
  prev_.RowBitmapWidth = RowBitmapWidth;
  prev_.VisibleColumns = In.VisibleColumns;
  return result;
}

// Merges the pending result of Update with its own two comparisons, then clears it, so a change is
// reported once.
bool TXmHexEditLayout::CompleteUpdate(int64_t rowCount, int64_t endColumn) {
  RowCount = rowCount;
  EndColumn = endColumn;
  bool changed = pendingViewChange_ || rowCount != prev_.RowCount || endColumn != prev_.EndColumn;
  prev_.RowCount = rowCount;
  prev_.EndColumn = endColumn;
  pendingViewChange_ = false;
  return changed;
}

// Measures from the start of the group that contains LeftCol, then takes off the bytes of that
// group already scrolled away. With g = 2, c = 8 and L = 3, column 4 gives h = 1, b = 0 and x =
// HexLeft + 40 - 16. FloorDiv keeps columns left of LeftCol correct. Part 1 is the second digit,
// part 2 the edge after it.
int TXmHexEditLayout::HexColumnX(int64_t column, int part) const {
  const int64_t g = Group(), c = CharWidth, L = In.LeftCol;
  const int64_t shift = L % g;
  int64_t gp = column + shift - L;
  int64_t h = FloorDiv(gp, g);
  int64_t b = gp - h * g;
  int64_t x = HexLeft + h * (2 * g + 1) * c + 2 * b * c - 2 * shift * c;
  if (part == 1) x += c;
  else if (part == 2) x += 2 * c;
  return ClampToInt(x);
}

// Inverse of HexColumnX; remainder is the pixel distance from the byte's left edge. The blank
// after a group belongs to the group's last byte: with g = 2, c = 8 and L = 0, 36 pixels into the
// column gives byte 1 with remainder 20. A hidden hex column gives 0 for both.
int64_t TXmHexEditLayout::HexXToColumn(int x, int& remainder) const {
  const int64_t g = Group(), c = CharWidth, L = In.LeftCol;
  remainder = 0;
  if (!HexShown() || L >= BytesPerRow) return 0;
  // The group's width even while a narrow window hides the whole column.
  const int64_t groupWidth = (2 * g + 1) * c;
  int64_t d = x + 2 * (L % g) * c - HexLeft;
  int64_t o = d / groupWidth;
  int64_t m = std::min<int64_t>((d % groupWidth) / (2 * c), g - 1);
  remainder = static_cast<int>(d - o * groupWidth - m * 2 * c);
  return (L - L % g) + o * g + m;
}

int64_t TXmHexEditLayout::HexXToColumnRounded(int x) const {
  int remainder;
  int64_t column = HexXToColumn(x, remainder);
  return remainder > 0 ? column + 1 : column;
}

int64_t TXmHexEditLayout::HexXToColumnPart(int x, int& part) const {
  int remainder;
  int64_t column = HexXToColumn(x, remainder);
  part = remainder >= 2 * CharWidth ? 2 : remainder >= CharWidth ? 1 : 0;
  return column;
}

// Answers in LeftCol's numbering, where text cells follow the hex bytes. With 16 bytes per row and
// L = 5, the third text cell gives 2 + 5 + 11 = 18. The gap between the columns maps to
// BytesPerRow, the first text position.
int64_t TXmHexEditLayout::XToColumn(int x) const {
  const int64_t L = In.LeftCol;
  if (x < HexLeft) return L;
  if (HexLeft < HexRight && x <= HexRight) {
    int remainder;
    return HexXToColumn(x, remainder);
  }
  if (x >= HexRight && x < TextLeft) return BytesPerRow;
  if (TextLeft < TextRight && x >= TextLeft && x <= TextRight) {
    int64_t column = (x - TextLeft) / CharWidth + L;
    if (In.VisibleColumns == vcHexAndText && L < BytesPerRow) column += BytesPerRow - L;
    return column;
  }
  if (x > TextRight) return HorzRangeMax;
  return -1;
}

int64_t TXmHexEditLayout::HexTextPos(int64_t column) const {
  if (column >= BytesPerRow) return HexCharsPerRow + ColumnGap / CharWidth;
  return TXmHexTextFormats::ByteIndexToHexTextPos(column, Group());
}

// Tells how many bytes to advance from column so that at least the given number of characters
// scrolls off, ending on a group boundary. If f is 7 with g = 2, one 5-character group fits and 2
// characters remain, so a second group is added: 4 bytes from column 0.
int64_t TXmHexEditLayout::ScrollColumnsToBytes(int64_t cells, int64_t column) const {
  if (!HexShown()) return 0;
  const int64_t g = Group(), k = 2 * g + 1;
  int64_t f = cells + HexTextPos(column);
  int64_t q = f / k;
  int64_t rest = f - q * k;
  int64_t result = q * g - column;
  if (CeilDiv(rest, 2) >= 1) result += g;
  return result;
}

int64_t TXmHexEditLayout::FirstTextByte() const {
  if (In.VisibleColumns == vcHexAndText && In.LeftCol >= BytesPerRow) return In.LeftCol - BytesPerRow;
  if (In.VisibleColumns == vcText) return In.LeftCol;
  return 0;
}

void TXmHexEditLayout::ClampToVisibleCells(int64_t& column, int64_t& row, bool text, bool partly,
                                           int64_t topRow) const {
  int64_t first = In.LeftCol;
  if (text && In.VisibleColumns == vcHexAndText) first = std::max<int64_t>(0, In.LeftCol - BytesPerRow);
  int64_t count = text ? (partly ? PartlyVisibleTextChars : FullyVisibleTextChars)
                       : (partly ? PartlyVisibleHexBytes : FullyVisibleHexBytes);
  // The upper bound is inclusive, so the column may land one past the last visible cell.
  column = std::clamp(column, first, first + std::max<int64_t>(count, 0));
  int64_t n = partly ? VisibleRows : FullyVisibleRows;
  // The max is applied last, so the result stays at topRow even when no row fits.
  row = std::max(std::min(row, topRow + n - 1), topRow);
}

// A range wholly outside the column comes back with left greater than right.
void TXmHexEditLayout::ClipToColumn(int& left, int& right, bool text) const {
  if (text) {
    left = std::max(left, TextLeft);
    right = std::min(right, TextRight);
  } else {
    left = std::max(left, HexLeft);
    right = std::min(right, HexRight);
  }
}

bool TXmHexEditLayout::CaretRegionOfHit(THitRegion region, TVisibleColumns visibleColumns) {
  switch (region) {
    case hrHex: return false;
    case hrText: return true;
    case hrSectionLabel: return visibleColumns == vcText;
    default: throw ERangeError();
  }
}

// ---------------------------------------------------------------------------
// Horizontal scrolling

void TXmHexEditLayout::UpdateHorzScroll(bool barAllowed, bool alwaysShow) {
  // First finds how many hex bytes must be hidden, then how many characters still overflow. Take
  // both columns, G = 1, B = 16 and A = 50: hidden is 0, the hex part uses 47 characters, 3 remain
  // for the gap and text, and over is 16 + 2 - 3 = 15.
  const int64_t B = BytesPerRow, G = Group(), A = AvailChars, K = 2 * G + 1;
  const int64_t gap = In.VisibleColumns == vcHexAndText ? 2 : 0;
  int64_t hidden = 0, over = 0;
  switch (In.VisibleColumns) {
    case vcText:
      over = B - A;
      break;
    case vcHex: {
      int64_t f = ((A + 1) / K) * G;
      if ((A + 1) % K > 0) f += ((A + 1) % K - 1) / 2;
      hidden = std::max<int64_t>(B - f, 0);
      break;
    }
    case vcHexAndText: {
      int64_t d = (A / K) * G, fit;
      if (A % K == 0) fit = d == B ? d - 1 : d;
      else fit = d + (A % K - 1) / 2;
      hidden = std::max<int64_t>(B - fit, 0);
      int64_t u = (B - hidden) / G;
      int64_t uChars = u > 0 ? u * K - 1 : 0;
      int64_t t = hidden % G;
      int64_t tChars = t > 0 ? (u > 0 ? 1 : 0) + (G - t) * 2 : 0;
      int64_t m = A - tChars - uChars;
      over = B + gap - m;
      break;
    }
  }
  over = std::max<int64_t>(over, 0);
  int64_t extra = 0;
  if (HexShown()) {
    // Converts the overflow into more hidden hex bytes, at most those still showing. The 15
    // characters above equal 5 one-byte groups, after which 32 + 2 + 16 characters exactly fill
    // the 50.
    if (B - hidden >= 1) extra = std::min(ScrollColumnsToBytes(over, hidden), B - hidden);
    // With the hex part scrolled away, only text wider than the window still needs scrolling.
    over = std::max<int64_t>(B - A, 0);
  }
  HexScrollUnits = static_cast<int>(hidden + extra);
  MaxLeftCol = over + HexScrollUnits;
  HorzPage = B;
  // A scroll bar with a page size stops at its maximum minus (page - 1), so that amount is added
  // to make MaxLeftCol reachable.
  HorzRangeMax = MaxLeftCol + std::max<int64_t>(HorzPage - 1, 0);
  HorzEnabled = FittedBytesPerRow < B || In.LeftCol > 0;
  HorzShown = barAllowed && (FittedBytesPerRow < B || In.LeftCol > 0 || alwaysShow);
}

int TXmHexEditLayout::ClampLeftCol(int64_t value) const {
  value = std::clamp<int64_t>(value, 0, std::max<int64_t>(MaxLeftCol, 0));
  // Positions in the hex part snap to a group start: with groups of 4 and HexScrollUnits 12, 6
  // becomes 4, while 12 and above stay as they are.
  if (value < HexScrollUnits) value -= value % Group();
  return static_cast<int>(value);
}

int64_t TXmHexEditLayout::HorzScrollTarget(TScrollCode code, int pos, int trackPos) const {
  const int64_t L = In.LeftCol;
  // At L = 12 = HexScrollUnits the step is 1, yet ClampLeftCol then rounds 11 down to 8, so
  // scrolling back into the hex part still moves a whole group.
  const int64_t step = L < HexScrollUnits ? Group() : 1;
  switch (code) {
    case TScrollCode::LineUp: return L - step;
    case TScrollCode::LineDown: return L + step;
    case TScrollCode::PageUp: return L - HorzPage;
    case TScrollCode::PageDown: return XToColumn(ClientWidth);
    case TScrollCode::ThumbPosition: return pos;
    case TScrollCode::ThumbTrack: return trackPos;
    case TScrollCode::Top: return 0;
    case TScrollCode::Bottom: return MaxLeftCol;
    default: return L;
  }
}

// ---------------------------------------------------------------------------
// Vertical scrolling

void TVertScrollMapping::Update(int64_t rowCount, int64_t fullyVisibleRows, bool barAllowed, bool alwaysShow) {
  constexpr int64_t Max32 = 2147483647;
  MaxTopRow = std::max<int64_t>(rowCount - 1, 0);
  VertPage = std::max<int64_t>(fullyVisibleRows, 0);
  const int64_t p = std::max<int64_t>(VertPage - 1, 0);
  // A page taller than the whole range would leave no track to scale onto.
  const int64_t pageUnits = std::min(p, Max32 - 1);
  // Compared by subtraction so that a huge row count cannot overflow the sum. 1000 rows with a
  // page of 20 give 999 + 19 = 1018 and a scale of 1.
  RangeMax = MaxTopRow > Max32 - pageUnits ? Max32 : MaxTopRow + p;
  // With 4294967295 rows and a page of 1, the scale is 4294967294 / 2147483647 = 2 rows per unit.
  // A single row uses 1.0, because PositionOfRow divides by the scale.
  VertScale = MaxTopRow != 0 ? static_cast<double>(MaxTopRow) / static_cast<double>(RangeMax - pageUnits) : 1.0;
  Enabled = rowCount >= 2;
  Shown = barAllowed && (rowCount > 1 || alwaysShow);
}

int64_t TVertScrollMapping::PositionOfRow(int64_t row) const {
  return RoundHalfEven(static_cast<double>(row) / VertScale);
}

// Undoes PositionOfRow exactly only at scale 1. At scale 2, row 5 becomes position 2.5, rounds to
// 2 and comes back as row 4.
int64_t TVertScrollMapping::RowOfPosition(int64_t position) const {
  return RoundHalfEven(static_cast<double>(position) * VertScale);
}

int64_t TVertScrollMapping::ClampTopRow(int64_t row) const { return std::clamp<int64_t>(row, 0, MaxTopRow); }

// The result can lie outside the range, such as -1 for a line up from row 0, and needs
// ClampTopRow.
int64_t TVertScrollMapping::ScrollTarget(TScrollCode code, int64_t topRow, int pos, int trackPos) const {
  switch (code) {
    case TScrollCode::LineUp: return topRow - 1;
    case TScrollCode::LineDown: return topRow + 1;
    case TScrollCode::PageUp: return topRow - VertPage;
    case TScrollCode::PageDown: return topRow + VertPage;
    case TScrollCode::ThumbPosition: return RowOfPosition(pos);
    case TScrollCode::ThumbTrack: return RowOfPosition(trackPos);
    case TScrollCode::Top: return 0;
    case TScrollCode::Bottom: return MaxTopRow;
    default: return topRow;
  }
}

// A caret below the view lands on the last full row: caret 30 with 20 rows from 0 gives 30 - 19 =
// 11.
int64_t ScrollToCaretTopRow(int64_t caretRow, int64_t topRow, int64_t fullyVisibleRows) {
  if (caretRow < topRow) topRow = caretRow;
  if (caretRow > topRow + fullyVisibleRows - 1) topRow = caretRow - (fullyVisibleRows - 1);
  return topRow;
}

// Can go negative near the start: caret 5 with top row 50 and 20 rows gives -5, so clamp the
// result before using it.
int64_t ScrollToCaretCenteredTopRow(int64_t caretRow, int64_t topRow, int64_t fullyVisibleRows) {
  if (caretRow < topRow || caretRow > topRow + fullyVisibleRows - 1) return caretRow - fullyVisibleRows / 2;
  return topRow;
}
