// Kov.exe's find and replace used as a user uses them: text found in an
// EBCDIC document, every occurrence replaced as one undo step and saved, a
// replacement of another size refused in a process's memory, and "Search all"
// listing its hits on the results panel, where a double click goes to one.
#include "KovDriver.h"

#include <commctrl.h>

#include <algorithm>

#include "data/MemoryTargetProcess.h"

namespace {

using namespace e2e;

// Tab indexes of the find and replace dialogs' data types.
constexpr int kTextTab = 0, kHexTab = 1;

// The vertical centres of the rows a list shows, from the top, as it paints
// them on the screen: the bands of its client area that hold anything but
// the background (a row's text, or the whole of a selected row).
std::vector<int> PaintedRowCentres(HWND list) {
  RECT c{};
  GetClientRect(list, &c);
  POINT origin{0, 0};
  ClientToScreen(list, &origin);
  if (c.right < 2 || c.bottom < 2) return {};
  TScreenCopy shot(origin.x, origin.y, c.right, c.bottom);
  const uint32_t background = shot.Pixel(c.right - 1, c.bottom - 1);  // below the last row
  std::vector<int> centres;
  int top = -1;
  for (int y = 0; y <= c.bottom; ++y) {
    bool painted = false;
    for (int x = 0; y < c.bottom && x < c.right && !painted; ++x) painted = shot.Pixel(x, y) != background;
    if (painted && top < 0) top = y;
    if (!painted && top >= 0) {
      centres.push_back((top + y - 1) / 2);
      top = -1;
    }
  }
  return centres;
}

class KovSearch : public KovSession {
 protected:
  HWND Main() {
    HWND main = KovSession::Main();
    if (main) Front(main);
    return main;
  }
  // The find ("Find") or replace ("Replace") dialog, once shown.
  HWND WaitForDialog(const wchar_t* caption) {
    HWND found = nullptr;
    WaitUntil([&] {
      found = FindWindowW(nullptr, caption);
      DWORD pid = 0;
      if (found) GetWindowThreadProcessId(found, &pid);
      return found && pid == pid_ && IsWindowVisible(found);
    });
    return found;
  }
  // Clicks a tab of the dialog's data-type tabs, as the mouse does.
  void ChooseTab(HWND dialog, int index) {
    HWND tabs = ChildWindow(dialog, L"TabControl");
    ASSERT_NE(tabs, nullptr);
    RemoteBlock remote(pid_, sizeof(RECT));
    SendMessageW(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(remote.At()));
    RECT r{};
    remote.Get(0, &r, sizeof r);
    ASSERT_GT(r.right, r.left) << "no tab " << index;
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(tabs, WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == index; }));
  }
  // Types the pattern (and the replacement) and clicks the button.
  void Run(HWND dialog, int tab, const char* pattern, const char* replacement, const wchar_t* button) {
    ChooseTab(dialog, tab);
    const std::vector<HWND> edits = EditsFromTheTop(dialog);
    ASSERT_GE(edits.size(), replacement ? 2u : 1u);
    SetText(edits[0], L"");
    for (const char* p = pattern; *p; ++p) PostMessageW(edits[0], WM_CHAR, static_cast<WPARAM>(*p), 1);
    if (replacement) SetText(edits[1], String(replacement, replacement + strlen(replacement)));
    HWND b = ChildWindow(dialog, L"Button", button);
    ASSERT_NE(b, nullptr) << StringToUtf8(button);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(b) != FALSE; }));
    Click(b);
  }
  // The program's message box: its text, answered with the button.
  String AnswerBox(int button) {
    HWND box = WaitForBox();
    if (!box) return L"(no box)";
    const String text = BoxText(box);
    Answer(box, button);
    return text;
  }
};

std::vector<uint8_t> Put(std::vector<uint8_t> v, std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> at) {
  for (const auto& [offset, bytes] : at) std::copy(bytes.begin(), bytes.end(), v.begin() + static_cast<ptrdiff_t>(offset));
  return v;
}

