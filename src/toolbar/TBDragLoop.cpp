// The drag loop of dockable windows: where the window would land (docks
// near the cursor, a row in them, or floating), moving it there at once or
// showing an outline, splitting a full row, and putting everything back
// when the drag is cancelled.
#include <algorithm>
#include <optional>

#include "toolbar/TBCommonWin.h"
#include "gui/GdiGuards.h"
#include "toolbar/TBDock.h"

// One drag, living on BeginMoving's stack. Evaluate picks a target for each cursor position. A
// smooth drag moves the real window every time through ApplyMove; otherwise only an outline is
// drawn and ApplyMove runs once, from End.
class TTBDragLoop {
 public:
  TTBDragLoop(TTBCustomDockableWindow* AWindow, int InitX, int InitY) : W(AWindow), init_{InitX, InitY} {}
  void Run();

 private:
  struct TTarget {
    TTBDock* Dock = nullptr;  // nullptr: floating
    TRect ScreenRect = MakeRect(0, 0, 0, 0);
    TPoint Size = MakePoint(0, 0);
    // Rows and FullRows are indexed by row number and measured once, before the first move, so the
    // dock's rearranging during the drag does not shift the rows the cursor is compared with.
    std::vector<int> Rows;
    std::vector<bool> FullRows;
  };
  // A dock as it was before the drag: its list and every window's request.
  struct TSnapshot {
    TTBDock* Dock;
    std::vector<TTBCustomDockableWindow*> List;
    // Row and position of each window, in the same order as List; Restore relies on the matching
    // indexes.
    std::vector<std::pair<int, int>> Positions;
  };

  void NoteStart(TCustomForm* host);
  void MeasureGrip();
  void ListCandidateDocks(TCustomForm* host);
  void MeasureTargets();
  bool TakeCapture();
  bool Track();
  void End(bool accepted);
  void ListCandidates(TWinControl* Container);
  void AddCandidate(TTBDock* D);
  void Snapshot(TTBDock* D);
  void Evaluate(bool First);
  void ApplyMove(const TTarget& T, const TRect& Outline, bool Commit);
  void Restore();
  void SetDragCursor(HCURSOR C);
  bool Vertical(const TTarget& T) const { return T.Dock && T.Dock->Vertical(); }

  TTBCustomDockableWindow* W;
  // The press in client coordinates of W; press_ is the same point on the screen.
  POINT init_;
  TTBDock* startDock_ = nullptr;
  // The requested row and position, followed by the effective ones; both pairs are needed to put a
  // floating window back.
  int startRow_ = 0, startPos_ = 0, startEffRow_ = -1, startEffPos_ = 0;
  bool startFloating_ = false;
  TPoint startFloatPos_ = MakePoint(0, 0);
  RECT startFloatRect_{};
  bool smooth_ = true;
  POINT press_{};  // screen
  // The distance from the outer window's top left corner to the press, which stays the same
  // throughout the drag.
  TPoint grip_ = MakePoint(0, 0), startSize_ = MakePoint(0, 0);
  bool ctrl_ = false;
  std::vector<TTBDock*> candidates_;
  std::vector<TTarget> targets_;  // [0]: floating, then one per candidate
  std::vector<TSnapshot> snapshots_;
  POINT cursor_{};
  // An index into targets_, or -1 until Evaluate has run.
  int lastTarget_ = -1;
  TRect lastOutline_ = MakeRect(0, 0, 0, 0);
  int lastThickness_ = 1;
  bool haveOutline_ = false;
  HWND wnd_ = nullptr;  // the window that holds the capture
  std::optional<TWindowDC> desktopDC_;  // the outline's, while it is drawn
  HCURSOR originalCursor_ = nullptr;
};

void TTBCustomDockableWindow::BeginMoving(int InitX, int InitY) {
  // A drag needs a handle for its coordinates and the capture. Run returns only when the drag is
  // over, so callers find the window in its final place.
  if (!HandleAllocated()) return;
  TTBDragLoop loop(this, InitX, InitY);
  loop.Run();
}

