// Kov.exe's file, edit, view and window commands used as a user uses them:
// real keys through the system's input queue, the result read from disk,
// from the clipboard and from the windows shown.
#include <algorithm>
#include <initializer_list>

#include "KovToolsSession.h"
#include "ToolbarBoxes.h"

namespace {

using namespace e2e;

// A key pressed and released through the system's input queue, with the
// modifier keys given held down around it.
void PressKey(WORD vk, std::initializer_list<WORD> held = {}) {
  std::vector<INPUT> in;
  auto add = [&](WORD key, bool down) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = key;
    i.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    in.push_back(i);
  };
  for (WORD m : held) add(m, true);
  add(vk, true);
  add(vk, false);
  for (auto it = held.end(); it != held.begin();) add(*--it, false);
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}
void PressKeys(WORD vk, int times, std::initializer_list<WORD> held = {}) {
  for (int i = 0; i < times; ++i) PressKey(vk, held);
}

std::vector<uint8_t> Text(const char* s) { return {s, s + std::strlen(s)}; }
std::string Shown(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The visible MDI children of the main window with their rectangles in the
// MDI client's coordinates, in z order.
struct TChild {
  HWND Window;
  RECT Rect;
};
std::vector<TChild> MdiChildren(HWND main, RECT* clientArea = nullptr) {
  std::vector<TChild> children;
  HWND client = FindWindowExW(main, nullptr, L"MDIClient", nullptr);
  if (!client) return children;
  if (clientArea) GetClientRect(client, clientArea);
  for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsWindowVisible(w)) continue;
    RECT r{};
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
    children.push_back({w, r});
  }
  return children;
}

// The window with the keyboard focus in the thread of `w`.
HWND GetGUIThreadInfoFocus(HWND w) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info) ? info.hwndFocus : nullptr;
}

// The index of the options dialog's page in front.
int OptionsPage(HWND options) {
  HWND pages = ChildWindow(options, L"TabControl");
  return pages ? static_cast<int>(SendMessageW(pages, TCM_GETCURSEL, 0, 0)) : -1;
}

class KovCommands : public KovToolsSession {
 protected:
  void SetUp() override {
    KovToolsSession::SetUp();
    // Growing or shrinking the data was allowed for good: cutting asks nothing.
    WriteAll(IniFile(), "[\\]\r\nAllowStreamResizeAutoAnswer=1\r\n");
  }
  // Kov started on `name` holding `bytes`, its window in front and the
  // caret at 0; null when that fails.
  HWND StartOn(const String& name, const std::vector<uint8_t>& bytes) {
    const String data = File(name);
    File(name + L".bak");
    WriteBytes(data, bytes);
    Start(L"\"" + data + L"\"");
    HWND main = Main();
    if (!main || !WaitUntil([&] { return TitleOf(main) == L"Kov - [" + data + L"]" && StatusShows(main, L"Offset(h): 0"); }))
      return nullptr;
    // The document's hex edit has the keys, the caret where it opened.
    Front(main);
    if (!WaitUntil([&] { return GetGUIThreadInfoFocus(main) == FocusOf(main); })) return nullptr;
    return main;
  }
  // Saves with Ctrl+S and waits for the file to hold `expected`.
  ::testing::AssertionResult SavedAs(HWND main, const String& file, const std::vector<uint8_t>& expected) {
    PressKey('S', {VK_CONTROL});
    if (WaitUntil([&] { return FileBytes(file) == expected && !StatusShows(main, L"* Modified *"); }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the file holds \"" << Shown(FileBytes(file)) << "\"";
  }
};

TEST_F(KovCommands, SaveAllWritesEveryChangedDocument) {
  HWND main = StartOn(L"a.bin", Text("aaaa"));
  ASSERT_NE(main, nullptr);
  const String a = File(L"a.bin"), b = File(L"b.bin");
  File(L"b.bin.bak");
  WriteBytes(b, Text("bbbb"));
  // Typed keys arrive on their own time: the caret past them tells.
  TypeKeys("41");
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 1"));
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));
  OpenAnother(main, b);
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 0"));
  TypeKeys("4243");
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 2"));
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));
  // Nothing is written before the command.
  EXPECT_EQ(FileBytes(a), Text("aaaa"));
  Command(main, TCommand::FileSaveAll1);
  EXPECT_TRUE(WaitUntil([&] { return FileBytes(a) == Text("Aaaa") && FileBytes(b) == Text("BCbb"); }))
      << Shown(FileBytes(a)) << " " << Shown(FileBytes(b));
  EXPECT_TRUE(WaitUntil([&] { return !StatusShows(main, L"* Modified *"); }));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovCommands, SaveAllGoesOnAfterADocumentWhoseSaveFailsAndBringsTheActiveOneBack) {
  HWND main = StartOn(L"a.bin", Text("aaaa"));
  ASSERT_NE(main, nullptr);
  const String a = File(L"a.bin"), b = File(L"b.bin");
  File(L"b.bin.bak");
  WriteBytes(b, Text("bbbb"));
  // A folder where a.bin's backup would go: its backup copy fails.
  Folder(L"a.bin.bak");
  TypeKeys("41");
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 1"));
  OpenAnother(main, b);
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 0"));
  TypeKeys("4243");
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 2"));
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));
  Command(main, TCommand::FileSaveAll1);
  // a.bin first: the backup's error, and No keeps it unsaved.
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(BoxText(box).find(L"During backup creation the following error occurred"), String::npos)
      << StringToUtf8(BoxText(box));
  Answer(box, IDNO);
  // b.bin is saved all the same, and is the active document again.
  EXPECT_TRUE(WaitUntil([&] { return FileBytes(b) == Text("BCbb"); })) << Shown(FileBytes(b));
  EXPECT_EQ(FileBytes(a), Text("aaaa"));
  ASSERT_TRUE(WaitUntilIdle(main));
  EXPECT_EQ(TitleOf(main), L"Kov - [" + b + L"]");
  EXPECT_FALSE(StatusShows(main, L"* Modified *"));
  // a.bin keeps its change: closing asks about it alone.
  PostMessageW(main, WM_CLOSE, 0, 0);
  box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(BoxText(box).find(L"a.bin"), String::npos) << StringToUtf8(BoxText(box));
  Answer(box, IDNO);
  ASSERT_EQ(WaitForSingleObject(process_, kTimeout), WAIT_OBJECT_0);
  CloseHandle(process_);
  process_ = nullptr;
  EXPECT_EQ(FileBytes(a), Text("aaaa"));
}

