// The class library's drag between controls (DragType dtVCL): the tree as
// its source (the drag starts on a press the application allows, and its
// end releases the mouse state the drag swallowed) and as its target (the
// same drop modes, effects and events as an OLE drag, without a data
// object); the dock form of that drag, which moves the tree itself; touch
// gestures; and the drag manager an application may replace.
#include <ole2.h>

#include <utility>

#include "tree/LazyTreesWindow.h"

namespace {
// The key state of the keyboard and mouse now, as a drop target gets it.
DWORD KeyStateNow() {
  DWORD keys = 0;
  auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  if (down(VK_SHIFT)) keys |= MK_SHIFT;
  if (down(VK_CONTROL)) keys |= MK_CONTROL;
  if (down(VK_MENU)) keys |= 0x20;  // MK_ALT
  if (down(VK_LBUTTON)) keys |= MK_LBUTTON;
  if (down(VK_RBUTTON)) keys |= MK_RBUTTON;
  if (down(VK_MBUTTON)) keys |= MK_MBUTTON;
  return keys;
}
}  // namespace

ILTDragManager* TBaseLazyTree::DragManager() {
  if (!customDragManager_ && OnCreateDragManager) OnCreateDragManager(this, customDragManager_);
  if (customDragManager_) return customDragManager_;
  ILTDragManager* own = nullptr;  // the tree's own
  DropSource()->QueryInterface(IID_ILTDragManager, reinterpret_cast<void**>(&own));
  own->Release();  // the tree holds it
  return own;
}

void TBaseLazyTree::BeginDrag(bool immediate, int threshold) {
  // A dock moves the window, which an OLE drag cannot carry.
  if (DragType == dtVCL || DragKind == dkDock) {
    core_->DoStateChange({tsVCLDragPending});
    BeginControlDrag(this, &controlDragEvents_, immediate, threshold, DragKind);
    return;
  }
  if (core_->TreeStates().Intersects({tsOLEDragPending, tsOLEDragging})) return;
  dragThreshold_ = threshold >= 0 ? threshold : GetSystemMetrics(SM_CXDRAG);
  if (immediate) {
    ExecuteOleDrag(pressPoint_);
    return;
  }
  core_->DoStateChange({tsOLEDragPending});
}

bool TBaseLazyTree::Dragging() {
  return core_->TreeStates().Intersects({tsOLEDragPending, tsOLEDragging}) ||
         (ControlDragging() && core_->TreeStates().Intersects({tsVCLDragPending, tsVCLDragging}));
}

void TBaseLazyTree::DoStartDrag(TDragObject*& dragObject) {
  if (OnStartDrag) OnStartDrag(this, dragObject);
  if (dragObject) core_->DoStateChange({tsUserDragObject});
}

void TBaseLazyTree::DoEndDrag(TControl* target, int x, int y) {
  // The mouse state ends cleanly also when the handler raises.
  try {
    if (OnEndDrag) OnEndDrag(this, target, x, y);
  } catch (...) {
    FinishDrag();
    throw;
  }
  FinishDrag();
}

void TBaseLazyTree::DragCanceled() {
  if (DragKind == dkDock) EndDockStates();
  else FinishDrag();
}

void TBaseLazyTree::EndDockStates() {
  // Only a press the rows saw has a release to give back: the automatic
  // start takes its press, and a release over the moved tree is no click.
  if (leftDown_) FinishDrag();
  else core_->DoStateChange({}, {tsVCLDragPending, tsVCLDragging, tsUserDragObject, tsVCLDragFinished});
}

void TBaseLazyTree::DoStartDock(TDragDockObject*& dragObject) {
  if (OnStartDock) OnStartDock(this, dragObject);
}

void TBaseLazyTree::DoEndDock(TControl* target, int x, int y) {
  if (OnEndDock) OnEndDock(this, target, x, y);
  EndDockStates();
}

void TBaseLazyTree::DoGesture(const TGestureEventInfo& info, bool& handled) {
  if (OnGesture) OnGesture(this, info, handled);
}

