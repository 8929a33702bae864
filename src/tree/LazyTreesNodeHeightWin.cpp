// Row heights dragged with the mouse: under toNodeHeightResize a press on a
// row's upper or lower edge in a fixed column tracks the height of that row
// (the row above for the upper edge) until the button is released; a double
// click there gives the row the default height back.
#include <windows.h>

#include <algorithm>

#include "gui/Forms.h"
#include "tree/LazyTreesResources.h"
#include "tree/LazyTreesWindow.h"

// The options, the node and the column only set the starting answer; OnCanSplitterResizeNode is
// asked even when that is false and can turn it either way.
bool TBaseLazyTree::CanSplitterResizeNode(POINT p, PLazyNode node, TColumnIndex column) {
  bool allowed = core_->MiscOptions().Contains(toNodeHeightResize) && node && node != core_->RootNode() &&
                 column >= 0 && Header().Columns().IsValidColumn(column) &&
                 Header().Columns()[column].Options().Contains(coFixed);
  if (OnCanSplitterResizeNode) OnCanSplitterResizeNode(this, p, node, column, allowed);
  return allowed;
}

// Returns the row whose height a drag at p would change, or null. Go by the returned node, not by
// column: column already holds the hit column when CanSplitterResizeNode refuses.
PLazyNode TBaseLazyTree::SplitterNodeAt(POINT p, TColumnIndex& column) {
  column = ColumnNone;
  if (!core_->MiscOptions().Contains(toNodeHeightResize)) return nullptr;
  THitInfo hit;
  GetHitTestInfoAt(p.x, p.y, true, hit);
  if (!hit.HitNode || !hit.HitPositions.Contains(hiOnItem)) return nullptr;
  PLazyNode node = nullptr;
  // An upper edge is the border with the row above, so that row is resized. The first visible row
  // has none above it, which leaves node null.
  if (hit.HitPositions.Contains(hiUpperSplitter))
    node = core_->GetPreviousVisible(hit.HitNode);
  else if (hit.HitPositions.Contains(hiLowerSplitter))
    node = hit.HitNode;
  column = hit.HitColumn;
  return node && CanSplitterResizeNode(p, node, column) ? node : nullptr;
}

// A drag goes from pending on the press to tracking on the first move, and both states are cleared
// at its end. False means the message was not used up here.
bool TBaseLazyTree::HandleNodeHeightMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN: {
      const POINT p{static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
      TColumnIndex column;
      PLazyNode node = SplitterNodeAt(p, column);
      if (!node) return false;
      heightTrackNode_ = node;
      heightTrackColumn_ = column;
      const TTreeRect r = core_->GetDisplayRect(node, column, false);
      heightTrackPoint_ = {static_cast<LONG>(r.Left), static_cast<LONG>(r.Top)};
      // Only pending so far: a click without a move leaves the height as it was.
      core_->DoStateChange({tsNodeHeightTrackPending});
      // Capture keeps the moves and the release coming once the pointer leaves the window.
      SetCapture(handle_);
      m.Result = 0;
      return true;
    }
    case WM_MOUSEMOVE: {
      if (!core_->TreeStates().Intersects({tsNodeHeightTrackPending, tsNodeHeightTracking})) return false;
      // Runs once per drag, on its first move, to stop the timers and states that would compete
      // with it.
      if (core_->HasState(tsNodeHeightTrackPending)) {
        EndWheelPanning();
        for (int timer : {ExpandTimer, 2, 3, AutoScrollTimer, 7}) KillTreeTimer(timer);
        core_->DoStateChange({tsNodeHeightTracking},
                             {tsNodeHeightTrackPending, tsEditPending, tsIncrementalSearching, tsOLEDragPending,
                              tsScrolling, tsScrollPending});
      }
      // With capture held, coordinates can be negative. LOWORD is unsigned, so -5 reads as 65531
      // until the cast to short restores it.
      POINT p{static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
      bool allowed = true;
      if (OnNodeHeightTracking)
        OnNodeHeightTracking(this, heightTrackNode_, heightTrackColumn_, KeysToShiftState(m.WParam),
                             heightTrackPoint_, p, allowed);
      if (allowed && heightTrackNode_) {
        // A row keeps at least one pixel.
        p.y = std::max<LONG>(p.y, heightTrackPoint_.y + 1);
        // With the row's top at 40, a pointer at 65 gives height 25; one at 30 is first raised to
        // 41 and gives 1.
        core_->SetNodeHeight(heightTrackNode_, static_cast<uint32_t>(p.y - heightTrackPoint_.y));
        UpdateWindow(handle_);
      }
      m.Result = 0;
      return true;
    }
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      if (!core_->TreeStates().Intersects({tsNodeHeightTrackPending, tsNodeHeightTracking})) return false;
      // States go first because ReleaseCapture sends WM_CAPTURECHANGED at once; that nested call
      // then finds no drag and returns false.
      core_->DoStateChange({}, {tsNodeHeightTrackPending, tsNodeHeightTracking});
      heightTrackNode_ = nullptr;
      if (m.Msg != WM_CAPTURECHANGED && GetCapture() == handle_) ReleaseCapture();
      return m.Msg == WM_LBUTTONUP;
    case WM_LBUTTONDBLCLK: {
      if (!core_->MiscOptions().Contains(toNodeHeightDblClickResize)) return false;
      const POINT p{static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
      TColumnIndex column;
      PLazyNode node = SplitterNodeAt(p, column);
      if (!node) return false;
      bool allowed = true;
      if (OnNodeHeightDblClickResize) OnNodeHeightDblClickResize(this, node, column, KeysToShiftState(m.WParam), p, allowed);
      if (allowed) {
        // The row must pass the same edge test as for a drag, so toNodeHeightResize is needed here
        // too.
        core_->SetNodeHeight(node, core_->DefaultNodeHeight());
        UpdateWindow(handle_);
      }
      m.Result = 0;
      return true;
    }
    case WM_SETCURSOR: {
      if (LOWORD(m.LParam) != HTCLIENT || !core_->MiscOptions().Contains(toNodeHeightResize)) return false;
      POINT p;
      // WM_SETCURSOR carries no pointer position, so it is fetched in screen coordinates and
      // converted.
      GetCursorPos(&p);
      ::ScreenToClient(handle_, &p);
      TColumnIndex column;
      if (!core_->HasState(tsNodeHeightTracking) && !SplitterNodeAt(p, column)) return false;
      ::SetCursor(Screen->Cursors(crVertSplit));
      // A nonzero result stops further processing, which would otherwise set another cursor.
      m.Result = 1;
      return true;
    }
    default: return false;
  }
}
