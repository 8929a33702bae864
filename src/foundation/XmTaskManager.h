#pragma once
// The background task manager of the progress layer: a hidden window with a
// 15 ms timer that passes the progress of registered tasks to progress
// displays and carries change requests (abort, pause...) to the tasks.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "rtl/SysUtils.h"

enum class TTaskState { tsUnsheduled, tsRunning, tsCompleted, tsAborting, tsAborted, tsPaused, tsPausing,
                        tsRestarting, tsResuming };
using enum TTaskState;
enum class TTaskExecutionChangeMessage { tecmNone, tecmAbort, tecmPause, tecmResume, tecmRestart };
using enum TTaskExecutionChangeMessage;

struct TTaskProgress {
  int64_t Position = 0;
  int64_t Max = 0;
  String Text;
};

class IXmTaskExecutionProgressQuery {
 public:
  virtual ~IXmTaskExecutionProgressQuery() = default;
  virtual TTaskProgress GetProgress() = 0;
};

class IXmTask {
 public:
  virtual ~IXmTask() = default;
  virtual TTaskState State() = 0;
  virtual bool HasProgressToReport() = 0;
  virtual void Abort() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Restart() = 0;
  // Returns once the task has ended.
  virtual void WaitFor() = 0;
};

class IProgressUI {
 public:
  virtual ~IProgressUI() = default;
  virtual void ProgressChanged(IXmTask* task, const TTaskProgress& progress) = 0;
  virtual void StateChanged(IXmTask* task, TTaskState oldState) = 0;
};

// A cancellation flag that threads can also wait for: a manual-reset event
// that is signalled together with the flag.
class IOmniCancellationToken {
 public:
  virtual ~IOmniCancellationToken() = default;
  // Sets the flag and the event; Clear resets both.
  virtual void Signal() = 0;
  virtual void Clear() = 0;
  virtual bool IsSignalled() const = 0;
  // The event, for the waits of other threads (owned by the token).
  virtual HANDLE Handle() const = 0;
};

class TOmniCancellationToken : public IOmniCancellationToken {
 public:
  TOmniCancellationToken();
  ~TOmniCancellationToken() override;
  TOmniCancellationToken(const TOmniCancellationToken&) = delete;
  TOmniCancellationToken& operator=(const TOmniCancellationToken&) = delete;
  void Signal() override;
  void Clear() override;
  bool IsSignalled() const override;
  HANDLE Handle() const override { return FEvent; }

 private:
  HANDLE FEvent;
  std::atomic<bool> FIsSignalled = false;  // read by other threads
};

class TTaskManager {
 public:
  // Makes the window, the timer and the cancellation token (main thread, once).
  static void Start();
  // Waits for every task, then kills the timer, destroys the window and
  // releases the token.
  static void Stop();
  // The token made by Start, or null while the manager is stopped.
  static std::shared_ptr<IOmniCancellationToken> CancellationToken();
  static HWND Handle();
  static void RegisterTask(IXmTask* task, IXmTaskExecutionProgressQuery* query);
  static void UnregisterTask(IXmTask* task);
  static void AddDisplay(IProgressUI* display);
  static void RemoveDisplay(IProgressUI* display);
  // Tells the displays that a task changed state (through the window).
  static void NotifyStateChanged(IXmTask* task, TTaskState oldState);
  static void WaitForAllTasks();

  // The displays' way back to the tasks: posts the change to the window.
  class TProgressUIOutChannel {
   public:
    static void PostMessage(IXmTask* taskId, TTaskExecutionChangeMessage change);
  };
};