void TTBDragLoop::Snapshot(TTBDock* D) {
  if (!D) return;
  // The first snapshot of a dock is kept. Later walks meet the same docks again, after NoteStart
  // has arranged the start dock, and must not replace the original positions.
  for (const TSnapshot& s : snapshots_)
    if (s.Dock == D) return;
  TSnapshot s{D, D->DockList, {}};
  for (TTBCustomDockableWindow* w : D->DockList) s.Positions.emplace_back(w->FDockRow, w->FDockPos);
  snapshots_.push_back(std::move(s));
}

void TTBDragLoop::AddCandidate(TTBDock* D) {
  // A dock listed earlier keeps its place, which matters for the start dock, put in first by
  // ListCandidateDocks.
  if (std::find(candidates_.begin(), candidates_.end(), D) != candidates_.end()) return;
  if (!D->Accepts(W) || !W->CanDockTo(D)) return;
  candidates_.push_back(D);
}

// Depth first over the showing windowed controls not inside the window:
// docks by position first, then the other controls (each walked before it
// would be listed).
void TTBDragLoop::ListCandidates(TWinControl* Container) {
  for (TTBDockPosition pos : {dpTop, dpBottom, dpLeft, dpRight})
    for (int i = 0; i < Container->ControlCount(); ++i)
      if (auto* d = dynamic_cast<TTBDock*>(Container->Controls(i)); d && d->Position() == pos && d->Showing()) {
        // Every showing dock is recorded, even one that will not take the window, so that Restore
        // covers it.
        Snapshot(d);
        AddCandidate(d);
      }
  for (int i = 0; i < Container->ControlCount(); ++i) {
    auto* c = dynamic_cast<TWinControl*>(Container->Controls(i));
    if (!c || dynamic_cast<TTBDock*>(c) || c == W || !c->Showing()) continue;
    if (c->ContainsControl(W) && c != W->Parent()) continue;
    // The window cannot be docked into something that it contains itself.
    if (W->ContainsControl(c)) continue;
    ListCandidates(c);
  }
}

void TTBDragLoop::SetDragCursor(HCURSOR C) { ::SetCursor(C); }

void TTBDragLoop::Run() {
  TCustomForm* host = FindHostForm(W);
  NoteStart(host);
  MeasureGrip();
  ListCandidateDocks(host);
  MeasureTargets();
  // End does not run in this case, so TakeCapture has to clear FDragMode itself. Nothing has been
  // moved to a target yet.
  if (!TakeCapture()) return;
  End(Track());
}

// Where the drag starts, and what is put back when it is cancelled.
void TTBDragLoop::NoteStart(TCustomForm* host) {
  startDock_ = W->FCurrentDock;
  startRow_ = W->FDockRow;
  startPos_ = W->FDockPos;
  startEffRow_ = W->FEffectiveDockRow;
  startEffPos_ = W->FEffectiveDockPos;
  startFloating_ = W->FFloating;
  startFloatPos_ = W->FFloatingPosition;
  // Restore needs the floating parent's full rectangle, as its size can change along the way.
  if (W->FFloatParent && W->FFloatParent->HandleAllocated()) GetWindowRect(W->FFloatParent->Handle(), &startFloatRect_);
  Snapshot(startDock_);
  Snapshot(W->FLastDock);
  // This walk is only for its snapshots, which must be taken before the arranging below. The
  // candidates it finds are dropped; ListCandidateDocks builds that list again with the start dock
  // in front.
  if (host && W->FDockMode != dmCannotFloatOrChangeDocks) ListCandidates(host);
  candidates_.clear();

  W->FDragMode = true;
  W->FDragSplitting = false;
  if (startDock_ && W->FDocked) {
    W->FDragCanSplit = false;
    startDock_->FCommitNewPositions = true;
    startDock_->ArrangeToolbars();
  }
}

