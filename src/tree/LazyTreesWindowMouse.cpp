// The mouse in the tree's client area: presses, releases and double clicks
// of the three buttons, the button states they leave, hot tracking and the
// mouse leaving the window. Check boxes, editing, dragging, row heights and
// wheel panning see the messages first, in their own files.
#include <windows.h>

#include "gui/Forms.h"
#include "tree/LazyTreesWindow.h"

#include <windowsx.h>

namespace {
TClickShift ClickShift(TShiftState s) { return {(s & ssShift) != 0, (s & ssCtrl) != 0, (s & ssAlt) != 0}; }
}  // namespace

// ---------------------------------------------------------------------------
// Hot tracking

void TBaseLazyTree::TrackHotNode(int x, int y) {
  TLazyTreeCore& tree = *core_;
  THitInfo hit;
  GetHitTestInfoAt(x, y, true, hit);
  PLazyNode node = hit.HitNode;
  const THitPositions& pos = hit.HitPositions;
  // The content and the check box make a node hot; the explorer look's
  // button does too, and a full-row selection's whole row.
  const bool counts = pos.Intersects({hiOnItemLabel, hiOnItemCheckbox}) ||
                      (tree.HasState(tsUseExplorerTheme) && pos.Contains(hiOnItemButtonExact)) ||
                      (tree.SelectionOptions().Contains(toFullRowSelect) && !pos.Contains(hiNowhere));
  if (!counts) node = nullptr;
  // The model's hot node, which it forgets when the node is freed.
  PLazyNode old = tree.CurrentHotNode();
  bool repaint = false;
  if (node != old || hit.HitColumn != hotColumn_) {
    // Hot check images are drawn whether or not rows track the mouse.
    repaint = tree.PaintOptions().Contains(toHotTrack) || tree.MiscOptions().Contains(toCheckSupport);
    if (OnHotChange) OnHotChange(this, old, node);
    if (repaint && old && tree.IsLiveNode(old)) InvalidateNode(old);
    hotColumn_ = hit.HitColumn;
    tree.SetCurrentHotNode(node);
  }
  const bool buttonHit = pos.Contains(hiOnItemButtonExact);
  if (node) {
    if (buttonHit != hotButtonHit_ || repaint) {
      hotButtonHit_ = buttonHit;
      InvalidateNode(node);
    }
  } else {
    hotButtonHit_ = false;
  }
  // A node that is no longer hot loses its hot look.
  if (old && old != node && tree.IsLiveNode(old)) InvalidateNode(old);
}

// ---------------------------------------------------------------------------
// Presses, releases and double clicks

void TBaseLazyTree::ProcessMouseDown(int x, int y, TShiftState shift, bool leftButton) {
  TLazyTreeCore& tree = *core_;
  THitInfo hit;
  GetHitTestInfoAt(x, y, true, hit);
  // The focus first; its change may scroll, so the hit is taken again.
  if (CanFocus() && GetFocus() != handle_) {
    SetFocus();
    GetHitTestInfoAt(x, y, true, hit);
  }
  Header().Columns().ClickIndex = hit.HitColumn;
  pressPoint_ = {x, y};
  if (hit.HitNode && hit.HitPositions.Contains(hiOnItemButton) && tree.HasChildren(hit.HitNode)) {
    tree.ToggleNode(hit.HitNode);
    return;
  }
  const TColumnIndex column = tree.FocusedColumn();
  ClickSelect(hit, ClickShift(shift));
  // A dock may follow this press: no scrolling left from before.
  if (DragKind == dkDock && tree.FocusedColumn() != column) StopAutoScroll();
  if (leftButton && RubberBandActive()) SetCapture(handle_);
}

