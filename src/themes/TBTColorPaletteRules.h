#pragma once
// The arithmetic of the colour palette item, portable: the grid's size and
// cells, the cell under a point, and where the arrow keys move.
#include <functional>

// A cell is a square button around a framed swatch; the grid has a margin.
constexpr int kPaletteCellSize = 18;
constexpr int kPaletteSwatchInset = 3;
constexpr int kPaletteMargin = 2;

struct TPaletteRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TPaletteRect&) const = default;
};

// Width and height of a grid of Cols x Rows cells and its margin (the
// margin alone when either count is 0).
void PaletteSize(int Cols, int Rows, int& Width, int& Height);
// Cells are numbered row by row: Index = Row x Cols + Col.
TPaletteRect PaletteCellRect(int Index, int Cols);
// The swatch inside a cell.
TPaletteRect PaletteSwatchRect(int Index, int Cols);
// The cell under a point of the viewer, or -1 in the margin or outside.
int PaletteCellAt(int X, int Y, int Cols, int Rows);

enum class TPaletteKey { Left, Right, Up, Down, Home, End };

// The cell a key moves to from Current (-1: none yet), skipping cells that
// are not Valid (an empty cell of the set). Left and Right go through the
// cells in reading order and stay at the first and last; Up and Down keep the
// column and answer -1 past the top or bottom row, so the menu moves on to
// its neighbouring item. Home and End: the first and last valid cell. From no
// cell every key starts at the first valid one (Left, Up and End at the last).
// -1 also when no cell is valid.
int PaletteKeyTarget(TPaletteKey Key, int Current, int Cols, int Rows, const std::function<bool(int)>& Valid);
