// Which messages close the tree's visible hint: not keys (a key pressed
// over a tooltip keeps it), and not the mouse moving over the header, which
// lies in the non-client area and has hints of its own.
#include "tree/LazyTreesHints.h"

bool TLazyTreeHintWindow::IsHintMsg(const MSG& Msg) {
  const bool key = Msg.message >= WM_KEYFIRST && Msg.message <= WM_KEYLAST;
  if ((key || Msg.message == WM_NCMOUSEMOVE) && HandleAllocated() && IsWindowVisible(Handle())) return false;
  return THintWindow::IsHintMsg(Msg);
}
