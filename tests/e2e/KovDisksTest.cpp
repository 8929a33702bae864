// Kov.exe with disk images, disks and the memory of another process, driven
// as a user drives it: a disk image opened through its dialogs and stepped
// sector by sector, an edit saved to it; a running process opened through
// the open-process dialog, a marker found and changed in its memory and read
// back by the process; a save after the process ended refused.
#include "KovDriver.h"

#include <commctrl.h>

#include <vector>

#include "data/MemoryTargetProcess.h"
#include "gui/UnixShell.h"

namespace {

using namespace e2e;

int DocumentCount(HWND main) {
  HWND client = FindWindowExW(main, nullptr, L"MDIClient", nullptr);
  int n = 0;
  for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w)) ++n;
  return n;
}


class KovDisks : public KovSession {
 protected:
  String Status(HWND main, size_t panel) {
    auto texts = StatusTexts(main);
    return panel < texts.size() ? texts[panel] : String();
  }
  // Hexadecimal offsets in either letter case.
  bool StatusShowsNoCase(HWND main, const String& text) {
    for (const String& t : StatusTexts(main))
      if (_wcsicmp(t.c_str(), text.c_str()) == 0) return true;
    return false;
  }
  // The target's memory opened through the open-process dialog, which lists
  // it by name and ID and not the program itself.
  void OpenProcessMemory(HWND main, const TMemoryTarget& target);
  // The caret on the target's marker, found by the find dialog.
  void FindMarker(HWND main, const TMemoryTarget& target);
  // Kov started, the target's memory open and the caret on its marker.
  void StartOnTheMarker(const TMemoryTarget& target, HWND& main) {
    Start();
    main = Main();
    ASSERT_NE(main, nullptr);
    Front(main);
    ASSERT_NO_FATAL_FAILURE(OpenProcessMemory(main, target));
    ASSERT_NO_FATAL_FAILURE(FindMarker(main, target));
  }
};

void KovDisks::OpenProcessMemory(HWND main, const TMemoryTarget& target) {
  Command(main, TCommand::ExtrasOpenRAM1);
  HWND form = WaitForForm(L"Open main memory");
  ASSERT_NE(form, nullptr);
  HWND list = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (list = ChildWindow(form, L"ListView")) != nullptr; }));
  // The rows through the program's memory.
  RemoteBlock remote(pid_, 4096);
  int row = -1;
  bool listsItself = false;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t texts[2][128] = {};
    for (int sub = 0; sub < 2; ++sub) {
      LVITEMW item{};
      item.iSubItem = sub;
      item.pszText = reinterpret_cast<wchar_t*>(remote.At(1024));
      item.cchTextMax = 128;
      remote.Put(0, &item, sizeof item);
      SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(remote.At()));
      remote.Get(1024, texts[sub], sizeof texts[sub] - 2);
    }
    if (String(texts[1]) == IntToStr(static_cast<int64_t>(target.Pid))) {
      row = i;
      EXPECT_EQ(String(texts[0]), L"data_memory_target.exe");
    }
    if (String(texts[1]) == IntToStr(static_cast<int64_t>(pid_))) listsItself = true;
  }
  ASSERT_GE(row, 0) << "the target is not listed";
  EXPECT_FALSE(listsItself);
  LVITEMW select{};
  select.stateMask = select.state = LVIS_SELECTED | LVIS_FOCUSED;
  remote.Put(0, &select, sizeof select);
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(remote.At()));
  HWND ok = ChildWindow(form, L"Button", L"OK");
  ASSERT_NE(ok, nullptr);
  PostMessageW(ok, BM_CLICK, 0, 0);
  const String caption = L"data_memory_target.exe (" + IntToStr(static_cast<int64_t>(target.Pid)) + L")";
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + caption + L"]"; })) << StringToUtf8(TitleOf(main));
}

