// Kov.exe's edit and view dialogs driven as a user drives them: go to an
// offset, select a block and fill it, insert bytes, bytes per row and the
// offset base, the options dialog across a restart; checked on the status
// bar, in the view and in the bytes on disk.
#include "KovDriver.h"
#include "gui/ClipboardText.h"

#include <algorithm>

namespace {

using namespace e2e;

// 0, 1, 2, ... wrapping at 256.
std::vector<uint8_t> Counting(size_t size) {
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

String ClassOf(HWND w) {
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  return name;
}
// Asked of the control itself: an edit of another process keeps its text
// where GetWindowText does not look.
String TextOf(HWND w) {
  wchar_t text[512] = {};
  DWORD_PTR r = 0;
  SendMessageTimeoutW(w, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, kTimeout, &r);
  return text;
}

// The visible child windows of a class (exact name), top to bottom, then
// left to right on screen.
std::vector<HWND> Children(HWND parent, const String& cls) {
  std::vector<HWND> found = ChildWindows(parent, [&](HWND w) { return ClassOf(w) == cls && IsWindowVisible(w); });
  std::sort(found.begin(), found.end(), [](HWND a, HWND b) {
    RECT ra{}, rb{};
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
  });
  return found;
}
// The child of a class with that text (also on hidden pages).
HWND ChildWithText(HWND parent, const String& cls, const String& text) {
  return FirstChild(parent, [&](HWND w) { return ClassOf(w) == cls && TextOf(w) == text; });
}

class KovEditDialogs : public KovSession {
 protected:
  void SetUp() override {
    KovSession::SetUp();
    // Growing the data was allowed for good: inserting asks nothing.
    WriteAll(IniFile(), "[\\]\r\nAllowStreamResizeAutoAnswer=1\r\n");
  }
  // Starts the copy on a file of `size` counting bytes (and its backup name
  // listed for removal); the document is shown with the caret at 0 and the
  // window in front. nullptr when that fails.
  HWND StartOn(const String& name, size_t size, const String& switches = L"") {
    data_ = File(name);
    File(name + L".bak");
    WriteBytes(data_, Counting(size));
    Start(switches.empty() ? name : name + L" " + switches);
    HWND main = Main();
    if (!main || !StatusBecomes(main, L"Offset(h): 0")) return nullptr;
    Front(main);
    return main;
  }
  // Go to an offset (hex) that exists.
  void GoTo(HWND main, const String& offset) {
    Command(main, TCommand::SearchGoto1);
    HWND dialog = WaitForForm(L"Go to");
    ASSERT_NE(dialog, nullptr);
    SetText(Children(dialog, L"TXmNumEdit").at(0), offset);
    Click(ChildWithText(dialog, L"TButton", L"OK"));
    ASSERT_TRUE(WaitHidden(dialog));
    ASSERT_TRUE(StatusBecomes(main, L"Offset(h): " + offset));
  }
  String data_;
  // The program's visible form with that caption.
  HWND WaitForForm(const String& caption) {
    HWND found = nullptr;
    WaitUntil([&] {
      found = FindWindowW(L"TKovForm", caption.c_str());
      DWORD pid = 0;
      if (found) GetWindowThreadProcessId(found, &pid);
      return found && pid == pid_ && IsWindowVisible(found);
    });
    EXPECT_NE(found, nullptr) << "no form " << StringToUtf8(caption);
    return found;
  }
  bool WaitHidden(HWND form) {
    return WaitUntil([&] { return !IsWindow(form) || !IsWindowVisible(form); });
  }
};

TEST_F(KovEditDialogs, GoToMovesTheCaretAndAnOffsetPastTheEndIsRefused) {
  HWND main = StartOn(L"goto.bin", 256);
  ASSERT_NE(main, nullptr);

  Command(main, TCommand::SearchGoto1);
  HWND dialog = WaitForForm(L"Go to");
  ASSERT_NE(dialog, nullptr);
  std::vector<HWND> edits = Children(dialog, L"TXmNumEdit");
  ASSERT_EQ(edits.size(), 1u);
  SetText(edits[0], L"a5");
  LookAt(L"goto", {dialog});
  Click(ChildWithText(dialog, L"TButton", L"OK"));
  ASSERT_TRUE(WaitHidden(dialog));
  EXPECT_TRUE(StatusBecomes(main, L"Offset(h): A5"));

  // Exactly the size puts the caret behind the last byte; one more is refused
  // with its offset named, and the dialog stays.
  for (const wchar_t* past : {L"101", L"7FFFFFFFFFFFFFFF"}) {
    Command(main, TCommand::SearchGoto1);
    dialog = WaitForForm(L"Go to");
    ASSERT_NE(dialog, nullptr);
    SetText(Children(dialog, L"TXmNumEdit").at(0), past);
    Click(ChildWithText(dialog, L"TButton", L"OK"));
    HWND box = WaitForBox();
    ASSERT_NE(box, nullptr) << StringToUtf8(past);
    EXPECT_EQ(BoxText(box), L"The file doesn't contain the offset " + String(past) + L".");
    Answer(box, IDOK);
    EXPECT_TRUE(IsWindowVisible(dialog));
    Click(ChildWithText(dialog, L"TButton", L"Cancel"));
    ASSERT_TRUE(WaitHidden(dialog));
    EXPECT_TRUE(StatusShows(main, L"Offset(h): A5"));
  }
  GoTo(main, L"100");
  if (HasFatalFailure()) return;

  // Copy offset puts the caret offset on the clipboard, from the command
  // and from the offset panel's menu.
  EXPECT_TRUE(ClipboardAfter([&] { Command(main, TCommand::EditCopyOffset1); }, L"100"));
  Command(main, TCommand::OffsetBaseDecimal1);
  ASSERT_TRUE(StatusBecomes(main, L"Offset(d): 256"));
  HWND bar = FindWindowExW(main, nullptr, L"TStatusBar", nullptr);
  ASSERT_NE(bar, nullptr);
  // The panels: the offset first, the selection second.
  const LPARAM offsetPanel = CentreParam(RectFromControl(bar, SB_GETRECT, 0));
  const LPARAM selectionPanel = CentreParam(RectFromControl(bar, SB_GETRECT, 1));
  EXPECT_TRUE(ClipboardAfter(
      [&] {
        PostMessageW(bar, WM_RBUTTONDOWN, MK_RBUTTON, offsetPanel);
        PostMessageW(bar, WM_RBUTTONUP, 0, offsetPanel);
        DWORD pid = 0;
        GetWindowThreadProcessId(main, &pid);
        ASSERT_NE(VisiblePopupMenu(pid), nullptr) << "no offset menu";
        PostMessageW(main, WM_KEYDOWN, VK_DOWN, 1);
        PostMessageW(main, WM_KEYDOWN, VK_RETURN, 1);
      },
      L"256"));
  Command(main, TCommand::OffsetBaseHexadecimal1);
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 100"));

  // A double click on the offset panel runs Go to, on the selection panels
  // Select block.
  PostMessageW(bar, WM_LBUTTONDBLCLK, MK_LBUTTON, offsetPanel);
  dialog = WaitForForm(L"Go to");
  ASSERT_NE(dialog, nullptr);
  Click(ChildWithText(dialog, L"TButton", L"Cancel"));
  ASSERT_TRUE(WaitHidden(dialog));
  ClickIntoEdit(main);
  PostMessageW(bar, WM_LBUTTONDBLCLK, MK_LBUTTON, selectionPanel);
  dialog = WaitForForm(L"Select block");
  ASSERT_NE(dialog, nullptr);
  Click(ChildWithText(dialog, L"TButton", L"Cancel"));
  ASSERT_TRUE(WaitHidden(dialog));

  EXPECT_FALSE(StatusShows(main, L"* Modified *"));
  CloseAndExpectExitCode0(main);
  EXPECT_EQ(FileBytes(data_), Counting(256));
}

TEST_F(KovEditDialogs, SelectBlockThenFillWritesThePatternAndInsertGrowsTheFile) {
  HWND main = StartOn(L"fill.bin", 64);
  ASSERT_NE(main, nullptr);
  ClickIntoEdit(main);

  // Select block 8..13h (end offset).
  Command(main, TCommand::EditSelectBlock1);
  HWND dialog = WaitForForm(L"Select block");
  ASSERT_NE(dialog, nullptr);
  std::vector<HWND> edits = Children(dialog, L"TXmNumEdit");
  ASSERT_EQ(edits.size(), 3u);
  SetText(edits[0], L"8");
  SetText(edits[1], L"13");
  Click(ChildWithText(dialog, L"TButton", L"OK"));
  ASSERT_TRUE(WaitHidden(dialog));
  ASSERT_TRUE(StatusBecomes(main, L"Block(h): 8-13"));
  EXPECT_TRUE(StatusShows(main, L"Length(h): C"));

  // Fill it with AB CD 0E: the pattern runs unbroken and is cut at the end.
  Command(main, TCommand::EditFillSelection1);
  dialog = WaitForForm(L"Fill selection");
  ASSERT_NE(dialog, nullptr);
  HWND pattern = Children(dialog, L"TEdit").at(0);
  SetText(pattern, L"AB CD 0E");
  LookAt(L"fill", {dialog});
  Click(ChildWithText(dialog, L"TButton", L"OK"));
  ASSERT_TRUE(WaitHidden(dialog));
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));
  Command(main, TCommand::FileSave1);
  ASSERT_TRUE(WaitUntil([&] { return !StatusShows(main, L"* Modified *"); }));
  std::vector<uint8_t> expected = Counting(64);
  for (size_t i = 8; i <= 0x13; ++i) expected[i] = std::vector<uint8_t>{0xAB, 0xCD, 0x0E}[(i - 8) % 3];
  EXPECT_EQ(FileBytes(data_), expected);

