// Typing to find a node: the typed text lives until the search timer runs
// out; each character searches the nodes of the configured kind (all,
// initialised only, visible only) from the configured start in the
// configured direction, wrapping around once.
#include "tree/LazyTrees.h"

void TLazyTreeCore::SetIncrementalSearch(TLTIncrementalSearch value) {
  if (incrementalSearch_ == value) return;
  incrementalSearch_ = value;
  if (value == isNone) EndIncrementalSearch();
}

void TLazyTreeCore::EndIncrementalSearch() {
  host_->KillTreeTimer(SearchTimer);
  if (HasState(tsIncrementalSearching)) DoStateChange({}, {tsIncrementalSearching});
  searchBuffer_.clear();
  lastSearchNode_ = nullptr;
}

void TLazyTreeCore::IncrementalSearchKey(wchar_t charCode) {
  host_->KillTreeTimer(SearchTimer);
  const TLTIncrementalSearch mode = incrementalSearch_;
  if (mode == isNone) return;
  // Whatever happens below, the typed text lives on for another timeout.
  struct TRestart {
    TLazyTreeCore& tree;
    ~TRestart() { tree.host_->SetTreeTimer(SearchTimer, tree.IncrementalSearchTimeout); }
  } restart{*this};
  if (charCode == 0) return;
  if (!HasState(tsIncrementalSearching)) DoStateChange({tsIncrementalSearching});
  const bool backspace = charCode == 8;
  if (backspace && searchBuffer_.empty()) return;

  PLazyNode start = IncrementalSearchStart == ssLastHit       ? lastSearchNode_
                    : IncrementalSearchStart == ssFocusedNode ? focusedNode_
                                                              : nullptr;
  if (start && mode == isInitializedOnly && !start->States.Contains(vsInitialized)) start = nullptr;
  if (start && mode == isVisibleOnly && (!GetFullyVisible(start) || GetEffectivelyFiltered(start))) start = nullptr;
  // Backspace looks back the way the search came.
  const bool forward = (IncrementalSearchDirection == sdForward) != backspace;
  // The same letter typed again steps to the next node with that letter,
  // unless the start node takes the doubled letter (a word being typed).
  bool sameLetter = searchBuffer_.size() == 1 && searchBuffer_[0] == charCode && !backspace;
  if (sameLetter && start && DoIncrementalSearch(start, searchBuffer_ + charCode) == 0) sameLetter = false;

  auto step = [&](PLazyNode n) -> PLazyNode {
    switch (mode) {
      case isInitializedOnly:
        return forward ? GetNextNoInit(n) : GetPreviousNoInit(n);
      case isVisibleOnly:
        return forward ? GetNextVisible(n, true) : GetPreviousVisible(n, true);
      default:
        return forward ? GetNext(n) : GetPrevious(n);
    }
  };
  auto wrap = [&]() -> PLazyNode {
    switch (mode) {
      case isInitializedOnly:
        return forward ? GetFirstNoInit() : GetLastNoInit();
      case isVisibleOnly:
        return forward ? GetFirstVisible(nullptr, true) : GetLastVisible(nullptr, true);
      default:
        return forward ? GetFirst() : GetLast();
    }
  };
  PLazyNode node = start;
  bool moved = false;
  if (searchBuffer_.empty() || !start || sameLetter || backspace) {
    node = start ? step(start) : nullptr;
    if (!node) node = wrap();
    moved = true;
  }
  if (!node) return;
  String text;
  if (sameLetter) {
    text = searchBuffer_;
  } else if (backspace) {
    searchBuffer_.pop_back();
    text = searchBuffer_;
  } else {
    text = searchBuffer_ + charCode;
  }
  PLazyNode hit = nullptr;
  // Once round: a walk that came back to the start does not test it again.
  if (!(moved && node == start)) {
    do {
      if (DoIncrementalSearch(node, text) == 0) {
        hit = node;
        break;
      }
      node = step(node);
      if (!node && start) node = wrap();
    } while (node && node != start);
  }
  if (hit) {
    ClearSelection();
    searchBuffer_ = text;
    lastSearchNode_ = hit;
    SetFocusedNode(hit);
    SetSelected(hit, true);
  } else if (!node || DoIncrementalSearch(node, text) != 0) {
    host_->Beep();
  }
}
