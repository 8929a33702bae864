// The single-instance hand-over: in this process through its hidden window,
// and between real processes with the helper program.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/XmInstanceManager.h"
#include "foundation/XmStartupTools.h"
#include "gui/PumpUntil.h"
#include "rtl/WinClasses.h"

namespace {

using guitest::PumpUntil;

// SendMessageW returns after the window has handled the message, so the buffer has to live just
// for this call. The cast is needed because COPYDATASTRUCT takes a non-const pointer.
void SendCopyData(HWND to, const void* data, DWORD bytes, ULONG_PTR value = 0) {
  COPYDATASTRUCT cds{value, bytes, const_cast<void*>(data)};
  SendMessageW(to, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
}

// The data is the command line, a NUL, the folder and another NUL in UTF-16, with the size given
// in bytes. "c" and "C:\three" make 1 + 1 + 8 + 1 = 11 units, or 22 bytes.
void SendHandOver(HWND to, const String& cmd, const String& dir, ULONG_PTR value = 0) {
  String data = cmd + L'\0' + dir + L'\0';
  SendCopyData(to, data.data(), static_cast<DWORD>(data.size() * 2), value);
}

struct Delivery {
  String dir, cmd;
  uint32_t value;
};

class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the counter keep the name unique, so neither a parallel run nor an
    // earlier test can pass for the first instance.
    name = L"KovInstanceTest{" + IntToStr(GetCurrentProcessId()) + L"-" + IntToStr(++counter) + L"}";
    // The handler writes into this fixture object, and the framework creates a new one for each
    // test, so it has to be set again here.
    XmInstance::OnDeliveryError = [this](const std::exception& e) { errors.push_back(Utf8ToString(e.what())); };
  }
  void TearDown() override { XmInstance::Shutdown(); }
  // Becomes the first instance inside the test process. A failed ASSERT leaves just this helper,
  // not the test that called it.
  void StartFirst(bool accept) {
    auto outcome = XmInstance::Run(
        name, [accept] { return accept; },
        [this](const String& dir, const String& cmd, uint32_t value) {
          // Gives a test a way to make a delivery fail; the text should then arrive through
          // OnDeliveryError.
          if (cmd == L"fail") throw Exception(L"cannot open");
          delivered.push_back({dir, cmd, value});
        },
        0, true);
    ASSERT_EQ(outcome, XmInstance::TStartOutcome::FirstInstance);
    ASSERT_NE(XmInstance::Window(), nullptr);
  }
  // Static, because a member of the fixture object would start again at zero for each test.
  static inline int counter = 0;
  String name;
  std::vector<Delivery> delivered;
  std::vector<String> errors;
};

TEST_F(InstanceTest, HiddenWindowIsFoundByClassAndName) {
  StartFirst(true);
  EXPECT_EQ(FindWindowW(L"TXmInstanceManager", name.c_str()), XmInstance::Window());
  EXPECT_FALSE(IsWindowVisible(XmInstance::Window()));
  // The reply is the answer of the accept callback, 1 or 0.
  EXPECT_EQ(SendMessageW(XmInstance::Window(), XmInstance::WM_XM_ACCEPTHANDOVER, 0, 0), 1);
  // The first run has to end before the same name can be started again with a callback that
  // refuses.
  XmInstance::Shutdown();
  StartFirst(false);
  EXPECT_EQ(SendMessageW(XmInstance::Window(), XmInstance::WM_XM_ACCEPTHANDOVER, 0, 0), 0);
}

TEST_F(InstanceTest, HandOversWaitForReadinessAndKeepTheirOrder) {
  StartFirst(true);
  HWND w = XmInstance::Window();
  SendHandOver(w, L"\"prog.exe\" a.bin", L"C:\\one", 7);
  SendHandOver(w, L"\"prog.exe\" b.bin", L"C:\\two");
  // A negative check has to wait out its whole time. Messages are pumped meanwhile, so a delivery
  // that did not wait for readiness would show up here.
  EXPECT_FALSE(PumpUntil([&] { return !delivered.empty(); }, 300));
  XmInstance::SignalReady();
  // This has to be an ASSERT, since the lines below index both deliveries.
  ASSERT_TRUE(PumpUntil([&] { return delivered.size() == 2; }, 5000));
  EXPECT_EQ(delivered[0].cmd, L"\"prog.exe\" a.bin");
  EXPECT_EQ(delivered[0].dir, L"C:\\one");
  EXPECT_EQ(delivered[0].value, 7u);
  EXPECT_EQ(delivered[1].dir, L"C:\\two");
  // Once ready, later hand-overs go straight through.
  SendHandOver(w, L"c", L"C:\\three");
  ASSERT_TRUE(PumpUntil([&] { return delivered.size() == 3; }, 5000));
  EXPECT_EQ(delivered[2].cmd, L"c");
}

