// Check boxes, radio buttons and buttons in front of a node: the state a
// click gives, the veto and the report, tri-state boxes following their
// children and parents, and the image that shows each state.
#include "tree/LazyTrees.h"

namespace {

// Only these two types take part in the passing of states between parent and children; radio
// buttons and plain buttons are passed over.
bool IsBox(TCheckType t) { return t == ctTriStateCheckBox || t == ctCheckBox; }

}  // namespace

TCheckState TLazyTreeCore::NextCheckState(TCheckType type, TCheckState state) const {
  switch (type) {
    case ctTriStateCheckBox:
    // A mixed box becomes checked, so a click never produces the mixed state; that comes from the
    // children.
    case ctCheckBox: return state == csCheckedNormal ? csUncheckedNormal : csCheckedNormal;
    // A click cannot clear a radio button. It is cleared when a sibling gets checked, in
    // ApplyCheckState.
    case ctRadioButton: return csCheckedNormal;
    case ctButton: return csUncheckedNormal;
    default: return csMixedNormal;
  }
}

TCheckState TLazyTreeCore::PressedCheckState(TCheckState s) {
  switch (s) {
    case csUncheckedNormal:
    case csUncheckedPressed: return csUncheckedPressed;
    case csCheckedNormal:
    case csCheckedPressed: return csCheckedPressed;
    default: return csMixedPressed;
  }
}

TCheckState TLazyTreeCore::UnpressedCheckState(TCheckState s) {
  switch (s) {
    case csUncheckedNormal:
    case csUncheckedPressed: return csUncheckedNormal;
    case csCheckedNormal:
    case csCheckedPressed: return csCheckedNormal;
    default: return csMixedNormal;
  }
}

// Indexes into the strip: radio buttons take 1 to 8 and check boxes 9 to 16, unchecked group
// first, then mixed boxes 17 to 20 and buttons 21 to 24. -1 means nothing to draw.
int TLazyTreeCore::CheckImageIndexFor(TCheckType type, TCheckState state, bool enabled, bool hot) {
  if (type == ctNone) return -1;
  const bool pressed = state == csUncheckedPressed || state == csCheckedPressed || state == csMixedPressed;
  // Each group of four: normal, hot, pressed, disabled.
  auto pick = [&](int base) { return !enabled ? base + 3 : pressed ? base + 2 : hot ? base + 1 : base; };
  // Mixed is tested before the type, so it gives the same pictures whatever the type.
  if (state == csMixedNormal || state == csMixedPressed) return pick(17);
  const bool checked = state == csCheckedNormal || state == csCheckedPressed;
  switch (type) {
    case ctRadioButton: return pick(checked ? 5 : 1);
    case ctButton: return pick(21);
    default: return pick(checked ? 13 : 9);
  }
}

int TLazyTreeCore::CheckImageIndex(PLazyNode node, TCheckType type, TCheckState state, bool enabled) const {
  bool hot = false;
  // With a node, the other arguments are replaced by its own values; they count only for a null
  // node.
  if (node) {
    type = node->CheckType;
    state = node->CheckState;
    enabled = !node->States.Contains(vsDisabled) && host_->Enabled();
    hot = node == currentHotNode_;
  }
  return CheckImageIndexFor(type, state, enabled, hot);
}

// The state is passed by reference, so the handler may change it as well as refuse it, and callers
// go on with the changed value. A read-only tree refuses without asking.
bool TLazyTreeCore::DoChecking(PLazyNode node, TCheckState& newState) {
  if (MiscOptions().Contains(toReadOnly)) return false;
  bool allowed = true;
  if (OnChecking) OnChecking(this, node, newState, allowed);
  return allowed;
}

void TLazyTreeCore::DoChecked(PLazyNode node) {
  if (OnChecked) OnChecked(this, node);
  host_->NotifyAccessibleStateChange();
}

// Applies without asking, so the caller must have permission already. OnChecked fires only if the
// state was really applied.
void TLazyTreeCore::CheckClicked(PLazyNode node, TCheckState newState) {
  if (ApplyCheckState(node, newState)) DoChecked(node);
}

void TLazyTreeCore::SetCheckState(PLazyNode node, TCheckState value) {
  // An unchanged state returns before the handler is asked, which also ends the passing down of
  // states at children that already agree.
  if (!node || node == root_ || node->CheckState == value || node->States.Contains(vsDisabled)) return;
  if (DoChecking(node, value)) CheckClicked(node, value);
}

void TLazyTreeCore::SetCheckType(PLazyNode node, TCheckType value) {
  if (!node || node == root_ || node->CheckType == value) return;
  node->CheckType = value;
  InvalidateNode(node);
}

uint32_t TLazyTreeCore::CheckedCount() {
  uint32_t count = 0;
  for (PLazyNode n = GetFirstChecked(csCheckedNormal); n; n = GetNextChecked(n, csCheckedNormal)) ++count;
  return count;
}