void TBaseLazyTree::ProcessMouseUp(int x, int y, TShiftState shift) {
  TLazyTreeCore& tree = *core_;
  if (GetCapture() == handle_) ReleaseCapture();
  if (tree.HasState(tsVCLDragPending)) return;
  THitInfo hit;
  GetHitTestInfoAt(x, y, true, hit);
  // The press's pending clearance and toggle, the band's end.
  FinishClickSelection(hit);
  tree.DoStateChange({}, {tsOLEDragPending, tsOLEDragging, tsClearPending, tsDrawSelPending,
                          tsToggleFocusedSelection, tsScrollPending, tsScrolling});
  StopAutoScroll();
  // A column click needs the press and the release in one column.
  const TColumnIndex clickIndex = Header().Columns().ClickIndex;
  if (clickIndex >= 0 && clickIndex == hit.HitColumn && OnColumnClick) OnColumnClick(this, hit.HitColumn, shift);
  if (hit.HitNode && OnNodeClick) OnNodeClick(this, hit);
}

void TBaseLazyTree::ProcessMouseDblClick(int x, int y, TShiftState shift) {
  TLazyTreeCore& tree = *core_;
  THitInfo hit;
  GetHitTestInfoAt(x, y, true, hit);
  // Only a double click in the column of its press is a column's.
  if (hit.HitColumn == Header().Columns().ClickIndex && OnColumnDblClick) OnColumnDblClick(this, hit.HitColumn, shift);
  if (hit.HitNode && OnNodeDblClick) OnNodeDblClick(this, hit);
  if (!hit.HitNode || !tree.IsLiveNode(hit.HitNode) || !tree.HasChildren(hit.HitNode)) return;
  const THitPositions& pos = hit.HitPositions;
  // Toggling needs the node itself (or its row under full-row selection),
  // not the free space beside it.
  const bool onNode = pos.Intersects({hiOnItemButton, hiOnItemLabel, hiOnNormalIcon, hiOnStateIcon}) ||
                      tree.SelectionOptions().Contains(toFullRowSelect);
  if (pos.Contains(hiOnItemButton) || (tree.MiscOptions().Contains(toToggleOnDblClick) && onNode))
    tree.ToggleNode(hit.HitNode);
}

bool TBaseLazyTree::HandleMouseMessage(TMessage& m) {
  TLazyTreeCore& tree = *core_;
  const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
  const TShiftState shift = KeysToShiftState(m.WParam);
  // The header is busy while it drags or sizes something.
  const bool headerBusy = Header().States.Intersects({hsDragging, hsDragPending, hsColumnWidthTracking,
                                                      hsColumnWidthTrackPending, hsHeightTracking,
                                                      hsHeightTrackPending, hsResizing});
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
      // The control's OnMouseDown first.
      TCustomControl::WndProc(m);
      leftDown_ = true;
      ProcessMouseDown(x, y, shift, true);
      return true;
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      if (headerBusy) return true;
      TCustomControl::WndProc(m);
      const bool right = m.Msg == WM_RBUTTONDOWN;
      if (tree.SelectionOptions().Contains(right ? toRightClickSelect : toMiddleClickSelect))
        ProcessMouseDown(x, y, shift, false);
      return true;
    }
    case WM_MOUSEMOVE:
      if (RubberBandActive() && leftDown_) {
        UpdateRubberBand(x, y);
        DoAutoScroll(x, y);  // automatic scrolling
        UpdateWindow(handle_);
      } else {
        TrackHotNode(x, y);
      }
      break;
    case WM_LBUTTONUP:
      leftDown_ = false;
      ProcessMouseUp(x, y, shift);
      break;  // then the control's OnMouseUp and OnClick
    case WM_MBUTTONUP:
      if (headerBusy) return true;
      TCustomControl::WndProc(m);
      if (tree.SelectionOptions().Contains(toMiddleClickSelect)) ProcessMouseUp(x, y, shift);
      return true;
    case WM_RBUTTONUP: {
      tree.DoStateChange({}, {tsPopupMenuShown});
      if (headerBusy) return true;
      CancelHint();
      // A rubber band under way ends when a menu is to show.
      if (PopupMenu() && (RubberBandActive() || tree.TreeStates().Intersects({tsDrawSelPending, tsDrawSelecting}))) {
        tree.DoStateChange({}, {tsDrawSelPending, tsDrawSelecting});
        EndRubberBand();
        Invalidate();
      }
      // The control's OnMouseUp, then the click's selection and the node's
      // menu; the system's context-menu request comes last, and a node menu
      // shown takes its place.
      DispatchMouse(m);
      if (tree.SelectionOptions().Contains(toRightClickSelect)) ProcessMouseUp(x, y, shift);
      if (!PopupMenu()) {
        THitInfo hit;
        GetHitTestInfoAt(x, y, true, hit);
        ShowNodePopupMenu(hit.HitNode, hit.HitColumn, {x, y});
      }
      DefaultHandler(m);
      return true;
    }
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
      // The control's OnDblClick first: handlers read FocusedNode then.
      TCustomControl::WndProc(m);
      const bool process = m.Msg == WM_LBUTTONDBLCLK ||
                           tree.SelectionOptions().Contains(m.Msg == WM_RBUTTONDBLCLK ? toRightClickSelect
                                                                                      : toMiddleClickSelect);
      if (process) ProcessMouseDblClick(x, y, shift);
      return true;
    }
    case CM_MOUSELEAVE:
      MouseLeft();
      break;
  }
  return false;
}