TEST_F(KovCommands, CloseAllAsksAgainAboutADocumentWhoseSaveDidNotComplete) {
  HWND main = StartOn(L"a.bin", Text("aaaa"));
  ASSERT_NE(main, nullptr);
  TypeKeys("41");
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 1"));
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));
  Command(main, TCommand::FileNew1);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find(L"Untitled1") != String::npos; }));
  Front(main);
  ASSERT_TRUE(WaitUntil([&] { return GetGUIThreadInfoFocus(main) == FocusOf(main); }));
  PressKey(VK_INSERT);
  TypeKeys("42");
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 1"));
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));

  Command(main, TCommand::FileCloseAll1);
  // Every question in turn: Untitled1's first Yes opens the save dialog,
  // which is cancelled; then it is asked again (No) and so is a.bin (No).
  int untitledAsked = 0, fileAsked = 0;
  for (int step = 0; step < 6; ++step) {
    HWND box = nullptr;
    // The next question, or none once both documents have gone.
    if (!WaitUntil([&] { return (box = FindWindowOfProgram(true)) != nullptr || TitleOf(main) == L"Kov"; }) || !box)
      break;
    const String text = BoxText(box);
    if (text.find(L"Untitled1") != String::npos) {
      if (++untitledAsked == 1) {
        Answer(box, IDYES);
        HWND dialog = WaitForBox();
        ASSERT_NE(dialog, nullptr);
        Answer(dialog, IDCANCEL);
      } else {
        Answer(box, IDNO);
      }
    } else if (text.find(L"a.bin") != String::npos) {
      ++fileAsked;
      Answer(box, IDNO);
    } else {
      ADD_FAILURE() << StringToUtf8(text);
      Answer(box, IDCANCEL);
    }
  }
  EXPECT_EQ(untitledAsked, 2);
  EXPECT_EQ(fileAsked, 1);
  // Both are gone; the file is as it was.
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov"; })) << StringToUtf8(TitleOf(main));
  EXPECT_EQ(FileBytes(File(L"a.bin")), Text("aaaa"));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovCommands, ShiftF3InADocumentNeverSearchedFindsThePatternThereAndF3GoesOn) {
  std::vector<uint8_t> first(0x40, '.'), second(0x40, '.');
  std::copy_n("hello", 5, first.begin() + 0x10);
  std::copy_n("hello", 5, second.begin() + 0x04);
  std::copy_n("hello", 5, second.begin() + 0x20);
  HWND main = StartOn(L"first.bin", first);
  ASSERT_NE(main, nullptr);
  const String other = File(L"second.bin");
  WriteBytes(other, second);

  // Found in the first document through the dialog.
  PressKey('F', {VK_CONTROL});
  HWND dialog = WaitForForm(L"Find");
  ASSERT_NE(dialog, nullptr);
  HWND edit = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (edit = ChildWindow(dialog, L"Edit")) != nullptr; }));
  for (const char* p = "hello"; *p; ++p) PostMessageW(edit, WM_CHAR, static_cast<WPARAM>(*p), 1);
  HWND ok = ChildWindow(dialog, L"Button", L"OK");
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(ok) != FALSE; }));
  Click(ok);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }));
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 10"));

  // The second document, caret at its end: Shift+F3 searches it backwards.
  OpenAnother(main, other);
  Front(main);
  ASSERT_TRUE(WaitUntil([&] { return GetGUIThreadInfoFocus(main) == FocusOf(main); }));
  PressKey(VK_END, {VK_CONTROL});
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 40"));
  struct Step {
    WORD Key;
    std::initializer_list<WORD> Held;
    const wchar_t* Status;
  };
  const Step steps[] = {{VK_F3, {VK_SHIFT}, L"Offset(h): 20"},
                        {VK_F3, {VK_SHIFT}, L"Offset(h): 4"},
                        {VK_F3, {}, L"Offset(h): 20"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(StringToUtf8(step.Status));
    PressKey(step.Key, step.Held);
    EXPECT_TRUE(StatusBecomes(main, step.Status));
    EXPECT_EQ(FindWindowOfProgram(true), nullptr) << StringToUtf8(BoxText(FindWindowOfProgram(true)));
  }
  EXPECT_FALSE(StatusShows(main, L"* Modified *"));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovCommands, TheOptionsRefuseALineLengthTheIntelHexExportWouldRefuse) {
  HWND main = StartOn(L"rec.bin", Bytes(64, 3));
  ASSERT_NE(main, nullptr);
  Command(main, TCommand::ExtrasOptions1);
  HWND options = WaitForForm(L"Options");
  ASSERT_NE(options, nullptr);
  HWND pages = ChildWindow(options, L"TabControl");
  ASSERT_NE(pages, nullptr);
  // The "Export" page, as a click on its tab does.
  RECT tab = RectFromControl(pages, TCM_GETITEMRECT, 4);
  PostMessageW(pages, WM_LBUTTONDOWN, MK_LBUTTON, CentreParam(tab));
  PostMessageW(pages, WM_LBUTTONUP, 0, CentreParam(tab));
  ASSERT_TRUE(WaitUntil([&] { return OptionsPage(options) == 4; }));
  HWND group = ChildWindow(options, L"GroupBox", L"Intel Hex");
  ASSERT_NE(group, nullptr);
  HWND bytesPerLine = ChildWindow(group, L"TXmNumEdit");
  ASSERT_NE(bytesPerLine, nullptr);
  // The stored default is the exporter's own.
  EXPECT_EQ(TextOf(bytesPerLine), L"32");
  auto typeValue = [&](const char* digits) {
    RECT box{};
    GetWindowRect(bytesPerLine, &box);
    ASSERT_TRUE(LeftClickAt({(box.left + box.right) / 2, (box.top + box.bottom) / 2}, bytesPerLine));
    ASSERT_TRUE(WaitUntil([&] { return GetGUIThreadInfoFocus(bytesPerLine) == bytesPerLine; }));
    PressKey(VK_END);
    PressKeys(VK_BACK, 4);
    TypeKeys(digits);
    ASSERT_TRUE(WaitUntil([&] { return TextOf(bytesPerLine) == Utf8ToString(digits); }))
        << StringToUtf8(TextOf(bytesPerLine));
  };
  // 33 is refused with the exporter's limits and the dialog stays.
  typeValue("33");
  Click(ChildWindow(options, L"Button", L"OK"));
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = FindWindowOfProgram(true)) != nullptr; }));
  EXPECT_NE(BoxText(box).find(L"Enter a value between 1 and 32."), String::npos) << StringToUtf8(BoxText(box));
  Answer(box, IDOK);
  EXPECT_TRUE(IsWindowVisible(options));
  // 20 is taken, and the export that follows writes records of 20 bytes.
  typeValue("20");
  Click(ChildWindow(options, L"Button", L"OK"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(options) || !IsWindowVisible(options); }));
  const String out = File(L"rec.hex");
  Command(main, TCommand::FileExportAs32BitIntelHex);
  HWND dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, out);
  std::string text;
  ASSERT_TRUE(WaitUntil([&] { return (text = ReadAll(out)).find(":00000001FF") != std::string::npos; })) << text;
  // 64 bytes: three records of 14h bytes and one of 04h.
  EXPECT_NE(text.find(":14000000"), std::string::npos) << text;
  EXPECT_NE(text.find(":14001400"), std::string::npos) << text;
  EXPECT_NE(text.find(":14002800"), std::string::npos) << text;
  EXPECT_NE(text.find(":04003C00"), std::string::npos) << text;
  CloseAndExpectExitCode0(main);
}