  // Insert 5 bytes of EE at offset 2 (no selection): the file grows by 5.
  GoTo(main, L"2");
  if (HasFatalFailure()) return;
  Command(main, TCommand::EditInsertBytes1);
  dialog = WaitForForm(L"Insert bytes");
  ASSERT_NE(dialog, nullptr);
  SetText(Children(dialog, L"TXmNumEdit").at(0), L"5");
  SetText(Children(dialog, L"TEdit").at(0), L"EE");
  Click(ChildWithText(dialog, L"TButton", L"OK"));
  ASSERT_TRUE(WaitHidden(dialog));
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));
  Command(main, TCommand::FileSave1);
  ASSERT_TRUE(WaitUntil([&] { return !StatusShows(main, L"* Modified *"); }));
  expected.insert(expected.begin() + 2, 5, 0xEE);
  EXPECT_EQ(FileBytes(data_), expected);
  EXPECT_EQ(FileBytes(data_).size(), 69u);

  // A count the data cannot grow by is refused by name and changes nothing.
  Command(main, TCommand::EditInsertBytes1);
  dialog = WaitForForm(L"Insert bytes");
  ASSERT_NE(dialog, nullptr);
  SetText(Children(dialog, L"TXmNumEdit").at(0), L"7FFFFFFFFFFFFFFF");
  Click(ChildWithText(dialog, L"TButton", L"OK"));
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(BoxText(box).find(L"The byte count is too large"), String::npos) << StringToUtf8(BoxText(box));
  Answer(box, IDOK);
  Click(ChildWithText(dialog, L"TButton", L"Cancel"));
  ASSERT_TRUE(WaitHidden(dialog));
  EXPECT_FALSE(StatusShows(main, L"* Modified *"));
  CloseAndExpectExitCode0(main);
  EXPECT_EQ(FileBytes(data_), expected);
}