// Every occurrence of `from` replaced by `to`, from the start.
std::vector<uint8_t> Replaced(const std::vector<uint8_t>& v, const std::vector<uint8_t>& from,
                              const std::vector<uint8_t>& to) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < v.size();) {
    if (i + from.size() <= v.size() && std::equal(from.begin(), from.end(), v.begin() + static_cast<ptrdiff_t>(i))) {
      out.insert(out.end(), to.begin(), to.end());
      i += from.size();
    } else {
      out.push_back(v[i++]);
    }
  }
  return out;
}

TEST_F(KovSearch, TextIsFoundInTheDocumentsEbcdicCharacters) {
  // "HeLlo" in EBCDIC at 0x40; the same letters in ANSI at 0x10 are not it.
  const std::vector<uint8_t> bytes =
      Put(std::vector<uint8_t>(256, 0), {{0x10, {'h', 'e', 'l', 'l', 'o'}}, {0x40, {0xC8, 0x85, 0xD3, 0x93, 0x96}}});
  WriteBytes(File(L"ebcdic.bin"), bytes);
  Start(L"ebcdic.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  // Handled before the find command posted after it.
  Command(main, TCommand::EncodingEBCDIC1);
  Command(main, TCommand::SearchFind1);
  HWND dialog = WaitForDialog(L"Find");
  ASSERT_NE(dialog, nullptr);
  Run(dialog, kTextTab, "hello", nullptr, L"OK");
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }));
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 40"); }));
  // No second occurrence in EBCDIC: the ANSI letters are not found again.
  Command(main, TCommand::SearchFindAgain1);
  EXPECT_EQ(AnswerBox(IDOK), L"Can't find \"hello\".");
  EXPECT_TRUE(StatusShows(main, L"Offset(h): 40"));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovSearch, ReplaceAllIsOneUndoStepAndTheSavedFileHoldsEveryReplacement) {
  const std::vector<uint8_t> AABB = {0xAA, 0xBB};
  // Neighbouring bytes of the kilobyte differ by 7: no AA BB of its own.
  const std::vector<uint8_t> bytes = Put(Kilobyte(), {{0x20, AABB}, {0x1FF, AABB}, {0x3FE, AABB}});
  const int hits = 3;
  const String data = File(L"replace.bin");
  WriteBytes(data, bytes);
  Start(L"replace.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));

  for (int pass = 0; pass < 2; ++pass) {
    Command(main, TCommand::SearchReplace1);
    HWND dialog = WaitForDialog(L"Replace");
    ASSERT_NE(dialog, nullptr);
    // From the start, wherever the undo left the caret.
    HWND all = ChildWindow(dialog, L"Button", L"&All");
    ASSERT_NE(all, nullptr);
    SendMessageW(all, BM_CLICK, 0, 0);
    Run(dialog, kHexTab, "AA BB", "11 22 33", L"Replace &all");
    EXPECT_EQ(AnswerBox(IDOK), L"This replace operation changes the file size. Do you want to proceed?");
    EXPECT_EQ(AnswerBox(IDOK), Format(L"Replaced %d occurrences of \"AA BB\".", {hits}));
    ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"* Modified *"); }));
    // One undo takes every replacement back: the next pass finds them all again.
    if (pass == 0) Command(main, TCommand::EditUndo1);
  }
  Command(main, TCommand::FileSave1);
  ASSERT_TRUE(WaitUntil([&] { return !StatusShows(main, L"* Modified *"); }));
  EXPECT_EQ(FileBytes(data), Replaced(bytes, AABB, {0x11, 0x22, 0x33}));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovSearch, AReplacementOfAnotherSizeIsRefusedInAProcesssMemory) {
  TMemoryTarget target;
  ASSERT_TRUE(target.Started()) << target.Why();
  const int64_t marker = target.Address("marker");
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  // The target's memory through the open-process dialog: a document whose size is fixed.
  Command(main, TCommand::ExtrasOpenRAM1);
  HWND form = WaitForDialog(L"Open main memory");
  ASSERT_NE(form, nullptr);
  HWND list = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (list = ChildWindow(form, L"ListView")) != nullptr; }));
  RemoteBlock remote(pid_, 4096);
  const String name = L"data_memory_target.exe";
  remote.Put(1024, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
  LVFINDINFOW find{};
  find.flags = LVFI_STRING;
  find.psz = reinterpret_cast<const wchar_t*>(remote.At(1024));
  remote.Put(0, &find, sizeof find);
  const int row = static_cast<int>(SendMessageW(list, LVM_FINDITEMW, -1, reinterpret_cast<LPARAM>(remote.At())));
  ASSERT_GE(row, 0) << "the target is not listed";
  LVITEMW select{};
  select.stateMask = select.state = LVIS_SELECTED | LVIS_FOCUSED;
  remote.Put(0, &select, sizeof select);
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(remote.At()));
  Click(ChildWindow(form, L"Button", L"OK"));
  const String caption = name + L" (" + IntToStr(static_cast<int64_t>(target.Pid)) + L")";
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + caption + L"]"; })) << StringToUtf8(TitleOf(main));
  Front(main);

  Command(main, TCommand::SearchReplace1);
  HWND dialog = WaitForDialog(L"Replace");
  ASSERT_NE(dialog, nullptr);
  Run(dialog, kTextTab, "KovMarker", "KovMarke", L"Replace &all");
  EXPECT_EQ(AnswerBox(IDOK),
            L"The size of the search- and the replace-pattern do not match (9 <> 8).\r\n\r\n"
            L"However this is necessary, since the chosen data stream has a fixed size.");
  // The dialog stays open for another replacement; nothing was changed.
  EXPECT_TRUE(IsWindowVisible(dialog));
  Click(ChildWindow(dialog, L"Button", L"Cancel"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }));
  EXPECT_FALSE(StatusShows(main, L"* Modified *"));
  EXPECT_EQ(target.Peek(marker), 'K');
  CloseAndExpectExitCode0(main);
}

