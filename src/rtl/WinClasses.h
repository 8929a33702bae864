#pragma once
// Windows-only run-time classes: handle and file streams, threads.
#include <windows.h>

#include <functional>

#include "rtl/Classes.h"

// A stream over an open Windows file handle; it does not own the handle.
class THandleStream : public TStream {
 public:
  explicit THandleStream(HANDLE handle) : handle_(handle) {}
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  HANDLE Handle() const { return handle_; }

 protected:
  HANDLE handle_;
};

constexpr uint32_t fmCreate = 0xFF00;
constexpr uint32_t fmOpenRead = 0x0000;
constexpr uint32_t fmOpenWrite = 0x0001;
constexpr uint32_t fmOpenReadWrite = 0x0002;
constexpr uint32_t fmShareExclusive = 0x0010;
constexpr uint32_t fmShareDenyWrite = 0x0020;
constexpr uint32_t fmShareDenyNone = 0x0040;

// A stream over a file it opens (or creates with fmCreate) and closes.
class TFileStream : public THandleStream {
 public:
  TFileStream(const String& fileName, uint32_t mode);
  ~TFileStream() override;
  const String& FileName() const { return fileName_; }

 private:
  String fileName_;
};

// A worker thread. Execute runs on the new thread; Synchronize runs a call
// on the main thread and waits for it, Queue posts one without waiting. The
// main thread carries them out in CheckSynchronize, which the message loop
// calls, and while it waits in WaitFor.
class TThread {
 public:
  explicit TThread(bool createSuspended = false);
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void Start();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Waits for the end of Execute and returns ReturnValue.
  int WaitFor();
  bool Finished() const { return finished_; }
  DWORD ThreadID() const { return threadId_; }
  HANDLE Handle() const { return handle_; }

  bool FreeOnTerminate = false;
  int ReturnValue = 0;
  std::function<void(TThread*)> OnTerminate;  // called on the main thread
  // The exception that ended Execute, if any.
  std::exception_ptr FatalException;

  static void Synchronize(const std::function<void()>& method);
  static void Queue(const std::function<void()>& method);
  static DWORD MainThreadID();

 protected:
  virtual void Execute() = 0;

 private:
  static DWORD WINAPI ThreadProc(LPVOID param);
  HANDLE handle_ = nullptr;
  DWORD threadId_ = 0;
  volatile bool terminated_ = false;
  volatile bool finished_ = false;
  bool started_ = false;
};

// Carries out the calls queued for the main thread; true if any ran.
// Called by the message loop; a no-op on other threads.
bool CheckSynchronize();
// An event that is set while calls wait for the main thread.
HANDLE SyncEvent();
// Called after a call is queued so an idle main thread wakes up (the GUI
// layer posts a message to its application window).
extern std::function<void()> WakeMainThread;
