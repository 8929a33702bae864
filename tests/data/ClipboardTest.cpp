// The clipboard store shared by running copies: in this process, with a
// second process (the helper program), with raw formats that other programs
// put on the real Windows clipboard, and with forged messages.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/XmClipboard.h"
#include "foundation/XmStartupTools.h"
#include "gui/ClipboardText.h"
#include "gui/PumpUntil.h"
#include "gui/RetriedStart.h"

namespace {

uint8_t Pattern(int64_t i) { return static_cast<uint8_t>(i * 7 + 3); }

HWND FindStore() {
  return FindWindowExW(HWND_MESSAGE, nullptr, TXmClipboard::WindowClassName, TXmClipboard::WindowTitle);
}

using guitest::PumpUntil;

// Pumps messages until the object is signalled; false on the deadline.
bool WaitPumping(HANDLE object, DWORD ms) {
  return PumpUntil([&] { return WaitForSingleObject(object, 0) == WAIT_OBJECT_0; }, ms);
}

String TempFile(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return String(dir) + name + IntToStr(GetCurrentProcessId()) + L".bin";
}

std::vector<uint8_t> ReadFileBytes(const String& file) {
  std::ifstream f(file.c_str(), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<String> ReadLines(const String& file) {
  std::ifstream f(file.c_str());
  std::vector<String> lines;
  std::string line;
  while (std::getline(f, line)) lines.push_back(Utf8ToString(line));
  return lines;
}

// The helper program as a second running copy.
class THelper {
 public:
  explicit THelper(const String& args) {
    String exe = XmStartup::ExtractFileFolder(XmStartup::GetProgramFileName()) + L"data_clipboard_helper.exe";
    process_ = guitest::StartRetried(L"\"" + exe + L"\" " + args, &error_);
  }
  ~THelper() {
    if (process_) {
      if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
      CloseHandle(process_);
    }
  }
  bool Started() const { return process_ != nullptr; }
  DWORD StartError() const { return error_; }
  // Serves this process's store while waiting; the exit code, or 0xDEAD.
  DWORD Finish(DWORD ms = 20000) {
    if (!WaitPumping(process_, ms)) return 0xDEAD;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
  }

 private:
  HANDLE process_ = nullptr;
  DWORD error_ = 0;
};

// A named event pair for helpers that stay until told to go.
struct TSignals {
  explicit TSignals(const wchar_t* tag) {
    String base = String(L"KovClipTest") + tag + IntToStr(GetCurrentProcessId());
    readyName = base + L"Ready";
    quitName = base + L"Quit";
    ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
    quit = CreateEventW(nullptr, TRUE, FALSE, quitName.c_str());
  }
  ~TSignals() {
    SetEvent(quit);
    CloseHandle(ready);
    CloseHandle(quit);
  }
  String Args() const { return readyName + L" " + quitName; }
  String readyName, quitName;
  HANDLE ready, quit;
};

// Puts a set of formats on the Windows clipboard as another program would.
struct TRawFormat {
  String name;  // registered name, or empty for `standard`
  UINT standard;
  std::vector<uint8_t> bytes;
};

bool PutOnClipboard(const std::vector<TRawFormat>& formats) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  for (const auto& f : formats) {
    UINT format = f.name.empty() ? f.standard : RegisterClipboardFormatW(f.name.c_str());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, f.bytes.empty() ? 1 : f.bytes.size());
    if (!f.bytes.empty()) std::memcpy(GlobalLock(block), f.bytes.data(), f.bytes.size());
    GlobalUnlock(block);
    SetClipboardData(format, block);
  }
  CloseClipboard();
  return true;
}

std::vector<uint8_t> Int32Bytes(int32_t v, const std::vector<uint8_t>& tail = {}) {
  std::vector<uint8_t> b;
  for (int shift = 0; shift < 32; shift += 8) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
  for (uint8_t t : tail) b.push_back(t);
  return b;
}

class ClipboardStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FindStore(), nullptr) << "a store survived an earlier test"; }
  void TearDown() override {
    clip.reset();
    other.reset();
    PumpUntil([] { return FindStore() == nullptr; }, 2000);
  }
  // Copies `n` pattern bytes through `c` in chunks of `chunk` bytes.
  static void CopyPattern(TXmClipboard& c, int64_t n, int32_t chunk = 61440, bool text = true) {
    auto* buffer = static_cast<uint8_t*>(c.Open(chunk, true));
    c.SetSize(n);
    c.SetPosition(0);
    for (int64_t done = 0; done < n;) {
      int32_t part = static_cast<int32_t>(std::min<int64_t>(chunk, n - done));
      for (int32_t i = 0; i < part; ++i) buffer[i] = Pattern(done + i);
      ASSERT_EQ(c.Write(part), part);
      done += part;
    }
    if (text) c.SetText(L"copied");
    c.Close();
  }
  static std::vector<uint8_t> PasteAll(TXmClipboard& c, int32_t chunk = 61440) {
    auto* buffer = static_cast<uint8_t*>(c.Open(chunk, false));
    std::vector<uint8_t> bytes;
    int64_t size = c.GetSize();
    c.SetPosition(0);
    while (static_cast<int64_t>(bytes.size()) < size) {
      int32_t got = c.Read(chunk);
      if (got <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + got);
    }
    c.Close();
    return bytes;
  }
  static bool IsPattern(const std::vector<uint8_t>& bytes, size_t n) {
    if (bytes.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
      if (bytes[i] != Pattern(static_cast<int64_t>(i))) return false;
    return true;
  }
  std::unique_ptr<TXmClipboard> clip = std::make_unique<TXmClipboard>();
  std::unique_ptr<TXmClipboard> other = std::make_unique<TXmClipboard>();
};

