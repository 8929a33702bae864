// Kov.exe's main window from start to end: the placement kept on every way
// out (with a restart to see it back), the first start at the system's
// default placement, a maximised document's buttons at the menu bar's right
// end however the window is sized, and a start where no window can be made.
#include "AccessibleItems.h"
#include "KovDriver.h"

#include <string>

namespace {

using namespace e2e;

// The stored value of the main window's placement, or -1.
int StoredPlacement(const std::string& ini, const char* name) {
  const size_t section = ini.find("[\\Position\\FormMain\\]");
  if (section == std::string::npos) return -1;
  const size_t end = ini.find("\n[", section);
  const std::string key = std::string("\n") + name + "=";
  const size_t at = ini.find(key, section);
  if (at == std::string::npos || at > end) return -1;
  return std::atoi(ini.c_str() + at + key.size());
}

SIZE NormalSize(HWND w) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  GetWindowPlacement(w, &wp);
  return {wp.rcNormalPosition.right - wp.rcNormalPosition.left, wp.rcNormalPosition.bottom - wp.rcNormalPosition.top};
}

HWND ActiveDocument(HWND main) {
  HWND client = FindWindowExW(main, nullptr, L"MDIClient", nullptr);
  return client ? reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

// The ways a user (or the system) ends the program.
enum class TWayOut { FileExit, AltF4, CloseMessage, SessionEnd };

class KovPlacement : public KovAccessibleSession {
 protected:
  // Started on a file, its document shown.
  HWND StartOn(const String& file) {
    Start(file);
    HWND main = Main();
    if (main) {
      EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); })) << "no document";
    }
    return main;
  }

  void Resize(HWND main, int width, int height) {
    SetWindowPos(main, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(WaitUntil([&] {
      RECT r{};
      GetWindowRect(main, &r);
      return r.right - r.left == width && r.bottom - r.top == height;
    }));
  }

  // Ends the program that way; the system's end of a session also ends the
  // process, once the program has answered.
  void Leave(HWND main, TWayOut way) {
    switch (way) {
      case TWayOut::FileExit: Command(main, TCommand::Exit1); break;
      case TWayOut::AltF4:
        Front(main);
        Chord({VK_MENU, VK_F4});
        break;
      case TWayOut::CloseMessage: PostMessageW(main, WM_CLOSE, 0, 0); break;
      case TWayOut::SessionEnd: {
        DWORD_PTR answer = 0;
        EXPECT_TRUE(SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, kTimeout, &answer));
        EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE)) << "nothing to ask about: the session may end";
        EXPECT_TRUE(SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, kTimeout, &answer));
        TerminateProcess(process_, 0);
        break;
      }
    }
    ExpectEndWithExitCode0();
  }

  // The size the settings hold and the one the next start comes up with.
  void ExpectSizeKept(SIZE size) {
    const std::string ini = ReadAll(IniFile());
    EXPECT_EQ(StoredPlacement(ini, "Width"), size.cx) << ini;
    EXPECT_EQ(StoredPlacement(ini, "Height"), size.cy) << ini;
    Start();
    HWND main = Main();
    ASSERT_NE(main, nullptr);
    const SIZE shown = NormalSize(main);
    EXPECT_EQ(shown.cx, size.cx);
    EXPECT_EQ(shown.cy, size.cy);
  }
};

