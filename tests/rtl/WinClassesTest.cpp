/*
 * Checks the file stream, the system error exception and the thread class against the running
 * Windows system. The thread classes pass true to the base constructor and run only after Start().
 * The tests play the main thread: calls handed over by Synchronize or Queue run there, inside
 * WaitFor or CheckSynchronize.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "rtl/WinClasses.h"

namespace {

// The process id keeps test runs that overlap from using the same file.
String TempPath(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return String(dir) + name + IntToStr(GetCurrentProcessId());
}

TEST(FileStream, CreateWriteReopenRead) {
  String path = TempPath(L"kov_fs_");
  {
    // The block closes the file, so that the next one opens it afresh and sees the shortened size.
    TFileStream f(path, fmCreate);
    f.WriteBuffer("hello world", 11);
    f.SetSize(5);
    EXPECT_EQ(f.GetSize(), 5);
  }
  {
    TFileStream f(path, fmOpenRead | fmShareDenyWrite);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 16), 5);
    // The buffer was zeroed and only 5 bytes were read, so the text is terminated.
    EXPECT_EQ(std::string(buf), "hello");
    EXPECT_EQ(f.Seek(100, soBeginning), 100);  // past the end is allowed
    EXPECT_EQ(f.Read(buf, 1), 0);
    f.SetPosition(0);
    EXPECT_THROW(f.ReadBuffer(buf, 6), EReadError);
    // A second writer is refused while this one denies writing.
    EXPECT_THROW(TFileStream(path, fmOpenReadWrite | fmShareDenyNone), EFOpenError);
  }
  DeleteFileW(path.c_str());
}

TEST(FileStream, MissingFileGivesOpenErrorWithName) {
  String path = TempPath(L"kov_missing_");
  try {
    TFileStream f(path, fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message.find(path), String::npos);
    EXPECT_EQ(e.Message.rfind(L"Cannot open file", 0), 0u);
  }
}

TEST(OSError, CarriesCodeAndSystemText) {
  // Must come directly before the raise, since other system calls may overwrite the last error.
  SetLastError(ERROR_FILE_NOT_FOUND);
  try {
    RaiseLastOSError();
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode, static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(e.Message.find(L"Code: 2."), String::npos);
    EXPECT_GT(SysErrorMessage(ERROR_FILE_NOT_FOUND).size(), 0u);
  }
}

class CountingThread : public TThread {
 public:
  CountingThread() : TThread(true) {}
  std::atomic<int> synced{0};
  DWORD syncThread = 0;

 protected:
  void Execute() override {
    // Each Synchronize must run on the main thread while it waits in WaitFor.
    for (int i = 0; i < 5; ++i) Synchronize([this] {
        syncThread = GetCurrentThreadId();
        ++synced;
      });
    ReturnValue = 7;
  }
};

TEST(Thread, SynchronizeRunsOnMainThreadDuringWaitFor) {
  CountingThread t;
  t.Start();
  // WaitFor has to run the synchronized calls while it waits. Synchronize blocks the thread until
  // its call is done, so a plain wait on the handle would never end.
  EXPECT_EQ(t.WaitFor(), 7);
  EXPECT_EQ(t.synced.load(), 5);
  EXPECT_EQ(t.syncThread, GetCurrentThreadId());
  EXPECT_TRUE(t.Finished());
}

class QueueThread : public TThread {
 public:
  QueueThread() : TThread(true) {}
  int value = 0;

 protected:
  void Execute() override {
    Queue([this] { value = 42; });
  }
};

TEST(Thread, QueuedCallWaitsForCheckSynchronize) {
  QueueThread t;
  t.Start();
  // Unlike WaitFor, a plain wait on the handle runs no queued calls, so the value is still 0
  // although the thread has ended.
  WaitForSingleObject(t.Handle(), INFINITE);
  EXPECT_EQ(t.value, 0);
  EXPECT_TRUE(CheckSynchronize());
  EXPECT_EQ(t.value, 42);
  // The queue is empty by now, which the return value reports.
  EXPECT_FALSE(CheckSynchronize());
}

class ThrowingThread : public TThread {
 public:
  ThrowingThread() : TThread(true) {}

 protected:
  void Execute() override { throw Exception(String(L"boom")); }
};

TEST(Thread, ExceptionIsKeptNotLost) {
  ThrowingThread t;
  t.Start();
  t.WaitFor();
  // An exception cannot cross from one thread to another by itself. The thread stores it, WaitFor
  // returns normally, and the caller must look here and rethrow it to learn what happened.
  ASSERT_TRUE(t.FatalException);
  try {
    std::rethrow_exception(t.FatalException);
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, L"boom");
  }
}

}  // namespace
