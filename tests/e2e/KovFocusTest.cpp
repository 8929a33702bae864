// Where Kov.exe's keyboard goes, driven with real key presses: after a
// save whose backup copy runs a progress window, after a find through a large
// file, after a cancelled run, and after switching documents with the keys
// and the tab strip. Checked in the bytes the following keys write to disk.
#include "KovDriver.h"

#include <commctrl.h>

#include <algorithm>

namespace {

using namespace e2e;

// Keys through the system's input queue, as a keyboard gives them: they go
// to whichever window has the focus in the foreground program.
void KeyEvent(WORD vk, bool down) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &in, sizeof in);
}
// The keys held down in order and released in reverse (Ctrl+Shift+Tab).
void PressChord(const std::vector<WORD>& chord) {
  for (WORD vk : chord) KeyEvent(vk, true);
  for (auto it = std::rbegin(chord); it != std::rend(chord); ++it) KeyEvent(*it, false);
}
// Digits and lower-case letters typed.
void TypeLowerCase(const char* text) {
  for (const char* p = text; *p; ++p) PressChord({static_cast<WORD>(LOBYTE(VkKeyScanW(static_cast<wchar_t>(*p))))});
}

// The first bytes of a file (the large ones are not read whole).
std::vector<uint8_t> Head(const String& name, size_t count, int64_t at = 0) {
  std::vector<uint8_t> v(count);
  HANDLE f = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  LARGE_INTEGER pos{};
  pos.QuadPart = at;
  DWORD read = 0;
  SetFilePointerEx(f, pos, nullptr, FILE_BEGIN);
  ReadFile(f, v.data(), static_cast<DWORD>(count), &read, nullptr);
  CloseHandle(f);
  v.resize(read);
  return v;
}

std::vector<uint8_t> Counting(size_t size) {
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

class KovFocus : public KovSession {
 protected:
  // The active document's window.
  HWND ActiveDocument(HWND main) {
    HWND client = FindWindowExW(main, nullptr, L"MDIClient", nullptr);
    return client ? reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
  }
  bool ActiveIs(HWND main, const String& fileName) {
    HWND doc = ActiveDocument(main);
    return doc && TitleOf(doc).find(fileName) != String::npos;
  }
  // The program's focused window and its parents' classes, for messages.
  std::string FocusChain(HWND main) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info)) return "?";
    std::string chain;
    for (HWND w = info.hwndFocus; w; w = GetParent(w)) {
      wchar_t cls[64] = {};
      GetClassNameW(w, cls, 64);
      chain += StringToUtf8(cls) + " < ";
    }
    return chain.empty() ? "(no focus)" : chain;
  }
  // The program holds no run or dialog: its main window takes input again.
  bool Idle(HWND main) { return IsWindowEnabled(main) && !FormOfProgram(main) && GetForegroundWindow() == main; }
  ::testing::AssertionResult BytesBecome(const String& file, int64_t at, const std::vector<uint8_t>& expected) {
    std::vector<uint8_t> now;
    if (WaitUntil([&] { return (now = Head(file, expected.size(), at)) == expected; }))
      return ::testing::AssertionSuccess();
    std::string shown;
    for (uint8_t b : now) shown += StringToUtf8(IntToHex(b, 2)) + " ";
    return ::testing::AssertionFailure() << "bytes at " << at << " are " << shown;
  }
  // Ctrl+F, the text typed into the find dialog, Enter.
  void FindText(HWND main, const char* text) {
    ASSERT_TRUE(WaitUntil([&] { return Idle(main); }));
    PressChord({VK_CONTROL, 'F'});
    ASSERT_TRUE(WaitUntil([&] { return FormOfProgram(main) != nullptr && GetForegroundWindow() != main; }));
    TypeLowerCase(text);
    PressChord({VK_RETURN});
  }
  HWND StartOn(const String& params, const String& shownFile) {
    Start(params);
    HWND main = Main();
    if (!main) return nullptr;
    WaitUntil([&] { return ActiveIs(main, shownFile) && StatusShows(main, L"Offset(h): 0"); });
    Front(main);
    return main;
  }
};

TEST_F(KovFocus, KeysGoToTheHexEditAfterASaveWithItsBackupCopy) {
  const String data = File(L"large.bin");
  File(L"large.bin.bak");
  WriteBytes(data, Counting(64 << 20));
  HWND main = StartOn(L"large.bin", L"large.bin");
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Idle(main); }));
  TypeLowerCase("77");
  PressChord({VK_CONTROL, 'S'});
  ASSERT_TRUE(BytesBecome(data, 0, {0x77, 0x01, 0x02}));
  ASSERT_TRUE(WaitUntil([&] { return Idle(main); }));
  LookAt(L"focus-after-save", {main});
  // The caret stood after the typed byte: Right moves on to 2.
  PressChord({VK_RIGHT});
  TypeLowerCase("77");
  PressChord({VK_CONTROL, 'S'});
  EXPECT_TRUE(BytesBecome(data, 0, {0x77, 0x01, 0x77, 0x03}));
  ASSERT_TRUE(WaitUntil([&] { return Idle(main); }));
}