TEST_F(KovCommands, ExportAsHexadecimalValuesWritesTheSelectionsRows) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 40; ++i) bytes.push_back(static_cast<uint8_t>(0xC0 + i));
  HWND main = StartOn(L"h.bin", bytes);
  ASSERT_NE(main, nullptr);
  const String out = File(L"h.txt");
  // Offsets 2 to 11h selected.
  PressKeys(VK_RIGHT, 2);
  PressKeys(VK_RIGHT, 16, {VK_SHIFT});
  ASSERT_TRUE(StatusBecomes(main, L"Length(h): 10"));
  Command(main, TCommand::FileExportAsHexValues1);
  HWND dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, out);
  std::string text;
  ASSERT_TRUE(WaitUntil([&] { return (text = ReadAll(out)).find("D1\r\n") != std::string::npos; })) << text;
  // Two rows of the view, 2 to Fh and 10h to 11h, each after its offset in
  // the view's digit count.
  const size_t colon = text.find(": ");
  ASSERT_NE(colon, std::string::npos) << text;
  const std::string zeros(colon - 2, '0');
  EXPECT_EQ(text, zeros + "02: C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD CE CF\r\n" + zeros + "10: D0 D1\r\n");
  EXPECT_EQ(FileBytes(folder_ + L"h.bin"), bytes);
  CloseAndExpectExitCode0(main);
}

