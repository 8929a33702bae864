// Kov.exe run as Explorer's entries are set: it writes the classes root's
// entries, answers with its exit code and touches nothing else.
#include "KovDriver.h"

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

class KovExplorerEntries : public KovSession {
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
  // Runs an entry's command as Explorer does for `file`.
  void RunEntry(const String& command, const String& file) {
    String line = command;
    const size_t at = line.find(L"%1");
    ASSERT_NE(at, String::npos) << StringToUtf8(line);
    line.replace(at, 2, file);
    DWORD error = 0;
    process_ = guitest::StartRetried(line, &error);
    if (process_) AssignProcessToJobObject(EndsWithThisProcess(), process_);
    ASSERT_NE(process_, nullptr) << StringToUtf8(line) << ": error " << error << ": " << StringToUtf8(SysErrorMessage(error));
    pid_ = GetProcessId(process_);
  }
  void TearDown() override {
    Run(L"/setexplorercontextmenu False False");
    KovSession::TearDown();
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

TEST_F(KovExplorerEntries, SetsTheEntriesWhileAnotherCopyRunsAndLeavesThatCopyAlone) {
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  const String title = TitleOf(main);
  HANDLE running = process_;
  const DWORD runningPid = pid_;
  process_ = nullptr;
  EXPECT_EQ(Run(L"/setexplorercontextmenu True True"), 0u);
  EXPECT_EQ(EntryCommand(L"Kov"), L"\"" + Program() + L"\" \"%1\"");
  EXPECT_EQ(EntryCommand(L"KovReadonly"), L"\"" + Program() + L"\" /readonly \"%1\"");
  // The run was not handed to the running copy as a file to open.
  process_ = running;
  pid_ = runningPid;
  EXPECT_EQ(WaitForSingleObject(process_, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(TitleOf(main), title);
  CloseAndExpectExitCode0(main);
}

TEST_F(KovExplorerEntries, TheRegisteredCommandsOpenAPathWithBlanksTheSecondReadOnly) {
  ASSERT_EQ(Run(L"/setexplorercontextmenu True True"), 0u);
  Folder(L"with blanks");
  const String file = File(L"with blanks\\a file.bin");
  WriteBytes(file, Kilobyte());
  struct Case {
    const wchar_t* verb;
    bool readOnly;
  };
  for (const Case& c : {Case{L"Kov", false}, Case{L"KovReadonly", true}}) {
    SCOPED_TRACE(StringToUtf8(c.verb));
    RunEntry(EntryCommand(c.verb), file);
    HWND main = Main();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + file + L"]"; })) << StringToUtf8(TitleOf(main));
    EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
    EXPECT_EQ(StatusShows(main, L"Readonly"), c.readOnly);
    CloseAndExpectExitCode0(main);
  }
  EXPECT_EQ(FileBytes(file), Kilobyte());
}

}  // namespace
