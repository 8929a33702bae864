// Which press starts a drag (DragMode, the hit and the selection options),
// and which object the window is registered with as drop target (the drag
// manager an application supplied, else the tree's own).
#include <ole2.h>

#include "tree/LazyTreesWindow.h"

void TBaseLazyTree::DragStartOnPress(POINT p) {
  THitInfo hit;
  GetHitTestInfoAt(p.x, p.y, true, hit);
  const auto selection = core_->SelectionOptions();
  const auto misc = core_->MiscOptions();
  // Alt presses select by rectangle, never drag.
  bool labelHit = false, cellHit = false;
  ClassifyClick(hit, (GetKeyState(VK_MENU) & 0x8000) != 0, labelHit, cellHit);
  const bool nodeSelected = (labelHit || cellHit) && core_->Selected(hit.HitNode);
  bool fullRowDrag = misc.Contains(toFullRowDrag);
  if (selection.Contains(toMultiSelect) && !selection.Contains(toDisableDrawSelection))
    fullRowDrag = fullRowDrag && cellHit && (nodeSelected || labelHit);
  bool automatic = (DragMode == dmAutomatic || Dragging()) && !(cellHit && !fullRowDrag);
  if (DragMode == dmManual && hit.HitNode) {
    bool allowed = false;
    if (OnDragAllowed) OnDragAllowed(this, hit.HitNode, hit.HitColumn, allowed);
    automatic = allowed && (fullRowDrag || labelHit);
  }
  if (!automatic || !(labelHit || cellHit)) return;
  pressPoint_ = p;
  BeginDrag(false, -1);
}

IDropTarget* TBaseLazyTree::RegisteredDropTarget() {
  IDropTarget* target = nullptr;
  if (FAILED(DragManager()->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&target))) || !target) {
    // A manager that is no drop target leaves the drops to the tree's own.
    target = DropTarget();
    target->AddRef();
  }
  return target;
}
