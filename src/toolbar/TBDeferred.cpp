/*
 * Keeps pending senders in numbered slots, with 0 for free and 1 for cancelled, so an index stays
 * valid until Take releases it.
 */
#include "toolbar/TBDeferred.h"

int TTBDeferredQueue::Queue(TObject* sender) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i] == 0) {
      entries_[i] = reinterpret_cast<uintptr_t>(sender);
      return static_cast<int>(i);
    }
  entries_.push_back(reinterpret_cast<uintptr_t>(sender));
  return static_cast<int>(entries_.size() - 1);
}

TObject* TTBDeferredQueue::Take(int index) {
  TObject* sender = nullptr;
  if (index >= 0 && static_cast<size_t>(index) < entries_.size()) {
    uintptr_t e = entries_[static_cast<size_t>(index)];
    // Freed before the cancelled test, so a cancelled entry too becomes reusable once its message
    // has arrived.
    entries_[static_cast<size_t>(index)] = 0;
    if (e != kCancelled) sender = reinterpret_cast<TObject*>(e);
  }
  while (!entries_.empty() && entries_.back() == 0) entries_.pop_back();
  return sender;
}

void TTBDeferredQueue::Cancel(const TObject* sender) {
  for (uintptr_t& e : entries_)
    if (e == reinterpret_cast<uintptr_t>(sender)) e = kCancelled;
}
