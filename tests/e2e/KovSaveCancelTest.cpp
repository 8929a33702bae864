// A save the user cancels in Kov.exe's progress window while the backup of a
// large file is being made: nothing reaches the file, no backup or temporary
// file is left, and the document keeps its edit, its undo and its modified
// state; a save after it writes the file and its backup.
#include "KovDriver.h"

namespace {

using namespace e2e;

class KovSaveCancel : public KovSession {
 protected:
  // The first bytes of a file too large to read whole.
  static std::vector<uint8_t> Head(const String& name, DWORD count) {
    std::vector<uint8_t> bytes(count);
    HANDLE f = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    DWORD got = 0;
    ReadFile(f, bytes.data(), count, &got, nullptr);
    CloseHandle(f);
    bytes.resize(got);
    return bytes;
  }
  static int64_t SizeOf(const String& name) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (int64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  }
  // The names in the test's folder that end in `suffix`.
  std::vector<String> FilesEndingIn(const String& suffix) {
    std::vector<String> found;
    WIN32_FIND_DATAW f{};
    HANDLE h = FindFirstFileW((folder_ + L"*").c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
      const String name = f.cFileName;
      if (name.size() >= suffix.size() && SameText(name.substr(name.size() - suffix.size()), suffix))
        found.push_back(name);
    } while (FindNextFileW(h, &f));
    FindClose(h);
    return found;
  }
  // Ctrl+Home, then hex digits typed from the first byte on.
  void TypeFirstByte(HWND main, const char* digits) {
    Front(main);
    Chord({VK_CONTROL, VK_HOME});
    ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
    Type(main, digits);
    ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));
  }
  // Ctrl+S; the backup's progress window once it is on screen.
  HWND SaveUntilBackupProgress(HWND main) {
    Front(main);
    Chord({VK_CONTROL, 'S'});
    HWND progress = WaitForProgress(60000);
    if (!progress) return nullptr;
    wchar_t caption[64] = {};
    GetWindowTextW(progress, caption, 64);
    EXPECT_EQ(String(caption), L"Creating backup...");
    return progress;
  }
  // A click on Cancel, then the question whether to save without a backup.
  HWND CancelAndWaitForQuestion(HWND progress) {
    HWND cancel = ChildWindow(progress, L"Button", L"Cancel");
    EXPECT_NE(cancel, nullptr);
    if (!cancel) return nullptr;
    EXPECT_TRUE(IsWindowEnabled(cancel)) << "Cancel is disabled while the backup is made";
    Click(cancel);
    HWND box = WaitForBox();
    EXPECT_NE(box, nullptr) << "no question after the cancelled backup";
    if (box) {
      EXPECT_EQ(BoxText(box), L"Save although creation of backup was canceled?");
    }
    return box;
  }
};

TEST_F(KovSaveCancel, CancelDuringTheBackupKeepsTheFileAndTheEditsAndASaveAfterItWritesBoth) {
  // Sparse zeros: the backup reads all of them (the file system here cannot
  // tell the holes), long enough for its progress window to be cancelled.
  const int64_t size = int64_t{8} << 30;
  const String data = File(L"huge.bin");
  const String backup = File(L"huge.bin.bak");
  SparseFile(data, size);
  Start(L"huge.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  const std::vector<uint8_t> zeros(16, 0);

  // Cancel, and No to saving without a backup: nothing written anywhere.
  // One digit: one undo record.
  ASSERT_NO_FATAL_FAILURE(TypeFirstByte(main, "4"));
  HWND progress = SaveUntilBackupProgress(main);
  ASSERT_NE(progress, nullptr) << "the backup never showed its progress window";
  // Painted (the window shows before it paints) before it is pictured.
  WaitUntil([&] {
    HWND bar = ChildWindow(progress, L"TProgressBar");
    return !GetUpdateRect(progress, nullptr, FALSE) && bar && !GetUpdateRect(bar, nullptr, FALSE);
  });
  SaveScreenshot(L"save-cancel-backup-progress");
  HWND box = CancelAndWaitForQuestion(progress);
  ASSERT_NE(box, nullptr);
  Answer(box, IDNO);
  ASSERT_TRUE(WaitUntilIdle(main));
  EXPECT_FALSE(IsWindowVisible(progress));
  EXPECT_EQ(Head(data, 16), zeros);
  EXPECT_EQ(SizeOf(data), size);
  EXPECT_EQ(SizeOf(backup), -1) << "a cancelled backup was left";
  EXPECT_TRUE(FilesEndingIn(L".tmp").empty());
  EXPECT_TRUE(StatusShows(main, L"* Modified *")) << "the cancelled save dropped the modified state";
  // The edit's undo record is still there: undo takes the document back.
  Command(main, TCommand::EditUndo1);
  EXPECT_TRUE(WaitUntil([&] { return !StatusShows(main, L"* Modified *"); })) << "undo did not undo";

  // Cancel, and Yes: saved without a backup.
  ASSERT_NO_FATAL_FAILURE(TypeFirstByte(main, "42"));
  progress = SaveUntilBackupProgress(main);
  ASSERT_NE(progress, nullptr);
  box = CancelAndWaitForQuestion(progress);
  ASSERT_NE(box, nullptr);
  Answer(box, IDYES);
  ASSERT_TRUE(WaitUntil([&] { return !StatusShows(main, L"* Modified *"); }, 60000));
  ASSERT_TRUE(WaitUntilIdle(main));
  std::vector<uint8_t> expected = zeros;
  expected[0] = 0x42;
  EXPECT_EQ(Head(data, 16), expected);
  EXPECT_EQ(SizeOf(data), size);
  EXPECT_EQ(SizeOf(backup), -1) << "saved without a backup, yet one was left";

  // A save that is not cancelled: the file gets the byte, the backup the
  // state before.
  ASSERT_NO_FATAL_FAILURE(TypeFirstByte(main, "43"));
  Front(main);
  Chord({VK_CONTROL, 'S'});
  ASSERT_TRUE(WaitUntil([&] { return !StatusShows(main, L"* Modified *"); }, 180000)) << "the save did not end";
  ASSERT_TRUE(WaitUntilIdle(main));
  EXPECT_EQ(Head(backup, 16), expected);
  EXPECT_EQ(SizeOf(backup), size);
  expected[0] = 0x43;
  EXPECT_EQ(Head(data, 16), expected);
  EXPECT_EQ(SizeOf(data), size);
  EXPECT_TRUE(FilesEndingIn(L".tmp").empty());
  CloseAndExpectExitCode0(main);
}

}  // namespace