TEST_F(ClipboardStoreTest, CopyAndPasteInOneProcessInChunks) {
  const int64_t n = 3 * 61440 + 17;
  CopyPattern(*clip, n);
  EXPECT_NE(FindStore(), nullptr);
  EXPECT_EQ(clip->GetSize(), n);
  EXPECT_EQ(other->GetSize(), n);  // a user that never opened the store sees it too
  EXPECT_TRUE(IsPattern(PasteAll(*clip), n));
  EXPECT_TRUE(IsPattern(PasteAll(*other, 1000), n));  // through its own view
  // Pasting does not end the store; a new copy replaces it.
  CopyPattern(*other, 5);
  EXPECT_EQ(clip->GetSize(), 5);
  EXPECT_TRUE(IsPattern(PasteAll(*clip), 5));
}

TEST_F(ClipboardStoreTest, SecondOpenFailsAtOnceAndLosesNothing) {
  clip->Open(4096, true);
  clip->SetSize(3);
  EXPECT_THROW(clip->Open(4096, false), EClipboardError);
  EXPECT_THROW(other->Open(4096, true), EClipboardError);
  EXPECT_TRUE(clip->IsOpen());
  EXPECT_EQ(clip->GetSize(), 3);  // the failed Clear=true open ended nothing
  clip->Close();
  // The mutex was released: the store can be opened again, by anyone.
  EXPECT_NO_THROW(other->Open(4096, false));
  EXPECT_EQ(other->GetSize(), 3);
  other->Close();
  EXPECT_NO_THROW(clip->Open(4096, false));
  clip->Close();
}

TEST_F(ClipboardStoreTest, OperationsNeedAnOpenStore) {
  const String expected = L"The clipboard must be opened before accessing it.";
  std::function<void()> ops[] = {
      [&] { clip->Read(1); },          [&] { clip->Write(1); },
      [&] { clip->GetPosition(); },    [&] { clip->SetPosition(0); },
      [&] { clip->SetSize(1); },       [&] { clip->GetBuffer(); },
      [&] { clip->GetText(); },        [&] { clip->SetText(L"x"); },
      [&] { clip->GetSpecialBinaryData(); },
  };
  for (auto& op : ops) {
    try {
      op();
      ADD_FAILURE() << "no error";
    } catch (const EClipboardError& e) {
      EXPECT_EQ(e.Message, expected);
    }
  }
  EXPECT_EQ(clip->GetSize(), 0);  // reading the size needs no open store
}

TEST_F(ClipboardStoreTest, BadBufferSizeFailsAndLeavesNoStore) {
  for (int32_t size : {0, -5, 0x7FFFFFFF}) {
    try {
      clip->Open(size, true);
      ADD_FAILURE() << size;
    } catch (const EClipboardError& e) {
      EXPECT_EQ(e.Message, L"An error occurred while allocating the clipboard buffer");
    }
    EXPECT_FALSE(clip->IsOpen());
    EXPECT_EQ(FindStore(), nullptr);
  }
  EXPECT_NO_THROW(clip->Open(16, true));  // the mutex was not kept
  clip->Close();
}

