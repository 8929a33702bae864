// Update brackets, tree states, change and structure-change events, the
// delayed-event timers and long operations.
#include "tree/LazyTrees.h"

// OnStateChange fires before the states are written, and only when the call alters something: a
// flag in enter that is not set yet, or one in leave that is. With tsUpdating already set, a
// nested BeginUpdate raises no event here. A flag given in both sets ends up cleared.
void TLazyTreeCore::DoStateChange(TLazyTreeStates enter, TLazyTreeStates leave) {
  if (OnStateChange) {
    TLazyTreeStates current = TreeStates();
    if (!(enter - current).Empty() || current.Intersects(leave)) OnStateChange(this, enter, leave);
  }
  // Only the main thread writes the states; the worker reads them.
  SetTreeStates((TreeStates() + enter) - leave);
}

void TLazyTreeCore::DoUpdating(TLTUpdateState state) {
  if (OnUpdating) OnUpdating(this, state);
}

void TLazyTreeCore::BeginUpdate() {
  LT_ASSERT(IsMainThread(),
            L"UI controls like " + ClassName() + L" should only be manipulated through the main thread.");
  if (!destroying_) {
    if (updateCount_ == 0) {
      DoUpdating(usBegin);
      // True holds painting back; EndUpdate passes false to bring it back.
      host_->SetRedraw(true);
    } else {
      DoUpdating(usUpdate);
    }
  }
  // Counted even during destruction, so that the matching EndUpdate has something to take off.
  ++updateCount_;
  DoStateChange({tsUpdating});
}

// Only the call that brings the count to 0 does the deferred work; inner calls just report
// usUpdate. During destruction it merely counts down.
void TLazyTreeCore::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
  if (destroying_) return;
  if (updateCount_ == 0 && HasState(tsUpdating)) {
    if (HasState(tsUpdateHiddenChildrenNeeded)) {
      UpdateHiddenChildrenFlags();
      DoStateChange({}, {tsUpdateHiddenChildrenNeeded});
    }
    DoStateChange({}, {tsUpdating});
    PackSelection();
    MarkCacheStale();
    RequestCacheBuild();
    if (host_->HandleAllocated()) host_->UpdateScrollBars(false);
    struct Finish {
      TLazyTreeCore* t;
      // Redraw comes back on even when OnChange raised.
      ~Finish() {
        t->host_->SetRedraw(false);
        if (t->host_->HandleAllocated()) t->host_->Invalidate();
      }
    };
    {
      Finish finish{this};
      try {
        // Changes noted inside the bracket are delivered now, one event of each kind with the last
        // node recorded, structure before selection.
        if (HasState(tsStructureChangePending)) DoStructureChange(lastStructureChangeNode_, lastStructureChangeReason_);
        if (HasState(tsChangePending)) DoChange(lastChangedNode_);
      } catch (...) {
        // The sort is owed even when a handler throws, so it runs before the exception goes on.
        if (AutoSortActive()) SortTree(host_->SortColumn(), host_->SortDirection(), true);
        throw;
      }
      if (AutoSortActive()) SortTree(host_->SortColumn(), host_->SortDirection(), true);
    }
  }
  if (updateCount_ == 0) {
    DoUpdating(usEnd);
    EnsureNodeSelected();
  } else {
    DoUpdating(usUpdate);
  }
}

void TLazyTreeCore::NoteChange(bool structureChange, PLazyNode node, TChangeReason reason) {
  if (structureChange) {
    if (HasState(tsStructureChangePending))
      host_->KillTreeTimer(StructureChangeTimer);
    else
      DoStateChange({tsStructureChangePending});
    lastStructureChangeNode_ = node;
    // The first reason since the last event is kept; a second one, even an equal one, turns it
    // into crAccumulated.
    if (lastStructureChangeReason_ == crIgnore)
      lastStructureChangeReason_ = reason;
    else if (reason != crIgnore)
      lastStructureChangeReason_ = crAccumulated;
  } else {
    if (HasState(tsChangePending))
      host_->KillTreeTimer(ChangeTimer);
    else
      DoStateChange({tsChangePending});
    lastChangedNode_ = node;
  }
}

// Inside a bracket the change is only noted and waits for EndUpdate. Otherwise it fires at once if
// there is no delay, no window handle or tsSynchMode is set; else the timer starts afresh, so
// quick successive changes end in one event.
void TLazyTreeCore::Change(PLazyNode node) {
  NoteChange(false, node, crIgnore);
  if (updateCount_ > 0) return;
  if (changeDelay_ == 0 || !host_->HandleAllocated() || HasState(tsSynchMode))
    DoChange(node);
  else
    host_->SetTreeTimer(ChangeTimer, changeDelay_);
}

void TLazyTreeCore::StructureChange(PLazyNode node, TChangeReason reason) {
  NoteChange(true, node, reason);
  if (updateCount_ > 0) return;
  if (changeDelay_ == 0 || !host_->HandleAllocated() || HasState(tsSynchMode))
    DoStructureChange(node, reason);
  else
    host_->SetTreeTimer(StructureChangeTimer, changeDelay_);
}

void TLazyTreeCore::DoChange(PLazyNode node) {
  host_->KillTreeTimer(ChangeTimer);
  if (OnChange) OnChange(this, node);
  DoStateChange({}, {tsChangePending});
  lastChangedNode_ = nullptr;
}

void TLazyTreeCore::DoStructureChange(PLazyNode node, TChangeReason reason) {
  host_->KillTreeTimer(StructureChangeTimer);
  if (OnStructureChange) OnStructureChange(this, node, reason);
  DoStateChange({}, {tsStructureChangePending});
  lastStructureChangeNode_ = nullptr;
  // NoteChange reads crIgnore as "no reason held yet", so the next reason starts a new record.
  lastStructureChangeReason_ = crIgnore;
}

void TLazyTreeCore::TimerFired(int id) {
  // A timer brings only its id; the node and reason come from what NoteChange stored.
  if (id == ChangeTimer)
    DoChange(lastChangedNode_);
  else if (id == StructureChangeTimer)
    DoStructureChange(lastStructureChangeNode_, lastStructureChangeReason_);
  else if (id == SearchTimer)
    EndIncrementalSearch();
}

void TLazyTreeCore::WindowDestroyed() {
  host_->KillTreeTimer(ChangeTimer);
  host_->KillTreeTimer(StructureChangeTimer);
  // Its timer goes with the window: a search left running would never end.
  EndIncrementalSearch();
}

void TLazyTreeCore::DoStartOperation(TLTOperationKind kind) {
  if (OnStartOperation) OnStartOperation(this, kind);
}

void TLazyTreeCore::DoEndOperation(TLTOperationKind kind) {
  if (OnEndOperation) OnEndOperation(this, kind);
}

void TLazyTreeCore::StartOperation(TLTOperationKind kind) {
  ++operationCount_;
  DoStartOperation(kind);
  // Only the outermost operation clears the flag, so a nested start keeps a cancellation already
  // requested.
  if (operationCount_ == 1) operationCanceled_ = false;
}

// The count drops before the event, so a handler for the outermost operation finds it at 0.
void TLazyTreeCore::EndOperation(TLTOperationKind kind) {
  LT_ASSERT(operationCount_ > 0, L"EndOperation must not be called when no operation in progress.");
  --operationCount_;
  DoEndOperation(kind);
}
