/*
 * Runs one background thread that builds the position caches of queued trees, and a rendezvous
 * that lets it run calls on the main thread. AddTree queues a tree and wakes the thread; Execute
 * takes trees from the front, and Validate brackets each walk with two state changes sent through
 * Send, which blocks until Service has run them. The main thread must therefore keep calling
 * Service while it waits for a walk, as WaitWhileValidating does, or both threads would wait for
 * each other.
 */
#include "tree/LazyTrees.WorkerThread.h"

#include <algorithm>

#include "tree/LazyTrees.h"

#if defined(__linux__)
#include <pthread.h>
#endif

// ---------------------------------------------------------------------------
// The channel to the main thread.

TMainThreadCalls& TMainThreadCalls::Instance() {
  // Never destroyed: trees that live in static objects still reach it while
  // the program ends.
  static auto* calls = new TMainThreadCalls;
  return *calls;
}

void TMainThreadCalls::Send(const std::function<void()>& call) {
  // Lives on the sender's stack while the queue holds its address; that works because Send does
  // not return before done is set. The thread that runs Service must not call Send, as it would
  // wait for itself.
  Pending pending{&call, false, nullptr};
  std::unique_lock<std::mutex> guard(lock_);
  queue_.push_back(&pending);
  arrived_.notify_all();
  finished_.wait(guard, [&] { return pending.done; });
  if (pending.error) std::rethrow_exception(pending.error);
}

bool TMainThreadCalls::Service() {
  bool any = false;
  std::unique_lock<std::mutex> guard(lock_);
  while (!queue_.empty()) {
    Pending* p = queue_.front();
    queue_.pop_front();
    // The lock is open while the call runs, so the call may take its time and others can still
    // queue or notify.
    guard.unlock();
    try {
      (*p->call)();
    } catch (...) {
      p->error = std::current_exception();
    }
    guard.lock();
    // Set under the lock, so the sender cannot miss it. Once the lock is released the sender may
    // return, and p must not be touched again.
    p->done = true;
    finished_.notify_all();
    any = true;
  }
  return any;
}

void TMainThreadCalls::Wait(std::chrono::microseconds limit) {
  std::unique_lock<std::mutex> guard(lock_);
  // A Notify that came before this point is not seen; the time limit bounds the wait in that case.
  uint64_t seen = notifications_;
  arrived_.wait_for(guard, limit, [&] { return !queue_.empty() || notifications_ != seen; });
}

void TMainThreadCalls::Notify() {
  std::lock_guard<std::mutex> guard(lock_);
  ++notifications_;
  arrived_.notify_all();
}

bool TLazyTreeHost::SendToMainThread(const std::function<void()>& call) {
  TMainThreadCalls::Instance().Send(call);
  return true;
}

void TLazyTreeHost::ServiceMainThreadCalls() { TMainThreadCalls::Instance().Service(); }

// ---------------------------------------------------------------------------
// The thread.

namespace {
TWorkerThread* theWorker = nullptr;
}

TWorkerThread* WorkerThread() { return theWorker; }

void AddWorkerThreadReference() {
  if (!theWorker) theWorker = new TWorkerThread();
  ++theWorker->RefCount;
}

void ReleaseWorkerThreadReference(TLazyTreeCore* tree) {
  if (!theWorker) return;
  --theWorker->RefCount;
  // Must come before the delete: the destructor joins the thread without serving calls, so a walk
  // blocked in Send would never end.
  tree->StopValidation();
  if (theWorker->RefCount == 0) {
    delete theWorker;
    theWorker = nullptr;
  }
}

// thread_ is the last data member, so the locks, list and flags that Execute uses exist before the
// thread starts.
TWorkerThread::TWorkerThread() : thread_([this] { Execute(); }) {}

TWorkerThread::~TWorkerThread() {
  // Set before the wake, because Execute looks at the flag right after waking. A walk under way is
  // finished first; trees still waiting are dropped.
  terminated_ = true;
  SetWakeEvent();
  thread_.join();
}

