#include <gtest/gtest.h>
#include <windows.h>

#include "rtl/ResStr.h"

namespace {

TEST(LoadStr, ProgramResourcesWinOverBuiltInText) {
  EXPECT_EQ(LoadStr(1003), L"Range check error (from the resources)");
  EXPECT_EQ(String(FindBuiltInString(1003)), L"Range check error");
}

TEST(LoadStr, LongTextsComeBackWhole) { EXPECT_EQ(LoadStr(1998).size(), 280u); }

TEST(LoadStr, ResourceModuleFirstThenProgramThenBuiltIn) {
  // A module without a string table: every id falls through to the program.
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  SetResourceModule(kernel);
  EXPECT_EQ(LoadStr(1003), L"Range check error (from the resources)");
  EXPECT_EQ(LoadStr(1004), L"List index out of bounds (%d)");  // built in only
  SetResourceModule(nullptr);
  EXPECT_EQ(LoadStr(65000), L"");  // unknown everywhere
}

}  // namespace
