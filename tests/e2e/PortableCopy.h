#pragma once
// Kov.exe with its settings in a portable "Settings" folder beside a copy of
// the program in a temporary folder, so the user's own settings are never
// read or written.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "KovWindows.h"
#include "gui/RealPointer.h"
#include "gui/RetriedStart.h"
#include "rtl/FileBytes.h"
#include "rtl/SysUtils.h"

namespace e2e {

inline String BuiltProgram() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  String dir(self);
  dir.resize(dir.find_last_of(L'\\') + 1);
  return dir + L"Kov.exe";
}

using rtltest::ReadAll;
using rtltest::WriteAll;

// A job whose programs end with this process: a test program that stops
// on a fault leaves no Kov.exe behind holding its output open (the test
// runner waits for that output's end).
inline HANDLE EndsWithThisProcess() {
  static const HANDLE job = [] {
    HANDLE j = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (j) SetInformationJobObject(j, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    return j;
  }();
  return job;
}

// Ends every program of the job above that still runs and waits for each
// end; false when one stayed. A Kov left running by an earlier test (a
// failure before its close, a second copy the test lost track of) would
// take the next test's command line through the single-instance hand-over,
// and the new copy would end at once, test after test. `when` says, in the
// log, when each was found still running.
inline bool EndLeftoverPrograms(const char* when) {
  struct {
    JOBOBJECT_BASIC_PROCESS_ID_LIST list;
    ULONG_PTR more[255];
  } ids{};
  if (!QueryInformationJobObject(EndsWithThisProcess(), JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr))
    return false;
  bool ended = true;
  for (ULONG i = 0; i < ids.list.NumberOfProcessIdsInList; ++i) {
    HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                           static_cast<DWORD>(ids.list.ProcessIdList[i]));
    if (!p) continue;  // ended meanwhile
    wchar_t image[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    QueryFullProcessImageNameW(p, 0, image, &length);
    std::fprintf(stderr, "ending %s, still running %s\n", StringToUtf8(image).c_str(), when);
    TerminateProcess(p, 1);
    // Ending is asynchronous: until it is done, its windows still answer.
    ended = WaitForSingleObject(p, 30000) == WAIT_OBJECT_0 && ended;
    CloseHandle(p);
  }
  return ended;
}

// Input as an earlier test or program left it is no test's starting point:
// mouse buttons and modifier keys still held are let go, and the pointer is
// put in the screen's bottom right corner, away from the controls tests
// click (a window that opens under the pointer shows a hot button, or takes
// a move meant for elsewhere). Waited for: the pointer moves on its own time.
inline bool StartFromRestingInput() {
  const struct {
    int key;
    DWORD up;
  } buttons[] = {{VK_LBUTTON, MOUSEEVENTF_LEFTUP}, {VK_RBUTTON, MOUSEEVENTF_RIGHTUP}, {VK_MBUTTON, MOUSEEVENTF_MIDDLEUP}};
  for (const auto& b : buttons)
    if (GetAsyncKeyState(b.key) < 0) guitest::PressPointerButtons(b.up);
  for (WORD key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN})
    if (GetAsyncKeyState(key) < 0) {
      INPUT in{};
      in.type = INPUT_KEYBOARD;
      in.ki.wVk = key;
      in.ki.dwFlags = KEYEVENTF_KEYUP;
      SendInput(1, &in, sizeof in);
    }
  const POINT corner = guitest::ScreenCorner();
  guitest::MovePointerTo(corner);
  return WaitUntil([&] {
    POINT now{};
    if (GetCursorPos(&now) && now.x == corner.x && now.y == corner.y) return true;
    guitest::MovePointerTo(corner);  // put back by the echo of an earlier move
    return false;
  });
}

// A copy of Kov.exe in a fresh temporary folder with an empty "Settings"
// folder beside it; removed again at the end.
class PortableCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EndLeftoverPrograms("before a test")) << "a program an earlier test started does not end";
    ASSERT_TRUE(StartFromRestingInput()) << "the pointer did not come to rest in the screen's corner";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // This process's count of copies makes the name unique among its tests;
    // the pid and tick keep it apart from other runs, and a folder an earlier
    // run left behind (its pid reused) is passed over.
    static int copies = 0;
    bool made = false;
    for (int tries = 0; tries < 100 && !made; ++tries) {
      folder_ = Format(L"%sKovE2E%d_%d_%d\\", {String(temp), int(GetCurrentProcessId()), ++copies, int(GetTickCount())});
      made = CreateDirectoryW(folder_.c_str(), nullptr) != FALSE;
      if (!made && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    ASSERT_TRUE(made) << "cannot make " << StringToUtf8(folder_) << ": " << StringToUtf8(SysErrorMessage(GetLastError()));
    ASSERT_TRUE(CreateDirectoryW(SettingsFolder().c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(BuiltProgram().c_str(), Program().c_str(), TRUE)) << StringToUtf8(SysErrorMessage(GetLastError()));
    // A set override keeps the language choice from running.
    SetEnvironmentVariableW(L"Zezuzezir_Locale_Override", L"");
  }
  void TearDown() override {
    if (process_) CloseHandle(process_);
    process_ = nullptr;
    EXPECT_TRUE(EndLeftoverPrograms("at a test's end")) << "a program the test started does not end";
    DeleteFileW(IniFile().c_str());
    DeleteFileW(Program().c_str());
    RemoveDirectoryW(SettingsFolder().c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  String Program() const { return folder_ + L"Kov.exe"; }
  String SettingsFolder() const { return folder_ + L"Settings"; }
  String IniFile() const { return SettingsFolder() + L"\\Kov.ini"; }

  // Starts the copy with `params` in `workingFolder` (default: its own).
  void Start(const String& params = L"", const String& workingFolder = L"") {
    HANDLE process = Launch(params, workingFolder);
    ASSERT_NE(process, nullptr);
    process_ = process;
    pid_ = GetProcessId(process);
  }
  // A further copy, whose process the caller closes.
  HANDLE Launch(const String& params, const String& workingFolder) {
    String cmd = L"\"" + Program() + L"\"";
    if (!params.empty()) cmd += L" " + params;
    const String folder = workingFolder.empty() ? folder_ : workingFolder;
    DWORD error = 0;
    HANDLE process = guitest::StartRetried(cmd, &error, folder.c_str());
    if (process) AssignProcessToJobObject(EndsWithThisProcess(), process);
    if (!process)
      ADD_FAILURE() << "cannot start " << StringToUtf8(cmd) << " in " << StringToUtf8(folder) << ": error " << error << ": "
                    << StringToUtf8(SysErrorMessage(error));
    return process;
  }
  // Closes the main window and expects a clean end.
  void CloseAndExpectExitCode0(HWND main) {
    PostMessageW(main, WM_CLOSE, 0, 0);
    ExpectEndWithExitCode0();
  }
  // Waits for the program's end and expects a clean one; a program that
  // stays is ended, so that a next start is a start of its own.
  void ExpectEndWithExitCode0() {
    const bool ended = WaitForSingleObject(process_, 30000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended) << "the program did not end";
    if (!ended) {
      TerminateProcess(process_, 1);
      WaitForSingleObject(process_, 30000);
    }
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
          // Untitled windows are helpers (a refresh limiter's window is shown, without area).
          if (!box && GetWindowTextLengthW(hwnd) == 0) return TRUE;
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
    if (!process_) return nullptr;  // the start failed and said why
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

inline String TitleOf(HWND w) {
  wchar_t title[128] = {};
  GetWindowTextW(w, title, 128);
  return title;
}

}  // namespace e2e