TEST_F(KovFocus, KeysGoToTheHexEditAfterAFindThroughALargeFile) {
  // 1 GiB, sparse: the find runs long enough to show its window. Saved
  // without a backup copy of it.
  WriteAll(IniFile(), "[\\]\r\nMakeBackupFiles=0\r\n");
  const String data = File(L"large.bin");
  const int64_t at = (int64_t{1} << 30) - 100;
  SparseFile(data, int64_t{1} << 30);
  {
    std::fstream f(data.c_str(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(at);
    f.write("needle", 6);
  }
  HWND main = StartOn(L"large.bin", L"large.bin");
  ASSERT_NE(main, nullptr);
  ASSERT_NO_FATAL_FAILURE(FindText(main, "needle"));
  // Found: the caret at the hit's start.
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): " + IntToHex(at, 1)); }));
  ASSERT_TRUE(WaitUntil([&] { return Idle(main); }));
  LookAt(L"focus-after-find", {main});
  // Right leaves the selected hit past its end.
  PressChord({VK_RIGHT});
  TypeLowerCase("77");
  PressChord({VK_CONTROL, 'S'});
  EXPECT_TRUE(BytesBecome(data, at, {'n', 'e', 'e', 'd', 'l', 'e', 0, 0x77, 0})) << FocusChain(main);
  ASSERT_TRUE(WaitUntil([&] { return Idle(main); }));
}

TEST_F(KovFocus, KeysGoToTheHexEditAfterACancelledFind) {
  // A large sparse file: the search runs long enough to show its window
  // (saved without a backup copy of it).
  WriteAll(IniFile(), "[\\]\r\nMakeBackupFiles=0\r\n");
  const String data = File(L"huge.bin");
  SparseFile(data, int64_t{4} << 30);
  HWND main = StartOn(L"huge.bin", L"huge.bin");
  ASSERT_NE(main, nullptr);
  ASSERT_NO_FATAL_FAILURE(FindText(main, "absent"));
  HWND progress = WaitForProgress(60000);
  ASSERT_NE(progress, nullptr) << "the search never showed its progress window";
  HWND cancel = ChildWindow(progress, L"Button");
  ASSERT_NE(cancel, nullptr);
  Click(cancel);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(progress); }));
  // Cancel reports nothing, so the keys go straight to where they went
  // before the run (a box, were one shown, would take them).
  ASSERT_TRUE(WaitUntil([&] { return Idle(main); }));
  TypeLowerCase("77");
  PressChord({VK_CONTROL, 'S'});
  EXPECT_TRUE(BytesBecome(data, 0, {0x77, 0x00})) << FocusChain(main);
  ASSERT_TRUE(WaitUntil([&] { return Idle(main); }));
}