TEST_F(InstanceTest, AFailingDeliveryDoesNotStopLaterOnes) {
  StartFirst(true);
  XmInstance::SignalReady();
  SendHandOver(XmInstance::Window(), L"fail", L"C:\\");
  // Sent after the failing one, so its arrival shows that the exception did not end the processing
  // of the queue.
  SendHandOver(XmInstance::Window(), L"after", L"C:\\");
  ASSERT_TRUE(PumpUntil([&] { return delivered.size() == 1; }, 5000));
  EXPECT_EQ(delivered[0].cmd, L"after");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], L"cannot open");
}

TEST_F(InstanceTest, ForgedCopyDataIsTakenSafely) {
  StartFirst(true);
  XmInstance::SignalReady();
  HWND w = XmInstance::Window();
  // Without a closing NUL, the byte count is the one thing that tells where the text ends. Five
  // bytes hold two whole units, hence "ab".
  const wchar_t noNul[] = {L'a', L'b', L'c'};
  SendCopyData(w, noNul, 6);
  SendCopyData(w, noNul, 5);                                    // odd byte count: the whole units only
  SendCopyData(w, nullptr, 0);                                  // nothing at all
  COPYDATASTRUCT bogus{0, 100, nullptr};                        // a size without data
  SendMessageW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&bogus));
  // Four messages were sent but three deliveries are expected. The further wait makes sure that a
  // fourth does not just arrive late.
  ASSERT_TRUE(PumpUntil([&] { return delivered.size() == 3; }, 5000));
  EXPECT_FALSE(PumpUntil([&] { return delivered.size() > 3; }, 200));
  EXPECT_EQ(delivered[0].cmd, L"abc");
  EXPECT_EQ(delivered[0].dir, L"");
  EXPECT_EQ(delivered[1].cmd, L"ab");
  EXPECT_EQ(delivered[2].cmd, L"");
}

// The texts carry explicit lengths because of their NULs. The closing NUL is optional, and
// anything after the second one is ignored. A text that starts with a NUL has no command in front
// of it and is taken whole as the command.
TEST(XmInstanceParse, HandOverText) {
  struct Row {
    String text, cmd, dir;
  } rows[] = {
      {String(L"cmd\0dir\0", 8), L"cmd", L"dir"},
      {String(L"cmd\0dir", 7), L"cmd", L"dir"},
      {String(L"cmd\0", 4), L"cmd", L""},
      {L"whole", L"whole", L""},
      {String(L"\0dir\0", 5), String(L"\0dir\0", 5), L""},
      {String(L"c\0d\0extra", 9), L"c", L"d"},
  };
  for (const auto& r : rows) {
    String cmd, dir;
    XmInstance::ParseHandOver(r.text, cmd, dir);
    EXPECT_EQ(cmd, r.cmd);
    EXPECT_EQ(dir, r.dir);
  }
}

// ---------------------------------------------------------------------------
// Two processes.

String Helper() { return XmStartup::ExtractFileFolder(XmStartup::GetProgramFileName()) + L"foundation_instance_helper.exe"; }

// The result of CreateDirectoryW is not checked, because the folder may exist already: the
// two-process tests of one run share theirs.
String TempDir(const wchar_t* name) {
  wchar_t buf[MAX_PATH];
  GetTempPathW(MAX_PATH, buf);
  String dir = String(buf) + name + IntToStr(GetCurrentProcessId());
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

// Owns the process handle, so it must not be copied, or two destructors would close the same
// handle. A process that still runs is ended, so that a failed test leaves none behind.
struct Process {
  HANDLE handle = nullptr;
  ~Process() {
    if (handle) {
      if (WaitForSingleObject(handle, 0) == WAIT_TIMEOUT) TerminateProcess(handle, 99);
      CloseHandle(handle);
    }
  }
  DWORD Wait(DWORD ms) {
    // 0xDEAD stands for a timeout and cannot be confused with the helper's own exit codes, 0 to 4.
    if (WaitForSingleObject(handle, ms) != WAIT_OBJECT_0) return 0xDEAD;
    DWORD code = 0;
    GetExitCodeProcess(handle, &code);
    return code;
  }
};

void Launch(Process& p, const String& args, const String& dir = String()) {
  String cmd = L"\"" + Helper() + L"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer instead of
  // a constant.
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             dir.empty() ? nullptr : dir.c_str(), &si, &pi));
  CloseHandle(pi.hThread);
  p.handle = pi.hProcess;
}