// The grip and the start size.
void TTBDragLoop::MeasureGrip() {
  smooth_ = W->FSmoothDrag;
  RECT outer;
  // A floating window is gripped by its floating parent, whose frame moves along with it.
  HWND outerWnd = W->FFloating && W->FFloatParent ? W->FFloatParent->Handle() : W->Handle();
  GetWindowRect(outerWnd, &outer);
  press_ = init_;
  ClientToScreen(W->Handle(), &press_);
  // With the outer corner at 100, 200 and the press at 130, 208 the grip is 30, 8.
  grip_ = MakePoint(press_.x - outer.left, press_.y - outer.top);
  startSize_ = MakePoint(outer.right - outer.left, outer.bottom - outer.top);
}

void TTBDragLoop::ListCandidateDocks(TCustomForm* host) {
  ctrl_ = GetKeyState(VK_CONTROL) < 0;
  // A window bound to its dock gets that dock as its only candidate, without asking whether it is
  // accepted.
  if (W->FDockMode == dmCannotFloatOrChangeDocks) {
    if (startDock_ && W->FDocked) candidates_.push_back(startDock_);
  } else {
    // Evaluate tries the candidates from last to first, so being first here means that the start
    // dock is tried last, after any other dock under the cursor.
    if (startDock_ && W->FDocked && startDock_->Accepts(W) && W->CanDockTo(startDock_))
      candidates_.push_back(startDock_);
    if (host) ListCandidates(host);
  }
}

// What each target would look like.
void TTBDragLoop::MeasureTargets() {
  const TTBDockKind kind = ::DockKindOf(W->FCurrentDock, W->FFloating);
  TTarget floating;
  floating.Size = W->ArrangeContents(false, kind, true, nullptr);
  W->AddFloatingNCAreaToSize(floating.Size);
  // Floating must stay at index 0: Evaluate falls back to it and searches the docks from index 1
  // up.
  targets_.push_back(floating);
  for (TTBDock* d : candidates_) {
    d->CommitEffectivePositions();
    TTarget t;
    t.Dock = d;
    RECT r;
    GetWindowRect(d->Handle(), &r);
    t.ScreenRect = r;
    // In its present dock the window already has the right outer size. Elsewhere the contents are
    // measured for that dock, and the border and drag handle are added.
    if (d == W->FCurrentDock && W->FDocked) {
      t.Size = MakePoint(W->Width(), W->Height());
    } else {
      t.Size = W->ArrangeContents(false, kind, false, d);
      const TPoint b = DockedBorderSize(true, d->AllowDrag(),
                                        DragHandleSize(W->FCloseButtonWhenDocked, W->FDragHandleStyle), d->Vertical());
      t.Size.x += b.x;
      t.Size.y += b.y;
    }
    const int highest = d->GetHighestRow(true);
    // The highest row is included, so that an index into either list is the row number itself.
    for (int row = 0; row <= highest; ++row) {
      bool full = false;
      t.Rows.push_back(d->GetCurrentRowSize(row, full));
      t.FullRows.push_back(full);
    }
    targets_.push_back(std::move(t));
  }
}