TEST_F(ClipboardStoreTest, PositionsAndSizesBeyond32BitsSurviveTheSplit) {
  const int64_t size = (int64_t{1} << 32) + 5;  // untouched pages cost nothing
  auto* buffer = static_cast<uint8_t*>(clip->Open(4096, true));
  clip->SetSize(size);
  EXPECT_EQ(clip->GetSize(), size);
  const int64_t positions[] = {(int64_t{1} << 32) + 3, (int64_t{1} << 32) - 1, int64_t{0xFFFFFFFF} / 2 + 7};
  for (int64_t pos : positions) {
    clip->SetPosition(pos);
    EXPECT_EQ(clip->GetPosition(), pos);
  }
  clip->SetPosition(positions[0]);
  buffer[0] = 0x5A;
  buffer[1] = 0xA5;
  EXPECT_EQ(clip->Write(2), 2);
  EXPECT_EQ(clip->GetPosition(), size);
  clip->SetPosition(positions[0]);
  buffer[0] = buffer[1] = 0;
  EXPECT_EQ(clip->Read(100), 2);  // only what is left
  EXPECT_EQ(buffer[0], 0x5A);
  EXPECT_EQ(buffer[1], 0xA5);
  EXPECT_EQ(clip->Read(100), 0);  // at the end
  clip->SetPosition(size + 100);  // past the end stops at the end
  EXPECT_EQ(clip->GetPosition(), size);
  clip->SetSize(0);
  clip->Close();
}

TEST_F(ClipboardStoreTest, SizeTheOwnerCannotHoldIsOutOfMemoryAndKeepsTheStore) {
  clip->Open(4096, true);
  clip->SetSize(10);
  for (int64_t size : {int64_t{1} << 62, int64_t{-1}}) {
    try {
      clip->SetSize(size);
      ADD_FAILURE() << size;
    } catch (const EOutOfMemory& e) {
      EXPECT_EQ(e.Message, L"Out of memory");
    }
    EXPECT_EQ(clip->GetSize(), 10);
  }
  clip->Close();
}

TEST_F(ClipboardStoreTest, CountsLargerThanTheBufferAreClamped) {
  CopyPattern(*clip, 100000, 61440, false);
  auto* buffer = static_cast<uint8_t*>(other->Open(4096, false));
  other->SetPosition(0);
  EXPECT_EQ(other->Read(0x7FFFFFFF), 4096);
  EXPECT_EQ(buffer[4095], Pattern(4095));
  EXPECT_EQ(other->Read(-7), 0);
  EXPECT_EQ(other->Write(-7), 0);
  // Raw messages with forged counts from this process.
  HWND store = other->StoreWindow();
  EXPECT_EQ(SendMessageW(store, TXmClipboard::CSM_READ, 0x7FFFFFFF, 0), 4096);
  EXPECT_EQ(SendMessageW(store, TXmClipboard::CSM_WRITE, 0x80000000, 0), 0);
  EXPECT_EQ(SendMessageW(store, TXmClipboard::CSM_MAPBUFFER, 0x7FFFFFFF, 0), 0);
  other->Close();
  EXPECT_EQ(clip->GetSize(), 100000);
  // Forged buffer requests while the owner itself has the store open leave
  // its view alone.
  buffer = static_cast<uint8_t*>(clip->Open(4096, false));
  EXPECT_EQ(SendMessageW(clip->StoreWindow(), TXmClipboard::CSM_MAPBUFFER, 16, 0), 0);
  EXPECT_EQ(SendMessageW(clip->StoreWindow(), TXmClipboard::CSM_UNMAPBUFFER, 0, 0), 1);
  clip->SetPosition(0);
  std::memset(buffer, 0x11, 4096);
  EXPECT_EQ(clip->Write(4096), 4096);
  clip->SetPosition(0);
  for (int i = 0; i < 4096; ++i) buffer[i] = Pattern(i);
  EXPECT_EQ(clip->Write(4096), 4096);
  clip->Close();
  // Without a mapped buffer nothing moves at all.
  EXPECT_EQ(SendMessageW(FindStore(), TXmClipboard::CSM_READ, 100, 0), 0);
  EXPECT_TRUE(IsPattern(PasteAll(*clip), 100000));
}

TEST_F(ClipboardStoreTest, DiscardedCopyLeavesNothingToPaste) {
  CopyPattern(*clip, 10);
  clip->Open(4096, true);
  clip->SetSize(1000);
  clip->DiscardStore();
  EXPECT_EQ(clip->GetSize(), 0);
  clip->Close();
  EXPECT_EQ(FindStore(), nullptr);
  EXPECT_EQ(other->GetSize(), 0);
}