TEST_F(KovCommands, ExportAsRawDataWritesTheWholeDocumentWithoutASelection) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<uint8_t>(i * 7));
  HWND main = StartOn(L"r.bin", bytes);
  ASSERT_NE(main, nullptr);
  const String out = File(L"r-raw.bin");
  Command(main, TCommand::FileExportAsRawData1);
  HWND dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, out);
  EXPECT_TRUE(WaitUntil([&] { return FileBytes(out) == bytes; })) << FileBytes(out).size();
  EXPECT_EQ(FileBytes(folder_ + L"r.bin"), bytes);
  CloseAndExpectExitCode0(main);
}

TEST_F(KovCommands, SaveSelectionProposesTheNameAndWritesOnlyTheSelectedBytes) {
  HWND main = StartOn(L"data.bin", Text("ABCDEFGHIJKLMNOP"));
  ASSERT_NE(main, nullptr);
  const String out = File(L"data - Selection.bin");
  PressKeys(VK_RIGHT, 2);
  PressKeys(VK_RIGHT, 5, {VK_SHIFT});
  ASSERT_TRUE(StatusBecomes(main, L"Length(h): 5"));
  Command(main, TCommand::FileSaveSelection1);
  HWND dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  HWND name = guitest::FileNameBox(dialog);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(TextOf(name), L"data - Selection.bin");
  ChooseFileName(dialog, out);
  EXPECT_TRUE(WaitUntil([&] { return FileBytes(out) == Text("CDEFG"); }));
  // The document itself is neither changed nor saved.
  EXPECT_EQ(FileBytes(File(L"data.bin")), Text("ABCDEFGHIJKLMNOP"));
  EXPECT_FALSE(StatusShows(main, L"* Modified *"));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovCommands, CascadeAndBothTilesArrangeTheDocumentWindows) {
  HWND main = StartOn(L"a.bin", Text("aaaa"));
  ASSERT_NE(main, nullptr);
  const String b = File(L"b.bin");
  WriteBytes(b, Text("bbbb"));
  OpenAnother(main, b);
  ASSERT_TRUE(WaitUntil([&] { return MdiChildren(main).size() == 2; })) << MdiChildren(main).size();
  RECT area{};
  std::vector<TChild> c;
  // Tiled horizontally: one above the other, each as wide as the client
  // area; vertically: side by side, each as high. Together they fill the
  // area along the other axis (Wine's arrangement may leave a pixel between
  // them and at the end).
  for (const bool stacked : {true, false}) {
    Command(main, stacked ? TCommand::WindowTileHorizontally1 : TCommand::WindowTileVertically1);
    auto from = [&](const RECT& r) { return stacked ? r.top : r.left; };
    auto to = [&](const RECT& r) { return stacked ? r.bottom : r.right; };
    auto spans = [&](const RECT& r) {
      return stacked ? r.left == 0 && r.right == area.right : r.top == 0 && r.bottom == area.bottom;
    };
    EXPECT_TRUE(WaitUntil([&] {
      c = MdiChildren(main, &area);
      return c.size() == 2 && spans(c[0].Rect) && spans(c[1].Rect) && from(c[0].Rect) != from(c[1].Rect);
    })) << "not tiled, stacked: " << stacked;
    if (c.size() == 2) {
      const RECT& first = from(c[0].Rect) < from(c[1].Rect) ? c[0].Rect : c[1].Rect;
      const RECT& second = from(c[0].Rect) < from(c[1].Rect) ? c[1].Rect : c[0].Rect;
      EXPECT_EQ(from(first), 0);
      EXPECT_LE(to(first), from(second));
      EXPECT_LE(from(second) - to(first), 1);
      EXPECT_LE(to(second), to(area));
      EXPECT_LE(to(area) - to(second), 1);
    }
    LookAt(stacked ? L"commands-tile-horizontally" : L"commands-tile-vertically", {main});
  }

  Command(main, TCommand::WindowCascade1);
  // Of one size, each further down and right than the one it covers, the
  // active document on top.
  EXPECT_TRUE(WaitUntil([&] {
    c = MdiChildren(main, &area);
    if (c.size() != 2) return false;
    const RECT &top = c[0].Rect, &under = c[1].Rect;
    return top.left > under.left && top.top > under.top && top.right - top.left == under.right - under.left &&
           top.bottom - top.top == under.bottom - under.top && under.left == 0 && under.top == 0;
  })) << "not cascaded";
  if (c.size() == 2) {
    HWND client = FindWindowExW(main, nullptr, L"MDIClient", nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)), c[0].Window);
  }
  LookAt(L"commands-cascade", {main});
  CloseAndExpectExitCode0(main);
}

