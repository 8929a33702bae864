// Files that do not hold still or do not let Kov write, met as a user meets
// them: a file the system will not let Kov write, a file that refuses the
// bytes of a save, a file another program writes while Kov shows it. What
// Kov shows is read from its windows, what it wrote from the disk.
#include "KovToolsSession.h"
#include "gui/UnixShell.h"

namespace {

using namespace e2e;

std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

// What "another program" leaves in a file of 1 KiB of Counting bytes: one
// byte written in place, 100 appended.
std::vector<uint8_t> ChangedByTheOtherProgram() {
  std::vector<uint8_t> v = Counting(1024);
  v[5] = 0xEE;
  v.insert(v.end(), 100, 0x77);
  return v;
}

// The active document window's message bar is shown (its buttons' toolbar
// is the window's only one).
bool MessageBarShown(HWND main) {
  HWND client = FindWindowExW(main, nullptr, L"MDIClient", nullptr);
  HWND doc = client ? reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
  if (!doc) return false;
  return FirstChild(doc, [](HWND w) {
           wchar_t cls[64] = {};
           GetClassNameW(w, cls, 64);
           return String(cls) == L"TKovToolBar" && IsWindowVisible(w);
         }) != nullptr;
}


class KovFileAccess : public KovToolsSession {
 protected:
  String Scratch() { return File(L"shell-done"); }
};

// A file the system will not let Kov write (made immutable: "access
// denied" for every user) opens read-only and says why; typing changes
// nothing and says so again. A file another program only holds against
// writing for now stays editable: the first key says why it cannot be
// changed, and once the other program lets go, typing works.
TEST_F(KovFileAccess, AFileThatCannotBeWrittenSaysSoBeforeAnyKeyIsLost) {
  const String data = File(L"refusing.bin");
  WriteBytes(data, Counting(64));
  {
    guitest::TImmutableFile immutable(data, Scratch());
    if (!immutable.Made()) GTEST_SKIP() << "no immutable file can be made here (chattr +i under Wine)";
    HWND main = StartOn(data);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(StatusBecomes(main, L"Readonly"));
    EXPECT_TRUE(WaitUntil([&] { return MessageBarShown(main); })) << "nothing says why";
    LookAt(L"file-access-refused", {main});
    TypeKeys("41");
    Press('S', VK_CONTROL);
    EXPECT_FALSE(WaitUntil([&] { return StatusShows(main, L"* Modified *"); }, 1500));
    // Once the panel's flash at the keys is over.
    EXPECT_TRUE(StatusBecomes(main, L"Readonly"));
    EXPECT_EQ(FileBytes(data), Counting(64));
    CloseAndExpectExitCode0(main);
  }
  // Held by another program that lets others read it, not write it.
  HANDLE other = CreateFileW(data.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  HWND main = StartOn(data);
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(StatusShows(main, L"Readonly"));
  EXPECT_FALSE(MessageBarShown(main));
  // One key: nothing shows that a second one was taken, and one still
  // queued when the other program lets go would change the byte.
  TypeKeys("4");
  EXPECT_TRUE(WaitUntil([&] { return MessageBarShown(main); })) << "the key was lost without a word";
  LookAt(L"file-access-held", {main});
  EXPECT_FALSE(StatusShows(main, L"* Modified *"));
  CloseHandle(other);
  TypeKeys("42");
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));
  Press('S', VK_CONTROL);
  std::vector<uint8_t> saved = Counting(64);
  saved[0] = 0x42;
  EXPECT_TRUE(WaitUntil([&] { return FileBytes(data) == saved; }));
  CloseAndExpectExitCode0(main);
}

// A folder named on the command line is told as a folder, by its full
// name (the system's own answer would be "Access denied."), and opens
// nothing: the program goes on without a document.
TEST_F(KovFileAccess, AFolderOnTheCommandLineIsToldAsAFolderAndOpensNothing) {
  const String folder = Folder(L"a folder");
  Start(L"\"" + folder + L"\"");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  const String text = BoxText(box);
  LookAt(L"file-access-folder", {main, box});
  EXPECT_NE(text.find(L"\"" + folder + L"\" is a folder."), String::npos) << StringToUtf8(text);
  EXPECT_EQ(text.find(L"Access denied"), String::npos) << StringToUtf8(text);
  Answer(box, IDOK);
  EXPECT_EQ(TitleOf(main), L"Kov");
  CloseAndExpectExitCode0(main);
}