// The capture (or nothing happens at all).
bool TTBDragLoop::TakeCapture() {
  wnd_ = W->Handle();
  SetCapture(wnd_);
  // SetCapture does not report failure, so the result is checked by asking who holds the capture.
  if (GetCapture() != wnd_) {
    W->FDragMode = false;
    return false;
  }
  originalCursor_ = GetCursor();
  W->FSmoothDragging = smooth_;
  if (!smooth_) {
    // The outline is drawn by inverting pixels, so a window painting underneath would leave
    // traces. The lock holds back such painting, and DCX_LOCKWINDOWUPDATE lets this DC draw all
    // the same.
    LockWindowUpdate(GetDesktopWindow());
    desktopDC_.emplace(GetDesktopWindow(), DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  }
  return true;
}

// The loop; true when the drag is accepted.
bool TTBDragLoop::Track() {
  cursor_ = press_;
  // The first evaluation uses the press itself, so a target is known even if the mouse never
  // moves.
  Evaluate(true);
  TDragCapture drag;
  drag.Moved = [&](POINT cursor) {
    cursor_ = cursor;
    Evaluate(false);
  };
  drag.Other = [&](const MSG& msg) {
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP:
        if (msg.wParam == VK_CONTROL) {
          const bool ctrl = GetKeyState(VK_CONTROL) < 0;
          // A held key repeats its messages; only a real change of Ctrl is worth another
          // evaluation.
          if (ctrl != ctrl_) {
            ctrl_ = ctrl;
            Evaluate(false);
          }
        } else if (msg.wParam == VK_ESCAPE && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)) {
          return TCaptureStep::End;
        }
        // Keys and characters are swallowed so that typing during the drag does not reach the
        // focused control. Other messages are dispatched, so painting and timers go on.
        return TCaptureStep::Skip;
      case WM_CHAR:
      case WM_SYSCHAR:
      case WM_DEADCHAR:
      case WM_SYSDEADCHAR:
        return TCaptureStep::Skip;
    }
    return TCaptureStep::Dispatch;
  };
  return RunDragCapture(wnd_, cursor_, drag).Accepted;
}

void TTBDragLoop::End(bool accepted) {
  // The capture may have been lost already, and another window's must not be released.
  if (GetCapture() == wnd_) ReleaseCapture();
  if (!smooth_) {
    // Drawing the old rectangle with no new one inverts it back and so erases it. This has to come
    // before the unlock, while nothing else has painted over those pixels.
    if (haveOutline_ && desktopDC_) DrawHalftoneInvertRect(*desktopDC_, nullptr, &lastOutline_, SIZE{0, 0},
                                             SIZE{lastThickness_, lastThickness_});
    LockWindowUpdate(nullptr);
    desktopDC_.reset();
  }
  // The outline is empty where the window may not float. Accepting there makes no final move and
  // restores nothing.
  if (accepted && lastTarget_ >= 0 && !RectIsEmpty(lastOutline_)) {
    // A smooth drag has moved already; the last move is made again so
    // that the dock commits the new positions.
    ApplyMove(targets_[static_cast<size_t>(lastTarget_)], lastOutline_, true);
  } else if (!accepted) {
    Restore();
  }
  W->FSmoothDragging = false;
  if (accepted && W->FUseLastDock && W->FDocked) W->SetLastDock(W->FCurrentDock);
  // Once the window lives elsewhere, its floating parent is no longer needed.
  if (W->FFloatParent && W->Parent() != W->FFloatParent) W->FreeFloatingParent();
  // Docks passed on the way have overwritten the row and position; a window that ends up floating
  // keeps those it started with.
  if (W->FFloating) {
    W->FDockRow = startRow_;
    W->FDockPos = startPos_;
  }
  W->FDragMode = false;
  W->FDragSplitting = false;
  W->FDragCanSplit = false;
  SetDragCursor(originalCursor_ ? originalCursor_ : LoadCursorW(nullptr, IDC_ARROW));
}

