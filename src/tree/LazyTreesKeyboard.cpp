// The tree's keys: the application's veto first (OnKeyAction), then the
// navigation keys (rows, pages, levels, columns; Shift extends the
// selection, Ctrl scrolls) with the selection steps that follow every one
// of them, and the other keys (check boxes with Space, expanding and
// collapsing, fitting and restoring columns, the menu, help and edit keys,
// Ctrl+A), whatever is left going to the incremental search.
#include "tree/LazyTreesWindow.h"

#include <algorithm>

#include "gui/Forms.h"

namespace {
// The main keyboard's "*", "+", "-" and "/" act as the numeric pad's.
WORD PadSignKey(WORD key) {
  BYTE state[256];
  if (!GetKeyboardState(state)) return key;
  state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_RCONTROL] = 0;
  WORD ch = 0;
  if (ToAscii(key, MapVirtualKeyW(key, MAPVK_VK_TO_VSC), state, &ch, 0) != 1) return key;
  switch (ch & 0xFF) {
    case '*': return VK_MULTIPLY;
    case '+': return VK_ADD;
    case '-': return VK_SUBTRACT;
    case '/': return VK_DIVIDE;
  }
  return key;
}

bool IsNavigationKey(WORD key) {
  switch (key) {
    case VK_BACK:
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      return true;
  }
  return false;
}
}  // namespace

bool TBaseLazyTree::DoKeyAction(WORD& charCode, TShiftState& shift) {
  bool doDefault = true;
  if (OnKeyAction) OnKeyAction(this, charCode, shift, doDefault);
  return doDefault;
}

void TBaseLazyTree::FocusNodeAndColumn(PLazyNode node, TColumnIndex column) {
  core_->FocusNodeAndColumn(node, column);
}

TColumnIndex TBaseLazyTree::NextFocusableColumn(PLazyNode node, TColumnIndex from, bool forward) {
  TLazyTreeColumns& columns = Header().Columns();
  TColumnIndex c = from;
  for (;;) {
    if (c < 0) c = forward ? columns.GetFirstVisibleColumn() : columns.GetLastVisibleColumn();
    else c = forward ? columns.GetNextVisibleColumn(c) : columns.GetPreviousVisibleColumn(c);
    if (c < 0) return ColumnInvalid;
    if (core_->DoFocusChanging(core_->FocusedNode(), node, core_->FocusedColumn(), c)) return c;
  }
}

void TBaseLazyTree::GoToIncrementalSearch() { core_->DoStateChange({tsIncrementalSearchPending}); }

void TBaseLazyTree::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (key == 0) return;
  shift &= ssShift | ssCtrl | ssAlt;
  // The application sees the key first and may change it.
  if (!DoKeyAction(key, shift)) {
    key = 0;
    return;
  }
  // Only this key's character may go to the search (a key without one,
  // such as Delete, must not hand the search the next key's).
  core_->DoStateChange({}, {tsIncrementalSearchPending});
  // Any key but Space lets go of a check box Space pressed.
  if (core_->HasState(tsKeyCheckPending) && key != VK_SPACE) {
    core_->DoStateChange({}, {tsKeyCheckPending});
    if (PLazyNode node = core_->CheckNode()) {
      node->CheckState = TLazyTreeCore::UnpressedCheckState(node->CheckState);
      InvalidateNode(node);
      core_->SetCheckNode(nullptr);
    }
  }
  if (IsNavigationKey(key)) {
    if (core_->RootNodeCount() > 0 && NavigationKey(key, shift)) key = 0;
    return;
  }
  if (OtherKey(key, shift)) key = 0;
}

// A navigation key and what the tree was when it came: its steps read it.
struct TBaseLazyTree::TNavigation {
  WORD Key;
  TShiftState Shift;
  bool Ctrl, WithShift, Alt;
  bool MultiSelect;  // Shift extends a multi-selection
  bool RangeKey;     // the selection runs from the old focus to the new
  PLazyNode LastFocused, Focused;
  void Focus(TLazyTreeCore& tree, PLazyNode node) const {
    if (node) tree.SetFocusedNode(node);
  }
};

