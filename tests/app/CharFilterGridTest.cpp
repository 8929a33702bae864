// The filter dialog's grid: which value a point hits.
#include <gtest/gtest.h>

#include "app/CharFilterGrid.h"

TEST(CharFilterGrid, PointsHitTheValueOfTheirCell) {
  for (int cell : {22, 17, 30}) {
    TCharFilterGridMetrics m;
    m.Cell = cell;
    EXPECT_EQ(m.Width(), 17 * cell + 1);
    for (int value : {0x00, 0x0F, 0x10, 0x41, 0x7F, 0xF0, 0xFF}) {
      int l, t, r, b;
      m.CellBounds(value, l, t, r, b);
      EXPECT_EQ(r - l, cell - 1);
      EXPECT_EQ(m.ValueAt(l, t), value);
      EXPECT_EQ(m.ValueAt(r - 1, b - 1), value);
      EXPECT_EQ(m.ValueAt((l + r) / 2, (t + b) / 2), value);
      // The lines around a cell belong to none.
      EXPECT_EQ(m.ValueAt(l - 1, t), -1);
      EXPECT_EQ(m.ValueAt(l, t - 1), -1);
    }
    // Headers and outside.
    EXPECT_EQ(m.ValueAt(cell / 2, cell * 3 / 2), -1);
    EXPECT_EQ(m.ValueAt(cell * 3 / 2, cell / 2), -1);
    EXPECT_EQ(m.ValueAt(17 * cell, 17 * cell - 2), -1);
    EXPECT_EQ(m.ValueAt(-5, 40), -1);
  }
}
