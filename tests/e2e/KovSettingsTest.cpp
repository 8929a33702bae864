// Kov.exe with its settings in a portable "Settings" folder beside a copy of
// the program in a temporary folder, so the user's own settings are never
// read or written.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>

#include "rtl/SysUtils.h"

namespace {

String BuiltProgram() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  String dir(self);
  dir.resize(dir.find_last_of(L'\\') + 1);
  return dir + L"Kov.exe";
}

std::string ReadAll(const String& file) {
  std::ifstream f(file.c_str(), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteAll(const String& file, const std::string& bytes) {
  std::ofstream f(file.c_str(), std::ios::binary | std::ios::trunc);
  f << bytes;
}

// A copy of Kov.exe in a fresh temporary folder with an empty "Settings"
// folder beside it; removed again at the end.
class PortableCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = Format(L"%sKovE2E%d_%d\\", {String(temp), int(GetCurrentProcessId()), int(GetTickCount() & 0xFFFF)});
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(SettingsFolder().c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(BuiltProgram().c_str(), Program().c_str(), TRUE));
    // A set override keeps the language choice from running.
    SetEnvironmentVariableW(L"Zezuzezir_Locale_Override", L"");
  }
  void TearDown() override {
    if (process_) {
      if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
      CloseHandle(process_);
    }
    DeleteFileW(IniFile().c_str());
    DeleteFileW(Program().c_str());
    RemoveDirectoryW(SettingsFolder().c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  String Program() const { return folder_ + L"Kov.exe"; }
  String SettingsFolder() const { return folder_ + L"Settings"; }
  String IniFile() const { return SettingsFolder() + L"\\Kov.ini"; }

  void Start() {
    String cmd = L"\"" + Program() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &si, &pi))
        << "cannot start " << StringToUtf8(cmd);
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
  }
  // Closes the main window and expects a clean end.
  void CloseAndExpectExitCode0(HWND main) {
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(process_, 30000), WAIT_OBJECT_0);
    DWORD code = 1234;
    GetExitCodeProcess(process_, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(process_);
    process_ = nullptr;
  }

  // The visible top-level window of the program titled "Kov": its main
  // window when unowned, a message box when `ownedBox`.
  HWND FindWindowOfProgram(bool ownedBox) {
    struct Data {
      DWORD pid;
      bool box;
      HWND found;
    } d{pid_, ownedBox, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM l) -> BOOL {
          auto* d = reinterpret_cast<Data*>(l);
          DWORD pid = 0;
          GetWindowThreadProcessId(hwnd, &pid);
          if (pid != d->pid || !IsWindowVisible(hwnd)) return TRUE;
          wchar_t cls[64] = {};
          GetClassNameW(hwnd, cls, 64);
          const bool box = String(cls) == L"#32770";
          if (box == d->box && (box || !GetWindow(hwnd, GW_OWNER))) {
            d->found = hwnd;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&d));
    return d.found;
  }

  HWND WaitForMainWindow() {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 30000) {
      if (HWND w = FindWindowOfProgram(false)) return w;
      if (WaitForSingleObject(process_, 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }

  String folder_;
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

String TitleOf(HWND w) {
  wchar_t title[128] = {};
  GetWindowTextW(w, title, 128);
  return title;
}

TEST_F(PortableCopy, TheMainWindowComesBackWhereItWasLeft) {
  Start();
  HWND main = WaitForMainWindow();
  ASSERT_NE(main, nullptr) << "no main window appeared";
  EXPECT_EQ(TitleOf(main), L"Kov");
  SetWindowPos(main, nullptr, 123, 77, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r{};
  for (const DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(20)) {
    GetWindowRect(main, &r);
    if (r.left == 123 && r.right - r.left == 640) break;
  }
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