bool TBaseLazyTree::NavigationKey(WORD key, TShiftState shift) {
  TLazyTreeCore& tree = *core_;
  TNavigation n{};
  n.Key = key;
  n.Shift = shift;
  n.Ctrl = (shift & ssCtrl) != 0;
  n.WithShift = (shift & ssShift) != 0;
  n.Alt = (shift & ssAlt) != 0;
  n.MultiSelect = n.WithShift && tree.SelectionOptions().Contains(toMultiSelect) && !IsEditing();
  n.RangeKey = (key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME) && n.MultiSelect;
  const bool repaintAll = n.RangeKey || tree.SelectedCount() > 1;
  const bool clearFirst = shift == 0 || (tree.MiscOptions().Contains(toGridExtensions) && !n.WithShift) ||
                          !tree.SelectionOptions().Contains(toMultiSelect) || key == VK_BACK || key == VK_TAB;
  n.LastFocused = tree.FocusedNode();
  if (!n.LastFocused && shift != 0) n.LastFocused = tree.GetFirstVisible();
  tree.EnsureRangeAnchor();
  n.Focused = tree.FocusedNode();
  bool done = false;  // the key ends here, without the selection steps
  switch (key) {
    case VK_BACK:
      if (tree.HasState(tsIncrementalSearching)) {
        GoToIncrementalSearch();
        return true;
      }
      if (n.Focused && n.Focused->Parent != tree.RootNode()) n.Focus(tree, n.Focused->Parent);
      break;
    case VK_TAB: NavigateTab(n); break;
    case VK_PRIOR:
    case VK_NEXT: NavigatePage(n); break;
    case VK_HOME:
    case VK_END: done = NavigateHomeEnd(n); break;
    case VK_LEFT:
    case VK_RIGHT: NavigateLeftRight(n); break;
    case VK_UP:
    case VK_DOWN: done = NavigateUpDown(n); break;
  }
  if (done) return true;
  // What follows every navigation key: the selection follows the focus.
  PLazyNode now = tree.FocusedNode();
  bool reselect = false;
  if (clearFirst && !(now == n.LastFocused && tree.SelectedCount() == 1)) {
    tree.ClearSelection();
    reselect = true;
  }
  if (shift == 0 && now) {
    tree.rangeAnchor_ = now;
    tree.lastSelectionLevel_ = static_cast<int32_t>(tree.GetNodeLevel(now));
  }
  if (now) {
    if (n.RangeKey && n.LastFocused) tree.ToggleRangeSelection(n.LastFocused, now);
    if (now != n.LastFocused || reselect) tree.AddToSelection(now);
  }
  if (repaintAll) Invalidate();
  return true;
}

void TBaseLazyTree::NavigateTab(const TNavigation& n) {
  TLazyTreeCore& tree = *core_;
  // Without cells to walk the focus stays, but the selection steps below
  // still narrow a multi-selection to the focused node.
  if (!tree.SelectionOptions().Contains(toExtendedFocus) || Header().Columns().GetFirstVisibleColumn() < 0) return;
  const bool forward = !n.WithShift;
  PLazyNode node = n.Focused ? n.Focused : tree.GetFirstVisible();
  TColumnIndex column = n.Focused ? tree.FocusedColumn() : ColumnNone;
  // Past the last column the walk goes on in the next row.
  while (node) {
    const TColumnIndex next = NextFocusableColumn(node, column, forward);
    if (next >= 0) {
      FocusNodeAndColumn(node, next);
      return;
    }
    node = forward ? tree.GetNextVisible(node) : tree.GetPreviousVisible(node);
    column = ColumnNone;
  }
}

