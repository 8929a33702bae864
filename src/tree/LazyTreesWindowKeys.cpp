// The node popup menus the right button and the menu key show (the keys
// themselves are LazyTreesKeyboard.cpp's).
#include "tree/LazyTreesWindow.h"

#include "gui/PopupMenus.h"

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
