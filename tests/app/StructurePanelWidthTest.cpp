#include "app/StructurePanelWidth.h"

#include <gtest/gtest.h>

namespace {

TEST(StructurePanelWidth, AShareOfTheWindowWithinBoundsAndNeverMoreThanHalf) {
  const struct {
    int Window, Width;
  } cases[] = {
      {2000, 520},  // 600 capped
      {1734, 520},  // 30% is 520.2
      {1733, 519},  // 30% is 519.9
      {1200, 360},  // 30%
      {1000, 300},  // 30%
      {800, 300},   // 240 raised to the minimum
      {500, 250},   // the minimum is more than half: half
      {0, 300},     // no window yet
  };
  for (const auto& c : cases) EXPECT_EQ(StructurePanelDefaultWidth(c.Window), c.Width) << c.Window;
}

}  // namespace