TEST_F(ClipboardStoreTest, DestroyingTheOwnerEndsTheStoreButNotAPastersObject) {
  CopyPattern(*clip, 10);
  EXPECT_EQ(PasteAll(*other).size(), 10u);
  other.reset();  // it only pasted: the store stays for everyone
  EXPECT_NE(FindStore(), nullptr);
  EXPECT_EQ(clip->GetSize(), 10);
  clip.reset();
  EXPECT_EQ(FindStore(), nullptr);
}

TEST_F(ClipboardStoreTest, TextGoesToTheWindowsClipboardWithTheStoreAsOwner) {
  clip->Open(4096, true);
  clip->SetText(L"A\x00e9\x4e2d");
  EXPECT_EQ(GetClipboardOwner(), clip->StoreWindow());
  EXPECT_EQ(clip->GetText(), L"A\x00e9\x4e2d");
  clip->SetText(L"");  // emptying it again does not end our own store
  EXPECT_EQ(GetClipboardOwner(), clip->StoreWindow());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(CountClipboardFormats(), 0);
  EXPECT_EQ(clip->GetText(), L"");
  clip->SetSize(4);
  clip->Close();
  EXPECT_EQ(clip->GetSize(), 4);
}

TEST_F(ClipboardStoreTest, AnsiTextIsReadInTheCodePageOfItsLocale) {
  struct Case {
    std::vector<TRawFormat> formats;
    String expected;
  } cases[] = {
      {{{L"", CF_TEXT, {'H', 0xE9, 0, 'x'}}}, L"H\x00e9"},                                 // system code page 1252
      {{{L"", CF_TEXT, {0xC0, 0xE1, 0}}, {L"", CF_LOCALE, Int32Bytes(0x0419)}}, L"\x0410\x0431"},  // Russian: 1251
      {{{L"", CF_UNICODETEXT, {'O', 0, 'K', 0, 0, 0}}}, L"OK"},
      {{{L"", CF_UNICODETEXT, {'N', 0, 'o', 0, 0, 0, 'Z', 0, 0, 0}}}, L"No"},  // ends at the first NUL
      {{}, L""},
  };
  clip->Open(4096, true);
  for (const auto& c : cases) {
    ASSERT_TRUE(PutOnClipboard(c.formats));
    EXPECT_EQ(clip->GetText(), c.expected);
  }
  clip->Close();
}

TEST_F(ClipboardStoreTest, RawFormatsOfOtherProgramsWithCountsClampedToTheirBlocks) {
  const std::vector<uint8_t> data = {1, 0, 2, 0, 3};
  struct Case {
    const char* what;
    std::vector<TRawFormat> formats;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"binary data", {{L"Binary Data", 0, Int32Bytes(5, data)}}, data},
      {"binary data, count 0", {{L"Binary Data", 0, Int32Bytes(0, data)}}, {}},
      {"binary data, shorter count", {{L"Binary Data", 0, Int32Bytes(2, data)}}, {1, 0}},
      {"binary data, negative count", {{L"Binary Data", 0, Int32Bytes(-1, data)}}, {}},
      {"binary data, huge count", {{L"Binary Data", 0, Int32Bytes(0x7FFFFFFF, data)}}, data},
      {"winhex data without size", {{L"WinHex Data", 0, data}}, data},
      {"winhex data with size", {{L"WinHex Data", 0, data}, {L"Size Information", 0, Int32Bytes(3)}}, {1, 0, 2}},
      {"winhex data, huge size", {{L"WinHex Data", 0, data}, {L"Size Information", 0, Int32Bytes(0x7FFFFFFF)}}, data},
      {"winhex data, negative size", {{L"WinHex Data", 0, data}, {L"Size Information", 0, Int32Bytes(-4)}}, {}},
      {"other letter case", {{L"WINHEX data", 0, data}}, data},
      {"without the blank", {{L"WinHexData", 0, data}}, data},
      {"binary data first", {{L"WinHex Data", 0, {9, 9}}, {L"Binary Data", 0, Int32Bytes(1, {7})}}, {7}},
  };
  clip->Open(4096, true);
  for (const auto& c : cases) {
    ASSERT_TRUE(PutOnClipboard(c.formats));
    EXPECT_TRUE(clip->IsSpecialBinaryDataAvailable()) << c.what;
    EXPECT_EQ(clip->GetSpecialBinaryData(), c.expected) << c.what;
  }
  ASSERT_TRUE(PutOnClipboard({{L"", CF_UNICODETEXT, {'x', 0, 0, 0}}, {L"Binary Datum", 0, Int32Bytes(1, {1})}}));
  EXPECT_FALSE(clip->IsSpecialBinaryDataAvailable());
  EXPECT_TRUE(clip->GetSpecialBinaryData().empty());
  clip->Close();
}