void KovDisks::FindMarker(HWND main, const TMemoryTarget& target) {
  Front(main);
  Command(main, TCommand::SearchFind1);
  HWND find = WaitForForm(L"Find");
  ASSERT_NE(find, nullptr);
  HWND pattern = ChildWindow(find, L"Edit");
  ASSERT_NE(pattern, nullptr);
  const std::string text = "KovMarker" + std::to_string(target.Pid);
  for (char c : text) PostMessageW(pattern, WM_CHAR, static_cast<WPARAM>(c), 1);
  HWND findOk = ChildWindow(find, L"Button", L"OK");
  ASSERT_NE(findOk, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(findOk) != FALSE; }));
  PostMessageW(findOk, BM_CLICK, 0, 0);
  const String at = Format(L"Offset(h): %x", {target.Address("marker")});
  ASSERT_TRUE(WaitUntil([&] { return StatusShowsNoCase(main, at); })) << StringToUtf8(Status(main, 0));
}

// A folder in memory (tmpfs) for a file the size of a process's address
// space: sparse there, as on any file system that takes files that large
// (the test folder's stops at 16 TiB). Reached through a link in the test's
// folder (the file dialogs do not go into Wine's view of /dev); removed with
// what it holds.
class TMemoryFolder {
 public:
  TMemoryFolder(const String& link, const String& scratch)
      : link_(link), unixLink_(guitest::UnixFileName(link)), scratch_(scratch) {
    made_ = !unixLink_.empty() &&
            guitest::RunUnixShell("d=$(mktemp -d /dev/shm/KovE2E.XXXXXX) && ln -s $d '" + unixLink_ + "'", scratch_);
  }
  ~TMemoryFolder() {
    if (made_) guitest::RunUnixShell("rm -rf $(readlink '" + unixLink_ + "') && rm -f '" + unixLink_ + "'", scratch_);
  }
  TMemoryFolder(const TMemoryFolder&) = delete;
  TMemoryFolder& operator=(const TMemoryFolder&) = delete;
  bool Made() const { return made_; }
  String File(const String& name) const { return link_ + L"\\" + name; }

 private:
  String link_;
  std::string unixLink_;
  String scratch_;
  bool made_ = false;
};

// `count` bytes of a file from `offset`, and its size.
std::string FileSlice(const String& name, int64_t offset, DWORD count, int64_t& size) {
  HANDLE f = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  LARGE_INTEGER at{}, total{};
  at.QuadPart = offset;
  std::string bytes(count, '\0');
  DWORD read = 0;
  GetFileSizeEx(f, &total);
  size = total.QuadPart;
  if (!SetFilePointerEx(f, at, nullptr, FILE_BEGIN) || !ReadFile(f, bytes.data(), count, &read, nullptr)) read = 0;
  CloseHandle(f);
  bytes.resize(read);
  return bytes;
}

// The text of a document tab, asked across the process boundary.
String TabText(HWND tabs, DWORD pid, int index) {
  RemoteBlock remote(pid, 2048);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = reinterpret_cast<wchar_t*>(remote.At(256));
  item.cchTextMax = 512;
  remote.Put(0, &item, sizeof item);
  SendMessageW(tabs, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(remote.At()));
  wchar_t text[512] = {};
  remote.Get(256, text, sizeof text - 2);
  return text;
}

// The pixels of a selected tab's icon (the left end of the tab) on the
// screen, once the program has painted it: read until two reads, each once
// the program is idle, agree (a tab strip is laid out again after an
// activation, and Wine hands the pixels to the screen on its own time).
std::vector<uint32_t> SelectedTabIcon(HWND tabs, int index) {
  auto read = [&] {
    WaitUntilIdle(GetAncestor(tabs, GA_ROOT));
    RECT r = RectFromControl(tabs, TCM_GETITEMRECT, index);
    MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&r), 2);
    const TScreenCopy copy(r.left, r.top + 2, 24, r.bottom - r.top - 4);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < r.bottom - r.top - 4; ++y)
      for (int x = 0; x < 24; ++x) pixels.push_back(copy.Pixel(x, y));
    return pixels;
  };
  std::vector<uint32_t> last = read(), now;
  WaitUntil([&] {
    now = read();
    const bool settled = now == last;
    last = now;
    return settled;
  });
  return now;
}

// The value of `name` in a section of the settings file.
std::string IniValue(const std::string& ini, const std::string& section, const std::string& name) {
  const size_t at = ini.find(section + "]");
  const size_t value = at == std::string::npos ? at : ini.find("\n" + name + "=", at);
  if (value == std::string::npos) return {};
  const size_t from = value + name.size() + 2;
  return ini.substr(from, ini.find_first_of("\r\n", from) - from);
}

