// The tree's help and menu keys: F1 shows the help context of the focused
// node (or of the nearest parent node that has one), else the tree's or a
// parent control's; the menu key without a node menu asks for the control's.
#include "gui/Forms.h"
#include "tree/LazyTreesWindow.h"

int TBaseLazyTree::NodeHelpContext() {
  int context = 0;
  TColumnIndex column = core_->FocusedColumn();
  if (column < 0) column = 0;
  for (PLazyNode n = core_->FocusedNode(); n && n != core_->RootNode() && context == 0; n = n->Parent)
    OnGetHelpContext(this, n, column, context);
  for (TControl* c = this; c && context == 0; c = c->Parent()) context = c->HelpContext;
  return context;
}

bool TBaseLazyTree::HandleHelpKey(WORD key) {
  if (key != VK_F1 || !OnGetHelpContext) return false;
  const int context = NodeHelpContext();
  if (context == 0) return false;
  Application->HelpContext(context);
  return true;
}

void TBaseLazyTree::ContextMenuFromKey() {
  if (core_->HasState(tsPopupMenuShown) || !handle_) return;
  SendMessageW(handle_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle_), MAKELPARAM(-1, -1));
  // Where the system also turns the key into a request, that one is
  // swallowed.
  core_->DoStateChange({tsPopupMenuShown});
}
