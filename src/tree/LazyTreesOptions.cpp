// The option sets of a tree and what a change of each does at once.
#include "tree/LazyTrees.h"

// paint_ and misc_ start from the raw bits of their sets because their setters replace the bits
// with relaxed atomic stores; the other sets are plain values that are compared and assigned
// directly.
TCustomLazyTreeOptions::TCustomLazyTreeOptions(TLazyTreeCore* owner)
    : owner_(owner),
      paint_(TLTPaintOptions{toShowButtons, toShowDropmark, toShowRoot, toShowTreeLines, toThemeAware,
                             toUseBlendedImages}
                 .Bits()),
      auto_{toAutoDropExpand, toAutoScrollOnExpand, toAutoSort, toAutoTristateTracking, toAutoDeleteMovedNodes,
            toAutoChangeScale},
      misc_(TLTMiscOptions{toAcceptOLEDrop, toFullRepaintOnResize, toInitOnSave, toToggleOnDblClick, toWheelPanning,
                           toEditOnClick}
                .Bits()) {}

void TCustomLazyTreeOptions::SetAnimationOptions(TLTAnimationOptions value) { animation_ = value; }

void TCustomLazyTreeOptions::SetAutoOptions(TLTAutoOptions value) {
  if (value == auto_) return;
  // Adding both differences gives the options that flipped in either direction: from {A, B} to {B,
  // C} this is {C} + {A}.
  TLTAutoOptions changed = (value - auto_) + (auto_ - value);
  auto_ = value;
  TLazyTreeHost* host = owner_->Host();
  if (changed.Contains(toAutoSpanColumns) && !host->Loading() && host->HandleAllocated()) host->Invalidate();
}

void TCustomLazyTreeOptions::SetSelectionOptions(TLTSelectionOptions value) {
  if (value == selection_) return;
  // Both differences have to be taken before selection_ is overwritten, or they would come out
  // empty.
  TLTSelectionOptions toBeSet = value - selection_, toBeCleared = selection_ - value;
  selection_ = value;
  TLazyTreeHost* host = owner_->Host();
  // A flip of toMultiSelect in either direction drops the selection. The two constraints drop it
  // only when turned on, since lifting a constraint cannot make an existing selection break it.
  if ((toBeSet + toBeCleared).Contains(toMultiSelect) || toBeSet.Contains(toLevelSelectConstraint) ||
      toBeSet.Contains(toSiblingSelectConstraint))
    owner_->ClearSelection();
  if (toBeCleared.Contains(toExtendedFocus) && owner_->FocusedColumn() > 0 && host->HandleAllocated()) {
    owner_->StoreFocusedColumn(host->MainColumn());
    host->Invalidate();
  }
  // Without extended focus the focused column is the main column. This also covers a tree without
  // a window handle, which the branch above skips.
  if (!value.Contains(toExtendedFocus)) owner_->StoreFocusedColumn(host->MainColumn());
}

void TCustomLazyTreeOptions::SetMiscOptions(TLTMiscOptions value) {
  TLTMiscOptions old = MiscOptions();
  if (value == old) return;
  TLTMiscOptions toBeSet = value - old;
  // The cache walk reads toVariableNodeHeight.
  bool walkChanges = (toBeSet + (old - value)).Contains(toVariableNodeHeight);
  // The stop comes before the store, so that a walk still running does not see the option flip
  // halfway through the nodes.
  if (walkChanges) owner_->StopValidation();
  misc_.store(value.Bits(), std::memory_order_relaxed);
  if (walkChanges && owner_->UpdateCount() == 0) {
    owner_->MarkCacheStale();
    owner_->RequestCacheBuild();
  }
  TLazyTreeHost* host = owner_->Host();
  // The new bits are already stored here; what follows, the reinitialisation for variable heights
  // included, is done only for a loaded tree with a window.
  if (host->Loading() || !host->HandleAllocated()) return;
  if ((toBeSet + (old - value)).Contains(toCheckSupport)) host->Invalidate();
  host->MiscOptionsChanged(toBeSet, old - value);
  if (toBeSet.Contains(toVariableNodeHeight)) {
    owner_->BeginUpdate();
    // EndUpdate is called on both ways out, so an exception from ReinitNode does not leave the
    // update count raised.
    try {
      owner_->ReinitNode(nullptr, true);
    } catch (...) {
      owner_->EndUpdate();
      throw;
    }
    owner_->EndUpdate();
  }
}

