// Kov.exe's menu bar and Standard toolbar, and the toolbar lock kept in the
// settings.
#include "KovDriver.h"

namespace {

using namespace e2e;

class KovToolbars : public KovSession {
 protected:
  // The toolbar of the main window with that caption.
  static HWND Toolbar(HWND main, const wchar_t* caption) {
    return FirstChild(main, [&](HWND w) { return TitleOf(w) == caption && IsWindowVisible(w); });
  }
};

TEST_F(KovToolbars, TheMenuBarAndTheStandardToolbarAreShownOverTheDocuments) {
  WriteBytes(File(L"a.bin"), Kilobyte());
  Start(L"a.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + folder_ + L"a.bin]"; }));
  HWND standard = nullptr, menuBar = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (standard = Toolbar(main, L"Standard")) && (menuBar = Toolbar(main, L"Menu")); }));
  // Both lie above the document area, the menu bar first.
  RECT bar{}, tools{}, documents{};
  GetWindowRect(menuBar, &bar);
  GetWindowRect(standard, &tools);
  GetWindowRect(FindWindowExW(main, nullptr, L"MDIClient", nullptr), &documents);
  EXPECT_LE(bar.bottom, tools.top + 1);
  EXPECT_LE(tools.bottom, documents.top);
  // The system's menu is gone: the menu bar is the framework's.
  EXPECT_EQ(GetMenu(main), nullptr);
  CloseAndExpectExitCode0(main);
}

TEST_F(KovToolbars, TheLockIsKeptInTheSettings) {
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Command(main, TCommand::ToolbarsLock1);
  CloseAndExpectExitCode0(main);
  std::string ini = ReadAll(IniFile());
  const size_t section = ini.find("[\\Toolbars\\]");
  ASSERT_NE(section, std::string::npos) << ini;
  EXPECT_NE(ini.find("Locked=1", section), std::string::npos) << ini;

  Start();
  main = Main();
  ASSERT_NE(main, nullptr);
  Command(main, TCommand::ToolbarsLock1);
  CloseAndExpectExitCode0(main);
  ini = ReadAll(IniFile());
  EXPECT_NE(ini.find("Locked=0", ini.find("[\\Toolbars\\]")), std::string::npos) << ini;
}

}  // namespace