void TTBDragLoop::Evaluate(bool First) {
  TPoint cursor = cursor_;
  int target = 0;
  // Once a row is being split, the window stays in that dock wherever the cursor goes, and Ctrl
  // has no effect.
  if (W->FDragSplitting && W->FCurrentDock) {
    for (size_t i = 1; i < targets_.size(); ++i)
      if (targets_[i].Dock == W->FCurrentDock) target = static_cast<int>(i);
  } else if (!ctrl_ && (!First || (startDock_ && !startFloating_))) {
    // Holding Ctrl skips this search and leaves the floating target. So does the first evaluation
    // of a window that started out floating, which keeps it from docking merely by being pressed.
    for (size_t i = targets_.size(); i-- > 1;) {
      const TTarget& t = targets_[i];
      // The outline depends on the target, because the window has a different size in each.
      const TRect o = OutlineAtCursor(cursor, grip_, startSize_, t.Size);
      if (!DockHitByCursor(t.ScreenRect, t.Dock->Vertical(), cursor, grip_, startSize_, o)) continue;
      bool accept = true;
      // Asked only when the cursor hits the dock, and again on each evaluation; a refusal lets the
      // search go on to the next one.
      if (t.Dock->OnRequestDock) t.Dock->OnRequestDock(t.Dock, W, accept);
      if (!accept) continue;
      target = static_cast<int>(i);
      break;
    }
  }
  const TTarget& t = targets_[static_cast<size_t>(target)];
  TRect work = MakeRect(0, 0, 0, 0);
  if (!t.Dock) {
    work = GetRectOfMonitorContainingPoint(cursor, true);
    // Right and bottom are exclusive: in a work area from 0 to 1920 the largest x is 1919.
    cursor.x = std::clamp<int>(cursor.x, work.left, work.right - 1);
    cursor.y = std::clamp<int>(cursor.y, work.top, work.bottom - 1);
  }
  TRect outline = OutlineAtCursor(cursor, grip_, startSize_, t.Size);
  HCURSOR shape = originalCursor_;
  if (!t.Dock) {
    // A window that may not float gets an empty outline, which stops both the move below and the
    // one in End.
    if (W->FDockMode != dmCanFloat) {
      outline = MakeRect(0, 0, 0, 0);
      shape = LoadCursorW(nullptr, IDC_NO);
    } else {
      TPoint tl, br;
      W->GetFloatingNCArea(tl, br);
      outline = ClampFloatingOutline(outline, work, W->GetFloatingBorderSize(), tl.y);
    }
  }
  if (W->FDragSplitting) shape = LoadCursorW(nullptr, Vertical(t) ? IDC_SIZENS : IDC_SIZEWE);
  const int thickness = t.Dock ? 1 : W->GetFloatingBorderSize().x;
  if (!smooth_) {
    const RECT* newRect = RectIsEmpty(outline) ? nullptr : &outline;
    const RECT* oldRect = haveOutline_ ? &lastOutline_ : nullptr;
    DrawHalftoneInvertRect(desktopDC_ ? desktopDC_->Handle() : nullptr, newRect, oldRect, SIZE{thickness, thickness},
                           SIZE{lastThickness_, lastThickness_});
    haveOutline_ = newRect != nullptr;
  }
  // Kept before any move, so that End can repeat exactly this one and erase exactly this outline.
  lastTarget_ = target;
  lastOutline_ = outline;
  lastThickness_ = thickness;
  if (smooth_ && !RectIsEmpty(outline)) ApplyMove(t, outline, false);
  // Looked at again because ApplyMove may just have begun a split.
  if (W->FDragSplitting) shape = LoadCursorW(nullptr, Vertical(t) ? IDC_SIZENS : IDC_SIZEWE);
  SetDragCursor(shape ? shape : LoadCursorW(nullptr, IDC_ARROW));
}