TEST_F(KovEditDialogs, AReadOnlyDocumentIsNeitherFilledNorGrown) {
  HWND main = StartOn(L"ro.bin", 32, L"/READONLY");
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(StatusBecomes(main, L"Readonly"));
  Front(main);
  ClickIntoEdit(main);
  Command(main, TCommand::EditSelectAll1);
  ASSERT_TRUE(StatusBecomes(main, L"Length(h): 20"));
  // Both commands are disabled there: nothing opens, nothing changes.
  Command(main, TCommand::EditFillSelection1);
  Command(main, TCommand::EditInsertBytes1);
  // A later command runs, so the two were handled before it.
  Command(main, TCommand::SearchGoto1);
  HWND dialog = WaitForForm(L"Go to");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(FindWindowW(L"TKovForm", L"Fill selection"), nullptr);
  EXPECT_EQ(FindWindowW(L"TKovForm", L"Insert bytes"), nullptr);
  Click(ChildWithText(dialog, L"TButton", L"Cancel"));
  ASSERT_TRUE(WaitHidden(dialog));
  EXPECT_FALSE(StatusShows(main, L"* Modified *"));
  CloseAndExpectExitCode0(main);
  EXPECT_EQ(FileBytes(data_), Counting(32));
}

TEST_F(KovEditDialogs, BytesPerRowAndOffsetBaseChangeTheView) {
  HWND main = StartOn(L"view.bin", 256);
  ASSERT_NE(main, nullptr);

  Command(main, TCommand::ViewSetBytesPerRow2);
  HWND dialog = WaitForForm(L"Bytes per row");
  ASSERT_NE(dialog, nullptr);
  HWND edit = Children(dialog, L"TXmNumEdit").at(0);
  EXPECT_EQ(TextOf(edit), L"16");
  // 4097 is out of the edit's range: the dialog stays.
  SetText(edit, L"4097");
  Click(ChildWithText(dialog, L"TButton", L"OK"));
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  Answer(box, IDOK);
  EXPECT_TRUE(IsWindowVisible(dialog));
  SetText(edit, L"8");
  Click(ChildWithText(dialog, L"TButton", L"OK"));
  ASSERT_TRUE(WaitHidden(dialog));
  // Down moves one row: 8 bytes now.
  Key(main, VK_DOWN);
  EXPECT_TRUE(StatusBecomes(main, L"Offset(h): 8"));

  Command(main, TCommand::OffsetBaseDecimal1);
  EXPECT_TRUE(StatusBecomes(main, L"Offset(d): 8"));
  Key(main, VK_DOWN);
  Key(main, VK_DOWN);
  EXPECT_TRUE(StatusBecomes(main, L"Offset(d): 24"));
  Command(main, TCommand::OffsetBaseOctal1);
  EXPECT_TRUE(StatusBecomes(main, L"Offset(o): 30"));
  Command(main, TCommand::ViewHex1);
  Command(main, TCommand::SetByteGroupSizeTo4);
  LookAt(L"view", {main});
  CloseAndExpectExitCode0(main);
}