// Saved under a new name, a file the system would not let Kov write is
// written there as any newly saved file is: nothing says it is read-only
// any more, a key changes it and Save writes the new file; the old one is
// left as it was.
TEST_F(KovFileAccess, AFileThatCannotBeWrittenSavedAsANewFileIsWritableThere) {
  const String data = File(L"refusing.bin"), copy = File(L"copy.bin");
  File(L"copy.bin.bak");
  WriteBytes(data, Counting(64));
  guitest::TImmutableFile immutable(data, Scratch());
  if (!immutable.Made()) GTEST_SKIP() << "no immutable file can be made here (chattr +i under Wine)";
  HWND main = StartOn(data);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(StatusBecomes(main, L"Readonly"));
  ASSERT_TRUE(WaitUntil([&] { return MessageBarShown(main); }));
  Command(main, TCommand::FileSaveAs1);
  HWND dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, copy);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + copy + L"]"; })) << StringToUtf8(TitleOf(main));
  EXPECT_TRUE(WaitUntil([&] { return !StatusShows(main, L"Readonly"); }));
  EXPECT_TRUE(WaitUntil([&] { return !MessageBarShown(main); }));
  LookAt(L"file-access-saved-as-writable", {main});
  Front(main);
  TypeKeys("41");
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));
  Press('S', VK_CONTROL);
  std::vector<uint8_t> saved = Counting(64);
  saved[0] = 0x41;
  EXPECT_TRUE(WaitUntil([&] { return FileBytes(copy) == saved; }));
  EXPECT_EQ(FileBytes(data), Counting(64));
  CloseAndExpectExitCode0(main);
}

// Save all over two documents, one of whose files refuses the bytes (made
// immutable after it was typed into, while Kov holds it open): the error
// names that file and says that nothing was written, which is so; the
// other document is saved, and the refused one keeps its change.
TEST_F(KovFileAccess, SaveAllNamesTheFileThatRefusedItsBytesAndSaysNothingWasWritten) {
  const String a = File(L"a.bin"), b = File(L"b.bin");
  File(L"a.bin.bak");
  File(L"b.bin.bak");
  WriteBytes(a, Counting(16));
  WriteBytes(b, Counting(16));
  HWND main = StartOn(a);
  ASSERT_NE(main, nullptr);
  // The caret past the byte tells that both keys arrived: the open command
  // is posted, comes before keys still queued, and its dialog took them.
  TypeKeys("41");
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 1"));
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));
  ASSERT_NO_FATAL_FAILURE(OpenAnother(main, b));
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 0"));
  TypeKeys("42");
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 1"));
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));
  guitest::TImmutableFile immutable(a, Scratch());
  if (!immutable.Made()) GTEST_SKIP() << "no immutable file can be made here (chattr +i under Wine)";
  Command(main, TCommand::FileSaveAll1);
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  const String text = BoxText(box);
  LookAt(L"file-access-save-refused", {main, box});
  EXPECT_NE(text.find(L"\"" + a + L"\""), String::npos) << StringToUtf8(text);
  EXPECT_NE(text.find(L"before anything was written"), String::npos) << StringToUtf8(text);
  EXPECT_EQ(text.find(L"partly"), String::npos) << StringToUtf8(text);
  Answer(box, IDOK);
  std::vector<uint8_t> savedB = Counting(16);
  savedB[0] = 0x42;
  EXPECT_TRUE(WaitUntil([&] { return FileBytes(b) == savedB; }));
  EXPECT_EQ(FileBytes(a), Counting(16));
  immutable.Release();
  // a.bin keeps its change: closing asks about it.
  CloseAnsweringNo(main);
  EXPECT_EQ(FileBytes(a), Counting(16));
}

