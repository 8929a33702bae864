/*
 * Lets a running copy take over the command lines of copies started later under the same instance
 * name. Run uses a window search and a named mutex to decide whether this copy is the first or
 * must ask the running one, which answers through its hidden window. An accepted hand-over arrives
 * as WM_COPYDATA, is split by ParseHandOver and queued for a delivery thread, which holds it until
 * SignalReady and then calls the received callback through Synchronize. TInstanceState holds what
 * these steps share.
 */
#include "foundation/XmInstanceManager.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/FoundationStrings.h"
#include "gui/WindowClass.h"
#include "rtl/WinClasses.h"

namespace XmInstance {

namespace {

const wchar_t kClassName[] = L"TXmInstanceManager";

struct TTriggerProcParameters {
  String WorkingDir;
  String CommandLine;
  uint32_t AppNotifyValue = 0;
};

// A queue whose consumer waits on a semaphore that counts the items, and
// that a kill event ends.
template <class T>
class TSimpleThreadedQueue {
 public:
  explicit TSimpleThreadedQueue(HANDLE killEvent) : killEvent_(killEvent) {
    semaphore_ = CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr);
    if (!semaphore_) RaiseLastOSError();
  }
  ~TSimpleThreadedQueue() { CloseHandle(semaphore_); }
  // The item goes in before the semaphore is raised, so a consumer that the semaphore wakes finds
  // it in the deque.
  void Enqueue(const T& item) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      items_.push_back(item);
    }
    ReleaseSemaphore(semaphore_, 1, nullptr);
  }
  // WAIT_OBJECT_0 when an item was taken; WAIT_TIMEOUT also when the kill
  // event ended the wait.
  DWORD Dequeue(T& item, DWORD timeout) {
    HANDLE objs[2] = {semaphore_, killEvent_};
    // With both objects signalled the lower index wins, so an item is still taken after the kill
    // event is set. Without a kill event only the semaphore is waited on.
    DWORD r = WaitForMultipleObjects(killEvent_ ? 2 : 1, objs, FALSE, timeout);
    if (r == WAIT_FAILED) LastError = GetLastError();
    if (r == WAIT_OBJECT_0 + 1) return WAIT_TIMEOUT;
    if (r != WAIT_OBJECT_0) return r;
    std::lock_guard<std::mutex> lock(mutex_);
    item = std::move(items_.front());
    items_.pop_front();
    return WAIT_OBJECT_0;
  }
  DWORD LastError = 0;

 private:
  HANDLE semaphore_;
  HANDLE killEvent_;
  std::mutex mutex_;
  std::deque<T> items_;
};

class TTriggerProcThread : public TThread {
 public:
  TTriggerProcThread(HANDLE readyEvent, TInstanceReceivedProc received)
      : TThread(true), killEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), queue_(killEvent_),
        readyEvent_(readyEvent), received_(std::move(received)) {
    if (!killEvent_) RaiseLastOSError();
  }
  ~TTriggerProcThread() override {
    Kill();
    WaitFor();
    CloseHandle(killEvent_);
  }
  // The flag is set before the event, so that Execute, once woken, finds Terminated() true and
  // leaves its loop.
  void Kill() {
    Terminate();
    SetEvent(killEvent_);
  }
  void AddTriggerProcCall(const String& workingDir, const String& commandLine, uint32_t appNotifyValue) {
    queue_.Enqueue({workingDir, commandLine, appNotifyValue});
  }

 protected:
  void Execute() override {
    HANDLE objs[2] = {killEvent_, readyEvent_};
    while (!Terminated()) {
      // The ready event is manual-reset: until SignalReady this wait holds the queued items back,
      // afterwards it returns at once and Dequeue does the waiting. The kill event has index 0 and
      // so wins when both are set.
      DWORD r = WaitForMultipleObjects(2, objs, FALSE, INFINITE);
      if (r == WAIT_OBJECT_0) break;
      if (r != WAIT_OBJECT_0 + 1) RaiseLastOSError();
      TTriggerProcParameters item;
      // A kill ends this endless wait with WAIT_TIMEOUT, and the loop condition then ends the
      // thread.
      if (queue_.Dequeue(item, INFINITE) != WAIT_OBJECT_0) continue;
      // One failing hand-over is reported and must not stop the later ones.
      Synchronize([this, &item] {
        try {
          if (received_) received_(item.WorkingDir, item.CommandLine, item.AppNotifyValue);
        } catch (const std::exception& e) {
          if (OnDeliveryError) OnDeliveryError(e);
        }
      });
    }
  }

 private:
  // Must be declared before queue_, whose constructor receives it: members are initialised in
  // declaration order.
  HANDLE killEvent_;
  TSimpleThreadedQueue<TTriggerProcParameters> queue_;
  HANDLE readyEvent_;
  TInstanceReceivedProc received_;
};