// Every byte of a sector holds the sector's number (low byte).
std::vector<uint8_t> SectorImage(size_t size) {
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(i / 512);
  return v;
}

TEST_F(KovDisks, ADiskImageIsSteppedSectorBySectorAndAnEditIsSaved) {
  const String image = File(L"disk.img");
  File(L"disk.img.bak");
  const std::vector<uint8_t> bytes = SectorImage(1000000);
  WriteAll(image, std::string(bytes.begin(), bytes.end()));
  const String other = File(L"other.img");
  WriteAll(other, std::string(4096, '\x5A'));
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Front(main);

  // Command-line and open messages that this window did not post (their
  // pointers mean nothing here) are dropped: the command after them runs,
  // nothing opens.
  PostMessageW(main, WM_APP, 0x12345678, 1);
  PostMessageW(main, WM_APP + 1, 0x12345678, 1);
  PostMessageW(main, WM_APP + 2, 0x12345678, 512 * 2 + 1);
  Command(main, TCommand::ExtrasOpenDiskImage1);
  HWND files = WaitForBox();
  ASSERT_NE(files, nullptr);
  Answer(files, IDCANCEL);
  EXPECT_EQ(WaitForSingleObject(process_, 0), WAIT_TIMEOUT);
  EXPECT_EQ(DocumentCount(main), 0);

  // Cancelling the sector size opens nothing.
  OpenDiskImage(main, other, L"", false);
  EXPECT_FALSE(WaitUntil([&] { return DocumentCount(main) > 0; }, 1000));

  OpenDiskImage(main, image, L"512", true);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + image + L"]"; })) << StringToUtf8(TitleOf(main));
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  EXPECT_EQ(DocumentCount(main), 1);
  // 1,954 sectors: the last starts at 1,953 x 512 = F4200h.
  // (The top row is not checked here: Wine answers no scroll-bar query
  // about another process's window.)
  struct Step {
    WORD key;
    const wchar_t* offset;
  } steps[] = {
      {VK_END, L"Offset(h): F4200"},
      {VK_UP, L"Offset(h): F4000"},
      {VK_DOWN, L"Offset(h): F4200"},
      {VK_DOWN, L"Offset(h): F4200"},  // next in the last sector stays
      {VK_HOME, L"Offset(h): 0"},
      {VK_UP, L"Offset(h): 0"},  // previous in sector 0 stays at 0
      {VK_DOWN, L"Offset(h): 200"},
      {VK_DOWN, L"Offset(h): 400"},
      {VK_UP, L"Offset(h): 200"},
  };
  for (const Step& s : steps) {
    AltKey(main, s.key);
    EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, s.offset); }))
        << StringToUtf8(s.offset) << " after key " << s.key << ", shows " << StringToUtf8(Status(main, 0));
  }

  // An edit in sector 1 saved: on disk, the rest unchanged.
  Type(main, "AB");
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"* Modified *"); }));
  Command(main, TCommand::FileSave1);
  ASSERT_TRUE(WaitUntil([&] { return !StatusShows(main, L"* Modified *"); }));
  std::vector<uint8_t> expected = bytes;
  expected[0x200] = 0xAB;
  EXPECT_EQ(FileBytes(image), expected);

  // The largest sector size goes through the open message and comes back:
  // one sector, the caret stays at 0, the size is kept with the recent image.
  const String big = File(L"big.img");
  WriteAll(big, std::string(3000, '\x11'));
  OpenDiskImage(main, big, L"2147483647", true);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + big + L"]"; })) << StringToUtf8(TitleOf(main));
  AltKey(main, VK_END);
  AltKey(main, VK_DOWN);
  AltKey(main, VK_UP);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  CloseAndExpectExitCode0(main);
  const std::string ini = ReadAll(IniFile());
  EXPECT_NE(ini.find("2147483647"), std::string::npos) << ini;
}