TEST_F(KovSearch, SearchAllListsTheHitsAndADoubleClickGoesToOne) {
  const std::vector<uint8_t> AABB = {0xAA, 0xBB};
  std::vector<uint8_t> bytes(4096);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('a' + i % 26);
  bytes = Put(bytes, {{0x10, AABB}, {0x345, AABB}, {0xA00, AABB}});
  WriteBytes(File(L"all.bin"), bytes);
  Start(L"all.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  // Room for the documents and the results panel below them.
  MoveWindow(main, 0, 0, 1200, 860, TRUE);
  Command(main, TCommand::SetByteGroupSizeTo4);

  Command(main, TCommand::SearchFind1);
  HWND dialog = WaitForDialog(L"Find");
  ASSERT_NE(dialog, nullptr);
  Run(dialog, kHexTab, "AABB", nullptr, L"Search &all");
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }));
  // The last hit is selected; the results panel shows its "Search" sheet.
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): A00"); }));
  HWND sheet = nullptr;
  EXPECT_TRUE(WaitUntil([&] { return (sheet = ChildWindow(main, L"TabSheet", L"Search (3 hits)")) != nullptr; }));
  ASSERT_NE(sheet, nullptr);
  HWND list = ChildWindow(sheet, L"KovControl");
  ASSERT_NE(list, nullptr) << "no result list";
  LookAt(L"search-results", {main});

  // The second row, where the list paints it.
  std::vector<int> rows;
  ASSERT_TRUE(WaitUntil([&] { return (rows = PaintedRowCentres(list)).size() == 3; })) << rows.size() << " rows";
  const LPARAM row2 = MAKELPARAM(40, rows[1]);
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, row2);
  PostMessageW(list, WM_LBUTTONUP, 0, row2);
  PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, row2);
  PostMessageW(list, WM_LBUTTONUP, 0, row2);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 345"); }));
  EXPECT_TRUE(StatusShows(main, L"Block(h): 345-346"));

  // F3 after "Search all" goes on from the chosen hit and leaves the list as it was.
  Command(main, TCommand::SearchFindAgain1);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): A00"); }));
  EXPECT_NE(ChildWindow(main, L"TabSheet", L"Search (3 hits)"), nullptr);
  CloseAndExpectExitCode0(main);
}

}  // namespace
