// The tree window's focus keys beyond the row walks: Backspace to the
// parent, Tab and the grid's Left and Right between columns, the menu key,
// and the node popup menus the right button and the menu key show.
#include "tree/LazyTreesWindow.h"

#include "gui/PopupMenus.h"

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

void TBaseLazyTree::FocusNodeAndColumn(PLazyNode node, TColumnIndex column) {
  const bool sameNode = node == core_->FocusedNode();
  core_->SetFocusedColumn(column);
  if (!sameNode) {
    FocusAndSelect(node, 0, false);
  } else {
    InvalidateNode(node);
    core_->DoFocusChange(node, column);
  }
}

bool TBaseLazyTree::HandleFocusKey(WORD key, TShiftState shift) {
  TLazyTreeCore& tree = *core_;
  PLazyNode focused = tree.FocusedNode();
  const bool ctrl = (shift & ssCtrl) != 0;
  switch (key) {
    case VK_APPS: {
      // A node menu shown before is not this one.
      core_->DoStateChange({}, {tsPopupMenuShown});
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
    case VK_BACK:
      if (tree.RootNodeCount() == 0) return false;
      // During a search the character edits the search instead.
      if (tree.HasState(tsIncrementalSearching)) {
        tree.DoStateChange({tsIncrementalSearchPending});
        return true;
      }
      if (focused && focused->Parent != tree.RootNode()) FocusAndSelect(focused->Parent, 0, false);
      return true;
    case VK_TAB: {
      if (tree.RootNodeCount() == 0 || !tree.SelectionOptions().Contains(toExtendedFocus) ||
          Header().Columns().GetFirstVisibleColumn() < 0)
        return false;
      const bool forward = !(shift & ssShift);
      PLazyNode node = focused ? focused : tree.GetFirstVisible();
      TColumnIndex column = focused ? tree.FocusedColumn() : ColumnNone;
      // Past the last column the walk goes on in the next row.
      while (node) {
        const TColumnIndex next = NextFocusableColumn(node, column, forward);
        if (next >= 0) {
          FocusNodeAndColumn(node, next);
          return true;
        }
        node = forward ? tree.GetNextVisible(node) : tree.GetPreviousVisible(node);
        column = ColumnNone;
      }
      return true;
    }
    case VK_LEFT:
    case VK_RIGHT: {
      if (ctrl || tree.RootNodeCount() == 0 || !tree.SelectionOptions().Contains(toExtendedFocus) ||
          !tree.MiscOptions().Contains(toGridExtensions))
        return false;
      PLazyNode node = focused ? focused : tree.GetFirstVisible();
      const TColumnIndex next = NextFocusableColumn(node, focused ? tree.FocusedColumn() : ColumnNone,
                                                    key == VK_RIGHT);
      if (next >= 0) FocusNodeAndColumn(node, next);
      return true;
    }
  }
  return false;
}

TCustomPopupMenu* TBaseLazyTree::DoGetPopupMenu(PLazyNode node, TColumnIndex column, POINT position) {
  if (!OnGetPopupMenu) return nullptr;
  TCustomPopupMenu* menu = nullptr;
  if (!node) {
    bool askParent = true;
    OnGetPopupMenu(this, nullptr, ColumnNone, position, askParent, menu);
    return menu;
  }
  // A node without a menu of its own may take its parent's.
  bool askParent = true;
  for (PLazyNode n = node; n && n != core_->RootNode() && !menu && askParent; n = n->Parent)
    OnGetPopupMenu(this, n, column, position, askParent, menu);
  return menu;
}

void TBaseLazyTree::ShowNodePopupMenu(PLazyNode node, TColumnIndex column, POINT position) {
  TCustomPopupMenu* menu = DoGetPopupMenu(node, column, position);
  if (!menu) return;
  core_->DoStateChange({tsPopupMenuShown});
  KillTreeTimer(2);
  menu->PopupComponent = this;
  POINT screen = position;
  ::ClientToScreen(handle_, &screen);
  menu->Popup(screen.x, screen.y);
}

bool TBaseLazyTree::NodeHasPopupMenu(PLazyNode node, TColumnIndex column, POINT position) {
  return PopupMenu() || DoGetPopupMenu(node, column, position);
}

bool TBaseLazyTree::HandlePopupMenuMessage(TMessage& m) {
  // The right button's release shows the node's menu (LazyTreesWindowMouse.cpp).
  if (m.Msg == WM_CONTEXTMENU) {
    // A menu request ends what a click left pending: an edit, a drag, a
    // selection to clear.
    if (core_->HasState(tsEditPending)) KillTreeTimer(2);
    core_->DoStateChange({}, {tsClearPending, tsEditPending, tsOLEDragPending, tsVCLDragPending});
  }
  if (m.Msg == WM_CONTEXTMENU && core_->HasState(tsPopupMenuShown)) {
    // The node's menu was shown for this click already; the next request
    // is a new one.
    core_->DoStateChange({}, {tsPopupMenuShown});
    m.Result = 0;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Home and End by column, and Shift+Alt pages by column.

bool TBaseLazyTree::HandleColumnKey(WORD key, TShiftState shift) {
  TLazyTreeCore& tree = *core_;
  if (tree.RootNodeCount() == 0) return false;
  TLazyTreeColumns& columns = Header().Columns();
  PLazyNode focused = tree.FocusedNode();
  const TShiftState mods = shift & (ssShift | ssAlt | ssCtrl);
  if ((key == VK_PRIOR || key == VK_NEXT) && mods == (ssShift | ssAlt)) {
    const bool left = key == VK_PRIOR;
    TColumnIndex column = tree.FocusedColumn();
    if (!columns.IsValidColumn(column) || !columns[column].Visible()) {
      column = columns.GetFirstVisibleColumn();
    } else {
      // A page: the columns walked over stay narrower than the client area
      // beside the fixed columns.
      const int fixed = columns.GetVisibleFixedWidth();
      int walked = 0;
      for (;;) {
        const TColumnIndex next = left ? columns.GetPreviousVisibleColumn(column) : columns.GetNextVisibleColumn(column);
        if (next < 0 || columns[next].Fixed() || walked + columns[next].Width() + fixed >= clientWidth_) break;
        walked += columns[next].Width();
        column = next;
      }
    }
    if (column >= 0 && column != tree.FocusedColumn() &&
        tree.DoFocusChanging(focused, focused, tree.FocusedColumn(), column)) {
      if (focused) FocusNodeAndColumn(focused, column);
      else tree.SetFocusedColumn(column);
    }
    return true;
  }
  if (key != VK_HOME && key != VK_END) return false;
  const bool rightToLeft = BiDiMode() != bdLeftToRight;
  const bool toStart = (key == VK_HOME) != rightToLeft;
  PLazyNode target = toStart ? tree.GetFirstVisible() : tree.GetLastVisible();
  TColumnIndex column = ColumnNone;
  if (columns.GetFirstVisibleColumn() >= 0) {
    column = toStart ? columns.GetFirstVisibleColumn() : columns.GetLastVisibleColumn();
    while (column >= 0 && !tree.DoFocusChanging(focused, focused, tree.FocusedColumn(), column))
      column = toStart ? columns.GetNextVisibleColumn(column) : columns.GetPreviousVisibleColumn(column);
    if (column < 0) return true;  // no column takes the focus
  }
  const bool grid = tree.MiscOptions().Contains(toGridExtensions);
  if (mods != ssCtrl || grid) {
    if (!grid || (mods & ssCtrl)) {
      if (target) FocusAndSelect(target, shift, true);
    }
    if (grid && !tree.SelectionOptions().Contains(toFullRowSelect) && column != tree.FocusedColumn()) {
      PLazyNode now = tree.FocusedNode();
      if (now) FocusNodeAndColumn(now, column);
      else tree.SetFocusedColumn(column);
    }
  } else {
    // Ctrl alone scrolls to that end, leaving the focus where it is.
    if (target)
      ScrollIntoView(target, tree.SelectionOptions().Contains(toCenterScrollIntoView),
                     !tree.AutoOptions().Contains(toDisableAutoscrollOnFocus));
    SetOffsetX(key == VK_HOME ? (rightToLeft ? -2147483647 : 0) : -2147483647);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Keys whose character goes to the incremental search.

namespace {
// The main keyboard's "*", "+", "-" and "/" act as the numeric pad's.
WORD PadSignKey(WORD key) {
  BYTE state[256];
  if (!GetKeyboardState(state)) return key;
  state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_RCONTROL] = 0;
  WORD ch = 0;
  if (ToAscii(key, MapVirtualKeyW(key, MAPVK_VK_TO_VSC), state, &ch, 0) != 1) return key;
  switch (ch & 0xFF) {
    case '*':
      return VK_MULTIPLY;
    case '+':
      return VK_ADD;
    case '-':
      return VK_SUBTRACT;
    case '/':
      return VK_DIVIDE;
  }
  return key;
}
}  // namespace

bool TBaseLazyTree::HandleSearchKey(WORD& key, TShiftState shift) {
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
      return false;
  }
  key = PadSignKey(key);
  const bool ctrl = (shift & ssCtrl) != 0, alt = (shift & ssAlt) != 0;
  bool toSearch;
  switch (key) {
    case VK_ESCAPE:
    case VK_APPS:
    case VK_F1:
    case VK_F2:
      return false;
    case VK_SPACE:  // Ctrl+Space toggles the focused node's selection
    case 'A':       // Ctrl+A selects all
      toSearch = !ctrl;
      break;
    case VK_MULTIPLY:
    case VK_ADD:
    case VK_SUBTRACT:
    case VK_DIVIDE:
      // Expanding and collapsing keys, unless a search is typing them.
      toSearch = core_->HasState(tsIncrementalSearching);
      break;
    default:
      // Alt or Ctrl alone make shortcuts; both together type characters.
      toSearch = key >= 32 && ctrl == alt;
  }
  if (toSearch) core_->DoStateChange({tsIncrementalSearchPending});
  return toSearch;
}

// ---------------------------------------------------------------------------
// The application's look at a key before the tree's.

bool TBaseLazyTree::DoKeyAction(WORD& charCode, TShiftState& shift) {
  bool doDefault = true;
  if (OnKeyAction) OnKeyAction(this, charCode, shift, doDefault);
  return doDefault;
}
