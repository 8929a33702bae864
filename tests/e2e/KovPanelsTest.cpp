// Kov.exe's dockable panels as a user meets them: the data inspector in
// "Special editors" at the right, "Results" below the documents, each closed
// with its caption button, shown again from the toolbar menu, resized,
// floated, and found where it was after a restart.
#include <windows.h>

#include <commctrl.h>

#include <optional>

#include "KovDriver.h"

namespace {

using namespace e2e;

// The panel's close button and caption, as the panel answers hit tests.
constexpr LRESULT kHitCaption = 2000, kHitCloseButton = 2001;

// A visible window of the program with that title: a panel, docked (a child
// of the main window) or floating (inside its own frame).
HWND Panel(HWND main, const String& caption) {
  // Shown means seen: visible, in a dock or frame that has room for it.
  auto shown = [&](HWND w) {
    RECT r{};
    GetWindowRect(GetParent(w), &r);
    return TitleOf(w) == caption && IsWindowVisible(w) && r.right > r.left && r.bottom > r.top;
  };
  HWND found = FirstChild(main, shown);
  if (!found) {
    // Floating: a child of a frame the main window owns.
    DWORD pid = 0;
    GetWindowThreadProcessId(main, &pid);
    struct Frames {
      DWORD pid;
      const std::function<bool(HWND)> shown;
      HWND found = nullptr;
    } frames{pid, shown};
    EnumWindows(
        [](HWND top, LPARAM l) -> BOOL {
          auto* f = reinterpret_cast<Frames*>(l);
          DWORD owner = 0;
          GetWindowThreadProcessId(top, &owner);
          if (owner == f->pid && IsWindowVisible(top)) f->found = FirstChild(top, f->shown);
          return f->found ? FALSE : TRUE;
        },
        reinterpret_cast<LPARAM>(&frames));
    found = frames.found;
  }
  return found;
}

// A point of the panel's frame that answers `code`, searched in its top
// corners (where caption bands and buttons lie); with `centre`, the middle
// of the points there that answer it (the middle of a button, as a hand
// aims: the part that answers a button is wider than the button drawn, and
// a release outside the drawn one is no click). The panel is placed anew
// while its docks are laid out: a search during a move would mix two
// places, so one is found only while the panel stays where it was.
bool FindHit(HWND panel, LRESULT code, POINT& at, bool centre = false) {
  RECT r{};
  GetWindowRect(panel, &r);
  std::optional<POINT> first;
  RECT found{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  for (int y = r.top; y < std::min<LONG>(r.bottom, r.top + 40) && (centre || !first); y += 2)
    for (int dx = 0; dx < 40 && (centre || !first); dx += 2)
      for (int x : {r.right - 1 - dx, r.left + dx})
        if (HitTest(panel, {x, y}) == code) {
          if (!first) first = POINT{x, y};
          found = {std::min<LONG>(found.left, x), std::min<LONG>(found.top, y), std::max<LONG>(found.right, x),
                   std::max<LONG>(found.bottom, y)};
        }
  RECT after{};
  GetWindowRect(panel, &after);
  if (!first || !EqualRect(&r, &after)) return false;
  at = centre ? POINT{(found.left + found.right) / 2, (found.top + found.bottom) / 2} : *first;
  return true;
}

// The lock level of the active document's data, as Kov's main window
// answers its test message.
LRESULT LockLevel(HWND main) {
  DWORD_PTR level = 0;
  SendMessageTimeoutW(main, WM_KOV_LOCKLEVEL, 0, 0, SMTO_NORMAL, kTimeout, &level);
  return static_cast<LRESULT>(level);
}

int ClientWidth(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return r.right;
}

class KovPanels : public KovSession {
 protected:
  // A drag with the mouse in one of the program's own loops (its main
  // window says where the loop stands), each step once the program has
  // followed the last one; see DragWithTheMouse.
  static ::testing::AssertionResult Drag(HWND main, HWND panel, POINT from, POINT to,
                                         const std::function<bool(POINT)>& follows = nullptr) {
    return DragWithTheMouse(main, panel, from, to, 8, follows, [=] {
      RECT r{};
      GetWindowRect(panel, &r);
      return "the panel is " + std::to_string(ClientWidth(panel)) + " wide at " + std::to_string(r.left) + "," +
             std::to_string(r.top) + (GetAncestor(panel, GA_ROOT) == main ? ", docked" : ", floating");
    });
  }
  // The toolbar menu (View, Toolbars), its entry chosen by its first letter.
  void ToolbarMenuEntry(HWND main, WORD letter) {
    Front(main);
    // Alt+V as the system hands it to the window.
    PostMessageW(main, WM_SYSCOMMAND, SC_KEYMENU, 'v');
    Press('T');
    Press(letter);
  }
  static String Section(const std::string& ini, const std::string& name) {
    const size_t at = ini.find("[\\Toolbars\\" + name + "\\]");
    if (at == std::string::npos) return {};
    const size_t end = ini.find("\n[", at + 1);
    const std::string s = ini.substr(at, end == std::string::npos ? std::string::npos : end - at);
    return String(s.begin(), s.end());
  }
};

std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

TEST_F(KovPanels, TheInspectorIsDockedAtTheRightAndItsPanelClosesAndComesBack) {
  WriteBytes(File(L"data.bin"), Counting(64));
  Start(L"data.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  HWND panel = nullptr, grid = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    return (panel = Panel(main, L"Special editors")) && (grid = ChildWindow(main, L"TXmPropertyGrid"));
  }));
  // "Results", hidden until used, is hidden itself, not kept showing in a
  // dock of no height.
  HWND results = FirstChild(main, [](HWND w) { return TitleOf(w) == L"Results"; });
  EXPECT_NE(results, nullptr);
  EXPECT_FALSE(results && (GetWindowLongW(results, GWL_STYLE) & WS_VISIBLE) != 0);
  // The grid lives in the panel, the panel at the right of the documents,
  // 375 pixels wide inside its frame.
  EXPECT_TRUE(IsChild(panel, grid));
  EXPECT_EQ(ClientWidth(panel), 375);
  HWND client = FindWindowExW(main, nullptr, L"MDIClient", nullptr);
  RECT documents{}, docked{};
  // The panel and its grid exist before the window has its last size (it
  // is shown and placed after them): the documents' area is measured once
  // the window is laid out, as the user first sees it.
  EXPECT_TRUE(WaitUntil([&] {
    GetWindowRect(client, &documents);
    GetWindowRect(panel, &docked);
    return docked.left >= documents.right;
  })) << "the documents reach " << documents.right << ", the panel begins at " << docked.left;
  // It shows the bytes at the caret: 00 01 02 03.
  EXPECT_TRUE(WaitUntil([&] {
    wchar_t text[4096] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(grid, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, kTimeout, &copied);
    return String(text).find(L"Int32\t50462976") != String::npos;
  }));
  LookAt(L"kov-panels-docked", {main});