TEST_F(KovCommands, F5ReadsTheFileAgainAfterAnotherProgramChangedIt) {
  HWND main = StartOn(L"outside.bin", Text("ABCDEFGHIJKLMNOP"));
  ASSERT_NE(main, nullptr);
  Front(main);
  // Another program writes the file while Kov stays in front.
  WriteBytes(File(L"outside.bin"), Text("abcdefghijklmnopqrstuvwxyz012345"));
  PressKey(VK_F5);
  PressKey('A', {VK_CONTROL});
  EXPECT_TRUE(StatusBecomes(main, L"Length(h): 20"));
  // What is shown is the new data: a copy of its first bytes (as hex text,
  // from the hex column).
  PressKey(VK_HOME, {VK_CONTROL});
  PressKeys(VK_RIGHT, 3, {VK_SHIFT});
  EXPECT_TRUE(ClipboardAfter([&] { PressKey('C', {VK_CONTROL}); }, L"61 62 63"));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovCommands, FitRowsFillsTheWindowWidthAndFollowsItsSize) {
  HWND main = StartOn(L"wide.bin", Bytes(4096, 3));
  ASSERT_NE(main, nullptr);
  ShowWindow(main, SW_RESTORE);
  SetWindowPos(main, nullptr, 0, 0, 1280, 600, SWP_NOZORDER);
  // The bytes per row as End shows them: the offset of the first row's last
  // byte, plus one.
  // The bytes per row as End shows them: the offset after the first row's
  // last byte.
  auto rowLength = [&](int& length) {
    PressKey(VK_HOME, {VK_CONTROL});
    if (!WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); })) return false;
    PressKey(VK_END);
    return WaitUntil([&] {
      for (const String& t : StatusTexts(main))
        if (t.rfind(L"Offset(h): ", 0) == 0 && t != L"Offset(h): 0") {
          length = StrToIntDef(L"$" + t.substr(11), -1);
          return true;
        }
      return false;
    }, 3000);
  };
  int length = 0;
  ASSERT_TRUE(rowLength(length));
  EXPECT_EQ(length, 16);
  Command(main, TCommand::ViewFitRows1);
  int wide = 0;
  EXPECT_TRUE(WaitUntil([&] { return rowLength(wide) && wide > 16; })) << wide;
  LookAt(L"commands-fit-rows", {main});
  // A narrower window holds fewer bytes per row.
  SetWindowPos(main, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOMOVE);
  int narrow = 0;
  EXPECT_TRUE(WaitUntil([&] { return rowLength(narrow) && narrow < wide && narrow > 0; })) << narrow << " " << wide;
  LookAt(L"commands-fit-rows-narrow", {main});
  CloseAndExpectExitCode0(main);
}

