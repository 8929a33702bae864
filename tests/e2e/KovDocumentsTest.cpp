// Kov.exe used as a user uses it: opened with a file, typed into, saved with
// its backup, undone, saved under other names through the real dialog,
// handed a file by a second copy, restarted, closed with questions.
#include "KovDriver.h"

namespace {

using namespace e2e;

class KovDocuments : public KovSession {
 protected:
  // Kov with a.bin and then b.bin open (b in front), and their tab control.
  void StartWithTwoDocuments(HWND& main, HWND& tabs);
};

TEST_F(KovDocuments, TheOpenDialogsReadOnlyBoxOpensAFileThatTypingCannotChange) {
  const String data = File(L"ro.bin");
  WriteBytes(data, {1, 2, 3, 4});
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Command(main, TCommand::FileOpen1);
  HWND dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = ChildWindow(dialog, L"Button", L"Open as &read-only")) != nullptr; }));
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessageW(box, BM_CLICK, 0, 0);
  ChooseFileName(dialog, data);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Readonly"); }));
  Front(main);
  Type(main, "FF");
  EXPECT_FALSE(WaitUntil([&] { return StatusShows(main, L"* Modified *"); }, 1500));
  EXPECT_EQ(FileBytes(data), (std::vector<uint8_t>{1, 2, 3, 4}));
  CloseAndExpectExitCode0(main);
}

// A tab's rectangle, asked across the process boundary.
RECT TabRect(HWND tabs, DWORD pid, int index) {
  RECT r{};
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return r;
  void* remote = VirtualAllocEx(process, nullptr, sizeof r, MEM_COMMIT, PAGE_READWRITE);
  if (remote && SendMessageW(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(remote)))
    ReadProcessMemory(process, remote, &r, sizeof r, nullptr);
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return r;
}

void KovDocuments::StartWithTwoDocuments(HWND& main, HWND& tabs) {
  const String a = File(L"a.bin"), b = File(L"b.bin");
  WriteBytes(a, {1});
  WriteBytes(b, {2});
  Start(L"a.bin");
  main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + a + L"]"; })) << StringToUtf8(TitleOf(main));
  Command(main, TCommand::FileOpen1);
  HWND dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, b);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + b + L"]"; })) << StringToUtf8(TitleOf(main));
  tabs = DocumentTabs(main, 2);
  ASSERT_NE(tabs, nullptr);
}

