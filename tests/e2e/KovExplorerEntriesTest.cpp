// Kov.exe run as Explorer's entries are set: it writes the classes root's
// entries, answers with its exit code and touches nothing else.
#include "PortableCopy.h"

namespace {

using namespace e2e;

// The command of an Explorer entry of all files; empty when there is none.
String EntryCommand(const wchar_t* verb) {
  wchar_t text[1024] = {};
  LONG size = sizeof text;
  const String key = String(L"*\\shell\\") + verb + L"\\command";
  if (RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), text, &size) != ERROR_SUCCESS) return {};
  return text;
}

class KovExplorerEntries : public PortableCopy {
 protected:
  // Runs the copy with `params` and returns its exit code.
  DWORD Run(const String& params) {
    Start(params);
    EXPECT_EQ(WaitForSingleObject(process_, 30000), WAIT_OBJECT_0);
    DWORD code = 1234;
    GetExitCodeProcess(process_, &code);
    CloseHandle(process_);
    process_ = nullptr;
    return code;
  }
  void TearDown() override {
    Run(L"/setexplorercontextmenu False False");
    PortableCopy::TearDown();
  }
};

TEST_F(KovExplorerEntries, SetsOnlyTheAskedEntriesWithoutSettingsOrWindow) {
  ASSERT_EQ(Run(L"/setexplorercontextmenu True False"), 0u);
  EXPECT_EQ(EntryCommand(L"Kov"), L"\"" + Program() + L"\" \"%1\"");
  EXPECT_EQ(EntryCommand(L"KovReadonly"), L"");
  // No settings were written and no main window stayed behind.
  EXPECT_EQ(GetFileAttributesW(IniFile().c_str()), INVALID_FILE_ATTRIBUTES);

  ASSERT_EQ(Run(L"/SetExplorerContextMenu false TRUE"), 0u);
  EXPECT_EQ(EntryCommand(L"Kov"), L"");
  EXPECT_EQ(EntryCommand(L"KovReadonly"), L"\"" + Program() + L"\" /readonly \"%1\"");
}

}  // namespace