void TTBDragLoop::ApplyMove(const TTarget& T, const TRect& Outline, bool Commit) {
  if (!T.Dock) {
    // Leaving the docks gives up splitting for the rest of the drag.
    W->FDragCanSplit = false;
    W->FFloatingPosition = MakePoint(Outline.left, Outline.top);
    if (!W->FFloating) {
      W->SetFloating(true);
    } else if (W->FFloatParent) {
      W->FFloatParent->SetBounds(Outline.left, Outline.top, W->FFloatParent->Width(), W->FFloatParent->Height());
    }
    W->MoveOnScreen(true);
    W->Update();
    return;
  }
  TTBDock* dock = T.Dock;
  POINT origin{0, 0};
  ClientToScreen(dock->Handle(), &origin);
  // From here on the outline is in the dock's client coordinates, like the row sizes and
  // positions.
  const TRect rel = OffsetRectBy(Outline, -origin.x, -origin.y);
  const bool vertical = dock->Vertical();
  int row = W->FDockRow;
  bool before = false;
  if (!W->FDragSplitting) {
    // The row follows the outline's middle across the dock, not the cursor: in a horizontal dock a
    // top of 20 and a bottom of 46 give 33. During a split the row stays as it is.
    const int centre = vertical ? (rel.left + rel.right) / 2 : (rel.top + rel.bottom) / 2;
    const TTBRowChoice c = RowFromCentre(T.Rows, T.FullRows, centre, W->FFullSize);
    row = c.Row;
    before = c.NewRowBefore;
  }
  if (W->FDragCanSplit && !W->FDragSplitting) {
    // Within its own row the window may split it once it has moved far
    // enough along; anywhere else it may not for the rest of the drag.
    if (dock == startDock_ && row == startRow_ && !before) {
      // Distance along the dock since the press: in a horizontal dock, from x = 300 to 340 it is
      // 40.
      const int moved = vertical ? cursor_.y - press_.y : cursor_.x - press_.x;
      if (StartsSplitting(moved)) W->FDragSplitting = true;
    } else {
      W->FDragCanSplit = false;
    }
  }
  W->FDockRow = row;
  W->FDockPos = vertical ? rel.top : rel.left;
  W->FInsertRowBefore = before;
  // Intermediate moves of a smooth drag are not committed; the repeated move from End is.
  if (!smooth_ || Commit) dock->FCommitNewPositions = true;
  // FInsertRowBefore is meant for this one arrangement. If it stayed set after an exception, a
  // later one would insert a row again.
  try {
    if (W->Parent() != dock)
      W->SetParent(dock);
    else
      dock->ArrangeToolbars();
  } catch (...) {
    W->FInsertRowBefore = false;
    throw;
  }
  W->FInsertRowBefore = false;
  W->Update();
}

void TTBDragLoop::Restore() {
  // All docks are held first, so that changing parents and lists below does not arrange them half
  // restored.
  for (TSnapshot& s : snapshots_) s.Dock->BeginUpdate();
  if (startFloating_) {
    W->FFloatingPosition = startFloatPos_;
    if (W->FFloatParent && W->Parent() != W->FFloatParent) W->SetParent(W->FFloatParent);
    if (W->FFloatParent)
      W->FFloatParent->SetBounds(startFloatRect_.left, startFloatRect_.top, startFloatRect_.right - startFloatRect_.left,
                                 startFloatRect_.bottom - startFloatRect_.top);
  } else if (startDock_ && W->Parent() != startDock_) {
    W->SetParent(startDock_);
  }
  // This comes after the change of parent, which may itself alter the lists and positions; the
  // saved ones have the last word.
  for (TSnapshot& s : snapshots_) {
    s.Dock->DockList = s.List;
    for (size_t i = 0; i < s.List.size(); ++i) {
      s.List[i]->FDockRow = s.Positions[i].first;
      s.List[i]->FDockPos = s.Positions[i].second;
    }
    // The visible list is derived afresh from the restored list and keeps its order.
    std::vector<TTBCustomDockableWindow*> visible;
    for (TTBCustomDockableWindow* w : s.List)
      if (ToolbarVisibleOnDock(s.Dock, w)) visible.push_back(w);
    s.Dock->DockVisibleList = visible;
  }
  W->FDragSplitting = false;
  // The docks are released in reverse order, each marked first so that it is arranged again from
  // the restored positions.
  for (auto it = snapshots_.rbegin(); it != snapshots_.rend(); ++it) {
    it->Dock->FArrangeToolbarsNeeded = true;
    it->Dock->EndUpdate();
  }
  if (startFloating_) {
    W->Arrange();
    // Docking on the way arranged it there; it floats where it did.
    W->FEffectiveDockRow = startEffRow_;
    W->FEffectiveDockPos = startEffPos_;
  }
}