TEST_F(KovPlacement, EveryWayOutKeepsTheSizeTheWindowWasGiven) {
  const String file = File(L"data.bin");
  WriteBytes(file, Kilobyte());
  const struct {
    TWayOut way;
    const char* name;
    SIZE size;
  } cases[] = {
      {TWayOut::FileExit, "File > Exit", {1010, 690}},
      {TWayOut::AltF4, "Alt+F4", {1030, 710}},
      {TWayOut::CloseMessage, "WM_CLOSE", {990, 670}},
      {TWayOut::SessionEnd, "end of the session", {1050, 730}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileW(IniFile().c_str());
    HWND main = StartOn(file);
    ASSERT_NE(main, nullptr);
    Resize(main, c.size.cx, c.size.cy);
    Leave(main, c.way);
    ExpectSizeKept(c.size);
    CloseAndExpectExitCode0(Main());
  }
}

TEST_F(KovPlacement, ClosingADocumentWithCtrlF4KeepsThePlacementForFileExit) {
  const String file = File(L"data.bin");
  WriteBytes(file, Kilobyte());
  HWND main = StartOn(file);
  ASSERT_NE(main, nullptr);
  Resize(main, 1010, 690);
  Front(main);
  Chord({VK_CONTROL, VK_F4});
  ASSERT_TRUE(WaitUntil([&] { return ActiveDocument(main) == nullptr; })) << "Ctrl+F4 closed no document";
  Leave(main, TWayOut::FileExit);
  ExpectSizeKept({1010, 690});
  CloseAndExpectExitCode0(Main());
}

// Without a stored placement the system places the window as it places any
// new top-level window (a share of the work area), and a maximised document
// beside the docked data inspector shows its rows whole on a large screen.
TEST_F(KovPlacement, TheFirstStartTakesTheSystemsDefaultPlacement) {
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(probe, nullptr);
  RECT expected{};
  GetWindowRect(probe, &expected);
  DestroyWindow(probe);

  const String file = File(L"data.bin");
  WriteBytes(file, Kilobyte());
  HWND main = StartOn(file);
  ASSERT_NE(main, nullptr);
  const SIZE size = NormalSize(main);
  EXPECT_FALSE(size.cx == 800 && size.cy == 600) << "a fixed size, not the system's";
  EXPECT_EQ(size.cx, expected.right - expected.left);
  EXPECT_EQ(size.cy, expected.bottom - expected.top);

  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HWND edit = FocusOf(main);
  ASSERT_NE(edit, nullptr);
  if (work.right - work.left >= 1600 && work.bottom - work.top >= 1000) {
    // All 16 columns and the text column: nothing to scroll to sideways.
    EXPECT_TRUE(WaitUntil([&] { return !(GetWindowLongW(edit, GWL_STYLE) & WS_HSCROLL); }))
        << "the document's rows do not fit its window: it scrolls sideways";
  }
  LookAt(L"placement-first-start", {main});
  CloseAndExpectExitCode0(main);
}

TEST_F(KovPlacement, AMaximisedDocumentsButtonsStayAtTheMenuBarsRightEnd) {
  const String file = File(L"data.bin");
  WriteBytes(file, Kilobyte());
  HWND main = StartOn(file);
  ASSERT_NE(main, nullptr);
  // Maximised by a message it posts to itself once shown (after the status
  // has its first texts, when the main window showed first).
  ASSERT_TRUE(WaitUntil([&] { return IsZoomed(ActiveDocument(main)) != FALSE; })) << "the first document opens maximised";
  Resize(main, 800, 600);
  HWND bar = ChildWindow(main, L"", L"Menu");
  ASSERT_NE(bar, nullptr) << "no menu bar";
  // The close button is the bar's last item; how far its right edge lies
  // from the bar's end.
  auto barRight = [&] {
    RECT r{};
    GetClientRect(bar, &r);
    POINT p{r.right, 0};
    ClientToScreen(bar, &p);
    return p.x;
  };
  auto closeButton = [&] {
    const std::vector<RECT> items = AccessibleItemRects(bar);
    return items.empty() ? RECT{} : items.back();
  };
  RECT close{};
  ASSERT_TRUE(WaitUntil([&] {
    close = closeButton();
    return close.right > close.left && close.right <= barRight();
  }));
  const int gap = barRight() - close.right;
  EXPECT_LT(gap, close.right - close.left) << "the buttons are not at the bar's end at first";

  // Wider, narrower and wider again than at the start, within the screen.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int widest = work.right - work.left;
  for (const int width : {widest - 100, 700, widest}) {
    SCOPED_TRACE(width);
    Resize(main, width, 600);
    ASSERT_TRUE(WaitUntil([&] {
      close = closeButton();
      return barRight() - close.right == gap;
    })) << "the close button ends at " << close.right << ", the bar at " << barRight();
  }
  LookAt(L"placement-menubar-resized", {main});
  CloseAndExpectExitCode0(main);
}

// Where no window can be made (started by Wine on a display that does not
// exist), the start fails: reported on the error output as a missing
// display, with exit code 1, never as an abort ("terminate called ..." and
// code 3).
TEST_F(KovPlacement, AStartWhereNoWindowCanBeMadeEndsWithAnError) {
  // Wine runs a Unix program named by its path on drive Z:, and tells a
  // Windows path's Unix name.
  using TUnixName = char*(CDECL*)(const wchar_t*);
  const auto unixName = reinterpret_cast<TUnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) GTEST_SKIP() << "needs Wine: a display taken away from one program";
  auto unix = [&](const String& file) {
    char* name = unixName(file.c_str());
    const String text = name ? Utf8ToString(name) : String();
    HeapFree(GetProcessHeap(), 0, name);
    return text;
  };
  const String code = File(L"exit-code.txt"), errors = File(L"errors.txt");
  // A shell keeps what the process handle of a Unix program does not give:
  // the exit code and the error output.
  String cmd = L"Z:\\bin\\sh -c \"DISPLAY=:9999 wine '" + unix(Program()) + L"' 2>'" + unix(errors) +
               L"'; echo $? >'" + unix(code) + L".part'; mv '" + unix(code) + L".part' '" + unix(code) + L"'\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &si, &pi));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  ASSERT_TRUE(WaitUntil([&] { return GetFileAttributesW(code.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000))
      << "the program did not end";
  const std::string output = ReadAll(errors);
  EXPECT_EQ(std::atoi(ReadAll(code).c_str()), 1) << output;
  EXPECT_EQ(output.find("terminate called"), std::string::npos) << output;
  EXPECT_NE(output.find("Kov: "), std::string::npos) << "no message: " << output;
  // Said in words a user understands, not as the system error behind it.
  EXPECT_NE(output.find("No display could be opened"), std::string::npos) << output;
  EXPECT_EQ(output.find("Class does not exist"), std::string::npos) << output;
}

}  // namespace