TEST_F(KovEditDialogs, OptionsOkAppliesAtOnceAndSurvivesARestart) {
  HWND main = StartOn(L"opt.bin", 256);
  ASSERT_NE(main, nullptr);

  Command(main, TCommand::ExtrasOptions1);
  HWND dialog = WaitForForm(L"Options");
  ASSERT_NE(dialog, nullptr);
  LookAt(L"options", {dialog});
  // The bytes-per-row box is the combo box that lists 4096.
  HWND bytesPerRow = FirstChild(dialog, [](HWND w) {
    return ClassOf(w) == L"TComboBox" && SendMessageW(w, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(L"4096")) >= 0;
  });
  ASSERT_NE(bytesPerRow, nullptr);
  HWND backups = ChildWithText(dialog, L"TCheckBox", L"Create backups (BAK files)");
  ASSERT_NE(backups, nullptr);
  EXPECT_EQ(SendMessageW(backups, BM_GETCHECK, 0, 0), BST_CHECKED);
  // "5000" is refused and nothing is taken over.
  SetText(bytesPerRow, L"5000");
  Click(ChildWithText(dialog, L"TButton", L"OK"));
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(BoxText(box).find(L"Invalid entry for \"Bytes per row\"."), String::npos) << StringToUtf8(BoxText(box));
  Answer(box, IDOK);
  EXPECT_TRUE(IsWindowVisible(dialog));
  // 8 per row, no backups: OK.
  SetText(bytesPerRow, L"8");
  Click(backups);
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(backups, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }));
  Click(ChildWithText(dialog, L"TButton", L"OK"));
  ASSERT_TRUE(WaitHidden(dialog));

  // The open document takes the rows at once.
  Key(main, VK_DOWN);
  EXPECT_TRUE(StatusBecomes(main, L"Offset(h): 8"));
  CloseAndExpectExitCode0(main);

  // After a restart: 8 per row, and a save makes no backup.
  Start(L"opt.bin");
  main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 0"));
  Front(main);
  Key(main, VK_DOWN);
  EXPECT_TRUE(StatusBecomes(main, L"Offset(h): 8"));
  PostMessageW(FocusOf(main), WM_CHAR, L'7', 1);
  PostMessageW(FocusOf(main), WM_CHAR, L'7', 1);
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));
  Command(main, TCommand::FileSave1);
  ASSERT_TRUE(WaitUntil([&] { return !StatusShows(main, L"* Modified *"); }));
  std::vector<uint8_t> expected = Counting(256);
  expected[8] = 0x77;
  EXPECT_EQ(FileBytes(data_), expected);
  EXPECT_EQ(GetFileAttributesW((data_ + L".bak").c_str()), INVALID_FILE_ATTRIBUTES);
  CloseAndExpectExitCode0(main);
}

TEST_F(KovEditDialogs, CreateConfigReadOnlyShowsTheOptionsAloneAndWriteProtectsTheStore) {
  Start(L"/createconfig:readonly");
  // The options dialog alone: its own task-bar button, no owner, no main
  // window.
  HWND dialog = WaitForForm(L"Options");
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
  HWND main = FindWindowW(L"TKovMDIForm", nullptr);
  EXPECT_TRUE(main == nullptr || !IsWindowVisible(main));
  HWND readOnly = ChildWithText(dialog, L"TRadioButton", L"Preserve, then make configuration readonly");
  ASSERT_NE(readOnly, nullptr);
  EXPECT_EQ(SendMessageW(readOnly, BM_GETCHECK, 0, 0), BST_CHECKED);
  Click(ChildWithText(dialog, L"TButton", L"OK"));
  ASSERT_EQ(WaitForSingleObject(process_, kTimeout), WAIT_OBJECT_0);
  DWORD code = 1234;
  GetExitCodeProcess(process_, &code);
  EXPECT_EQ(code, 0u);
  const DWORD attributes = GetFileAttributesW(IniFile().c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_NE(ReadAll(IniFile()).find("WriteProtected=1"), std::string::npos) << ReadAll(IniFile());
  SetFileAttributesW(IniFile().c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
