// File streams, the change monitor and the code-page character maps, on the
// real Windows API.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <random>

#include "data/XmEncodings.h"
#include "data/XmFileStreams.h"
#include "data/XmSearch.h"
#include "gui/Forms.h"
#include "gui/UnixShell.h"
#include "NaiveSearch.h"

namespace {

String TempDir() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetTempPathW(MAX_PATH, buf);
  return String(buf, n);
}

struct TempFile {
  String name;
  explicit TempFile(const std::string& content, const wchar_t* tag = L"f") {
    static int counter = 0;
    name = TempDir() + L"kov_data_" + tag + IntToStr(GetCurrentProcessId()) + L"_" + IntToStr(++counter) + L".bin";
    Write(content);
  }
  ~TempFile() { DeleteFileW(name.c_str()); }
  void Write(const std::string& content) const {
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD put;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &put, nullptr);
    CloseHandle(h);
  }
  std::string Read() const {
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out(1 << 16, '\0');
    DWORD got = 0;
    ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr);
    CloseHandle(h);
    out.resize(got);
    return out;
  }
};

// Pumps messages until `done` or the deadline.
bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return true;
}

// Waits until a message posted to this thread (a watch's report) waits in
// its queue, without delivering it.
bool WaitForPostedMessage(DWORD ms) {
  for (const DWORD start = GetTickCount(); GetTickCount() - start <= ms; Sleep(5))
    if (HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) return true;
  return false;
}

// Gives the file a last-write time one second after the one it had: a
// rewrite that a coarse clock could not tell from the earlier write.
void MoveLastWriteTimeOn(const String& name) {
  HANDLE h = CreateFileW(name.c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME written{};
  GetFileTime(h, nullptr, nullptr, &written);
  ULARGE_INTEGER t{{written.dwLowDateTime, written.dwHighDateTime}};
  t.QuadPart += 10'000'000;
  written = {t.LowPart, t.HighPart};
  EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &written));
  CloseHandle(h);
}

