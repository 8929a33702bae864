#include "app/CharFilterGrid.h"

int TCharFilterGridMetrics::ValueAt(int x, int y) const {
  if (Cell <= 1 || x < Cell || y < Cell || x >= 17 * Cell || y >= 17 * Cell) return -1;
  // The line on each cell's left and top edge belongs to no cell.
  if (x % Cell == 0 || y % Cell == 0) return -1;
  return (y / Cell - 1) * 16 + (x / Cell - 1);
}

void TCharFilterGridMetrics::CellBounds(int value, int& left, int& top, int& right, int& bottom) const {
  left = (value % 16 + 1) * Cell + 1;
  top = (value / 16 + 1) * Cell + 1;
  right = left + Cell - 1;
  bottom = top + Cell - 1;
}
