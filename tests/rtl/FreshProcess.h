#pragma once
// Checks of what holds before a process-wide set-up (done once, never
// undone) run in a process of their own: a death test's child, which
// GoogleTest starts for the test, whatever tests ran before in this one.
#include <gtest/gtest.h>

#include <cstdlib>

namespace rtltest {

template <class F>
void InAProcessOfItsOwn(F checks) {
  EXPECT_EXIT(
      {
        checks();
        std::exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace rtltest