TEST_F(KovDocuments, ATabsContextMenuClosesTheDocumentOfTheTabClicked) {
  HWND main = nullptr, tabs = nullptr;
  StartWithTwoDocuments(main, tabs);
  if (HasFatalFailure()) return;
  const String a = File(L"a.bin"), b = File(L"b.bin");
  // The right button on the first tab brings its document to the front and
  // offers Close, which closes that document and not the one active before.
  const RECT first = TabRect(tabs, pid_, 0);
  const LPARAM at = MAKELPARAM(first.left + 6, (first.top + first.bottom) / 2);
  PostMessageW(tabs, WM_RBUTTONDOWN, MK_RBUTTON, at);
  PostMessageW(tabs, WM_RBUTTONUP, 0, at);
  ASSERT_NE(VisiblePopupMenu(pid_), nullptr);
  EXPECT_EQ(TitleOf(main), L"Kov - [" + a + L"]");
  SaveScreenshot(L"tab-context-menu");
  PostMessageW(main, WM_KEYDOWN, VK_DOWN, 1);
  PostMessageW(main, WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + b + L"]" && DocumentTabs(main, 1) != nullptr; }))
      << StringToUtf8(TitleOf(main));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovDocuments, ARightClickIntoTheDocumentOpensItsMenu) {
  const String data = File(L"menu.bin");
  WriteBytes(data, std::vector<uint8_t>(16, 0x41));
  Start(L"menu.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + data + L"]"; })) << StringToUtf8(TitleOf(main));
  ClickIntoEdit(main);
  HWND edit = FocusOf(main);
  POINT at{};
  ASSERT_TRUE(CaretCell(main, at));
  PostMessageW(edit, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  PostMessageW(edit, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  ASSERT_NE(VisiblePopupMenu(pid_), nullptr);
  // "Select &all" by its accelerator.
  PostMessageW(main, WM_KEYDOWN, 'A', 1);
  EXPECT_TRUE(StatusBecomes(main, L"Length(h): 10"));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovDocuments, ATabDraggedOntoItsNeighbourSwapsPlacesAndAltNumbersFollow) {
  HWND main = nullptr, tabs = nullptr;
  StartWithTwoDocuments(main, tabs);
  if (HasFatalFailure()) return;
  const String a = File(L"a.bin"), b = File(L"b.bin");
  const RECT first = TabRect(tabs, pid_, 0), second = TabRect(tabs, pid_, 1);
  ASSERT_GT(second.left, first.left);
  const int y = (first.top + first.bottom) / 2;
  // Pressed on the first tab, dragged past the threshold onto the second.
  PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.left + 6, y));
  PostMessageW(tabs, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(first.left + 20, y));
  PostMessageW(tabs, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((second.left + second.right) / 2, y));
  PostMessageW(tabs, WM_LBUTTONUP, 0, MAKELPARAM((second.left + second.right) / 2, y));
  Command(main, TCommand::ActivateMDIChild1);
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + b + L"]"; })) << StringToUtf8(TitleOf(main));
  Command(main, TCommand::ActivateMDIChild2);
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + a + L"]"; })) << StringToUtf8(TitleOf(main));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovDocuments, TypeSaveUndoAndSaveAsThroughTheDialog) {
  const std::vector<uint8_t> original = Kilobyte();
  const String data = File(L"data.bin");
  const String other = File(L"other.bin");
  WriteBytes(data, original);
  WriteBytes(other, {1, 2, 3});
  File(L"data.bin.bak");
  Start(L"data.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  // Maximised, the name in the title, the caret at 0.
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + data + L"]"; })) << StringToUtf8(TitleOf(main));
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  Front(main);

  Type(main, "4142");
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"* Modified *"); }));
  Command(main, TCommand::FileSave1);
  ASSERT_TRUE(WaitUntil([&] { return !StatusShows(main, L"* Modified *"); }));
  std::vector<uint8_t> expected = original;
  expected[0] = 0x41;
  expected[1] = 0x42;
  EXPECT_EQ(FileBytes(data), expected);
  EXPECT_EQ(FileBytes(data + L".bak"), original);

  // Undo takes the typed byte back and the document is unmodified again.
  ClickIntoEdit(main);
  Type(main, "7");
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"* Modified *"); }));
  Command(main, TCommand::EditUndo1);
  EXPECT_TRUE(WaitUntil([&] { return !StatusShows(main, L"* Modified *"); }));

  // A second save: the backup holds the first save's state.
  Type(main, "99");
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"* Modified *"); }));
  Command(main, TCommand::FileSave1);
  ASSERT_TRUE(WaitUntil([&] { return !StatusShows(main, L"* Modified *"); }));
  EXPECT_EQ(FileBytes(data + L".bak"), expected);
  std::vector<uint8_t> saved = FileBytes(data);
  ASSERT_EQ(saved.size(), 1024u);

  // Save as another document's file is refused; both files stay.
  Command(main, TCommand::FileOpen1);
  HWND dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, other);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + other + L"]"; }));
  // Back to data.bin (Alt+1), then Save as onto other.bin.
  Command(main, TCommand::ActivateMDIChild1);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + data + L"]"; }));
  Command(main, TCommand::FileSaveAs1);
  dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, other);
  // The replace question, then the refusal.
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = FindWindowOfProgram(true)) && box != dialog; }));
  if (BoxText(box).find(L"open in another document") == String::npos) {
    const HWND question = box;
    Answer(box, IDYES);
    // The save dialog stays visible for a moment after the answer.
    ASSERT_TRUE(WaitUntil([&] {
      box = FindWindowOfProgram(true);
      return box && box != question && box != dialog && !BoxText(box).empty();
    }));
  }
  EXPECT_NE(BoxText(box).find(L"open in another document"), String::npos) << StringToUtf8(BoxText(box));
  Answer(box, IDOK);
  EXPECT_EQ(FileBytes(other), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(FileBytes(data), saved);

  // Save as under a new name: the data goes there, the old file stays.
  const String copy = File(L"copy.bin");
  Command(main, TCommand::FileSaveAs1);
  dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, copy);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + copy + L"]"; })) << StringToUtf8(TitleOf(main));
  EXPECT_EQ(FileBytes(copy), saved);
  EXPECT_EQ(FileBytes(data), saved);

  // Own name in capitals: a Save, with its backup.
  File(L"copy.bin.bak");
  Front(main);
  Type(main, "55");
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"* Modified *"); }));
  Command(main, TCommand::FileSaveAs1);
  dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  String upper = copy;
  for (wchar_t& c : upper) c = towupper(c);
  ChooseFileName(dialog, upper);
  // Whether the file dialog asks to replace the file is its own affair.
  ASSERT_TRUE(WaitUntil([&] {
    box = FindWindowOfProgram(true);
    return (box && box != dialog) || !StatusShows(main, L"* Modified *");
  }));
  if (box && box != dialog) Answer(box, IDYES);
  ASSERT_TRUE(WaitUntil([&] { return !StatusShows(main, L"* Modified *"); }));
  EXPECT_EQ(FileBytes(copy + L".bak"), saved);
  EXPECT_NE(FileBytes(copy), saved);
  EXPECT_EQ(TitleOf(main), L"Kov - [" + copy + L"]");

  CloseAndExpectExitCode0(main);
}