void TBaseLazyTree::FinishDrag() {
  if (!core_->TreeStates().Intersects({tsOLEDragging, tsVCLDragPending, tsVCLDragging, tsVCLDragFinished})) return;
  core_->DoStateChange({}, {tsVCLDragPending, tsVCLDragging, tsUserDragObject, tsVCLDragFinished});
  if (!TWinControl::HandleAllocated()) return;
  POINT p;
  GetCursorPos(&p);
  p = ScreenToClient(p);
  const UINT up = (GetKeyState(VK_RBUTTON) & 0x8000)   ? WM_RBUTTONUP
                  : (GetKeyState(VK_MBUTTON) & 0x8000) ? WM_MBUTTONUP
                                                       : WM_LBUTTONUP;
  SendMessageW(handle_, up, 0, MAKELPARAM(p.x, p.y));
}

bool TBaseLazyTree::HandleControlDragMessage(TMessage& m) {
  if (m.Msg == WM_GESTURE)
    return GestureMessage(handle_, m,
                          [this](const TGestureEventInfo& info, bool& handled) { DoGesture(info, handled); });
  // The class library's automatic start of a dock takes the press.
  if ((m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) && DragKind == dkDock && DragMode == dmAutomatic &&
      !(ComponentState() & csDesigning) && !ControlDragObject()) {
    BeginDrag(false, -1);
    m.Result = 0;
    return true;
  }
  if (m.Msg == CM_DRAG) {
    m.Result = ControlDragMessage(static_cast<TDragMessage>(m.WParam), *reinterpret_cast<TDragRec*>(m.LParam));
    return true;
  }
  // While a drag from this tree runs, the mouse belongs to it.
  return ::ControlDragMessage(this, m);
}

LRESULT TBaseLazyTree::ControlDragMessage(TDragMessage message, TDragRec& rec) {
  if (rec.Docking) return 0;
  // The control the drag carries, unless the source supplied its own object.
  auto* controlObject = dynamic_cast<TDragControlObject*>(rec.Source);
  TBaseLazyTree* source = controlObject ? dynamic_cast<TBaseLazyTree*>(controlObject->Control) : nullptr;
  auto repaintTarget = [this] {
    if (PLazyNode target = core_->DropTargetNode()) InvalidateNode(target);
  };
  switch (message) {
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove: {
      TDragState state = dsDragMove;
      if (message == dmDragEnter) {
        core_->DoStateChange({tsVCLDragging});
        state = dsDragEnter;
        dragScrollStart_ = 0;
      } else if (message == dmDragLeave) {
        core_->DoStateChange({tsVCLDragFinished}, {tsVCLDragging});
        state = dsDragLeave;
      }
      dragSource_ = source;
      DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
      OleDragOver(KeyStateNow(), rec.Pos, effect, state);
      effect &= ~static_cast<DWORD>(DROPEFFECT_SCROLL);
      controlDragTarget_ = core_->DropTargetNode();
      controlDragEffect_ = effect;
      if (message == dmDragLeave) ClearDropTarget();
      return effect;
    }
    case dmDragDrop: {
      repaintTarget();
      core_->SetDropTargetNode(controlDragTarget_);
      struct TClear {
        TBaseLazyTree* t;
        ~TClear() {
          t->ClearDropTarget();
          t->core_->DoStateChange({}, {tsVCLDragging});
        }
      } clear{this};
      const DWORD keys = KeyStateNow();
      TShiftState shift = KeysToShiftState(keys) & (ssShift | ssCtrl | ssAlt);
      shift |= ssLeft;
      DWORD effect = controlDragEffect_;
      if (OnDragDrop)
        OnDragDrop(this, source, nullptr, {}, shift, TWinControl::HandleAllocated() ? ScreenToClient(rec.Pos) : rec.Pos,
                   effect, lastDropMode_);
      return 0;
    }
    case dmFindTarget:
      rec.Target = this;
      if (core_->HasState(tsVCLDragPending))
        core_->DoStateChange({tsVCLDragging}, {tsVCLDragPending, tsEditPending, tsClearPending});
      return 0;
    default: return 0;
  }
}
