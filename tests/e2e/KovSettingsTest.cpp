// Kov.exe with its settings in a portable "Settings" folder beside a copy of
// the program in a temporary folder, so the user's own settings are never
// read or written.
#include "KovWindows.h"
#include "PortableCopy.h"

namespace {

using namespace e2e;

TEST_F(PortableCopy, TheMainWindowComesBackWhereItWasLeft) {
  Start();
  HWND main = WaitForMainWindow();
  ASSERT_NE(main, nullptr) << "no main window appeared";
  EXPECT_EQ(TitleOf(main), L"Kov");
  SetWindowPos(main, nullptr, 123, 77, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r{};
  WaitUntil([&] {
    GetWindowRect(main, &r);
    return r.left == 123 && r.right - r.left == 640;
  });
  ASSERT_EQ(r.left, 123);
  CloseAndExpectExitCode0(main);

  const std::string ini = ReadAll(IniFile());
  EXPECT_NE(ini.find("[\\Position\\FormMain\\]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Left=123"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Width=640"), std::string::npos) << ini;

  Start();
  main = WaitForMainWindow();
  ASSERT_NE(main, nullptr) << "no main window appeared the second time";
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  ASSERT_TRUE(GetWindowPlacement(main, &wp));
  EXPECT_EQ(wp.rcNormalPosition.left, 123);
  EXPECT_EQ(wp.rcNormalPosition.top, 77);
  EXPECT_EQ(wp.rcNormalPosition.right - wp.rcNormalPosition.left, 640);
  EXPECT_EQ(wp.rcNormalPosition.bottom - wp.rcNormalPosition.top, 480);
  CloseAndExpectExitCode0(main);
}

TEST_F(PortableCopy, AnUnreadableSettingsFileIsAskedAboutAndKept) {
  const std::string original = "[\\Position\\FormMain\\]\r\nLeft=200\r\nTop=150\r\n";
  WriteAll(IniFile(), original);
  HANDLE lock = CreateFileW(IniFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  Start();
  // The question is the program's Retry/Cancel box titled "Kov", asked once;
  // Cancel lets it go on without the settings.
  int boxes = 0;
  HWND main = nullptr;
  const DWORD start = GetTickCount();
  while (!main && GetTickCount() - start < 30000) {
    if (HWND box = FindWindowOfProgram(true)) {
      EXPECT_EQ(TitleOf(box), L"Kov");
      EXPECT_NE(GetDlgItem(box, IDRETRY), nullptr);
      // The program's own message box: owned by its application window.
      wchar_t ownerClass[64] = {};
      GetClassNameW(GetWindow(box, GW_OWNER), ownerClass, 64);
      EXPECT_EQ(String(ownerClass), L"TApplication");
      ++boxes;
      PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
      while (IsWindow(box) && GetTickCount() - start < 30000) Sleep(20);
      continue;
    }
    main = FindWindowOfProgram(false);
    if (!main && WaitForSingleObject(process_, 50) == WAIT_OBJECT_0) break;
  }
  ASSERT_NE(main, nullptr) << "no main window appeared";
  EXPECT_EQ(boxes, 1) << "the unreadable file must be asked about once";
  CloseHandle(lock);
  CloseAndExpectExitCode0(main);
  EXPECT_EQ(ReadAll(IniFile()), original);
}

}  // namespace