// Paste's enabling asks at every idle moment whether raw data is on the
// clipboard. Each content is looked up once: while another program holds
// the clipboard open, the answer for the content already seen stands (a
// lookup would find the clipboard busy and say no), and new content is
// looked up again.
TEST_F(ClipboardStoreTest, RawDataOnTheClipboardIsLookedUpOncePerContent) {
  ASSERT_TRUE(PutOnClipboard({{L"Binary Data", 0, Int32Bytes(1, {7})}}));
  EXPECT_TRUE(clip->IsSpecialBinaryDataAvailable());
  auto heldElsewhere = [](const std::function<void()>& check) {
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr), done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread other([&] {
      // Held for a window: the system tells openers apart by their window.
      HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
      const bool held = owner && OpenClipboard(owner) != FALSE;
      SetEvent(opened);
      WaitForSingleObject(done, 10000);
      if (held) CloseClipboard();
      if (owner) DestroyWindow(owner);
    });
    WaitForSingleObject(opened, 10000);
    const bool openedHere = OpenClipboard(nullptr) != FALSE;
    if (openedHere) CloseClipboard();
    EXPECT_FALSE(openedHere) << "the other thread does not hold the clipboard";
    if (!openedHere) check();
    SetEvent(done);
    other.join();
    CloseHandle(opened);
    CloseHandle(done);
  };
  heldElsewhere([&] { EXPECT_TRUE(clip->IsSpecialBinaryDataAvailable()) << "the content seen before"; });
  ASSERT_TRUE(PutOnClipboard({{L"", CF_UNICODETEXT, {'x', 0, 0, 0}}}));
  EXPECT_FALSE(clip->IsSpecialBinaryDataAvailable()) << "new content without raw data";
  ASSERT_TRUE(PutOnClipboard({{L"WinHex Data", 0, {1, 2}}}));
  EXPECT_TRUE(clip->IsSpecialBinaryDataAvailable()) << "new content with raw data";
}

// ---------------------------------------------------------------------------
// With a second running copy.

TEST_F(ClipboardStoreTest, CopyInAnotherProcessAndPasteHere) {
  const int64_t n = 200000;
  TSignals signals(L"Copy");
  THelper helper(L"copy " + IntToStr(n) + L" " + signals.Args());
  ASSERT_TRUE(helper.Started()) << "CreateProcess error " << helper.StartError();
  ASSERT_TRUE(WaitPumping(signals.ready, 20000));
  HWND store = FindStore();
  ASSERT_NE(store, nullptr);
  DWORD pid = 0;
  GetWindowThreadProcessId(store, &pid);
  EXPECT_NE(pid, GetCurrentProcessId());
  EXPECT_EQ(clip->GetSize(), n);
  EXPECT_TRUE(IsPattern(PasteAll(*clip), static_cast<size_t>(n)));
  clip->Open(4096, false);
  EXPECT_EQ(clip->GetText(), L"helper copy");
  clip->Close();
  clip.reset();  // pasting here does not end the other copy's store
  EXPECT_EQ(FindStore(), store);
  SetEvent(signals.quit);
  EXPECT_EQ(helper.Finish(), 0u);
  EXPECT_EQ(FindStore(), nullptr);  // it ended with its copy
}

TEST_F(ClipboardStoreTest, HangingOwnerIsReportedInsteadOfFreezingThisCopy) {
  TSignals signals(L"Hang");
  THelper helper(L"hang 1000 " + signals.Args());
  ASSERT_TRUE(helper.Started()) << "CreateProcess error " << helper.StartError();
  ASSERT_TRUE(WaitPumping(signals.ready, 20000));
  ASSERT_NE(FindStore(), nullptr);
  // The system deems a copy hung once it has not retrieved messages for 5 s.
  PumpUntil([] { return false; }, 5500);
  try {
    clip->Open(4096, false);
    ADD_FAILURE() << "no error";
  } catch (const EClipboardError& e) {
    EXPECT_EQ(e.Message, L"The running copy of the program that holds the copied data does not respond.");
  }
  EXPECT_FALSE(clip->IsOpen());
  EXPECT_EQ(other->GetSize(), 0);  // a menu update does not raise
  // A new copy replaces the hanging store.
  CopyPattern(*clip, 3);
  EXPECT_TRUE(IsPattern(PasteAll(*other), 3));
  SetEvent(signals.quit);
  EXPECT_EQ(helper.Finish(), 0u);
}