void TBaseLazyTree::NavigatePage(const TNavigation& n) {
  TLazyTreeCore& tree = *core_;
  TLazyTreeColumns& columns = Header().Columns();
  const bool back = n.Key == VK_PRIOR;
  if (n.Ctrl && n.WithShift) {
    SetOffsetX(OffsetX() + (back ? clientWidth_ : -clientWidth_));
  } else if (n.WithShift && n.Alt) {
    TColumnIndex column = tree.FocusedColumn();
    if (!columns.IsValidColumn(column) || !columns[column].Visible()) {
      column = columns.GetFirstVisibleColumn();
    } else {
      // A page: the columns walked over stay narrower than the client
      // area beside the fixed columns.
      const int fixed = columns.GetVisibleFixedWidth();
      int walked = 0;
      for (;;) {
        const TColumnIndex next = back ? columns.GetPreviousVisibleColumn(column) : columns.GetNextVisibleColumn(column);
        if (next < 0 || columns[next].Fixed() || walked + columns[next].Width() + fixed >= clientWidth_) break;
        walked += columns[next].Width();
        column = next;
      }
    }
    if (column >= 0 && column != tree.FocusedColumn()) {
      if (n.Focused) FocusNodeAndColumn(n.Focused, column);
      else tree.SetFocusedColumn(column);
    }
  } else if (n.Ctrl) {
    SetOffsetY(OffsetY() + (back ? clientHeight_ : -clientHeight_));
  } else {
    n.Focus(tree, back ? PageUpTarget(n.Focused) : PageDownTarget(n.Focused));
  }
}

bool TBaseLazyTree::NavigateHomeEnd(const TNavigation& n) {
  TLazyTreeCore& tree = *core_;
  TLazyTreeColumns& columns = Header().Columns();
  const bool rightToLeft = TreeUseRightToLeftAlignment();
  const bool toStart = (n.Key == VK_HOME) != rightToLeft;
  PLazyNode target = toStart ? tree.GetFirstVisible() : tree.GetLastVisible();
  TColumnIndex column = ColumnNone;
  if (columns.GetFirstVisibleColumn() >= 0) {
    column = toStart ? columns.GetFirstVisibleColumn() : columns.GetLastVisibleColumn();
    while (column >= 0 && !tree.DoFocusChanging(n.Focused, n.Focused, tree.FocusedColumn(), column))
      column = toStart ? columns.GetNextVisibleColumn(column) : columns.GetPreviousVisibleColumn(column);
    if (column < 0) return true;  // no column takes the focus
  }
  const bool grid = tree.MiscOptions().Contains(toGridExtensions);
  if (n.Shift != ssCtrl || grid) {
    if (!grid || n.Ctrl) n.Focus(tree, target);
    if (grid && !tree.SelectionOptions().Contains(toFullRowSelect)) tree.SetFocusedColumn(column);
  } else {
    // Ctrl alone scrolls to that end, leaving the focus where it is.
    if (target)
      ScrollIntoView(target, tree.SelectionOptions().Contains(toCenterScrollIntoView),
                     !tree.AutoOptions().Contains(toDisableAutoscrollOnFocus));
    SetOffsetX(n.Key == VK_HOME ? (rightToLeft ? -2147483647 : 0) : -2147483647);
  }
  return false;
}