void TCustomLazyTreeOptions::SetPaintOptions(TLTPaintOptions value) {
  TLTPaintOptions old = PaintOptions();
  if (value == old) return;
  TLTPaintOptions toBeSet = value - old, toBeCleared = old - value;
  // Turning on toFixedIndent forces toShowRoot, and the differences are corrected to match. From
  // {toShowRoot} to {toFixedIndent}, toShowRoot first counts as cleared; it is then put back into
  // value and taken out of toBeCleared, so only toFixedIndent is reported as changed.
  if (toBeSet.Contains(toFixedIndent)) {
    value.Include(toShowRoot);
    if (!old.Contains(toShowRoot)) toBeSet.Include(toShowRoot);
    toBeCleared.Exclude(toShowRoot);
  }
  TLTPaintOptions changed = toBeSet + toBeCleared;
  TLazyTreeHost* host = owner_->Host();
  // Both change what the cache walk sees.
  bool walkChanges = changed.Contains(toShowFilteredNodes) || changed.Contains(toChildrenAbove);
  if (walkChanges) owner_->StopValidation();
  // A flip of toShowFilteredNodes also corrects the visible count and the total heights, inside an
  // update block if there is a window. While loading, only the bits are stored.
  if (changed.Contains(toShowFilteredNodes) && !host->Loading()) {
    bool windowed = host->HandleAllocated();
    if (windowed) owner_->BeginUpdate();
    try {
      paint_.store(value.Bits(), std::memory_order_relaxed);
      owner_->ShowFilteredNodesChanged(value.Contains(toShowFilteredNodes));
    } catch (...) {
      if (windowed) owner_->EndUpdate();
      throw;
    }
    if (windowed) owner_->EndUpdate();
  } else {
    paint_.store(value.Bits(), std::memory_order_relaxed);
  }
  if (changed.Contains(toChildrenAbove) || changed.Contains(toShowFilteredNodes)) {
    owner_->MarkCacheStale();
    // Inside an update the cache is marked stale but no build is requested from here.
    if (owner_->UpdateCount() == 0) owner_->RequestCacheBuild();
  }
  if (!host->HandleAllocated()) return;
  host->PaintOptionsChanged(toBeSet, toBeCleared);
  if (!host->Loading()) host->Invalidate();
}

void TCustomLazyTreeOptions::AssignTo(TCustomLazyTreeOptions& dest) const {
  // Going through the setters makes dest's own tree react to each change, while sets that dest
  // already has return early.
  dest.SetPaintOptions(PaintOptions());
  dest.SetAnimationOptions(AnimationOptions());
  dest.SetAutoOptions(AutoOptions());
  dest.SetSelectionOptions(SelectionOptions());
  dest.SetMiscOptions(MiscOptions());
}

TCustomStringTreeOptions::TCustomStringTreeOptions(TLazyTreeCore* owner)
    : TCustomLazyTreeOptions(owner), string_{toSaveCaptions, toAutoAcceptEditChange} {}

void TCustomStringTreeOptions::SetStringOptions(TLTStringOptions value) {
  if (value == string_) return;
  TLTStringOptions changed = (value - string_) + (string_ - value);
  string_ = value;
  TLazyTreeHost* host = owner_->Host();
  if (changed.Contains(toShowStaticText) && !host->Loading() && host->HandleAllocated()) host->Invalidate();
}

void TCustomStringTreeOptions::AssignTo(TCustomLazyTreeOptions& dest) const {
  // A dest without string options skips this step and still receives the common sets below.
  if (auto* d = dynamic_cast<TCustomStringTreeOptions*>(&dest)) d->SetStringOptions(StringOptions());
  TCustomLazyTreeOptions::AssignTo(dest);
}

// ---------------------------------------------------------------------------

uint32_t TLazyTreeCore::ShowFilteredNodesChanged(bool showNow) {
  uint32_t changedNodes = 0;
  for (PLazyNode n = GetFirstNoInit(); n; n = GetNextNoInit(n)) {
    if (!n->States.Contains(vsFiltered)) continue;
    // Counts every filtered node, also one that is not fully visible and so leaves visibleCount_
    // alone.
    ++changedNodes;
    // Heights are taken as they were before the option changed.
    if (GetFullyVisible(n)) {
      if (showNow)
        ++visibleCount_;
      else
        --visibleCount_;
    }
    // The cast comes before the minus, so a height of 18 is taken off as -18 even if the field is
    // unsigned.
    AddToTotalHeight(n, showNow ? n->NodeHeight : -static_cast<int64_t>(n->NodeHeight), true);
  }
  return changedNodes;
}
