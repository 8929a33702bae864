// The scope-exit call: run on every way out, its error passed on unless
// another one is already on its way. The scoped value: put back on every way
// out.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "rtl/ScopeExit.h"

namespace {

TEST(ScopeExit, RunsOnceOnReturnAndOnAnError) {
  int runs = 0;
  { TScopeExit count{[&] { ++runs; }}; }
  EXPECT_EQ(runs, 1);
  try {
    TScopeExit count{[&] { ++runs; }};
    throw std::runtime_error("body");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(runs, 2);
}

TEST(ScopeExit, ItsOwnErrorReachesTheCallerWhenNothingElseFailed) {
  std::string caught;
  try {
    // A destructor is noexcept unless declared otherwise, and an exception leaving such a
    // destructor ends the program. The catch below is reached only because this one lets it
    // through.
    TScopeExit fail{[] { throw std::runtime_error("clean-up"); }};
  } catch (const std::runtime_error& e) {
    caught = e.what();
  }
  EXPECT_EQ(caught, "clean-up");
}

TEST(ScopeExit, TheFirstErrorWinsWhenTheCleanUpAlsoFails) {
  std::string caught;
  bool ran = false;
  try {
    // While "body" unwinds the stack, a second exception leaving a destructor would call
    // std::terminate. The clean-up's error therefore has to be swallowed inside, and `ran` proves
    // that the clean-up was still called.
    TScopeExit fail{[&] {
      ran = true;
      throw std::runtime_error("clean-up");
    }};
    throw std::runtime_error("body");
  } catch (const std::runtime_error& e) {
    caught = e.what();
  }
  EXPECT_TRUE(ran);
  EXPECT_EQ(caught, "body");
}

TEST(ScopedValue, PutsBackTheValueItFoundOnReturnAndOnAnError) {
  int depth = 3;
  {
    const TScopedValue inside{depth, 7};
    EXPECT_EQ(depth, 7);
    {
      // Each scope restores the value it found, not the first one, so depth goes 3, 7, 9, 7, 3.
      const TScopedValue nested{depth, 9};
      EXPECT_EQ(depth, 9);
    }
    EXPECT_EQ(depth, 7);
  }
  EXPECT_EQ(depth, 3);
  bool busy = false;
  try {
    const TScopedValue flag{busy, true};
    EXPECT_TRUE(busy);
    throw std::runtime_error("body");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(busy);
  std::string name = "before";
  {
    // The new value may have another type than the variable, here a literal for a std::string.
    const TScopedValue renamed{name, "during"};
    EXPECT_EQ(name, "during");
  }
  EXPECT_EQ(name, "before");
}

}  // namespace