void TBaseLazyTree::NavigateLeftRight(TNavigation& n) {
  TLazyTreeCore& tree = *core_;
  const bool left = n.Key == VK_LEFT;
  PLazyNode focused = n.Focused;
  if (n.Ctrl) {
    const int sign = TreeUseRightToLeftAlignment() ? -1 : 1;
    const int64_t step = static_cast<int64_t>(sign) * Header().Columns().GetScrollWidth();
    SetOffsetX(OffsetX() + (left ? step : -step));
    return;
  }
  if (tree.SelectionOptions().Contains(toExtendedFocus) && tree.MiscOptions().Contains(toGridExtensions)) {
    PLazyNode node = focused ? focused : tree.GetFirstVisible();
    const TColumnIndex next = NextFocusableColumn(node, focused ? tree.FocusedColumn() : ColumnNone, !left);
    if (next >= 0) FocusNodeAndColumn(node, next);
    return;
  }
  if (!focused) {
    n.Focus(tree, tree.GetFirstVisible());
  } else if (left) {
    // Collapse first, then leave for the parent.
    if (n.Shift == 0 && tree.GetExpanded(focused) && tree.HasChildren(focused)) {
      tree.ToggleNode(focused);
    } else if (focused->Parent != tree.RootNode()) {
      PLazyNode parent = focused->Parent;
      if (n.MultiSelect && focused->Index > 0) n.RangeKey = true;
      if (n.MultiSelect && parent && tree.RangeAnchor() && tree.CompareNodeOrder(parent, tree.RangeAnchor(), true) > 0)
        tree.RemoveFromSelection(focused);
      n.Focus(tree, parent);
    }
  } else {
    // Expand first, then enter the first child.
    if (n.Shift == 0 && !tree.GetExpanded(focused) && tree.HasChildren(focused)) {
      tree.ToggleNode(focused);
    } else if (PLazyNode child = tree.GetFirstVisibleChild(focused)) {
      if (n.MultiSelect && tree.RangeAnchor() && tree.CompareNodeOrder(child, tree.RangeAnchor(), true) < 0)
        tree.RemoveFromSelection(focused);
      n.Focus(tree, child);
    }
  }
}

bool TBaseLazyTree::NavigateUpDown(const TNavigation& n) {
  TLazyTreeCore& tree = *core_;
  const bool up = n.Key == VK_UP;
  PLazyNode focused = n.Focused;
  if (n.Ctrl) {
    const int64_t step = tree.DefaultNodeHeight();
    SetOffsetY(OffsetY() + (up ? step : -step));
    return false;
  }
  PLazyNode target = focused ? (up ? tree.GetPreviousVisible(focused) : tree.GetNextVisible(focused))
                             : (up ? tree.GetLastVisible() : tree.GetFirstVisible());
  if (!target) {
    if (focused) InvalidateNode(focused);
    return false;
  }
  if (!EndEditNode()) return true;
  if (focused) {
    const int order =
        n.LastFocused && tree.RangeAnchor() ? tree.CompareNodeOrder(n.LastFocused, tree.RangeAnchor(), true) : 0;
    if (!n.MultiSelect || (up ? order > 0 : order < 0)) tree.RemoveFromSelection(focused);
  }
  if (Header().UseColumns() && !Header().Columns().IsValidColumn(tree.FocusedColumn()))
    tree.StoreFocusedColumn(MainColumn());
  n.Focus(tree, target);
  return false;
}

