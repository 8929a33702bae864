// What the application frees at its exit, after the statics made since it
// started: each case runs as a child of this program under the guarded heap,
// which stops a program that touches freed memory.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "gui/ActnList.h"
#include "gui/Forms.h"
#include "rtl/ChildRun.h"

namespace {

int RunChild(const std::string& mode) {
  if (mode == "form-with-actions") {
    // A form the application owns, as a program's dialogs are, with an
    // action list made after the application.
    auto* form = new TForm(Application);
    auto* list = new TActionList(form);
    auto* action = new TAction(form);
    action->SetActionList(list);
    return 0;
  }
  return 3;
}

TEST(ApplicationExit, FreesTheFormsItOwnsAfterTheStaticsMadeSince) {
  rtltest::TChildRun run = rtltest::StartChild("form-with-actions", {"KOV_GUARDED_HEAP=1"});
  EXPECT_EQ(run.ExitCode, 0u) << run.Output;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!std::strncmp(argv[i], "--child=", 8)) return RunChild(argv[i] + 8);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
