#pragma once
// Checks of what holds before a process-wide set-up (done once, never
// undone) run in a fresh process: a death test's child that is the test
// program started anew for this one test. On Windows every death test's
// child is one; elsewhere GoogleTest's "threadsafe" style makes it one
// (its default forks, and the child kept whatever earlier tests had set
// up). The child's failures would go to its standard output, which the
// death test drops: the child writes them to its error output too, and the
// parent's failure shows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace rtltest {

// The current test's failures so far, as GoogleTest prints them.
inline void WriteFailuresToStderr() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return;
  const testing::TestResult& result = *test->result();
  for (int i = 0; i < result.total_part_count(); ++i) {
    const testing::TestPartResult& part = result.GetTestPartResult(i);
    if (!part.failed()) continue;
    std::fprintf(stderr, "%s:%d: Failure\n%s\n", part.file_name() ? part.file_name() : "(unknown file)",
                 part.line_number(), part.message());
  }
  std::fflush(stderr);
}

template <class F>
void InAProcessOfItsOwn(F checks) {
  // For this check only: a program's other death tests keep their style.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        checks();
        WriteFailuresToStderr();
        std::exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace rtltest
