// Kov.exe started more than once: a second copy that runs on beside the
// first when the settings allow several, and a toolbar the user moved found
// where it was left after a restart.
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

// The dock windows of the main window (its direct children of the dock
// class), with their screen rectangles.
std::vector<std::pair<HWND, RECT>> Docks(HWND main) {
  std::vector<std::pair<HWND, RECT>> docks;
  for (HWND w = GetWindow(main, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    if (String(cls) != L"TTBDock") continue;
    RECT r{};
    GetWindowRect(w, &r);
    docks.emplace_back(w, r);
  }
  return docks;
}

// The toolbar of the main window with that caption (docked: a child of the
// main window; floating: a child of a frame of the program).
HWND Toolbar(HWND main, const String& caption) {
  HWND found = ChildWindow(main, L"", caption);
  if (found) return found;
  TopWindowOf(ProcessOf(main), [&](HWND top, const String&) {
    if (top != main) found = ChildWindow(top, L"", caption);
    return found != nullptr;
  });
  return found;
}

String Section(const std::string& ini, const std::string& name) {
  const size_t at = ini.find("[\\Toolbars\\" + name + "\\]");
  if (at == std::string::npos) return {};
  const size_t end = ini.find("\n[", at + 1);
  const std::string s = ini.substr(at, end == std::string::npos ? std::string::npos : end - at);
  return String(s.begin(), s.end());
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

TEST_F(KovRestart, AToolbarDraggedToTheBottomDockIsThereAfterARestart) {
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ShowWindow(main, SW_RESTORE);
  SetWindowPos(main, nullptr, 60, 40, 900, 640, SWP_NOZORDER);
  HWND view = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (view = Toolbar(main, L"View")) != nullptr; }));
  HWND top = GetParent(view);
  HWND documents = FindWindowExW(main, nullptr, L"MDIClient", nullptr);
  ASSERT_NE(documents, nullptr);
  RECT docs{};
  GetWindowRect(documents, &docs);
  // The bottom dock: the dock below the documents.
  HWND bottom = nullptr;
  RECT bottomRect{};
  for (const auto& [w, r] : Docks(main))
    if (r.top >= docs.bottom && r.right - r.left > 100) {
      bottom = w;
      bottomRect = r;
    }
  ASSERT_NE(bottom, nullptr);
  ASSERT_NE(top, bottom);

  // The grip: the toolbar's drag area at its left end.
  RECT r{};
  GetWindowRect(view, &r);
  POINT grip{};
  bool found = false;
  for (int x = r.left; x < r.left + 20 && !found; ++x)
    if (HitTest(view, {x, (r.top + r.bottom) / 2}) == 2000) {
      grip = {x + 1, (r.top + r.bottom) / 2};
      found = HitTest(view, grip) == 2000;
    }
  ASSERT_TRUE(found) << "no grip on the View toolbar";

  // Dragged with the mouse down to the bottom dock, each step once the
  // program's drag has followed the last one.
  Front(main);
  const POINT target{bottomRect.left + 80, bottomRect.top + 2};
  ASSERT_TRUE(DragWithTheMouse(main, view, grip, target, 10, nullptr, [&] {
    HWND now = Toolbar(main, L"View");
    return "the View toolbar is in " + WindowName(now ? GetParent(now) : nullptr) +
           (now && GetParent(now) == bottom ? " (the bottom dock)" : "");
  }));
  ASSERT_TRUE(WaitUntil([&] { return (view = Toolbar(main, L"View")) && GetParent(view) == bottom; }))
      << "the View toolbar did not move to the bottom dock";
  RECT moved{};
  ASSERT_TRUE(WaitUntil([&] {
    GetWindowRect(view, &moved);
    GetWindowRect(documents, &docs);
    return moved.top >= docs.bottom;
  }));
  CloseAndExpectExitCode0(main);

  const std::string ini = ReadAll(IniFile());
  EXPECT_NE(Section(ini, "ViewToolbar").find(L"DockedTo=TBTDockBottom"), String::npos) << ini;
  EXPECT_NE(Section(ini, "StandardToolbar").find(L"DockedTo=TBTDockTop"), String::npos) << ini;

  // Started again: the View toolbar in the bottom dock, where it was.
  Start();
  main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return (view = Toolbar(main, L"View")) != nullptr; }));
  // The toolbars are docked as the settings are read: wait for the layout.
  HWND again = nullptr;
  WaitUntil([&] {
    documents = FindWindowExW(main, nullptr, L"MDIClient", nullptr);
    GetWindowRect(documents, &docs);
    again = nullptr;
    for (const auto& [w, rect] : Docks(main))
      if (rect.top >= docs.bottom && rect.right - rect.left > 100) again = w;
    view = Toolbar(main, L"View");
    return again && view && GetParent(view) == again;
  });
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetParent(view), again);
  RECT restored{};
  EXPECT_TRUE(WaitUntil([&] {
    GetWindowRect(view, &restored);
    return EqualRect(&restored, &moved) != FALSE;
  })) << restored.left << "," << restored.top << " against " << moved.left << "," << moved.top;
  // The Standard toolbar stayed at the top, above the documents.
  HWND standard = Toolbar(main, L"Standard");
  ASSERT_NE(standard, nullptr);
  RECT s{};
  GetWindowRect(standard, &s);
  EXPECT_LE(s.bottom, docs.top);
  LookAt(L"kov-toolbar-restored", {main});
  CloseAndExpectExitCode0(main);
}

}  // namespace
