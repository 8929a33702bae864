// Where the sector steps and the sector number box lead.
#include <gtest/gtest.h>

#include "app/SectorNavigation.h"

namespace {

using enum TSectorStep;

TEST(SectorNavigation, StepsFollowTheTable) {
  // 1,000,000 bytes in sectors of 512: 1,954 sectors, the last at 999,936.
  const int64_t size = 1000000, s = 512, last = 999936;
  EXPECT_EQ(SectorCount(size, s), 1954);
  struct {
    TSectorStep Step;
    int64_t Caret;
    TSectorTarget Expected;
  } cases[] = {
      {First, 5000, {0, 0}},
      {Previous, 5000, {4096, 4096}},
      {Previous, 100, {0, 0}},  // in sector 0: offset 0
      {Previous, 512, {0, 0}},
      {Previous, size, {last - 512, last - 512}},  // the caret after the last byte
      {Next, 5000, {5120, 5120}},
      {Next, last - 1, {last, last}},
      {Next, last, {last, last}},           // in the last sector: the caret stays, the sector on top
      {Next, 999999, {999999, last}},
      {Next, size, {size, last}},
      {Last, 5000, {last, last}},
      {Last, 0, {last, last}},
  };
  for (auto& c : cases) {
    auto t = SectorStepTarget(c.Step, c.Caret, size, s);
    ASSERT_TRUE(t.has_value()) << static_cast<int>(c.Step) << " " << c.Caret;
    EXPECT_EQ(*t, c.Expected) << static_cast<int>(c.Step) << " " << c.Caret;
  }
}

TEST(SectorNavigation, DataOfWholeSectors) {
  // Two sectors; the caret after the data stands in a third one.
  EXPECT_EQ(*SectorStepTarget(Previous, 1024, 1024, 512), (TSectorTarget{512, 512}));
  EXPECT_EQ(*SectorStepTarget(Next, 1024, 1024, 512), (TSectorTarget{1024, 512}));
  EXPECT_EQ(*SectorStepTarget(Last, 0, 1024, 512), (TSectorTarget{512, 512}));
  // One partial sector.
  EXPECT_EQ(*SectorStepTarget(Next, 3, 10, 512), (TSectorTarget{3, 0}));
  EXPECT_EQ(*SectorStepTarget(Last, 3, 10, 512), (TSectorTarget{0, 0}));
}

TEST(SectorNavigation, AnEmptyDocumentOrNoSectorSizeDoesNothing) {
  for (TSectorStep step : {First, Previous, Next, Last}) {
    EXPECT_FALSE(SectorStepTarget(step, 0, 0, 512).has_value()) << static_cast<int>(step);
    EXPECT_FALSE(SectorStepTarget(step, 0, 1000, 0).has_value()) << static_cast<int>(step);
  }
  EXPECT_EQ(SectorCount(0, 512), 0);
  EXPECT_EQ(SectorCount(1, 512), 1);
}

TEST(SectorNavigation, TheSectorBoxGoesToItsSectorWithinItsLimits) {
  EXPECT_EQ(*SectorNumberTarget(3, 0, 1954, 1000000, 512), (TSectorTarget{1536, 1536}));
  EXPECT_EQ(*SectorNumberTarget(3.7, 0, 1954, 1000000, 512), (TSectorTarget{1894, 1894}));  // value x s, truncated
  EXPECT_EQ(*SectorNumberTarget(1954, 0, 1954, 1000000, 512), (TSectorTarget{1000000, 1000000}));  // not past the end
  EXPECT_FALSE(SectorNumberTarget(1955, 0, 1954, 1000000, 512).has_value());
  EXPECT_FALSE(SectorNumberTarget(-1, -5, 1954, 1000000, 512).has_value());
  EXPECT_FALSE(SectorNumberTarget(5, 0, 1954, 1000000, 0).has_value());
}

}  // namespace