  // The caption's close button hides it; the documents take the room.
  POINT close{};
  ASSERT_TRUE(WaitUntil([&] { return FindHit(panel, kHitCloseButton, close, true); }));
  RECT aimed{};
  GetWindowRect(panel, &aimed);
  Front(main);
  auto where = [&] {
    RECT r{};
    GetWindowRect(panel, &r);
    auto text = [](const RECT& r) {
      return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
             std::to_string(r.bottom);
    };
    return "the panel at " + text(r) + " (at " + text(aimed) + " when aimed at), the button aimed at at " +
           std::to_string(close.x) + "," + std::to_string(close.y) + " answering " +
           std::to_string(HitTest(panel, close));
  };
  ASSERT_TRUE(ClickInItsLoop(main, panel, close, where));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(panel); })) << where() << "; " << InputState(main);
  EXPECT_TRUE(WaitUntil([&] {
    RECT r{};
    GetWindowRect(client, &r);
    return r.right > documents.right + 300;
  }));
  // "Data inspector" in the toolbar menu stands for its panel.
  ToolbarMenuEntry(main, 'D');
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(panel); }));
  EXPECT_EQ(ClientWidth(panel), 375);
  CloseAndExpectExitCode0(main);
  const std::string ini = ReadAll(IniFile());
  EXPECT_NE(Section(ini, "SpecialEditorsPanel").find(L"Visible=1"), String::npos) << ini;
  EXPECT_NE(Section(ini, "SpecialEditorsPanel").find(L"DPDockedWidth=375"), String::npos) << ini;
}