TEST_F(KovCommands, CutPutsTheSelectionOnTheClipboardAndRemovesItFromTheFile) {
  HWND main = StartOn(L"cut.bin", Text("ABCDEFGHIJKLMNOP"));
  ASSERT_NE(main, nullptr);
  PressKeys(VK_RIGHT, 4, {VK_SHIFT});
  ASSERT_TRUE(StatusBecomes(main, L"Length(h): 4"));
  EXPECT_TRUE(ClipboardAfter([&] { PressKey('X', {VK_CONTROL}); }, L"41 42 43 44"));
  EXPECT_TRUE(SavedAs(main, File(L"cut.bin"), Text("EFGHIJKLMNOP")));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovCommands, PasteWriteOverwritesAtTheCaretAndKeepsTheLength) {
  HWND main = StartOn(L"paste.bin", Text("ABCDEFGHIJKLMNOP"));
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(guitest::PutClipboardText(L"78 79 7A"));
  PressKeys(VK_RIGHT, 2);
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 2"));
  PressKey('B', {VK_CONTROL});
  EXPECT_TRUE(StatusBecomes(main, L"* Modified *"));
  EXPECT_TRUE(SavedAs(main, File(L"paste.bin"), Text("ABxyzFGHIJKLMNOP")));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovCommands, TheChecksumListCopiesTheSelectedResultsAndDeletesRowsForGood) {
  // "123456789": the check values of CRC-32 and MD-5.
  HWND main = StartOn(L"sums.bin", Text("123456789"));
  ASSERT_NE(main, nullptr);
  Front(main);
  std::vector<TRow> rows;
  GenerateChecksums(main, {L"CRC-32", L"MD-5"}, L"", rows);
  if (HasFatalFailure()) return;
  HWND list = ChildWindow(main, L"ListView");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].Texts.at(1), L"CRC-32");
  EXPECT_EQ(LowerCase(rows[0].Texts.at(2)), L"cbf43926");
  EXPECT_EQ(LowerCase(rows[1].Texts.at(2)), L"25f9e794323b453885f5181f1b624d0b");

  // A click on the first row, Shift+Down to take the second too, Ctrl+C.
  RemoteBlock remote(pid_, sizeof(RECT));
  RECT first{LVIR_BOUNDS, 0, 0, 0};
  remote.Put(0, &first, sizeof first);
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(remote.At())));
  remote.Get(0, &first, sizeof first);
  POINT at{first.left + 150, (first.top + first.bottom) / 2};
  ClientToScreen(list, &at);
  ASSERT_TRUE(LeftClickAt(at, list));
  LookAt(L"commands-checksums", {main});
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) == 1; }))
      << SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) << " at " << at.x << "," << at.y;
  PressKey(VK_DOWN, {VK_SHIFT});
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) == 2; }));
  EXPECT_TRUE(ClipboardAfter([&] { PressKey('C', {VK_CONTROL}); }, rows[0].Texts[2] + L"\r\n" + rows[1].Texts[2]));

  // Delete with the first row alone selected removes it, and Refresh does
  // not bring it back. Up makes the first row the only one: a press on a
  // row of a selection of two waits to tell a click from a drag, and on a
  // loaded machine the pointer's own echo can make it a drag start.
  PressKey(VK_UP);
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) == 1; }));
  PressKey(VK_DELETE);
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 1; }));
  EXPECT_EQ(ListRows(list, 4).at(0).Texts.at(1), L"MD-5");
  HWND refresh = ChildWindow(main, L"Button", L"Refresh");
  ASSERT_NE(refresh, nullptr);
  // Sent, not posted: the refresh has run when the click returns.
  DWORD_PTR clicked = 0;
  ASSERT_NE(SendMessageTimeoutW(refresh, BM_CLICK, 0, 0, SMTO_NORMAL, 20000, &clicked), 0);
  rows = ListRows(list, 4);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Texts.at(1), L"MD-5");
  // The file is untouched.
  EXPECT_EQ(FileBytes(File(L"sums.bin")), Text("123456789"));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovCommands, ExportOptionsOpensTheExportPageAndItsValueShapesTheExport) {
  HWND main = StartOn(L"rec.bin", Bytes(32, 5));
  ASSERT_NE(main, nullptr);
  const String out = File(L"rec.s19");
  Command(main, TCommand::FileExportAsS19);
  HWND dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(TitleOf(dialog), L"Export as");
  HWND button = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (button = ChildWindow(dialog, L"Button", L"Export options...")) != nullptr; }));
  Click(button);
  HWND options = WaitForForm(L"Options");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(OptionsPage(options), 4);  // "Export"
  // Stand-alone: no owner, a task-bar button of its own.
  EXPECT_EQ(GetWindow(options, GW_OWNER), nullptr);
  EXPECT_NE(GetWindowLongPtrW(options, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
  LookAt(L"commands-export-options", {main});
  HWND group = ChildWindow(options, L"GroupBox", L"Motorola S-Record");
  ASSERT_NE(group, nullptr);
  HWND bytesPerLine = ChildWindow(group, L"TXmNumEdit");
  ASSERT_NE(bytesPerLine, nullptr);
  RECT box{};
  GetWindowRect(bytesPerLine, &box);
  ASSERT_TRUE(LeftClickAt({(box.left + box.right) / 2, (box.top + box.bottom) / 2}, bytesPerLine));
  ASSERT_TRUE(WaitUntil([&] { return GetGUIThreadInfoFocus(bytesPerLine) == bytesPerLine; }));
  PressKey(VK_END);
  PressKeys(VK_BACK, 4);
  PressKey('8');
  ASSERT_TRUE(WaitUntil([&] { return TextOf(bytesPerLine) == L"8"; })) << StringToUtf8(TextOf(bytesPerLine));
  Click(ChildWindow(options, L"Button", L"OK"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(options) || !IsWindowVisible(options); }));
  ChooseFileName(dialog, out);
  // 32 bytes in S1 records of 8 data bytes: four records of count 0B.
  std::string text;
  ASSERT_TRUE(WaitUntil([&] { return (text = ReadAll(out)).find("S9") != std::string::npos; })) << text;
  size_t records = 0;
  for (size_t at = text.find("S1"); at != std::string::npos; at = text.find("S1", at + 1)) {
    EXPECT_EQ(text.substr(at, 4), "S10B") << text;
    ++records;
  }
  EXPECT_EQ(records, 4u) << text;
  CloseAndExpectExitCode0(main);
}