bool Exists(const String& f) { return GetFileAttributesW(f.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<String> Lines(const String& file) {
  std::ifstream f(file.c_str(), std::ios::binary);
  std::vector<String> lines;
  std::string line;
  while (std::getline(f, line)) lines.push_back(Utf8ToString(line));
  return lines;
}

class TwoProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TempDir(L"kovinst");
    // Process id and counter fill the last group with 8 + 4 hexadecimal digits; process 4660 with
    // counter 1 gives 000012340001.
    guid = L"{5E1F0000-0000-4000-8000-" + IntToHex(static_cast<uint32_t>(GetCurrentProcessId()), 8) +
           IntToHex(static_cast<uint16_t>(++counter), 4) + L"}";
    log = dir + L"\\log" + IntToStr(counter) + L".txt";
    go = dir + L"\\go" + IntToStr(counter);
    // Nothing removes the folder afterwards and Windows reuses process ids, so files of an earlier
    // run may still be there. An old ".up" file would end the wait in StartFirst too early.
    DeleteFileW(log.c_str());
    DeleteFileW((log + L".up").c_str());
    DeleteFileW(go.c_str());
  }
  void StartFirst(Process& first, int count, bool accept) {
    Launch(first, L"first " + guid + L" \"" + log + L"\" " + IntToStr(count) + L" \"" + go + L"\" " +
                      (accept ? L"accept" : L"refuse"));
    const DWORD end = GetTickCount() + 15000;
    // The 20 ms wait on the process is also the pause between two looks, and it ends the loop
    // early if the helper dies.
    while (!Exists(log + L".up") && GetTickCount() < end && WaitForSingleObject(first.handle, 20) == WAIT_TIMEOUT) {
    }
    ASSERT_TRUE(Exists(log + L".up"));
  }
  // The first copy polls for this file and signals readiness once it exists.
  void Go() { std::ofstream(go.c_str()) << "go"; }
  static inline int counter = 0;
  String dir, guid, log, go;
};

TEST_F(TwoProcessTest, LaterCopiesHandOverCommandLineAndFolderInOrder) {
  Process first;
  StartFirst(first, 3, true);
  const String folders[] = {TempDir(L"kovA"), TempDir(L"kovB"), TempDir(L"kovC")};
  const wchar_t* files[] = {L"a.bin", L"b b.bin", L"c.bin"};
  for (int i = 0; i < 3; ++i) {
    Process later;
    Launch(later, L"later " + guid + L" \"" + files[i] + L"\"", folders[i]);
    // Each later copy has to end before the next one starts, which fixes the expected order. Exit
    // code 0 can also mean that it gave up, so the log is compared below.
    EXPECT_EQ(later.Wait(15000), 0u) << i;
  }
  EXPECT_FALSE(Exists(log));  // nothing before the first copy is ready
  Go();
  ASSERT_EQ(first.Wait(15000), 0u);
  auto lines = Lines(log);
  ASSERT_EQ(lines.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // A Windows path cannot contain a bar, so the first one ends the folder.
    size_t bar = lines[i].find(L'|');
    ASSERT_NE(bar, String::npos);
    EXPECT_TRUE(SameText(lines[i].substr(0, bar), folders[i])) << lines[i];
    String cmd = lines[i].substr(bar + 1);
    EXPECT_NE(cmd.find(L"foundation_instance_helper.exe"), String::npos) << cmd;
    EXPECT_NE(cmd.find(String(L"later ") + guid + L" \"" + files[i] + L"\""), String::npos) << cmd;
  }
}

TEST_F(TwoProcessTest, RefusingCopyLetsTheLaterOneRunOn) {
  Process first;
  // With no hand-over accepted, this copy never reaches its count; the destructor of Process ends
  // it.
  StartFirst(first, 1, false);
  Go();
  Process later;
  Launch(later, L"later " + guid + L" x.bin");
  EXPECT_EQ(later.Wait(15000), 3u);
  EXPECT_FALSE(Exists(log));
}

TEST_F(TwoProcessTest, LaterCopyGivesUpWhenTheMutexStaysTaken) {
  Process first;
  StartFirst(first, 1, true);
  Go();
  String name = L"KovInstanceHelper" + guid;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(mutex, nullptr);
  // The error code shows that the first copy already created a mutex of this name. Under any other
  // name, the test would hold a mutex that the later copy never waits for.
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ASSERT_EQ(WaitForSingleObject(mutex, 5000), WAIT_OBJECT_0);
  Process later;
  const DWORD start = GetTickCount();
  Launch(later, L"later " + guid + L" x.bin");
  EXPECT_EQ(later.Wait(30000), 0u);
  const DWORD waited = GetTickCount() - start;
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  // Exit code 0 alone would also fit a hand-over. The elapsed time and the missing log show that
  // the copy gave up.
  EXPECT_GE(waited, 4500u);  // it waited for the mutex before giving up
  EXPECT_FALSE(Exists(log));
}

}  // namespace