TEST_F(KovDocuments, ASecondCopyHandsItsFileOverAndARestartRestores) {
  const String sub = Folder(L"elsewhere");
  Folder(L"elsewhere\\sub");
  const String f = File(L"elsewhere\\sub\\f.bin");
  WriteBytes(f, Kilobyte());
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);

  HANDLE second = Launch(L"sub\\f.bin /offset:$10 /READONLY", sub);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(WaitForSingleObject(second, kTimeout), WAIT_OBJECT_0);
  DWORD code = 1234;
  GetExitCodeProcess(second, &code);
  CloseHandle(second);
  EXPECT_EQ(code, 0u);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + f + L"]"; })) << StringToUtf8(TitleOf(main));
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 10"); }));
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Readonly"); }));
  SetWindowPos(main, nullptr, 40, 30, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(main, SW_RESTORE);
  RECT r{};
  WaitUntil([&] {
    GetWindowRect(main, &r);
    return r.left == 40;
  });
  CloseAndExpectExitCode0(main);

  const std::string ini = ReadAll(IniFile());
  EXPECT_NE(ini.find(StringToUtf8(f)), std::string::npos) << ini;
  // A bytes-per-row value beyond every limit loads as 16.
  std::string changed = ini;
  const size_t at = changed.find("BytesPerRow=");
  ASSERT_NE(at, std::string::npos);
  changed.replace(at, changed.find('\r', at) - at, "BytesPerRow=99999999999");
  WriteAll(IniFile(), changed);

  const String g = File(L"g.bin");
  WriteBytes(g, Kilobyte());
  Start(L"g.bin");
  main = Main();
  ASSERT_NE(main, nullptr);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  GetWindowPlacement(main, &wp);
  EXPECT_EQ(wp.rcNormalPosition.left, 40);
  EXPECT_EQ(wp.rcNormalPosition.right - wp.rcNormalPosition.left, 700);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  Front(main);
  Key(main, VK_DOWN);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 10"); }));
  CloseAndExpectExitCode0(main);
  // The recent list keeps the handed-over file behind the new one.
  const std::string after = ReadAll(IniFile());
  EXPECT_NE(after.find(StringToUtf8(f)), std::string::npos) << after;
  EXPECT_NE(after.find(StringToUtf8(g)), std::string::npos) << after;
}