TEST_F(KovDisks, OpenDiskListsWhatWineGivesAndOpensAPhysicalDiskReadOnly) {
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Front(main);
  // Cancel opens nothing.
  Command(main, TCommand::ExtrasOpenDisk1);
  HWND form = WaitForForm(L"Open disk");
  ASSERT_NE(form, nullptr) << "no open-disk dialog";
  HWND readOnly = ChildWindow(form, L"CheckBox", L"Open as Readonly");
  ASSERT_NE(readOnly, nullptr);
  EXPECT_EQ(SendMessageW(readOnly, BM_GETCHECK, 0, 0), BST_CHECKED);
  HWND cancel = ChildWindow(form, L"Button", L"Cancel");
  ASSERT_NE(cancel, nullptr);
  PostMessageW(cancel, BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(form); }));
  EXPECT_EQ(DocumentCount(main), 0);

  // Writable: the disk warning comes first, and Cancel opens nothing.
  Command(main, TCommand::ExtrasOpenDisk1);
  form = WaitForForm(L"Open disk");
  ASSERT_NE(form, nullptr);
  readOnly = ChildWindow(form, L"CheckBox", L"Open as Readonly");
  ASSERT_NE(readOnly, nullptr);
  PostMessageW(readOnly, BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(readOnly, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }));
  HWND disks = ChildWindow(form, L"TKovControl");
  ASSERT_NE(disks, nullptr);
  PostMessageW(disks, WM_KEYDOWN, VK_END, 1);
  PostMessageW(disks, WM_KEYUP, VK_END, static_cast<LPARAM>(0xC0000001u));
  PostMessageW(ChildWindow(form, L"Button", L"OK"), BM_CLICK, 0, 0);
  HWND warning = WaitForForm(L"Warning");
  ASSERT_NE(warning, nullptr) << "no disk warning";
  HWND cancelWarning = ChildWindow(warning, L"Button", L"Cancel");
  ASSERT_NE(cancelWarning, nullptr);
  PostMessageW(cancelWarning, BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(warning) || !IsWindowVisible(warning); }));
  EXPECT_FALSE(WaitUntil([&] { return DocumentCount(main) > 0; }, 1000));

  // Wine lists its own disk as "Hard disk 1", the last row; its sectors
  // cannot be read there, so the document shows them as unreadable.
  Command(main, TCommand::ExtrasOpenDisk1);
  form = WaitForForm(L"Open disk");
  ASSERT_NE(form, nullptr);
  HWND tree = ChildWindow(form, L"TKovControl");  // the tree: the one such child
  ASSERT_NE(tree, nullptr);
  PostMessageW(tree, WM_KEYDOWN, VK_END, 1);
  PostMessageW(tree, WM_KEYUP, VK_END, static_cast<LPARAM>(0xC0000001u));
  HWND ok = ChildWindow(form, L"Button", L"OK");
  ASSERT_NE(ok, nullptr);
  PostMessageW(ok, BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [Hard disk 1]"; })) << StringToUtf8(TitleOf(main));
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Readonly"); }));
  EXPECT_EQ(DocumentCount(main), 1);
  CloseAndExpectExitCode0(main);
}

TEST_F(KovDisks, TheMemoryOfAProcessIsEditedSavedAndReadBackAndAfterItsEndASaveFails) {
  TMemoryTarget target;
  ASSERT_TRUE(target.Started()) << target.Why();
  ASSERT_TRUE(target.Regions.count("marker"));
  const int64_t marker = target.Address("marker");
  HWND main = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartOnTheMarker(target, main));

  // A byte typed there and saved (after the direct-write question) is what
  // the process reads.
  Type(main, "41");
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"* Modified *"); }));
  Command(main, TCommand::FileSave1);
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(BoxText(box).find(L"written directly"), String::npos) << StringToUtf8(BoxText(box));
  Answer(box, IDYES);
  ASSERT_TRUE(WaitUntil([&] { return !StatusShows(main, L"* Modified *"); }));
  EXPECT_EQ(target.Peek(marker), 0x41);
  EXPECT_EQ(target.Peek(marker + 1), 'o');

  // After the process ended a save fails, naming the address, and the
  // document keeps its edit.
  Type(main, "42");
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"* Modified *"); }));
  ASSERT_EQ(target.Exit(), 0u);
  Command(main, TCommand::FileSave1);
  box = WaitForBox();
  ASSERT_NE(box, nullptr);
  Answer(box, IDYES);
  box = WaitForBox();
  ASSERT_NE(box, nullptr) << "no error";
  const String error = BoxText(box);
  EXPECT_NE(error.find(Format(L"%x", {marker + 1})), String::npos) << StringToUtf8(error);
  Answer(box, IDOK);
  EXPECT_TRUE(StatusShows(main, L"* Modified *"));
  // Closing asks about the unsaved edit; No lets the program end.
  CloseAnsweringNo(main);
}