TEST_F(KovCommands, TheInspectorsOptionsOpenTheOptionsOnTheDataInspectorPage) {
  HWND main = StartOn(L"insp.bin", Text("ABCD"));
  ASSERT_NE(main, nullptr);
  // The right button on the inspector's grid, "&Options..." by its letter.
  HWND grid = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (grid = ChildWindow(main, L"TXmPropertyGrid")) != nullptr; }));
  RECT r{};
  GetClientRect(grid, &r);
  POINT at{r.right / 2, r.bottom / 2};
  ClientToScreen(grid, &at);
  ASSERT_TRUE(MouseAtAndWait(at));
  guitest::PressPointerButtons(MOUSEEVENTF_RIGHTDOWN);
  guitest::PressPointerButtons(MOUSEEVENTF_RIGHTUP);
  ASSERT_TRUE(WaitUntil([&] {
    return TopWindowOf(pid_, [](HWND, const String& cls) {
             return cls == L"#32768" || cls.rfind(L"TTBTPopupWindow", 0) == 0;
           }) != nullptr;
  })) << "no context menu";
  LookAt(L"commands-inspector-menu", {main});
  PressKey('O');
  HWND options = WaitForForm(L"Options");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(OptionsPage(options), 3);  // "Data inspector"
  LookAt(L"commands-inspector-options", {main});
  Click(ChildWindow(options, L"Button", L"Cancel"));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(options) || !IsWindowVisible(options); }));
  CloseAndExpectExitCode0(main);
}

}  // namespace