// Another program writes one byte in place and appends 100 through a handle
// that keeps everyone else out while it writes: the change notice comes
// while Kov cannot read the file, and letting go of it brings no further
// notice. Kov reads it once it can, with no key pressed.
TEST_F(KovFileAccess, AFileAnotherProgramHeldWhileWritingItIsReadOnceItLetsGo) {
  const String data = File(L"changed.bin");
  WriteBytes(data, Counting(1024));
  HWND main = StartOn(data);
  ASSERT_NE(main, nullptr);
  HANDLE other = CreateFileW(data.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  const std::vector<uint8_t> changed = ChangedByTheOtherProgram();
  SetFilePointer(other, 5, nullptr, FILE_BEGIN);
  WriteFile(other, &changed[5], 1, &put, nullptr);
  SetFilePointer(other, 0, nullptr, FILE_END);
  WriteFile(other, &changed[1024], 100, &put, nullptr);
  // Kov heard of it and could not read it.
  EXPECT_TRUE(WaitUntil([&] { return MessageBarShown(main); }));
  LookAt(L"file-access-held-while-written", {main});
  CloseHandle(other);
  EXPECT_TRUE(WaitUntil([&] { return !MessageBarShown(main); })) << InputState(main);
  Press('A', VK_CONTROL);
  EXPECT_TRUE(StatusBecomes(main, L"Length(h): 464"));
  LookAt(L"file-access-read-again", {main});
  CloseAndExpectExitCode0(main);
  EXPECT_EQ(FileBytes(data), changed);
}

// A program that knows nothing of Windows' share modes (a Unix one) writes
// into the file while Kov holds it with a change typed in: Kov keeps the
// change and cannot read the file again under it. Saving in place would put
// the change at offsets that no longer hold what was shown and cut the
// appended bytes: Kov asks first. No leaves the file as the other program
// left it; Yes saves as asked.
TEST_F(KovFileAccess, SavingOverAChangeKovNeverReadAsksFirst) {
  const String data = File(L"changed.bin");
  File(L"changed.bin.bak");
  WriteBytes(data, Counting(1024));
  HWND main = StartOn(data);
  ASSERT_NE(main, nullptr);
  TypeKeys("41");
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 1"));
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));
  const std::string unixName = guitest::UnixFileName(data);
  if (unixName.empty()) GTEST_SKIP() << "needs Wine: a Unix program writing the file";
  ASSERT_TRUE(guitest::RunUnixShell("printf '\\356' | dd of='" + unixName +
                                        "' bs=1 seek=5 conv=notrunc 2>/dev/null && head -c 100 /dev/zero | tr '\\0' 'w' >>'" +
                                        unixName + "'",
                                    Scratch()));
  const std::vector<uint8_t> changed = ChangedByTheOtherProgram();
  ASSERT_EQ(FileBytes(data), changed);
  Press('S', VK_CONTROL);
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  const String text = BoxText(box);
  LookAt(L"file-access-changed-question", {main, box});
  EXPECT_NE(text.find(L"\"" + data + L"\""), String::npos) << StringToUtf8(text);
  EXPECT_NE(text.find(L"changed by another program"), String::npos) << StringToUtf8(text);
  Answer(box, IDNO);
  ASSERT_TRUE(WaitUntilIdle(main));
  EXPECT_EQ(FileBytes(data), changed);
  EXPECT_TRUE(StatusShows(main, L"* Modified *"));
  Press('S', VK_CONTROL);
  box = WaitForBox();
  ASSERT_NE(box, nullptr);
  Answer(box, IDYES);
  // The document's length, with the typed byte; the rest as the file holds it.
  std::vector<uint8_t> saved(changed.begin(), changed.begin() + 1024);
  saved[0] = 0x41;
  EXPECT_TRUE(WaitUntil([&] { return FileBytes(data) == saved; }));
  EXPECT_TRUE(WaitUntil([&] { return !StatusShows(main, L"* Modified *"); }));
  CloseAndExpectExitCode0(main);
}

}  // namespace
