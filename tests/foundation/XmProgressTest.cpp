#include "foundation/XmProgress.h"

#include <gtest/gtest.h>

namespace {

// Without a progress window the default handler never cancels and tells
// when an update reached the end of the run's range.
struct DefaultProgress : ::testing::Test {
  TProgressHandler* Previous = nullptr;
  void SetUp() override { Previous = SetProgressHandler(nullptr); }
  void TearDown() override { SetProgressHandler(Previous); }
};

TEST_F(DefaultProgress, AnEmptyRangeInAnUpdateKeepsTheRunsRange) {
  struct Step {
    bool RangeForm;
    int64_t Position, Min, Max;
    int Expected;
  };
  const Step steps[] = {
      {true, 40, 0, 0, prContinue},     // no range: the run's 0..100 stays
      {false, 50, 0, 0, prContinue},    // so 50 is not the end
      {true, 60, 70, 10, prContinue},   // nor does an inverted range count
      {false, 70, 0, 0, prContinue},
      {false, 100, 0, 0, prReachedMax},
      {true, 100, 0, 400, prContinue},  // a real range is taken
      {false, 300, 0, 0, prContinue},
      {false, 400, 0, 0, prReachedMax},
  };
  InitProgress(L"Copying...", L"", 0, 100, true);
  for (const Step& s : steps) {
    int got = s.RangeForm ? UpdateProgress(L"Copying...", L"", s.Position, s.Min, s.Max, true)
                          : UpdateProgress(L"Copying...", L"", s.Position, true);
    EXPECT_EQ(got, s.Expected) << s.Position << " " << s.Min << ".." << s.Max;
  }
  CloseProgress();
}

}  // namespace
