/*
 * Wraps Win32 file handles as streams and runs threads that can hand calls to the main thread. Off
 * the main thread, Synchronize and Queue put a SyncCall into one queue and signal g_syncEvent;
 * CheckSynchronize, on the main thread, empties the queue and runs the calls. A thread in
 * Synchronize sleeps until its call has run, so the main thread must keep calling CheckSynchronize
 * or be inside WaitFor, which does so itself.
 */
#include "rtl/WinClasses.h"

#include <deque>
#include <memory>
#include <mutex>

#include "rtl/RtlStrings.h"

// ---------------------------------------------------------------------------
// THandleStream / TFileStream

int32_t THandleStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  DWORD got = 0;
  // A failed read returns 0 just as the end of the file does; the result alone does not tell them
  // apart.
  if (!ReadFile(handle_, buffer, static_cast<DWORD>(count), &got, nullptr)) return 0;
  return static_cast<int32_t>(got);
}

int32_t THandleStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  DWORD put = 0;
  if (!WriteFile(handle_, buffer, static_cast<DWORD>(count), &put, nullptr)) return 0;
  return static_cast<int32_t>(put);
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
  LARGE_INTEGER dist, result;
  dist.QuadPart = offset;
  DWORD method = origin == soBeginning ? FILE_BEGIN : origin == soCurrent ? FILE_CURRENT : FILE_END;
  if (!SetFilePointerEx(handle_, dist, &result, method)) return -1;
  return result.QuadPart;
}

void THandleStream::SetSize(int64_t newSize) {
  int64_t pos = Seek(0, soCurrent);
  if (Seek(newSize, soBeginning) != newSize || !SetEndOfFile(handle_)) {
    // Read before the Seek below, which may overwrite it.
    DWORD err = GetLastError();
    Seek(pos, soBeginning);
    RaiseOSError(err);
  }
  // A position beyond the new end is not restored: from 100, a size of 40 leaves the pointer at
  // 40.
  if (pos < newSize) Seek(pos, soBeginning);
}

TFileStream::TFileStream(const String& fileName, uint32_t mode) : THandleStream(INVALID_HANDLE_VALUE), fileName_(fileName) {
  DWORD share;
  // Without one of these share modes, a created file is exclusive and an opened one is shared for
  // reading and writing.
  switch (mode & 0xF0) {
    case fmShareExclusive: share = 0; break;
    case fmShareDenyWrite: share = FILE_SHARE_READ; break;
    case fmShareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = (mode & 0xFFFF) == fmCreate ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE; break;
  }
  if ((mode & 0xFF00) == fmCreate) {
    handle_ = CreateFileW(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
      DWORD err = GetLastError();
      throw EFCreateError(LoadStr(SFCreateError), {fileName, SysErrorMessage(err)});
    }
  } else {
    DWORD access = (mode & 3) == fmOpenWrite       ? GENERIC_WRITE
                   : (mode & 3) == fmOpenReadWrite ? GENERIC_READ | GENERIC_WRITE
                                                   : GENERIC_READ;
    handle_ = CreateFileW(fileName.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
      DWORD err = GetLastError();
      throw EFOpenError(LoadStr(SFOpenError), {fileName, SysErrorMessage(err)});
    }
  }
}

TFileStream::~TFileStream() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

// ---------------------------------------------------------------------------
// Synchronisation with the main thread

std::function<void()> WakeMainThread;

namespace {

// The thread that initialised the run-time library is the main thread.
const DWORD g_mainThreadId = GetCurrentThreadId();

struct SyncCall {
  std::function<void()> method;
  HANDLE done = nullptr;  // null for queued calls
  std::exception_ptr error;
};

std::mutex g_syncMutex;
std::deque<std::shared_ptr<SyncCall>> g_syncQueue;
// Manual reset: it stays signalled until CheckSynchronize finds the queue empty. Set and reset
// both happen under g_syncMutex, so a reset cannot wipe out the signal of a call just added.
HANDLE g_syncEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);

void Enqueue(const std::shared_ptr<SyncCall>& call) {
  {
    std::lock_guard<std::mutex> lock(g_syncMutex);
    g_syncQueue.push_back(call);
    SetEvent(g_syncEvent);
  }
  if (WakeMainThread) WakeMainThread();
}

}  // namespace

