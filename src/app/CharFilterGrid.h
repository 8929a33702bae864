#pragma once
// The filter dialog's grid of the 256 byte values: a header row and column
// of hexadecimal digits and 16 by 16 square cells, value 16 * row + column.
struct TCharFilterGridMetrics {
  int Cell = 22;  // side of a cell, the headers' included, in pixels

  int Width() const { return 17 * Cell + 1; }
  int Height() const { return 17 * Cell + 1; }
  // The value under a point of the grid, -1 on a header, a line or outside.
  int ValueAt(int x, int y) const;
  // The cell of a value, lines excluded: left, top, right, bottom.
  void CellBounds(int value, int& left, int& top, int& right, int& bottom) const;
};