void TWorkerThread::SetWakeEvent() {
  std::lock_guard<std::mutex> guard(wakeLock_);
  // The flag keeps a wake that arrives while the worker is busy. Several wakes merge into one:
  // three trees added during a walk leave one signal, and Execute signals again while the list is
  // not empty.
  wakeSignalled_ = true;
  wake_.notify_one();
}

void TWorkerThread::AddTree(TLazyTreeCore* tree) {
  LT_ASSERT(tree, L"Tree must not be nil.");
  tree->DoStateChange({}, {tsStopValidation});
  {
    std::lock_guard<std::mutex> guard(listLock_);
    if (std::find(waiterList_.begin(), waiterList_.end(), tree) == waiterList_.end()) waiterList_.push_back(tree);
    tree->queued_ = true;
  }
  SetWakeEvent();
}

void TWorkerThread::RemoveTree(TLazyTreeCore* tree) {
  LT_ASSERT(tree, L"Tree must not be nil.");
  {
    std::lock_guard<std::mutex> guard(listLock_);
    auto it = std::find(waiterList_.begin(), waiterList_.end(), tree);
    if (it != waiterList_.end()) waiterList_.erase(it);
    tree->queued_ = false;
  }
  // A walk blocked on a call the main thread is running cannot be waited
  // for; it sees the raised generation and ends when the call returns.
  if (tree->servicingWorkerCall_ == 0) WaitWhileValidating(tree);
}

void TWorkerThread::WaitWhileValidating(TLazyTreeCore* tree) {
  while (currentTree_.load() == tree) {
    tree->Host()->ServiceMainThreadCalls();
    if (currentTree_.load() != tree) break;
    TMainThreadCalls::Instance().Wait(std::chrono::milliseconds(1));
  }
}

void TWorkerThread::Execute() {
#if defined(__linux__)
  // The name has 15 characters, the longest Linux accepts for a thread; a longer one is refused.
  pthread_setname_np(pthread_self(), "LazyTreesWorker");
#endif
  while (!terminated_) {
    {
      std::unique_lock<std::mutex> guard(wakeLock_);
      wake_.wait(guard, [&] { return wakeSignalled_; });
      wakeSignalled_ = false;
    }
    if (terminated_) break;
    TLazyTreeCore* tree = nullptr;
    bool more = false;
    {
      std::lock_guard<std::mutex> guard(listLock_);
      if (!waiterList_.empty()) {
        tree = waiterList_.front();
        waiterList_.erase(waiterList_.begin());
        // Set under the lock: RemoveTree then either finds the tree in the
        // list or sees it as the current one.
        currentTree_ = tree;
        tree->queued_ = false;
        more = !waiterList_.empty();
      }
    }
    if (more) SetWakeEvent();
    // A wake can find the list empty when RemoveTree was quicker.
    if (!tree) continue;
    Validate(tree);
    // Cleared before Notify, so a main thread woken by it finds the walk ended. The worker does
    // not touch the tree after this.
    currentTree_ = nullptr;
    TMainThreadCalls::Instance().Notify();
  }
}

void TWorkerThread::Validate(TLazyTreeCore* tree) {
  uint64_t generation = tree->ValidationGeneration();
  auto send = [&](TLazyTreeStates enter, TLazyTreeStates leave) {
    tree->Host()->SendToMainThread([=] { tree->ApplyWorkerStateChange(enter, leave, generation); });
  };
  TLazyTreeStates enter;
  try {
    send({tsValidating}, {tsUseCache, tsValidationNeeded});
    // The cache is switched on only after a walk that succeeded; a stop, a false result or an
    // exception leaves `enter` empty.
    if (!tree->HasState(tsStopValidation) && tree->BuildPositionCache(generation)) enter = {tsUseCache};
  } catch (...) {
    enter = {};
  }
  try {
    // Sent even after a failed walk, as tsValidating would otherwise stay set.
    send(enter, {tsStopValidation, tsValidating});
  } catch (...) {
    // Nothing more can reach the tree; its cache stays off.
  }
}
