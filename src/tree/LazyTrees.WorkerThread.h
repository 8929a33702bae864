#pragma once
// The one background thread of the process that rebuilds the position
// caches of large trees, and the channel through which it reaches the main
// thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TLazyTreeCore;

// Calls the worker hands to the main thread, run there by Service while
// the worker waits. The main thread services them whenever it waits for
// the worker (and may at any other time, as a message loop would).
class TMainThreadCalls {
 public:
  static TMainThreadCalls& Instance();
  // Worker side: runs `call` on the main thread and returns after it ran.
  void Send(const std::function<void()>& call);
  // Main thread: runs the waiting calls; true when any ran.
  bool Service();
  // Main thread: returns when a call arrives, Notify is called, or `limit`
  // has passed.
  void Wait(std::chrono::microseconds limit);
  void Notify();

 private:
  struct Pending {
    const std::function<void()>* call;
    bool done;
    std::exception_ptr error;
  };
  std::mutex lock_;
  std::condition_variable arrived_;   // main thread waits for calls
  std::condition_variable finished_;  // senders wait for their call
  std::deque<Pending*> queue_;
  uint64_t notifications_ = 0;
};

// The worker. Trees queue themselves (RequestCacheBuild) and take themselves
// out again before any change the walk reads (StopValidation).
class TWorkerThread {
 public:
  TWorkerThread();
  ~TWorkerThread();  // terminates the thread and waits for it
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  void AddTree(TLazyTreeCore* tree);
  // Takes the tree off the list and waits until a running walk of it has
  // ended (serving the walk's calls meanwhile).
  void RemoveTree(TLazyTreeCore* tree);
  TLazyTreeCore* CurrentTree() const { return currentTree_.load(); }
  uint32_t RefCount = 0;

 private:
  void Execute();
  void WaitWhileValidating(TLazyTreeCore* tree);
  void Validate(TLazyTreeCore* tree);

  std::atomic<TLazyTreeCore*> currentTree_{nullptr};
  std::mutex listLock_;
  std::vector<TLazyTreeCore*> waiterList_;
  // The wake event: auto-reset, one wake per queued tree.
  std::mutex wakeLock_;
  std::condition_variable wake_;
  bool wakeSignalled_ = false;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
  void SetWakeEvent();
};

// The thread exists while at least one tree does.
void AddWorkerThreadReference();
void ReleaseWorkerThreadReference(TLazyTreeCore* tree);
// The thread, or nullptr while no tree exists (main thread only).
TWorkerThread* WorkerThread();