HANDLE SyncEvent() { return g_syncEvent; }

bool CheckSynchronize() {
  if (GetCurrentThreadId() != g_mainThreadId) return false;
  bool ran = false;
  for (;;) {
    std::shared_ptr<SyncCall> call;
    {
      std::lock_guard<std::mutex> lock(g_syncMutex);
      if (g_syncQueue.empty()) {
        ResetEvent(g_syncEvent);
        return ran;
      }
      // Taken off the queue first and run without the lock, so other threads can add calls
      // meanwhile, and a method may itself reach CheckSynchronize through WaitFor.
      call = g_syncQueue.front();
      g_syncQueue.pop_front();
    }
    ran = true;
    try {
      call->method();
    } catch (...) {
      // Stored before `done` is set, because the waiting thread reads it right after waking. A
      // queued call has no one waiting, so its exception is dropped.
      if (call->done) call->error = std::current_exception();
    }
    if (call->done) SetEvent(call->done);
  }
}

DWORD TThread::MainThreadID() { return g_mainThreadId; }

void TThread::Synchronize(const std::function<void()>& method) {
  if (GetCurrentThreadId() == g_mainThreadId) {
    method();
    return;
  }
  auto call = std::make_shared<SyncCall>();
  call->method = method;
  call->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Enqueue(call);
  WaitForSingleObject(call->done, INFINITE);
  CloseHandle(call->done);
  if (call->error) std::rethrow_exception(call->error);
}

void TThread::Queue(const std::function<void()>& method) {
  if (GetCurrentThreadId() == g_mainThreadId) {
    method();
    return;
  }
  auto call = std::make_shared<SyncCall>();
  call->method = method;
  Enqueue(call);
}

// ---------------------------------------------------------------------------
// TThread

TThread::TThread(bool createSuspended) {
  handle_ = CreateThread(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, &threadId_);
  if (!handle_) {
    DWORD err = GetLastError();
    throw EOSError(Format(LoadStr(SThreadCreateError), {SysErrorMessage(err)}), err);
  }
  if (!createSuspended) Start();
}

TThread::~TThread() {
  if (handle_) {
    // A thread deleting its own object skips the wait. One that was never resumed would never end,
    // so it is started before WaitFor.
    if (!finished_ && GetCurrentThreadId() != threadId_) {
      Terminate();
      if (!started_) Start();
      WaitFor();
    }
    CloseHandle(handle_);
  }
}

void TThread::Start() {
  if (started_) return;
  started_ = true;
  ResumeThread(handle_);
}

int TThread::WaitFor() {
  if (GetCurrentThreadId() == g_mainThreadId) {
    // Serve the thread's Synchronize calls while waiting, or both would wait
    // for each other.
    HANDLE handles[2] = {handle_, g_syncEvent};
    for (;;) {
      // If both are signalled the lower index wins, so the end of the thread ends the loop; calls
      // still queued are left for a later CheckSynchronize.
      DWORD r = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
      if (r == WAIT_OBJECT_0 + 1) {
        CheckSynchronize();
        continue;
      }
      break;
    }
  } else {
    WaitForSingleObject(handle_, INFINITE);
  }
  return ReturnValue;
}

DWORD WINAPI TThread::ThreadProc(LPVOID param) {
  auto* self = static_cast<TThread*>(param);
  try {
    self->Execute();
  } catch (...) {
    self->FatalException = std::current_exception();
  }
  // Copied before the handler runs: a change it makes to FreeOnTerminate or ReturnValue no longer
  // affects the deletion or the exit code, and the result is still needed once the object is
  // deleted.
  bool freeOnTerminate = self->FreeOnTerminate;
  int result = self->ReturnValue;
  if (self->OnTerminate) {
    try {
      // Blocks this thread until the main thread has run the handler; an exception from it is
      // dropped.
      Synchronize([self] { self->OnTerminate(self); });
    } catch (...) {
    }
  }
  self->finished_ = true;
  if (freeOnTerminate) {
    // The object goes away while its thread still runs this function; the
    // destructor must not wait for itself.
    delete self;
  }
  return static_cast<DWORD>(result);
}
