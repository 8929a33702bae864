// Kov.exe started more than once: a second copy that runs on beside the
// first when the settings allow several.
#include "KovDriver.h"

namespace {

using namespace e2e;

// The main window of process `pid`: its visible unowned window with a
// title (untitled ones are helpers), or null.
HWND MainWindowOf(DWORD pid) {
  return TopWindowOf(pid, [](HWND w, const String& cls) {
    return cls != L"#32770" && !GetWindow(w, GW_OWNER) && GetWindowTextLengthW(w) > 0;
  });
}

class KovRestart : public KovSession {};

TEST_F(KovRestart, WithMultipleInstancesOnASecondCopyRunsOnBesideTheFirst) {
  WriteAll(IniFile(), "[\\]\r\nMultipleInstances=1\r\n");
  const String a = File(L"a.bin"), b = File(L"b.bin");
  WriteBytes(a, {1});
  WriteBytes(b, {2});
  Start(L"a.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + a + L"]"; })) << StringToUtf8(TitleOf(main));

  HANDLE second = Launch(L"b.bin", L"");
  ASSERT_NE(second, nullptr);
  const DWORD secondPid = GetProcessId(second);
  ASSERT_NE(secondPid, pid_);
  HWND other = nullptr;
  const bool shown = WaitUntil([&] {
    other = MainWindowOf(secondPid);
    return other && TitleOf(other) == L"Kov - [" + b + L"]";
  });
  // It did not hand the file over and end: it still runs, with its own
  // window, and the first copy keeps only its own document.
  EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(shown) << (other ? StringToUtf8(TitleOf(other)) : std::string("no second main window"));
  EXPECT_NE(other, main);
  EXPECT_EQ(TitleOf(main), L"Kov - [" + a + L"]");
  EXPECT_EQ(MainWindowOf(pid_), main);

  if (other) PostMessageW(other, WM_CLOSE, 0, 0);
  const DWORD ended = WaitForSingleObject(second, 30000);
  DWORD code = 1234;
  if (ended != WAIT_OBJECT_0) TerminateProcess(second, 1);
  GetExitCodeProcess(second, &code);
  CloseHandle(second);
  EXPECT_EQ(ended, static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(code, 0u);
  // The first one is untouched by the other's end.
  EXPECT_EQ(TitleOf(main), L"Kov - [" + a + L"]");
  CloseAndExpectExitCode0(main);
}

}  // namespace
