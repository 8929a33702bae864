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
      if (!focused) {
        ShowNodePopupMenu(nullptr, tree.FocusedColumn(), {-1, -1});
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
      return true;
    }
    case VK_BACK:
      if (tree.RootNodeCount() == 0) return false;
      // During a search the character edits the search instead.
      if (!searchBuffer_.empty() && GetTickCount() - lastSearchTick_ <= IncrementalSearchTimeout) return true;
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
  if (m.Msg == WM_RBUTTONUP) {
    core_->DoStateChange({}, {tsPopupMenuShown});
    if (!PopupMenu() && !Header().States.Intersects({hsColumnWidthTracking, hsDragging})) {
      const POINT p{static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
      THitInfo hit;
      GetHitTestInfoAt(p.x, p.y, true, hit);
      ShowNodePopupMenu(hit.HitNode, hit.HitColumn, p);
    }
    return false;  // the control's own handling follows
  }
  if (m.Msg == WM_CONTEXTMENU && core_->HasState(tsPopupMenuShown)) {
    // The node's menu was shown for this click already.
    m.Result = 0;
    return true;
  }
  return false;
}