struct TInstanceState {
  HANDLE readyEvent = nullptr;
  TInstanceAcceptProc accept;
  TInstanceReceivedProc received;
  bool bringToFront = false;
  HANDLE mutex = nullptr;
  HWND window = nullptr;
  std::unique_ptr<TTriggerProcThread> thread;
  ~TInstanceState() { Shutdown(); }
};

TInstanceState& InstanceState() {
  static TInstanceState state;
  return state;
}

// The process's command line as the system gave it at start.
const String& ProcessCommandLine() {
  static const String line = GetCommandLineW();
  return line;
}

BOOL CALLBACK FindFirstVisible(HWND hwnd, LPARAM param) {
  if (IsWindowVisible(hwnd) && !GetWindow(hwnd, GW_OWNER)) {
    *reinterpret_cast<HWND*>(param) = hwnd;
    return FALSE;
  }
  return TRUE;
}

LRESULT CALLBACK InstanceWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& s = InstanceState();
  switch (msg) {
    case WM_COPYDATA: {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (!cds) return 0;
      size_t units = cds->cbData / 2;
      if (units && !cds->lpData) return 0;
      std::wstring_view text(static_cast<const wchar_t*>(cds->lpData), units);
      String commandLine, workingDir;
      // The sender's buffer is valid only while this message is handled, so both parts are copied
      // into Strings here. cbData counts bytes: 30 bytes give 15 characters.
      ParseHandOver(text, commandLine, workingDir);
      try {
        if (!s.thread) {
          // The thread exists only from the first hand-over on, and its first item is queued
          // before it starts.
          s.thread = std::make_unique<TTriggerProcThread>(s.readyEvent, s.received);
          s.thread->AddTriggerProcCall(workingDir, commandLine, static_cast<uint32_t>(cds->dwData));
          s.thread->Start();
        } else {
          s.thread->AddTriggerProcCall(workingDir, commandLine, static_cast<uint32_t>(cds->dwData));
        }
      } catch (const std::exception& e) {
        if (OnDeliveryError) OnDeliveryError(e);
      }
      return 0;
    }
    case WM_XM_GETFRONTWINDOW: {
      HWND front = FrontWindow ? FrontWindow() : nullptr;
      return reinterpret_cast<LRESULT>(front);
    }
    case WM_XM_ACCEPTHANDOVER:
      try {
        return s.accept && s.accept() ? 1 : 0;
      } catch (...) {
        // An exception must not leave the window procedure; it counts as a refusal, as does a
        // missing accept callback.
        return 0;
      }
    case WM_XM_RESTOREAPP: {
      HWND front = FrontWindow ? FrontWindow() : nullptr;
      HWND top = front ? GetAncestor(front, GA_ROOTOWNER) : nullptr;
      if (top && IsIconic(top)) ShowWindow(top, SW_RESTORE);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void SendHandOver(HWND existing, uint32_t appNotifyValue) {
  const String& cmd = ProcessCommandLine();
  DWORD n = GetFullPathNameW(L".", 0, nullptr, nullptr);
  std::vector<wchar_t> dir(n + 1, 0);
  n = GetFullPathNameW(L".", static_cast<DWORD>(dir.size()), dir.data(), nullptr);
  // The layout is command line, NUL, folder, NUL: "app.exe a" and "C:\X" give 9 + 1 + 4 + 1 = 15
  // characters, so cbData is 30.
  std::vector<wchar_t> data(cmd.begin(), cmd.end());
  data.push_back(0);
  data.insert(data.end(), dir.data(), dir.data() + n);
  data.push_back(0);
  COPYDATASTRUCT cds{};
  cds.dwData = appNotifyValue;
  cds.cbData = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  cds.lpData = data.data();
  SendMessageW(existing, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
}

}  // namespace

std::function<void(const std::exception&)> OnDeliveryError = [](const std::exception& e) {
  const auto* ex = dynamic_cast<const Exception*>(&e);
  String text = Format(LoadStr(SInstanceDeliveryFailed), {ex ? ex->Message : Utf8ToString(e.what())});
  MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
};

std::function<HWND()> FrontWindow = [] {
  HWND first = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindFirstVisible, reinterpret_cast<LPARAM>(&first));
  return first ? GetLastActivePopup(first) : nullptr;
};

void ParseHandOver(std::wstring_view text, String& commandLine, String& workingDir) {
  size_t nul = text.find(L'\0');
  // Text without a NUL, or with one at the very start, is taken whole as the command line and
  // leaves the folder empty.
  if (nul == std::wstring_view::npos || nul == 0) {
    commandLine = String(text);
    workingDir.clear();
    return;
  }
  commandLine = String(text.substr(0, nul));
  std::wstring_view rest = text.substr(nul + 1);
  workingDir = String(rest.substr(0, rest.find(L'\0')));
}

TStartOutcome Run(const String& instanceName, TInstanceAcceptProc accept, TInstanceReceivedProc received,
                  uint32_t appNotifyValue, bool bringToFront) {
  (void)ProcessCommandLine();
  auto& s = InstanceState();
  // Drops what an earlier Run left; otherwise the search below could find this copy's own window
  // and mutex. For the same reason the search comes before the new window is created.
  Shutdown();
  s.readyEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!s.readyEvent) RaiseLastOSError();
  s.accept = std::move(accept);
  s.received = std::move(received);
  s.bringToFront = bringToFront;

  HINSTANCE inst = GetModuleHandleW(nullptr);
  RegisterWindowClass({.Name = kClassName, .Proc = InstanceWndProc});
  HWND existing = FindWindowW(kClassName, instanceName.c_str());
  s.mutex = CreateMutexW(nullptr, TRUE, instanceName.c_str());
  // Read straight after CreateMutexW, since a later call may overwrite it.
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  if (!s.mutex) RaiseLastOSError();
  // Both the window and the mutex must already exist for a hand-over; with just one of them this
  // copy becomes the first. The mutex handle stays open in the state, which keeps the name in
  // existence for later copies.
  if (!existing || !existed) {
    s.window = CreateWindowExW(0, kClassName, instanceName.c_str(), 0, 0, 0, 0, 0, nullptr, nullptr, inst, nullptr);
    if (!s.window) RaiseLastOSError();
    ReleaseMutex(s.mutex);
    return TStartOutcome::FirstInstance;
  }
  DWORD w = WaitForSingleObject(s.mutex, kMutexWaitMs);
  if (w != WAIT_OBJECT_0) {
    if (w == WAIT_ABANDONED) ReleaseMutex(s.mutex);
    return TStartOutcome::GaveUp;
  }
  bool accepted = SendMessageW(existing, WM_XM_ACCEPTHANDOVER, 0, 0) != 0;
  if (bringToFront && accepted) {
    SendMessageW(existing, WM_XM_RESTOREAPP, 0, 0);
    HWND front = reinterpret_cast<HWND>(SendMessageW(existing, WM_XM_GETFRONTWINDOW, 0, 0));
    if (front && IsWindow(front)) SetForegroundWindow(front);
  }
  if (accepted) SendHandOver(existing, appNotifyValue);
  ReleaseMutex(s.mutex);
  return accepted ? TStartOutcome::HandedOver : TStartOutcome::Refused;
}

void Start(const String& instanceName, TInstanceAcceptProc accept, TInstanceReceivedProc received,
           uint32_t appNotifyValue, bool bringToFront) {
  TStartOutcome outcome = Run(instanceName, std::move(accept), std::move(received), appNotifyValue, bringToFront);
  if (outcome == TStartOutcome::HandedOver || outcome == TStartOutcome::GaveUp) ExitProcess(0);
}

void SignalReady() {
  // The event stays set, so hand-overs that arrive later are delivered without another call.
  // Before Run there is no event and nothing happens.
  if (InstanceState().readyEvent) SetEvent(InstanceState().readyEvent);
}

HWND Window() { return InstanceState().window; }

// The window goes first, so that no further message can create a thread. The thread goes next,
// because it waits on the ready event that is closed after it. Handles are cleared, so a second
// call finds nothing to close.
void Shutdown() {
  auto& s = InstanceState();
  if (s.window) DestroyWindow(s.window);
  s.window = nullptr;
  s.thread.reset();
  if (s.readyEvent) CloseHandle(s.readyEvent);
  s.readyEvent = nullptr;
  if (s.mutex) CloseHandle(s.mutex);
  s.mutex = nullptr;
}

}  // namespace XmInstance
