// Kov.exe with disk images, disks and the memory of another process, driven
// as a user drives it: a disk image opened through its dialogs and stepped
// sector by sector, an edit saved to it; a running process opened through
// the open-process dialog, a marker found and changed in its memory and read
// back by the process; a save after the process ended refused.
#include "KovDriver.h"

#include <commctrl.h>

#include <vector>

#include "data/MemoryTargetProcess.h"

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
};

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
  ASSERT_TRUE(target.Started());
  ASSERT_TRUE(target.Regions.count("marker"));
  const int64_t marker = target.Address("marker");
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Front(main);

  Command(main, TCommand::ExtrasOpenRAM1);
  HWND form = WaitForForm(L"Open main memory");
  ASSERT_NE(form, nullptr);
  HWND list = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (list = ChildWindow(form, L"ListView")) != nullptr; }));
  // The rows through the program's memory: the target by name and ID, not
  // the program itself.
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

  // The marker is found at the address the process reported.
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
  const String at = Format(L"Offset(h): %x", {marker});
  ASSERT_TRUE(WaitUntil([&] { return StatusShowsNoCase(main, at); })) << StringToUtf8(Status(main, 0));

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

}  // namespace
