// Events of the window the owner may follow: scroll bars shown or hidden,
// a column dropped outside the tree, and the cursor over the rows.
#include <windows.h>

#include "tree/LazyTreesWindow.h"

void TBaseLazyTree::DoShowScrollBar(int bar, bool show) {
  ShowScrollBar(handle_, bar, show);
  if (OnShowScrollBar) OnShowScrollBar(this, bar, show);
}

bool TBaseLazyTree::HeaderPointInWindow(TTreePoint p) const {
  RECT window;
  GetWindowRect(handle_, &window);
  return PtInRect(&window, HeaderPointToScreen(p)) != FALSE;
}

void TBaseLazyTree::HeaderDraggedOut(TColumnIndex column, TTreePoint p) {
  if (OnHeaderDraggedOut) OnHeaderDraggedOut(&Header(), column, HeaderPointToScreen(p));
}

TCursor TBaseLazyTree::ClientCursor() {
  // The hot cursor only where rows track the mouse.
  TCursor cursor =
      HotCursor != crDefault && core_->CurrentHotNode() && core_->PaintOptions().Contains(toHotTrack) ? HotCursor : Cursor();
  if (OnGetCursor) OnGetCursor(this, cursor);
  return cursor;
}