// "Save as" of a process's memory: the whole address space goes into the
// file (its unreadable parts as zeros), the save is reported as done, and
// the document is that file from then on: its title and tab name it, it is
// writable and resizable, it is the newest recent file, and the process
// kept its own bytes (the edit went into the file only).
TEST_F(KovDisks, TheMemoryOfAProcessSavedAsAFileIsThatFileFromThenOn) {
  TMemoryTarget target;
  ASSERT_TRUE(target.Started()) << target.Why();
  const int64_t marker = target.Address("marker");
  TMemoryFolder memory(File(L"memory"), File(L"shell-done"));
  if (!memory.Made()) GTEST_SKIP() << "needs Wine and /dev/shm: a folder in memory to take the file";
  const String file = memory.File(L"memory.bin");
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const int64_t addressSpace = reinterpret_cast<int64_t>(system.lpMaximumApplicationAddress) + 1;
  HWND main = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartOnTheMarker(target, main));
  Type(main, "41");
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));

  Command(main, TCommand::FileSaveAs1);
  HWND dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, file);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + file + L"]"; }, 60000)) << StringToUtf8(TitleOf(main));
  ASSERT_TRUE(WaitUntilIdle(main));
  // Done, with no word of a failure.
  HWND box = FindWindowOfProgram(true);
  EXPECT_EQ(box, nullptr) << StringToUtf8(box ? BoxText(box) : String());
  EXPECT_FALSE(StatusShows(main, L"* Modified *"));
  EXPECT_FALSE(StatusShows(main, L"Readonly"));
  LookAt(L"process-saved-as-file", {main});
  // On disk: the address space, the marker with the typed byte; the process
  // reads its own bytes still.
  const std::string text = "KovMarker" + std::to_string(target.Pid);
  int64_t size = 0;
  EXPECT_EQ(FileSlice(file, marker, static_cast<DWORD>(text.size()), size), "A" + text.substr(1));
  EXPECT_EQ(size, addressSpace);
  EXPECT_EQ(FileSlice(file, 0, 16, size), std::string(16, '\0'));
  EXPECT_EQ(target.Peek(marker), 'K');

  // Beside a file opened as any file is, its tab names it and shows the
  // same icon.
  const String plain = File(L"plain.bin");
  WriteBytes(plain, Kilobyte());
  Command(main, TCommand::FileOpen1);
  dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, plain);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + plain + L"]"; })) << StringToUtf8(TitleOf(main));
  HWND tabs = DocumentTabs(main, 2);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(TabText(tabs, pid_, 0), L"memory.bin");
  EXPECT_EQ(TabText(tabs, pid_, 1), L"plain.bin");
  const std::vector<uint32_t> fileIcon = SelectedTabIcon(tabs, 1);
  Command(main, TCommand::ActivateMDIChild1);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == L"Kov - [" + file + L"]"; })) << StringToUtf8(TitleOf(main));
  // The tab shows it once it has been painted as the selected one.
  EXPECT_TRUE(WaitUntil([&] { return SelectedTabIcon(tabs, 0) == fileIcon; })) << "the tabs' icons differ";
  LookAt(L"process-saved-as-file-beside-a-file", {main});

  // Writable, as a newly saved file is: a key changes it (closing without
  // saving leaves the file as saved).
  Front(main);
  Type(main, "42");
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));
  CloseAnsweringNo(main);
  // Among the recent files, after the one opened since.
  const std::string ini = ReadAll(IniFile());
  EXPECT_EQ(IniValue(ini, "RecentFiles\\", "Item0"), StringToUtf8(plain));
  EXPECT_EQ(IniValue(ini, "RecentFiles\\", "Item1"), StringToUtf8(file));
  EXPECT_EQ(FileSlice(file, marker, 2, size), "Ao");
  EXPECT_EQ(target.Peek(marker), 'K');
}

}  // namespace