TEST(LockableFileStream, FileHeldForWritingElsewhere) {
  TempFile f("0123456789");
  HANDLE other = CreateFileW(f.name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  TLockableFileStream s(f.name);
  std::vector<String> errors;
  s.OnLockError = [&](TObject*, const String& m, bool, TLockOptions) { errors.push_back(m); };
  EXPECT_EQ(s.LockAll(false, loReportInDialog), lrGranted);
  EXPECT_NE(s.GetFileHandle(), INVALID_HANDLE_VALUE);
  s.Unlock();
  EXPECT_EQ(s.GetFileHandle(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(s.LockAll(true, loReportInDialog), lrNotGranted);
  EXPECT_TRUE(s.ReadFallback()) << "reading goes on";
  uint8_t buf[4];
  s.SetPosition(2);
  EXPECT_EQ(s.Read(buf, 4), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "2345");
  s.Unlock();
  ASSERT_EQ(errors.size(), 1u);
  String prefix = L"Cannot open file \"" + ExpandFileName(f.name) + L"\" for write access. ";
  EXPECT_EQ(errors[0].substr(0, prefix.size()), prefix) << StringToUtf8(errors[0]);
  EXPECT_EQ(errors[0].back(), L'.');
  EXPECT_NE(errors[0].substr(errors[0].size() - 2), L"..");
  CloseHandle(other);
  EXPECT_EQ(s.LockAll(true, loReportInDialog), lrGranted);
  // While we hold it for writing, nobody else may write.
  HANDLE again = CreateFileW(f.name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             0, nullptr);
  EXPECT_EQ(again, INVALID_HANDLE_VALUE);
  if (again != INVALID_HANDLE_VALUE) CloseHandle(again);
  s.Unlock();
}

TEST(LockableFileStream, DeletedWhileIdle) {
  auto f = std::make_unique<TempFile>("0123456789");
  TLockableFileStream s(f->name);
  int changes = 0;
  s.OnChange = [&](TObject*) { ++changes; };
  EXPECT_EQ(s.GetSize(), 10);
  String name = f->name;
  f.reset();
  EXPECT_TRUE(PumpUntil([&] { return changes > 0; }, 2000)) << "deletion not reported";
  std::vector<String> errors;
  s.OnLockError = [&](TObject*, const String& m, bool, TLockOptions) { errors.push_back(m); };
  s.SetPosition(3);
  EXPECT_EQ(s.SkipUnAccessibleForward(true, false), 7);
  EXPECT_EQ(s.GetPosition(), 10);
  ASSERT_FALSE(errors.empty());
  String prefix = L"Cannot open file \"" + ExpandFileName(name) + L"\" for read access. ";
  EXPECT_EQ(errors[0].substr(0, prefix.size()), prefix) << StringToUtf8(errors[0]);
}

TEST(LockableFileStream, OutsideChangesAreReportedWithinTwoSeconds) {
  struct Case {
    const char* name;
    std::function<void(TempFile&)> change;
  } cases[] = {
      {"resize", [](TempFile& f) { f.Write("0123456789abcdef"); }},
      {"rewrite",
       [](TempFile& f) {
         f.Write("9876543210");
         MoveLastWriteTimeOn(f.name);
       }},
      {"rename",
       [](TempFile& f) {
         String to = f.name + L".moved";
         MoveFileW(f.name.c_str(), to.c_str());
         DeleteFileW(to.c_str());
       }},
  };
  for (const Case& c : cases) {
    TempFile f("0123456789");
    TLockableFileStream s(f.name);
    int changes = 0;
    s.OnChange = [&](TObject*) { ++changes; };
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(changes, 0) << c.name;
    c.change(f);
    EXPECT_TRUE(PumpUntil([&] { return changes > 0; }, 2000)) << c.name;
  }
}

// A Find reads the watched file block after block, each under its own lock,
// while other programs write other files of the same folder (a log, a
// tracer's output): neither is a change of the file, and the watch must not
// look at the file for them.
TEST(LockableFileStream, ReadingTheFileAndWritingItsNeighboursCostTheWatchNothing) {
  TempFile f(std::string(1 << 20, 'r'));
  TempFile neighbour("log", L"n");
  TLockableFileStream s(f.name);
  int changes = 0;
  s.OnChange = [&](TObject*) { ++changes; };
  PumpUntil([] { return false; }, 200);
  const uint64_t before = s.Monitor().Checks();
  const DWORD start = GetTickCount();
  HANDLE log = CreateFileW(neighbour.name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(log, INVALID_HANDLE_VALUE);
  std::vector<char> block(128 * 1024);
  for (int pass = 0; pass < 8; ++pass)
    for (int64_t at = 0; at < (1 << 20); at += int64_t(block.size())) {
      {
        TStreamLock lock(&s, false, loInternal);
        ASSERT_TRUE(lock.Granted());
        s.SetPosition(at);
        ASSERT_EQ(s.Read(block.data(), int32_t(block.size())), int32_t(block.size()));
      }
      DWORD put;
      WriteFile(log, "line\n", 5, &put, nullptr);
      PumpUntil([] { return false; }, 5);
    }
  CloseHandle(log);
  PumpUntil([] { return false; }, 300);
  // Where the folder could not be watched, once a second would be the most.
  const uint64_t seconds = (GetTickCount() - start) / 1000;
  EXPECT_LE(s.Monitor().Checks() - before, seconds + 1) << "in " << seconds << " s";
  EXPECT_EQ(changes, 0);
  // A real change is still seen.
  f.Write("changed");
  EXPECT_TRUE(PumpUntil([&] { return changes > 0; }, 2000));
  EXPECT_GE(s.Monitor().Checks() - before, 1u);
}

TEST(LockableFileStream, SavingInPlaceIsNotAnOutsideChange) {
  TempFile f("0123456789");
  auto* base = new TLockableFileStream(f.name);
  int outside = 0;
  base->OnChange = [&](TObject*) { ++outside; };
  TEditStream edit(base, eaRead | eaWrite | eaResize);
  edit.SetPosition(2);
  edit.InsertBuffer("ab", 2);
  edit.SetPosition(0);
  edit.Delete(1);
  edit.SaveInPlace();
  EXPECT_EQ(f.Read(), "1ab23456789");
  PumpUntil([] { return false; }, 1500);
  EXPECT_EQ(outside, 0);
  // A later outside change is still seen.
  f.Write("changed");
  EXPECT_TRUE(PumpUntil([&] { return outside > 0; }, 2000));
}

// What the system lets this program do with a file, told apart from what
// another program keeps it from for now: a file nobody holds can be
// written; one held against writing cannot be for now but is no refusal; one
// held against everything cannot even be read; an immutable file refuses
// writing for good, with the system's reason, and reads as any.
TEST(LockableFileStream, AWriteRefusalIsToldApartFromAnotherProgramsHold) {
  TempFile f("0123456789");
  TLockableFileStream s(f.name);
  struct Case {
    const char* name;
    DWORD heldWith;  // sharing of another program's read handle; ~0: none
    bool refused, readable;
  } cases[] = {
      {"nobody holds it", ~DWORD{0}, false, true},
      {"held against writing", FILE_SHARE_READ, false, true},
      {"held against everything", 0, false, false},
  };
  for (const Case& c : cases) {
    HANDLE other = c.heldWith == ~DWORD{0} ? INVALID_HANDLE_VALUE
                                           : CreateFileW(f.name.c_str(), GENERIC_READ, c.heldWith, nullptr,
                                                         OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(s.WriteRefusal().empty(), !c.refused) << c.name;
    EXPECT_EQ(s.ReadLockPossible(), c.readable) << c.name;
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  }
  guitest::TImmutableFile immutable(f.name, TempDir() + L"kov_data_shell" + IntToStr(GetCurrentProcessId()));
  if (!immutable.Made()) GTEST_SKIP() << "no immutable file can be made here (chattr +i under Wine)";
  const String refusal = s.WriteRefusal();
  EXPECT_NE(refusal.find(SysErrorMessage(ERROR_ACCESS_DENIED)), String::npos) << StringToUtf8(refusal);
  EXPECT_EQ(refusal.back(), L'.');
  EXPECT_TRUE(s.ReadLockPossible());
}

// A file that refuses the bytes of a write that Kov's open handle makes
// (made immutable while held for writing): EWriteRefused, with the
// system's reason, and the file as it was.
TEST(LockableFileStream, AWriteTheFileRefusesRaisesWriteRefused) {
  TempFile f("0123456789");
  TLockableFileStream s(f.name);
  ASSERT_EQ(s.LockAll(true, loReportInDialog), lrGranted);
  guitest::TImmutableFile immutable(f.name, TempDir() + L"kov_data_shell" + IntToStr(GetCurrentProcessId()));
  if (!immutable.Made()) {
    s.Unlock();
    GTEST_SKIP() << "no immutable file can be made here (chattr +i under Wine)";
  }
  s.SetPosition(2);
  try {
    s.WriteBuffer("ab", 2);
    ADD_FAILURE() << "the write went through";
  } catch (const EWriteRefused& e) {
    EXPECT_NE(e.Message.find(SysErrorMessage(ERROR_ACCESS_DENIED)), String::npos) << StringToUtf8(e.Message);
  }
  s.Unlock();
  immutable.Release();
  EXPECT_EQ(f.Read(), "0123456789");
}

// Whether another program changed the file since the document read it, by
// its size and last-write time: a rewrite of the same size with a later
// time counts, a state taken again does not, and the program's own save
// (its state accepted) does not either.
TEST(LockableFileStream, ChangedSinceReadComparesSizeAndLastWriteTime) {
  TempFile f("0123456789");
  TLockableFileStream s(f.name);
  EXPECT_FALSE(s.ChangedSinceRead()) << "nothing was read yet";
  s.TakeReadState();
  EXPECT_FALSE(s.ChangedSinceRead());
  f.Write("9876543210");
  MoveLastWriteTimeOn(f.name);
  EXPECT_TRUE(s.ChangedSinceRead()) << "same size, later time";
  s.TakeReadState();
  EXPECT_FALSE(s.ChangedSinceRead());
  f.Write("98765432101");
  EXPECT_TRUE(s.ChangedSinceRead()) << "longer";
  s.AcceptCurrentState();
  EXPECT_FALSE(s.ChangedSinceRead());
}

// Searches of a file through the document's layers (read in blocks):
// random bytes, needles of 4 to 3,000 bytes cut from them across block
// boundaries and planted across others, both directions, exact and folded,
// unedited and edited, against trying every place.
TEST(LockableFileStream, SearchThroughTheDocumentAgreesWithANaiveSearch) {
  std::mt19937 rng(2024);
  const size_t block = TStreamSearcher::BlockSize;
  std::vector<uint8_t> data(3 * block + 777);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  TempFile f(std::string(data.begin(), data.end()));
  TCharMap mac;
  TControlChars controls;
  GetBuiltInMacCharMap(mac, controls);
  for (size_t n : {4, 16, 100, 700, 3000})
    for (bool folded : {false, true})
      for (bool edited : {false, true}) {
        // Cut across the second block's end; planted across the first's.
        const size_t cut = 2 * block - n / 2;
        std::vector<uint8_t> needle(data.begin() + static_cast<long>(cut), data.begin() + static_cast<long>(cut + n));
        std::vector<uint8_t> expect = data;
        std::copy(needle.begin(), needle.end(), expect.begin() + static_cast<long>(block - n / 3));
        std::copy(needle.begin(), needle.end(), expect.end() - static_cast<long>(n));
        f.Write(std::string(expect.begin(), expect.end()));
        auto* base = new TLockableFileStream(f.name);
        base->LockAll(false, loReportInDialog);
        TEditStream edit(base, eaRead | eaWrite | eaResize);
        base->Unlock();
        if (edited) {
          edit.SetPosition(300000);
          edit.InsertBuffer(needle.data(), static_cast<int32_t>(n));
          expect.insert(expect.begin() + 300000, needle.begin(), needle.end());
        }
        TStreamSearcher s;
        if (folded) {
          s.SetCharMap(mac);
          s.SetCaseSensitive(false);
        }
        s.SetPattern(needle);
        std::vector<int64_t> hits;
        s.SetOnFound([&](TStreamSearchResult& r, int64_t&) { return hits.push_back(r.Position), true; });
        s.SetStream(&edit);
        for (bool backward : {false, true}) {
          hits.clear();
          s.SetBackward(backward);
          const int64_t start = backward ? static_cast<int64_t>(expect.size()) : 0;
          TStreamSearchResult r;
          s.FindFirst(r, start);
          EXPECT_EQ(hits, NaiveFindAll(expect, needle, s.CharMap(), backward, start))
              << "length " << n << " folded " << folded << " edited " << edited << " backward " << backward;
          EXPECT_GE(hits.size(), edited ? 4u : 3u) << "length " << n;
        }
      }
}

TEST(XmFileStream, ModesAndMessages) {
  TempFile f("abc");
  {
    TXmFileStream s(f.name, 0x40, false);
    EXPECT_EQ(s.GetSize(), 3);
  }
  String missing = TempDir() + L"kov_no_such_file.bin";
  try {
    TXmFileStream s(missing, 0x40, false);
    FAIL();
  } catch (const EFOpenError& e) {
    String prefix = L"Cannot open file \"" + ExpandFileName(missing) + L"\". ";
    EXPECT_EQ(e.Message.substr(0, prefix.size()), prefix);
  }
  try {
    TXmFileStream s(missing, 0x40, true);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message, SysErrorMessage(ERROR_FILE_NOT_FOUND));
  }
  EXPECT_THROW(TXmFileStream(f.name, 0x03, false), EFOpenError);
  EXPECT_THROW(TXmFileStream(f.name, 0x50, false), EFOpenError);
  {
    TXmFileStream s(f.name, 0xFF00, false);
    EXPECT_EQ(s.GetSize(), 0);
  }
}

TEST(CharMaps, OemGlyphsRoundTripThroughTheEncoding) {
  TCharMap oem;
  GetOemCharMap(oem);
  EXPECT_EQ(oem[0x01], 0x263A);
  EXPECT_EQ(oem[0x41], L'A');
  EXPECT_EQ(oem[0xE1], 0x00DF);
  TXmEncoding enc(oem, L"");
  std::vector<uint8_t> back = enc.GetBytes(String(1, static_cast<wchar_t>(0x263A)));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0], 0x01);
  TControlChars ctl;
  GetOemControlChars(ctl);
  EXPECT_FALSE(ctl[0x01]) << "a glyph is no control character";
}

TEST(CharMaps, MacintoshAndEbcdic) {
  TCharMap mac, ebc;
  TControlChars macCtl, ebcCtl;
  GetMacCharMap(mac);
  GetMacControlChars(macCtl);
  GetEbcdicCharMap(ebc);
  GetEbcdicControlChars(ebcCtl);
  // The locale is pinned to US English for this test; on another one only
  // what every Roman and Latin-1 EBCDIC page shares is checked.
  uint32_t macCp = MacCodePage(), ebcdicCp = EbcdicCodePage();
  EXPECT_EQ(mac[0x41], L'A');
  EXPECT_TRUE(macCtl[0x0D]);
  EXPECT_FALSE(macCtl[0x41]);
  if (macCp == 10000 || macCp == 0) {
    EXPECT_EQ(mac[0x80], 0x00C4);
  }
  if (macCp == 0) {
    EXPECT_EQ(mac[0xBD], 0x2126);
  }
  if (ebcdicCp == 37 || ebcdicCp == 500 || ebcdicCp == 1140 || ebcdicCp == 1148 || ebcdicCp == 0) {
    EXPECT_EQ(ebc[0xC1], L'A');
    EXPECT_EQ(ebc[0x81], L'a');
    EXPECT_EQ(ebc[0xF0], L'0');
    EXPECT_EQ(ebc[0x40], L' ');
    EXPECT_TRUE(ebcCtl[0x25]);
    EXPECT_FALSE(ebcCtl[0xC1]);
  }
  RecordProperty("MacCodePage", static_cast<int>(MacCodePage()));
  RecordProperty("EbcdicCodePage", static_cast<int>(EbcdicCodePage()));
  std::printf("Mac code page %u, EBCDIC code page %u, ANSI code page %u\n", MacCodePage(), EbcdicCodePage(),
              GetAnsiCodePage());
}

TEST(FileMonitor, DirectoryModeReportsEveryNotificationAsMinusOne) {
  String dir = TempDir() + L"kov_mon_" + IntToStr(GetCurrentProcessId());
  CreateDirectoryW(dir.c_str(), nullptr);
  {
    TXmFileOrDirMonitor m;
    std::vector<int> seen;
    m.OnChange = [&](TObject*, int i) { seen.push_back(i); };
    m.SetDirectory(dir);
    m.Start();
    m.Start();  // harmless
    TempFile inside("x");
    String name = dir + L"\\new.bin";
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
    EXPECT_TRUE(PumpUntil([&] { return !seen.empty(); }, 2000));
    if (!seen.empty()) {
      EXPECT_EQ(seen[0], -1);
    }
    m.Stop();
    EXPECT_EQ(m.LastError(), L"");
    m.Stop();
    DeleteFileW(name.c_str());
  }
  RemoveDirectoryW(dir.c_str());
}

TEST(FileMonitor, AChangeSeenWhileTheListChangesIsStillReported) {
  TempFile a("aaaa", L"a"), b("bbbb", L"b");
  TXmFileOrDirMonitor m;
  std::vector<int> seen;
  m.OnChange = [&](TObject*, int i) { seen.push_back(i); };
  m.NotifyKinds = nkFilenameChange | nkSizeChange | nkLastWriteChange;
  m.AddFile(a.name);
  m.Start();
  a.Write("aaaaaaaa");
  // The old watch has seen it: its report waits while the list changes.
  ASSERT_TRUE(WaitForPostedMessage(2000));
  m.AddFile(b.name);
  EXPECT_TRUE(PumpUntil([&] { return !seen.empty(); }, 2000));
  seen.clear();
  // Resync forgets what happened so far.
  a.Write("aaaaaaaaaaaa");
  ASSERT_TRUE(WaitForPostedMessage(2000));
  m.Resync();
  PumpUntil([] { return false; }, 500);
  EXPECT_TRUE(seen.empty());
  b.Write("b");
  EXPECT_TRUE(PumpUntil([&] { return !seen.empty(); }, 2000));
  m.Stop();
}

// A file named relative to the current folder is matched with the change
// records of its folder by its own name.
TEST(FileMonitor, AFileNamedRelativeToTheCurrentFolderIsReported) {
  TempFile f("rel", L"r");
  wchar_t old[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, old);
  ASSERT_TRUE(SetCurrentDirectoryW(TempDir().c_str()));
  TXmFileOrDirMonitor m;
  std::vector<int> seen;
  m.OnChange = [&](TObject*, int i) { seen.push_back(i); };
  m.NotifyKinds = nkFilenameChange | nkSizeChange | nkLastWriteChange;
  m.AddFile(f.name.substr(TempDir().size()));
  m.Start();
  f.Write("relative");
  EXPECT_TRUE(PumpUntil([&] { return !seen.empty(); }, 2000));
  EXPECT_EQ(seen, std::vector<int>{0});
  m.Stop();
  SetCurrentDirectoryW(old);
}

// The application's exception handler for a scope: what it was handed.
class TCaughtByApplication {
 public:
  TCaughtByApplication() {
    previous_ = Application->OnException;
    Application->OnException = [this](TObject*, const Exception& e) { Messages.push_back(e.Message); };
  }
  ~TCaughtByApplication() { Application->OnException = previous_; }
  std::vector<String> Messages;

 private:
  TExceptionEvent previous_;
};

TEST(FileMonitor, AWatchThatCannotStartGoesToTheApplicationsHandler) {
  TCaughtByApplication caught;
  TXmFileOrDirMonitor m;
  int changes = 0;
  m.OnChange = [&](TObject*, int) { ++changes; };
  m.SetDirectory(TempDir() + L"kov_no_such_folder_" + IntToStr(GetCurrentProcessId()));
  m.Start();
  EXPECT_TRUE(PumpUntil([&] { return !caught.Messages.empty(); }, 2000));
  m.Stop();
  ASSERT_EQ(caught.Messages.size(), 1u);
  EXPECT_EQ(caught.Messages[0], m.LastError());
  EXPECT_FALSE(m.LastError().empty());
  EXPECT_EQ(changes, 0);
}

TEST(FileMonitor, AnErrorOfTheChangeHandlerGoesToTheApplicationsHandler) {
  TCaughtByApplication caught;
  TempFile a("aaaa", L"h");
  TXmFileOrDirMonitor m;
  m.OnChange = [&](TObject*, int) { throw EStreamError(L"handler failed"); };
  m.NotifyKinds = nkFilenameChange | nkSizeChange | nkLastWriteChange;
  m.AddFile(a.name);
  m.Start();
  a.Write("aaaaaaaa");
  EXPECT_TRUE(PumpUntil([&] { return !caught.Messages.empty(); }, 3000));
  m.Stop();
  ASSERT_FALSE(caught.Messages.empty());
  EXPECT_EQ(caught.Messages[0], L"handler failed");
  // The watch goes on after a failing handler.
  EXPECT_EQ(m.LastError(), L"");
}

TEST(FileMonitor, AFileOfAFolderThatCannotBeWatchedIsPolledAndDeletingAndRecreatingReportsTwice) {
  // Watched while its folder does not exist: no notification can be made
  // for it, so the timer looks at it every second.
  const String folder = TempDir() + L"kov_polled_" + IntToStr(GetCurrentProcessId());
  const String name = folder + L"\\late.bin";
  TXmFileOrDirMonitor m;
  std::vector<int> seen;
  m.OnChange = [&](TObject*, int i) { seen.push_back(i); };
  m.NotifyKinds = nkFilenameChange | nkSizeChange | nkLastWriteChange;
  m.AddFile(name);
  m.Start();
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(PumpUntil([&] { return !seen.empty(); }, 3000)) << "not polled";
  EXPECT_EQ(seen, std::vector<int>{0});
  // Deleted, seen gone; re-created, seen again: two reports.
  seen.clear();
  ASSERT_TRUE(DeleteFileW(name.c_str()));
  EXPECT_TRUE(PumpUntil([&] { return seen.size() == 1; }, 3000));
  h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(PumpUntil([&] { return seen.size() == 2; }, 3000));
  EXPECT_EQ(seen, (std::vector<int>{0, 0}));
  m.Stop();
  EXPECT_EQ(m.LastError(), L"");
  DeleteFileW(name.c_str());
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