// Passes the value down to the children, sets the node, then lets the parent follow. False means
// that nothing was applied: the node was already being changed, had the value, or its parent
// refused.
bool TLazyTreeCore::ApplyCheckState(PLazyNode node, TCheckState value) {
  // The flag marks a node whose change is under way. While a parent sets its children, each child
  // sees the flag on it and does not ask it back. The guard clears the flag on every way out.
  if (node->States.Contains(vsChecking)) return false;
  node->States.Include(vsChecking);
  struct TChecking {
    PLazyNode node;
    ~TChecking() { node->States.Exclude(vsChecking); }
  } checking{node};
  if (!node->States.Contains(vsInitialized))
    InitNode(node);
  else if (node->CheckState == value)
    return false;
  // Changes nest through children and parents, so a counter keeps tsCheckPropagation set from the
  // outermost call's start to its end.
  if (checkPropagationCount_++ == 0) DoStateChange({tsCheckPropagation});
  struct TPropagation {
    TLazyTreeCore* tree;
    ~TPropagation() {
      if (--tree->checkPropagationCount_ == 0) tree->DoStateChange({}, {tsCheckPropagation});
    }
  } propagation{this};

  const bool tracking = AutoOptions().Contains(toAutoTristateTracking);
  if (node->CheckType == ctTriStateCheckBox && tracking && node->ChildCount > 0 &&
      (value == csCheckedNormal || value == csUncheckedNormal)) {
    int unchecked = 0, checked = 0, mixed = 0;
    for (PLazyNode c = node->FirstChild; c; c = c->NextSibling) {
      if (!IsBox(c->CheckType)) continue;
      SetCheckState(c, value);
      // The child's state is read back and not assumed, because it may be disabled or its handler
      // may refuse. If two of three boxes follow to checked and a disabled one stays unchecked,
      // the node itself becomes mixed.
      switch (UnpressedCheckState(c->CheckState)) {
        case csUncheckedNormal: ++unchecked; break;
        case csCheckedNormal: ++checked; break;
        default: ++mixed; break;
      }
    }
    if (mixed > 0)
      value = csMixedNormal;
    else if (checked > 0)
      value = unchecked > 0 ? csMixedNormal : csCheckedNormal;
  }
  if (node->CheckType == ctRadioButton && value == csCheckedNormal) {
    // Siblings are cleared directly, without OnChecking or OnChecked. The node itself is cleared
    // too and gets its value just below.
    for (PLazyNode s = node->Parent->FirstChild; s; s = s->NextSibling)
      if (s->CheckType == ctRadioButton) s->CheckState = csUncheckedNormal;
    host_->Invalidate();
  }
  const TCheckState old = node->CheckState;
  // The value is set before the parent is asked: when the parent passes its new state down again,
  // it finds this node already matching.
  node->CheckState = value;
  PLazyNode parent = node->Parent;
  // The parent's type and states are read next, and they are only settled once it is initialised.
  if (parent != root_ && !parent->States.Contains(vsInitialized)) InitNode(parent);
  bool result = true;
  if (tracking && parent != root_ && !parent->States.Contains(vsChecking) && !parent->States.Contains(vsDisabled) &&
      IsBox(node->CheckType) && parent->CheckType == ctTriStateCheckBox) {
    result = AskParentsCheckChange(node, value);
    // A parent's veto leaves the node as it was.
    if (!result) node->CheckState = old;
  }
  InvalidateNode(node);
  return result;
}

// Works out the state the parent should have after the change. With two of three boxes checked,
// checking the third gives 3 of 3 and a checked parent; clearing one of three gives 2 of 3 and a
// mixed one.
bool TLazyTreeCore::AskParentsCheckChange(PLazyNode node, TCheckState newState) {
  PLazyNode parent = node->Parent;
  int checked = 0, total = 0;
  bool anyMixed = false;
  for (PLazyNode c = parent->FirstChild; c; c = c->NextSibling) {
    if (!IsBox(c->CheckType)) continue;
    // The state asked for stands in for the node's own, so the count does not depend on what the
    // node holds now.
    TCheckState s = c == node ? newState : c->CheckState;
    if (s == csCheckedNormal || s == csCheckedPressed) ++checked;
    if (s == csMixedNormal) anyMixed = true;
    ++total;
  }
  TCheckState state = anyMixed || (checked > 0 && checked < total) ? csMixedNormal
                      : checked == total && total > 0            ? csCheckedNormal
                                                                 : csUncheckedNormal;
  if (!DoChecking(parent, state)) return false;
  // This goes through ApplyCheckState for the parent, which in turn asks its own parent, and so on
  // upwards. It stops at a parent that already has the state.
  CheckClicked(parent, state);
  return true;
}
