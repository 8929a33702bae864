// A planted fault for cmake/run-test.sh, the runner of every test program:
// with KOV_PLANTED_EARLY_EXIT set (only on this program's own ctest
// entries), a test in the middle ends the process with exit code 0, as a
// program ends whose Wine server went away. Its entries pass only when the
// runner fails the run for that (tests/rtl/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void EndTheProcessWithExitCodeZero() {
  std::fflush(stdout);
  std::exit(0);
}

bool Planted() { return std::getenv("KOV_PLANTED_EARLY_EXIT") != nullptr; }

// In this order, each of two shards runs one test that passes, then one
// that ends the process.
TEST(PlantedEarlyExit, RunsFirst) { SUCCEED(); }
TEST(PlantedEarlyExit, RunsFirstInTheOtherShard) { SUCCEED(); }
TEST(PlantedEarlyExit, EndsTheProcessWithExitCodeZero) {
  if (!Planted()) GTEST_SKIP() << "the fault is planted only in this program's ctest entries";
  EndTheProcessWithExitCodeZero();
}
TEST(PlantedEarlyExit, AlsoEndsTheProcessWithExitCodeZero) {
  if (!Planted()) GTEST_SKIP() << "the fault is planted only in this program's ctest entries";
  EndTheProcessWithExitCodeZero();
}

}  // namespace