void TBaseLazyTree::MouseLeft() {
  TLazyTreeCore& tree = *core_;
  lastHintRect_ = {};
  if (tree.HasState(tsHint)) tree.DoStateChange({}, {tsHint});
  if (!tree.TreeStates().Intersects({tsWheelPanning, tsWheelScrolling})) StopAutoScroll();
  if (PLazyNode old = tree.CurrentHotNode()) {
    hotColumn_ = ColumnNone;
    hotButtonHit_ = false;
    tree.SetCurrentHotNode(nullptr);
    if (OnHotChange) OnHotChange(this, old, nullptr);
    if ((tree.PaintOptions().Contains(toHotTrack) || tree.MiscOptions().Contains(toCheckSupport)) &&
        tree.IsLiveNode(old))
      InvalidateNode(old);
  }
  TLazyTreeColumns& columns = Header().Columns();
  if (columns.DownIndex != ColumnNone || columns.HoverIndex != ColumnNone) InvalidateHeader(ColumnNone, false);
  columns.DownIndex = columns.HoverIndex = ColumnNone;
  columns.CheckBoxHit = false;
}

// The button states live from a press to its release, a double click's
// while it is handled.
TBaseLazyTree::TMouseStateScope::TMouseStateScope(TBaseLazyTree& tree, UINT msg) : tree_(tree) {
  TLazyTreeCore& core = *tree.core_;
  switch (msg) {
    case WM_LBUTTONDOWN: core.DoStateChange({tsLeftButtonDown}); break;
    case WM_MBUTTONDOWN: core.DoStateChange({tsMiddleButtonDown}); break;
    case WM_RBUTTONDOWN: core.DoStateChange({tsRightButtonDown}); break;
    case WM_LBUTTONUP: core.DoStateChange({}, {tsLeftButtonDown}); break;
    case WM_MBUTTONUP: core.DoStateChange({}, {tsMiddleButtonDown}); break;
    case WM_RBUTTONUP: core.DoStateChange({}, {tsRightButtonDown}); break;
    case WM_LBUTTONDBLCLK: leave_ = {tsLeftDblClick}; break;
    case WM_MBUTTONDBLCLK: leave_ = {tsMiddleDblClick}; break;
    case WM_RBUTTONDBLCLK: leave_ = {tsRightDblClick}; break;
  }
  if (!leave_.Empty()) core.DoStateChange(leave_);
}

TBaseLazyTree::TMouseStateScope::~TMouseStateScope() {
  if (!leave_.Empty()) tree_.core_->DoStateChange({}, leave_);
}
