// The process of its own that checks of what holds before a process-wide
// set-up run in (rtl/FreshProcess.h).
#include "rtl/FreshProcess.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// True in the child a death test started.
bool InTheChild() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }

int setUpsSeen = 0;

// A process-wide set-up made before the check, in this process only: a
// child that is this process copied sees it, the program started anew does
// not (it runs the test up to the check as well, as the child).
TEST(FreshProcess, TheChildIsTheProgramStartedAnew) {
  if (!InTheChild()) ++setUpsSeen;
  rtltest::InAProcessOfItsOwn([] { EXPECT_EQ(setUpsSeen, 0) << "the child kept this process's state"; });
}

void PlantedFailure() { EXPECT_EQ(2 + 2, 5) << "planted in the child"; }

// The parent's failure carries the child's own message, not only its exit
// status.
TEST(FreshProcess, TheChildsFailureShowsInTheParentsFailure) {
  if (InTheChild()) {
    rtltest::InAProcessOfItsOwn(PlantedFailure);
    return;
  }
  EXPECT_NONFATAL_FAILURE(rtltest::InAProcessOfItsOwn(PlantedFailure), "planted in the child");
}

}  // namespace
