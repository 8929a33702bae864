#pragma once
// Clicks run later: a menu item's click runs after its menu has closed, an
// accessibility request after the client's call has returned. Each thread
// keeps a list of pending senders and a hidden window that gets one posted
// message per entry; a sender freed meanwhile leaves a cancelled mark, so a
// message already posted does nothing and the entry is not reused before it
// arrives.
#include <cstdint>
#include <vector>

#include "rtl/Classes.h"

// The pending senders of one thread (portable bookkeeping).
class TTBDeferredQueue {
 public:
  // Puts `sender` into the first free entry (or a new one); its index.
  int Queue(TObject* sender);
  // The sender of entry `index`, which becomes free; nullptr for a
  // cancelled, free or unknown entry. Free entries at the end are dropped.
  TObject* Take(int index);
  // Marks every entry of `sender` cancelled.
  void Cancel(const TObject* sender);
  size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

 private:
  static constexpr uintptr_t kCancelled = 1;
  std::vector<uintptr_t> entries_;
};

#ifdef _WIN32
#include <windows.h>

// The message the thread's window gets for each entry (LParam = index).
constexpr UINT WM_TB_DEFERRED_CLICK = WM_USER + 256;

// Items and viewers count themselves; the window and the list exist while
// the count is above 0.
void TBDeferredUserCreated();
void TBDeferredUserDestroyed();
// Queues `sender` (an item, or a viewer with WParam as its flag).
void TBQueueDeferred(TObject* sender, WPARAM wParam);
void TBCancelDeferred(const TObject* sender);
#endif
