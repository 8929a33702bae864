// The dockable panel's modal loops: dragging its free edge, and dragging a
// split line between panels of a multi-dock. Esc ends either like a release
// (the size reached stays); WM_QUIT ends them and is posted again.
#include <windowsx.h>

#include <functional>
#include <vector>

#include "gui/CaptureLoop.h"
#include "gui/GdiGuards.h"
#include "rtl/SysUtils.h"
#include "themes/TBTDkPanels.h"
#include "themes/TBTUtils.h"

namespace {

// The loops' answer to the keys: Esc ends them, other keys are swallowed.
TCaptureStep KeyStep(const MSG& m) {
  // The release of Esc ends the loop as well as its press. System keys are taken too, so Alt
  // combinations do not reach the window's own handling during a drag.
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
      return m.wParam == VK_ESCAPE ? TCaptureStep::End : TCaptureStep::Skip;
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_SYSDEADCHAR:
      return TCaptureStep::Skip;
  }
  return TCaptureStep::Dispatch;
}

// Runs the capture loop of Wnd; Move is called with the cursor position
// whenever it changed. Any left button ends the loop like a release.
void CaptureLoop(HWND Wnd, const std::function<void(POINT)>& Move) {
  TDragCapture drag;
  drag.Moved = Move;
  drag.Other = KeyStep;
  drag.MoveFromCursorPos = true;
  drag.Policy.BlockInGetMessage = true;
  drag.Policy.Translate = true;
  POINT start;
  GetCursorPos(&start);
  RunDragCapture(Wnd, start, drag);
}