TEST_F(KovDocuments, AModifiedDocumentStaysWhenItsSaveIsCancelled) {
  // Growing the data was allowed for good ("do not ask again").
  WriteAll(IniFile(), "[\\]\r\nAllowStreamResizeAutoAnswer=1\r\n");
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Front(main);
  Command(main, TCommand::FileNew1);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find(L"Untitled1") != String::npos; }));
  Front(main);
  ClickIntoEdit(main);
  Key(main, VK_INSERT);
  Type(main, "41");
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"* Modified *"); }));

  // Close: Yes, then cancel the save dialog: the document stays, modified.
  Command(main, TCommand::FileClose1);
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(BoxText(box).find(L"Save changes?"), String::npos) << StringToUtf8(BoxText(box));
  Answer(box, IDYES);
  HWND dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  Answer(dialog, IDCANCEL);
  ASSERT_TRUE(WaitUntilIdle(main));
  EXPECT_NE(TitleOf(main).find(L"Untitled1"), String::npos);
  EXPECT_TRUE(StatusShows(main, L"* Modified *"));

  // Close all, Cancel: it returns and the document stays.
  Command(main, TCommand::FileCloseAll1);
  box = WaitForBox();
  ASSERT_NE(box, nullptr);
  Answer(box, IDCANCEL);
  EXPECT_FALSE(WaitUntil([&] { return FindWindowOfProgram(true) != nullptr; }, 1000)) << "asked again";
  EXPECT_NE(TitleOf(main).find(L"Untitled1"), String::npos);

  // Closing the program asks too; No lets it end.
  CloseAnsweringNo(main);
}

TEST_F(KovDocuments, FindsTextIgnoringCaseAndFindsAgainBothWays) {
  std::vector<uint8_t> bytes(1024, 0);
  for (auto [at, word] : {std::pair<size_t, const char*>{0x123, "HeLLo"}, {0x300, "hello"}})
    std::copy(word, word + 5, bytes.begin() + static_cast<std::ptrdiff_t>(at));
  const String data = File(L"find.bin");
  WriteBytes(data, bytes);
  Start(L"find.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  Front(main);

  Command(main, TCommand::SearchFind1);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (dialog = FormOfProgram(main)) != nullptr; })) << "no find dialog";
  // The pattern box is the one combo box with an edit field.
  HWND edit = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (edit = ChildWindow(dialog, L"Edit")) != nullptr; }));
  for (const char* p = "hello"; *p; ++p) PostMessageW(edit, WM_CHAR, static_cast<WPARAM>(*p), 1);
  HWND ok = ChildWindow(dialog, L"Button", L"OK");
  ASSERT_NE(ok, nullptr);
  // OK is enabled once the pattern box holds text.
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(ok) != FALSE; }));
  PostMessageW(ok, BM_CLICK, 0, 0);
  // The dialog is hidden, kept for the next search.
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }));
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 123"); }));

  Command(main, TCommand::SearchFindAgain1);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 300"); }));
  Command(main, TCommand::SearchFindAgainReversed1);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 123"); }));
  // Finding changes nothing.
  EXPECT_FALSE(StatusShows(main, L"* Modified *"));
  EXPECT_EQ(FileBytes(data), bytes);
}

TEST_F(KovDocuments, AboutOpensFromTheHelpCommandAndCloses) {
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Command(main, TCommand::HelpInfo1);
  HWND about = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    about = FindWindowW(nullptr, L"About");
    DWORD pid = 0;
    if (about) GetWindowThreadProcessId(about, &pid);
    return about && pid == pid_ && IsWindowVisible(about);
  })) << "no about window";
  PostMessageW(about, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(about) || !IsWindowVisible(about); }));
  CloseAndExpectExitCode0(main);
}

}  // namespace