TEST_F(ClipboardStoreTest, CopyHereAndPasteInAnotherProcess) {
  const int64_t n = 150001;
  CopyPattern(*clip, n);
  const String file = TempFile(L"kovclippaste");
  THelper helper(L"paste \"" + file + L"\"");
  ASSERT_TRUE(helper.Started()) << "CreateProcess error " << helper.StartError();
  EXPECT_EQ(helper.Finish(), 0u);
  EXPECT_TRUE(IsPattern(ReadFileBytes(file), static_cast<size_t>(n)));
  DeleteFileW(file.c_str());
  EXPECT_EQ(clip->GetSize(), n);  // still there after the other copy ended
}

TEST_F(ClipboardStoreTest, ForgedMessagesFromAnotherProcessAreClamped) {
  CopyPattern(*clip, 100000, 61440, false);
  const String file = TempFile(L"kovclipforge");
  THelper helper(L"forge \"" + file + L"\"");
  ASSERT_TRUE(helper.Started()) << "CreateProcess error " << helper.StartError();
  ASSERT_EQ(helper.Finish(), 0u);
  std::vector<String> answers = ReadLines(file);
  DeleteFileW(file.c_str());
  EXPECT_EQ(answers, (std::vector<String>{L"1", L"4096", L"0", L"16", L"1", L"4096", L"0"}));
  // The store is intact but for the one buffer-sized write.
  std::vector<uint8_t> bytes = PasteAll(*clip);
  ASSERT_EQ(bytes.size(), 100000u);
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t expected = i >= 10 && i < 10 + 4096 ? 0xEE : Pattern(static_cast<int64_t>(i));
    if (bytes[i] != expected) {
      ADD_FAILURE() << "byte " << i;
      break;
    }
  }
}

TEST_F(ClipboardStoreTest, ClipboardHeldByAnotherProgramEndsTheCopyWithAnError) {
  TSignals signals(L"Hold");
  THelper helper(L"hold " + signals.Args());
  ASSERT_TRUE(helper.Started()) << "CreateProcess error " << helper.StartError();
  ASSERT_TRUE(WaitPumping(signals.ready, 20000));
  clip->Open(4096, true);
  clip->SetSize(10);
  try {
    clip->SetText(L"copied");
    ADD_FAILURE() << "no error";
  } catch (const EClipboardError& e) {
    EXPECT_NE(e.Message.find(L"could not be opened"), String::npos) << e.Message;
  }
  EXPECT_EQ(clip->GetSize(), 0);  // nothing stale stays pasteable
  clip->Close();
  EXPECT_EQ(FindStore(), nullptr);
  EXPECT_EQ(other->GetSize(), 0);
  SetEvent(signals.quit);
  EXPECT_EQ(helper.Finish(), 0u);
}

// A hold that ends within the patience of a command is waited out: the text
// goes on the clipboard and is read back.
TEST_F(ClipboardStoreTest, ClipboardHeldByAnotherProgramForAMomentTakesTheTextAfterwards) {
  clip->Open(4096, true);
  clip->SetSize(10);
  {
    guitest::TClipboardHeldFor held(700);
    ASSERT_TRUE(held.Held());
    EXPECT_NO_THROW(clip->SetText(L"copied"));
  }
  EXPECT_EQ(clip->GetSize(), 10);
  {
    guitest::TClipboardHeldFor held(700);
    ASSERT_TRUE(held.Held());
    EXPECT_EQ(clip->GetText(), L"copied");
  }
  clip->Close();
}

TEST_F(ClipboardStoreTest, StoreEndsWhenAnotherProgramPutsSomethingOnTheClipboard) {
  CopyPattern(*clip, 1000);
  ASSERT_NE(FindStore(), nullptr);
  THelper helper(L"settext newer");
  ASSERT_TRUE(helper.Started()) << "CreateProcess error " << helper.StartError();
  EXPECT_EQ(helper.Finish(), 0u);
  EXPECT_TRUE(PumpUntil([] { return FindStore() == nullptr; }, 10000));
  EXPECT_EQ(clip->GetSize(), 0);
  clip->Open(4096, false);
  EXPECT_EQ(clip->GetSize(), 0);
  EXPECT_EQ(clip->GetText(), L"newer");
  clip->Close();
}

}  // namespace