RECT ScreenClientRect(HWND Wnd) {
  RECT r;
  GetClientRect(Wnd, &r);
  // A count of 2 converts both corners of the rectangle, and the null target makes them screen
  // coordinates, the same system that GetCursorPos and GetWindowRect use.
  MapWindowPoints(Wnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

// Each move is measured from the rectangle and cursor position taken at the start, not from the
// previous move, so clamped or refused steps do not add up to an error. The new size passes
// through DockedSizing and then reaches the panel at once (smooth) or only after the loop, with a
// line on the screen marking it meanwhile.
void TTBTCustomDockablePanel::ResizeLoop(int HitCode) {
  const bool vertical = HitCode == HTTOP || HitCode == HTBOTTOM;
  // A refusal must come before the capture, the outline and FIsResizing are set, since this return
  // undoes nothing.
  if (!BeginDockedSizing(vertical)) return;
  TTBDock* dock = FCurrentDock;
  if (!dock || !dock->HandleAllocated()) return;
  SetCapture(Handle());
  const TScreenDC screen;
  RECT start;
  GetWindowRect(Handle(), &start);
  const RECT dockRect = ScreenClientRect(dock->Handle());
  POINT s;
  GetCursorPos(&s);
  const TDPSize border = DockedBorder();
  FIsResizing = true;
  const bool smooth = FSmoothDockedResize;
  // The 2-pixel line along the moving edge, across the dock.
  const auto lineAt = [&](const RECT& r) {
    RECT l = dockRect;
    switch (HitCode) {
      case HTLEFT: l.left = r.left; l.right = r.left + 2; break;
      case HTRIGHT: l.left = r.right - 2; l.right = r.right; break;
      case HTTOP: l.top = r.top; l.bottom = r.top + 2; break;
      default: l.top = r.bottom - 2; l.bottom = r.bottom; break;
    }
    return l;
  };
  RECT line = lineAt(start);
  if (!smooth) DrawDraggingOutline(screen.Handle(), &line, nullptr);
  RECT last = start;
  bool moved = false;
  // The rectangle is the whole window while the docked sizes count the client part, so the border
  // comes off: 230 pixels across with a border of 4 pass on 226. A throwing setter must still
  // restore BlockSizeUpdate and close the dock's update, hence the catch.
  const auto apply = [&](const RECT& r) {
    dock->BeginUpdate();
    const bool saved = BlockSizeUpdate;
    BlockSizeUpdate = true;
    try {
      if (vertical)
        SetDockedHeight(r.bottom - r.top - border.Y);
      else
        SetDockedWidth(r.right - r.left - border.X);
    } catch (...) {
      BlockSizeUpdate = saved;
      dock->EndUpdate();
      throw;
    }
    BlockSizeUpdate = saved;
    dock->EndUpdate();
  };
  try {
    CaptureLoop(Handle(), [&](POINT q) {
      RECT r = start;
      int n;
      switch (HitCode) {
        case HTLEFT:
          // Dragging the left edge left widens the panel while its right edge stays put. With
          // edges at 500 and 700 and the cursor going from 501 to 471, n is 200 + 30 = 230 and the
          // left edge lands on 700 - 230 = 470.
          n = (start.right - start.left) + (s.x - q.x);
          // n is passed by reference, so the edge is placed from the value that comes back. On a
          // refusal the move is dropped and the last accepted rectangle stays in force.
          if (!DockedSizing(false, n)) return;
          r.left = start.right - n;
          break;
        case HTRIGHT:
          n = (start.right - start.left) + (q.x - s.x);
          if (!DockedSizing(false, n)) return;
          r.right = start.left + n;
          break;
        case HTTOP:
          n = (start.bottom - start.top) - (q.y - s.y);
          if (!DockedSizing(true, n)) return;
          r.top = start.bottom - n;
          break;
        default:
          n = (start.bottom - start.top) + (q.y - s.y);
          if (!DockedSizing(true, n)) return;
          r.bottom = start.top + n;
          break;
      }
      // A cursor move along the edge, or one beyond a size limit, gives the same rectangle again
      // and needs neither a layout nor a redraw.
      if (EqualRect(&r, &last)) return;
      last = r;
      moved = true;
      if (smooth) {
        apply(r);
      } else {
        const RECT next = lineAt(r);
        DrawDraggingOutline(screen.Handle(), &next, &line);
        line = next;
      }
    });
  } catch (...) {
    // The capture may already have gone to another window, so it is released only while this panel
    // still holds it.
    if (GetCapture() == Handle()) ReleaseCapture();
    if (!smooth) DrawDraggingOutline(screen.Handle(), nullptr, &line);
    FIsResizing = false;
    throw;
  }
  if (GetCapture() == Handle()) ReleaseCapture();
  const bool allow = EndDockedSizing(vertical);
  if (!smooth) DrawDraggingOutline(screen.Handle(), nullptr, &line);
  FIsResizing = false;
  // The smooth mode has already resized the panel during the drag, so a refusal at the end has to
  // put the starting size back. The outline mode has changed nothing yet and simply leaves the
  // panel alone. A click without movement applies nothing when allowed.
  if (allow && moved)
    apply(last);
  else if (smooth && !allow)
    apply(start);
}

void TTBTCustomDockablePanel::SplitLoop(int HitCode) {
  // A floating panel gives a null pointer here, as does one in another kind of dock, and the drag
  // does not start.
  auto* dock = dynamic_cast<TTBTMultiDock*>(FDocked ? FCurrentDock : nullptr);
  if (!dock || !dock->HandleAllocated()) return;
  const bool vertical = dock->Vertical();
  std::vector<TTBTCustomDockablePanel*> panels;
  for (int i = 0; i < dock->ToolbarCount(); ++i) {
    auto* p = dynamic_cast<TTBTCustomDockablePanel*>(dock->Toolbars(i));
    if (!p) return;
    panels.push_back(p);
  }
  std::vector<TDPSplitItem> items;
  std::vector<int> crossSizes;
  const int total =
      std::max(0, vertical ? dock->Height() - dock->NonClientHeight() : dock->Width() - dock->NonClientWidth());
  long long minSum = 0, maxSum = 0;
  int self = -1;
  for (size_t i = 0; i < panels.size(); ++i) {
    TTBTCustomDockablePanel* p = panels[i];
    if (p == this) self = static_cast<int>(i);
    TDPSplitItem it;
    it.Size = vertical ? p->Height() : p->Width();
    crossSizes.push_back(vertical ? p->Width() : p->Height());
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    // The limits start at 0 and stay 0 where the panel sets none. DPClampSplitItem then turns a
    // missing maximum into the dock's length: minimum 36, maximum 0 and total 500 become the range
    // 36 to 500.
    p->ConstrainedResize(minW, minH, maxW, maxH);
    it.Min = vertical ? minH : minW;
    it.Max = vertical ? maxH : maxW;
    DPClampSplitItem(it, total);
    minSum += it.Min;
    maxSum += it.Max;
    items.push_back(it);
  }
  DPSplitPositions(items);
  // When the minima do not fit the dock, or the maxima cannot fill it, there is no valid layout to
  // drag between.
  if (self < 0 || minSum > total || total > maxSum) return;
  // The moving edge is the bottom or right edge of the panel before the line.
  const int k = HitCode == kDPHitSplitTop || HitCode == kDPHitSplitLeft ? self - 1 : self;
  if (k < 0 || k + 1 >= static_cast<int>(items.size()))
    throw EAssertionFailed(L"A split line needs a panel on each side");
  std::vector<int> startSizes;
  for (const TDPSplitItem& it : items) startSizes.push_back(it.Size);
  // One drag moves several panels, so a single panel that is not set to smooth resizing switches
  // the whole drag to the outline.
  bool smooth = true;
  for (TTBTCustomDockablePanel* p : panels) smooth = smooth && p->FSmoothDockedResize;

  SetCapture(Handle());
  const TScreenDC screen;
  POINT s;
  GetCursorPos(&s);
  FIsSplitting = true;
  const RECT dockRect = ScreenClientRect(dock->Handle());
  // The line under the split edge after item K, across the dock.
  const auto lineAt = [&](const std::vector<TDPSplitItem>& its) {
    RECT l = dockRect;
    // The start of item K + 1 is the sum of all sizes up to K. With sizes 100 and 150, K = 0 and
    // the dock's top at 40, the line covers 139 to 141, one pixel on each side of the edge.
    const int at = its[static_cast<size_t>(k + 1)].Pos;
    if (vertical) {
      l.top = dockRect.top + at - 1;
      l.bottom = l.top + 2;
    } else {
      l.left = dockRect.left + at - 1;
      l.right = l.left + 2;
    }
    return l;
  };
  RECT line = lineAt(items);
  if (!smooth) DrawDraggingOutline(screen.Handle(), &line, nullptr);
  const auto apply = [&] {
    dock->BeginUpdate();
    std::vector<bool> saved;
    // All panels are blocked before the first one moves, and each gets its own earlier flag back
    // afterwards. The split sizes are therefore written directly below, and the size across the
    // dock is kept as it was at the start.
    for (TTBTCustomDockablePanel* p : panels) {
      saved.push_back(p->BlockSizeUpdate);
      p->BlockSizeUpdate = true;
    }
    for (size_t i = 0; i < panels.size(); ++i) {
      TTBTCustomDockablePanel* p = panels[i];
      const TDPSplitItem& it = items[i];
      if (vertical) {
        p->FSplitHeight = it.Size;
        p->SetBoundsBlocked(0, it.Pos, crossSizes[i], it.Size);
      } else {
        p->FSplitWidth = it.Size;
        p->SetBoundsBlocked(it.Pos, 0, it.Size, crossSizes[i]);
      }
    }
    for (size_t i = 0; i < panels.size(); ++i) panels[i]->BlockSizeUpdate = saved[i];
    dock->EndUpdate();
  };
  const auto finish = [&] {
    if (GetCapture() == Handle()) ReleaseCapture();
    if (!smooth) DrawDraggingOutline(screen.Handle(), nullptr, &line);
  };
  try {
    CaptureLoop(Handle(), [&](POINT q) {
      const int d = vertical ? q.y - s.y : q.x - s.x;
      // The distance is the total since the start, and DPDragSplit begins again from startSizes
      // every time, so moving the cursor back also gives back space taken from panels further
      // away.
      DPDragSplit(items, startSizes, k, d);
      if (smooth) {
        apply();
      } else {
        const RECT next = lineAt(items);
        DrawDraggingOutline(screen.Handle(), &next, &line);
        line = next;
      }
    });
  } catch (...) {
    finish();
    FIsSplitting = false;
    throw;
  }
  finish();
  // This runs even without a movement and then stores the starting sizes, clamped to their limits,
  // as the split sizes.
  apply();
  FIsSplitting = false;
}