TEST_F(KovFocus, TheLastFileOpenedIsActiveAndSwitchedDocumentsTakeTheKeys) {
  const String a = File(L"a.bin"), b = File(L"b.bin");
  File(L"a.bin.bak");
  File(L"b.bin.bak");
  WriteBytes(a, std::vector<uint8_t>(16, 0xAA));
  WriteBytes(b, std::vector<uint8_t>(16, 0xBB));
  HWND main = StartOn(L"a.bin b.bin", L"b.bin");
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(ActiveIs(main, L"b.bin")) << StringToUtf8(TitleOf(ActiveDocument(main)));
  ASSERT_TRUE(WaitUntil([&] { return Idle(main); }));
  // Each step's keys, the document they activate, and the two files after
  // typing "77" into it at its caret and saving all.
  struct Step {
    std::vector<WORD> Keys;
    const wchar_t* Active;
    std::vector<uint8_t> A, B;
  };
  const Step steps[] = {
      {{}, L"b.bin", {0xAA, 0xAA, 0xAA}, {0x77, 0xBB, 0xBB}},
      {{VK_CONTROL, VK_TAB}, L"a.bin", {0x77, 0xAA, 0xAA}, {0x77, 0xBB, 0xBB}},
      {{VK_CONTROL, VK_SHIFT, VK_TAB}, L"b.bin", {0x77, 0xAA, 0xAA}, {0x77, 0x77, 0xBB}},
      {{VK_MENU, '1'}, L"a.bin", {0x77, 0x77, 0xAA}, {0x77, 0x77, 0xBB}},
      {{VK_MENU, '2'}, L"b.bin", {0x77, 0x77, 0xAA}, {0x77, 0x77, 0x77}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(StringToUtf8(s.Active) + " after " + std::to_string(s.Keys.size()) + " keys");
    if (!s.Keys.empty()) {
      PressChord(s.Keys);
      ASSERT_TRUE(WaitUntil([&] { return ActiveIs(main, s.Active); }));
    }
    ASSERT_TRUE(WaitUntil([&] { return Idle(main); }));
    TypeLowerCase("77");
    // Both keys handled (the caret is past the typed byte) before the posted
    // command, which would overtake keys still queued.
    const std::vector<uint8_t>& typed = String(s.Active) == L"a.bin" ? s.A : s.B;
    const int caret = static_cast<int>(std::count(typed.begin(), typed.end(), 0x77));
    ASSERT_TRUE(WaitUntil([&] {
      return StatusShows(main, L"* Modified *") && StatusShows(main, Format(L"Offset(h): %d", {caret}));
    })) << FocusChain(main);
    Command(main, TCommand::FileSaveAll1);
    ASSERT_TRUE(BytesBecome(a, 0, s.A));
    ASSERT_TRUE(BytesBecome(b, 0, s.B));
    ASSERT_TRUE(WaitUntil([&] { return Idle(main) && !StatusShows(main, L"* Modified *"); }));
  }
  LookAt(L"focus-after-switch", {main});
}

TEST_F(KovFocus, AClickedTabGivesItsDocumentTheKeys) {
  const String a = File(L"a.bin"), b = File(L"b.bin");
  File(L"a.bin.bak");
  WriteBytes(a, std::vector<uint8_t>(16, 0xAA));
  WriteBytes(b, std::vector<uint8_t>(16, 0xBB));
  HWND main = StartOn(L"a.bin b.bin", L"b.bin");
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Idle(main); }));
  // The document tab strip: the tab control with a tab per document.
  const std::vector<HWND> strips = ChildWindows(main, [](HWND w) {
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    return String(cls) == L"TTabControl" && IsWindowVisible(w) && SendMessageW(w, TCM_GETITEMCOUNT, 0, 0) == 2;
  });
  HWND tabs = strips.empty() ? nullptr : strips.back();
  ASSERT_NE(tabs, nullptr);
  RemoteBlock remote(pid_, sizeof(RECT));
  SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(remote.At()));
  RECT r{};
  remote.Get(0, &r, sizeof r);
  ASSERT_GT(r.right, r.left);
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(tabs, &p);
  ASSERT_TRUE(LeftClickAt(p, tabs));
  ASSERT_TRUE(WaitUntil([&] { return ActiveIs(main, L"a.bin"); }));
  ASSERT_TRUE(WaitUntil([&] { return Idle(main); }));
  TypeLowerCase("77");
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"* Modified *"); }));
  PressChord({VK_CONTROL, 'S'});
  EXPECT_TRUE(BytesBecome(a, 0, {0x77, 0xAA}));
  EXPECT_TRUE(BytesBecome(b, 0, {0xBB, 0xBB}));
}

TEST_F(KovFocus, CtrlTabTurnsThePagesOfTheFindAndOptionsDialogs) {
  const String a = File(L"a.bin");
  WriteBytes(a, std::vector<uint8_t>(16, 0xAA));
  HWND main = StartOn(L"a.bin", L"a.bin");
  ASSERT_NE(main, nullptr);
  struct Case {
    const wchar_t* Caption;
    std::function<void()> Open;
  };
  const Case cases[] = {{L"Find", [] { PressChord({VK_CONTROL, 'F'}); }},
                        {L"Options", [&] { Command(main, TCommand::ExtrasOptions1); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Caption));
    ASSERT_TRUE(WaitUntil([&] { return Idle(main); }));
    c.Open();
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
      dialog = FindWindowW(nullptr, c.Caption);
      return dialog && ProcessOf(dialog) == pid_ && IsWindowVisible(dialog) && GetForegroundWindow() == dialog;
    }));
    HWND tabs = ChildWindow(dialog, L"TabControl");
    ASSERT_NE(tabs, nullptr);
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    ASSERT_GE(count, 3);
    const int first = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
    auto shows = [&](int page) {
      return WaitUntil([&] { return SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == (page + count) % count; });
    };
    PressChord({VK_CONTROL, VK_TAB});
    EXPECT_TRUE(shows(first + 1));
    PressChord({VK_CONTROL, VK_SHIFT, VK_TAB});
    PressChord({VK_CONTROL, VK_SHIFT, VK_TAB});
    EXPECT_TRUE(shows(first - 1));
    LookAt(c.Caption == String(L"Find") ? L"focus-find-pages" : L"focus-options-pages", {main});
    PressChord({VK_ESCAPE});
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }));
  }
}

}  // namespace
