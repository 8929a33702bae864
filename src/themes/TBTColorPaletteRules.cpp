/*
 * Lays out the palette as a margin around square cells, and inverts that layout for hit tests.
 * Both directions share the same constants, so a point inside a cell's rectangle maps back to its
 * index. Key moves search the numbered cells with Walk, which asks the caller's Valid for each
 * candidate.
 */
#include "themes/TBTColorPaletteRules.h"

void PaletteSize(int Cols, int Rows, int& Width, int& Height) {
  if (Cols <= 0 || Rows <= 0) Cols = Rows = 0;
  Width = 2 * kPaletteMargin + Cols * kPaletteCellSize;
  Height = 2 * kPaletteMargin + Rows * kPaletteCellSize;
}

// Index 10 in 8 columns is column 2, row 1: Left 2 + 36 = 38, Top 2 + 18 = 20.
TPaletteRect PaletteCellRect(int Index, int Cols) {
  if (Cols <= 0 || Index < 0) return {};
  const int left = kPaletteMargin + Index % Cols * kPaletteCellSize;
  const int top = kPaletteMargin + Index / Cols * kPaletteCellSize;
  return {left, top, left + kPaletteCellSize, top + kPaletteCellSize};
}

TPaletteRect PaletteSwatchRect(int Index, int Cols) {
  TPaletteRect r = PaletteCellRect(Index, Cols);
  // The all-zero rectangle means bad input; insetting it would turn it inside out.
  if (r == TPaletteRect{}) return r;
  return {r.Left + kPaletteSwatchInset, r.Top + kPaletteSwatchInset, r.Right - kPaletteSwatchInset,
          r.Bottom - kPaletteSwatchInset};
}

int PaletteCellAt(int X, int Y, int Cols, int Rows) {
  const int x = X - kPaletteMargin, y = Y - kPaletteMargin;
  // Signs are tested before dividing, since -1 / 18 truncates to 0 and would hit the first column.
  if (Cols <= 0 || Rows <= 0 || x < 0 || y < 0) return -1;
  const int col = x / kPaletteCellSize, row = y / kPaletteCellSize;
  if (col >= Cols || row >= Rows) return -1;
  return row * Cols + col;
}

namespace {

// The first valid cell from Start going Step at a time, or -1.
int Walk(int Start, int Step, int Count, const std::function<bool(int)>& Valid) {
  for (int i = Start; i >= 0 && i < Count; i += Step)
    if (Valid(i)) return i;
  return -1;
}

}  // namespace

int PaletteKeyTarget(TPaletteKey Key, int Current, int Cols, int Rows, const std::function<bool(int)>& Valid) {
  if (Cols <= 0 || Rows <= 0) return -1;
  const int count = Cols * Rows;
  const int first = Walk(0, 1, count, Valid), last = Walk(count - 1, -1, count, Valid);
  if (first < 0) return -1;
  if (Current < 0 || Current >= count) {
    const bool backwards = Key == TPaletteKey::Left || Key == TPaletteKey::Up || Key == TPaletteKey::End;
    return backwards ? last : first;
  }
  switch (Key) {
    case TPaletteKey::Home: return first;
    case TPaletteKey::End: return last;
    case TPaletteKey::Left: {
      const int t = Walk(Current - 1, -1, count, Valid);
      return t < 0 ? Current : t;
    }
    case TPaletteKey::Right: {
      const int t = Walk(Current + 1, 1, count, Valid);
      return t < 0 ? Current : t;
    }
    // Stepping by Cols keeps the column: in 8 columns, Up from 10 tries 2, then runs out and gives
    // -1.
    case TPaletteKey::Up: return Walk(Current - Cols, -Cols, count, Valid);
    case TPaletteKey::Down: return Walk(Current + Cols, Cols, count, Valid);
  }
  return -1;
}