TEST_F(KovPanels, APanelResizedAndOneFloatedComeBackSoAfterARestart) {
  WriteBytes(File(L"data.bin"), Counting(64));
  Start(L"data.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  HWND editors = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (editors = Panel(main, L"Special editors")) != nullptr; }));
  // Its free (left) edge dragged 60 pixels to the left.
  RECT r{};
  GetWindowRect(editors, &r);
  const POINT edge{r.left + 1, (r.top + r.bottom) / 2};
  ASSERT_EQ(HitTest(editors, edge), HTLEFT);
  Front(main);
  // The width follows the mouse as it moves: each step is seen so.
  ASSERT_TRUE(Drag(main, editors, edge, {edge.x - 60, edge.y},
                   [&](POINT p) { return ClientWidth(editors) == 375 + (edge.x - p.x); }));
  EXPECT_EQ(ClientWidth(editors), 435);

  // "Results", shown from the toolbar menu, dragged by its caption out of
  // its dock to float over the documents.
  ToolbarMenuEntry(main, 'R');
  HWND results = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (results = Panel(main, L"Results")) != nullptr; }));
  const int dockedWidth = ClientWidth(results);
  LookAt(L"kov-panels-both-docked", {main});
  // Its frame is laid out once it shows.
  POINT caption{};
  ASSERT_TRUE(WaitUntil([&] { return FindHit(results, kHitCaption, caption); }));
  RECT m{};
  GetWindowRect(main, &m);
  const POINT target{(m.left + m.right) / 2 - 100, m.top + 200};
  ASSERT_TRUE(Drag(main, results, caption, target));
  ASSERT_NE(GetAncestor(results, GA_ROOT), main);
  RECT floated{};
  ASSERT_TRUE(WaitUntil([&] {
    GetWindowRect(results, &floated);
    return IsWindowVisible(results) && floated.top < m.top + 400;
  }));
  // Floating, it keeps the size it had docked (not the size it was made with).
  EXPECT_EQ(ClientWidth(results), dockedWidth);
  LookAt(L"kov-panels-floating", {main});
  CloseAndExpectExitCode0(main);

  const std::string ini = ReadAll(IniFile());
  EXPECT_NE(Section(ini, "SpecialEditorsPanel").find(L"DPDockedWidth=435"), String::npos) << ini;
  EXPECT_NE(Section(ini, "ResultsPanel").find(L"DockedTo=+"), String::npos) << ini;

  // Started again: the inspector's panel as wide as it was left, "Results"
  // floating where it was.
  Start(L"data.bin");
  main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return (editors = Panel(main, L"Special editors")) != nullptr; }));
  EXPECT_EQ(ClientWidth(editors), 435);
  ASSERT_TRUE(WaitUntil([&] { return (results = Panel(main, L"Results")) != nullptr; }));
  EXPECT_NE(GetAncestor(results, GA_ROOT), main);
  RECT again{};
  GetWindowRect(results, &again);
  EXPECT_EQ(again.left, floated.left);
  EXPECT_EQ(again.top, floated.top);
  EXPECT_EQ(again.right - again.left, floated.right - floated.left);
  EXPECT_EQ(again.bottom - again.top, floated.bottom - floated.top);
  // Shown by the layout from the start, it holds its pages ("Checksum",
  // "Search") at once.
  HWND pages = ChildWindow(results, L"TabControl");
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(SendMessageW(pages, TCM_GETITEMCOUNT, 0, 0), 2);
  CloseAndExpectExitCode0(main);
}

// The data inspector reads the bytes at the caret under a lock of the
// document; a lock refused because another program holds the file is
// given back at once, so nothing stays locked once the file is free.
TEST_F(KovPanels, CaretMovesOverAFileAnotherProgramHoldsLeaveNoLockBehind) {
  const String data = File(L"data.bin");
  WriteBytes(data, Counting(256));
  Start(L"data.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  HANDLE other = CreateFileW(data.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  for (int i = 0; i < 100; ++i) Key(main, VK_RIGHT);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 64"); }));
  EXPECT_EQ(LockLevel(main), 0);
  // No message meanwhile: the inspector keeps quiet about a refused read.
  EXPECT_EQ(FindWindowOfProgram(true), nullptr);
  CloseHandle(other);
  // Typed and saved once the file is free: the write lock is granted.
  Type(main, "5A");
  Command(main, TCommand::FileSave1);
  std::vector<uint8_t> expected = Counting(256);
  expected[100] = 0x5A;
  EXPECT_TRUE(WaitUntil([&] { return FileBytes(data) == expected; }));
  EXPECT_EQ(LockLevel(main), 0);
  CloseAndExpectExitCode0(main);
}

}  // namespace
