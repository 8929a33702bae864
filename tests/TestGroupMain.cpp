// The main of a test executable that holds several test programs.
// `--kov_program=<name>` runs the tests of that program's source files alone
// (a test defined outside every program's files, say in a shared header,
// counts as the first program's); without it, every test runs. A
// --gtest_filter given as well narrows the program's tests further.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "TestGroupMain.h"

namespace {

std::string_view BaseName(std::string_view path) {
  const size_t at = path.find_last_of("/\\");
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

std::set<std::string_view> Files(const KovGroupProgram& program) {
  std::set<std::string_view> files;
  std::string_view rest = program.files;
  while (!rest.empty()) {
    const size_t bar = rest.find('|');
    files.insert(rest.substr(0, bar));
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  }
  return files;
}

// Leaves out of the filter every test that is not the program's: the
// negative patterns are full test names, so the user's own filter still
// applies to the rest. False when no program has that name.
bool SelectProgram(const std::string& name) {
  const KovGroupProgram* chosen = nullptr;
  std::set<std::string_view> all;
  for (int i = 0; i < kKovGroupProgramCount; ++i) {
    if (name == kKovGroupPrograms[i].name)
      chosen = &kKovGroupPrograms[i];
    for (std::string_view file : Files(kKovGroupPrograms[i]))
      all.insert(file);
  }
  if (!chosen)
    return false;
  const std::set<std::string_view> mine = Files(*chosen);
  const bool first = chosen == &kKovGroupPrograms[0];
  std::string excluded;
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const testing::TestInfo& info = *suite.GetTestInfo(t);
      const std::string_view file = BaseName(info.file() ? info.file() : "");
      const bool ours = mine.count(file) != 0 || (first && all.count(file) == 0);
      if (ours)
        continue;
      excluded += ':';
      excluded += info.test_suite_name();
      excluded += '.';
      excluded += info.name();
    }
  }
  if (excluded.empty())
    return true;
  std::string filter = GTEST_FLAG_GET(filter);
  const size_t dash = filter.find('-');
  // "*" made anew rather than assigned over the empty part: GCC 12 takes
  // that assignment, inlined, for an overlapping copy (-Wrestrict).
  const std::string positive = dash == 0 || filter.empty() ? std::string("*") : filter.substr(0, dash);
  std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
  if (negative.empty())
    excluded.erase(0, 1);
  GTEST_FLAG_SET(filter, positive + "-" + negative + excluded);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  constexpr std::string_view kSwitch = "--kov_program=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, kSwitch.size()) != kSwitch)
      continue;
    const std::string name(arg.substr(kSwitch.size()));
    if (!SelectProgram(name)) {
      fprintf(stderr, "no test program \"%s\" in this executable; it holds:\n", name.c_str());
      for (int p = 0; p < kKovGroupProgramCount; ++p)
        fprintf(stderr, "  %s\n", kKovGroupPrograms[p].name);
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