bool TBaseLazyTree::OtherKey(WORD& key, TShiftState shift) {
  TLazyTreeCore& tree = *core_;
  key = PadSignKey(key);
  const bool ctrl = (shift & ssCtrl) != 0, alt = (shift & ssAlt) != 0, withShift = (shift & ssShift) != 0;
  const bool searching = tree.HasState(tsIncrementalSearching);
  PLazyNode focused = tree.FocusedNode();
  const bool reversed = tree.MiscOptions().Contains(toReverseFullExpandHotKey);
  switch (key) {
    case VK_ESCAPE:
      if (IsMouseSelecting()) {
        CancelMouseSelection();
        return true;
      }
      if (IsEditing()) {
        CancelEditNode();
        return true;
      }
      return false;
    case VK_SPACE: {
      if (tree.MiscOptions().Contains(toCheckSupport) && focused && focused->CheckType != ctNone &&
          !tree.TreeStates().Intersects({tsKeyCheckPending, tsMouseCheckPending}) &&
          !focused->States.Contains(vsDisabled)) {
        // The change itself waits for the key's release.
        TCheckState next = tree.NextCheckState(focused->CheckType, focused->CheckState);
        if (tree.CheckingAllowed(focused, next)) {
          tree.DoStateChange({tsKeyCheckPending});
          tree.SetCheckNode(focused);
          tree.PendingCheckState = next;
          focused->CheckState = TLazyTreeCore::PressedCheckState(focused->CheckState);
          InvalidateNode(focused);
        }
        return true;
      }
      GoToIncrementalSearch();
      return false;
    }
    case 'A':
    case 0x61:
      if (ctrl) {
        tree.SelectAll(true);
        return true;
      }
      GoToIncrementalSearch();
      return false;
    case VK_APPS: {
      // A node menu shown before is not this one.
      tree.DoStateChange({}, {tsPopupMenuShown});
      if (!focused) {
        ShowNodePopupMenu(nullptr, tree.FocusedColumn(), {-1, -1});
        ContextMenuFromKey();
        return true;
      }
      // The middle of the focused cell's content, in its row's middle.
      const TColumnIndex column = tree.FocusedColumn();
      const TTreeRect text = tree.GetDisplayRect(focused, column, true);
      int64_t width = tree.DoGetNodeWidth(focused, column);
      width = std::min<int64_t>(width, Header().UseColumns() && Header().Columns().IsValidColumn(column)
                                           ? Header().Columns()[column].Width()
                                           : clientWidth_);
      const TTreeRect row = tree.GetDisplayRect(focused, ColumnNone, false);
      ShowNodePopupMenu(focused, column,
                        {static_cast<LONG>(text.Left + width / 2), static_cast<LONG>((row.Top + row.Bottom) / 2)});
      ContextMenuFromKey();
      return true;
    }
    case VK_MULTIPLY:
      if (searching) {
        GoToIncrementalSearch();
        return false;
      }
      if (focused) tree.FullExpand(focused);
      return true;
    case VK_ADD:
    case VK_SUBTRACT: {
      if (searching) {
        GoToIncrementalSearch();
        return false;
      }
      const bool add = key == VK_ADD;
      if (ctrl) {
        if (!reversed && withShift) {
          if (add) tree.FullExpand(nullptr);
          else tree.FullCollapse(nullptr);
        } else if (add) {
          AutoFitColumns(true, smaUseColumnOption, ColumnNone, ColumnNone);
        } else {
          Header().RestoreColumns();
        }
      } else if (focused && tree.HasChildren(focused) && tree.GetExpanded(focused) != add) {
        tree.ToggleNode(focused);
      }
      return true;
    }
    case VK_DIVIDE:
      if (searching) {
        GoToIncrementalSearch();
        return false;
      }
      if (focused) tree.FullCollapse(focused);
      return true;
    case VK_F1:
      return HandleHelpKey(key);
    case VK_F2:
      if (shift != 0 || !focused || !CanEdit(focused, tree.FocusedColumn())) return false;
      editColumn_ = tree.FocusedColumn();
      DoEdit();
      return true;
    default:
      // Alt or Ctrl alone make shortcuts; both together type characters.
      if (ctrl != alt || key < 32) return false;
      GoToIncrementalSearch();
      return false;
  }
}

void TBaseLazyTree::KeyUp(WORD& key, TShiftState shift) {
  TCustomControl::KeyUp(key, shift);
  if (key == VK_TAB) {
    core_->EnsureNodeFocused();
  } else if (key == VK_SPACE && core_->HasState(tsKeyCheckPending)) {
    core_->DoStateChange({}, {tsKeyCheckPending});
    PLazyNode node = core_->CheckNode();
    core_->SetCheckNode(nullptr);
    if (node) {
      if (node == core_->FocusedNode()) core_->CheckClicked(node, core_->PendingCheckState);
      // A vetoed change must not leave the pressed look either.
      node->CheckState = TLazyTreeCore::UnpressedCheckState(node->CheckState);
      InvalidateNode(node);
    }
  }
}

void TBaseLazyTree::KeyPress(wchar_t& key) {
  // The character of a key that went to the search is typed text.
  if (core_->HasState(tsIncrementalSearchPending)) {
    core_->IncrementalSearchKey(key);
    core_->DoStateChange({}, {tsIncrementalSearchPending});
  }
  TCustomControl::KeyPress(key);
}
