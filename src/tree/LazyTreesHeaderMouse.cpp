// The header under the mouse: presses, clicks and double clicks with their
// hit information, sorting on a click, column sizing on splitters (also the
// fixed area's edge below the header), dragging columns with drop marks, hot
// tracking with the hover timer, and the menus a right click shows. The
// header's height by the mouse is LazyTreesHeaderHeight.cpp's; it sees the
// messages first.
#include "tree/LazyTreesWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

#include "gui/Forms.h"
#include "gui/PopupMenus.h"
#include "tree/LazyTreesResources.h"

namespace {
// Turns window messages into header gestures and events. A left press sets a pending state, mouse
// moves turn it into column sizing or dragging, and a release or a cancel ends it. That progress
// lives in the header's States, while DownIndex, HoverIndex, TrackIndex and DropTarget of the
// columns say which column is concerned. The header lies above the client area, so client points
// on it have a negative y; adding the header's height gives the header coordinates that column
// lookups and mouse events take.
constexpr UINT HeaderHoverMs = 50;

// Reads the keys as they were when the current message was queued, since non-client messages carry
// no key flags.
TShiftState CurrentShiftState() {
  TShiftState s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

POINT ToPoint(TTreePoint p) { return {static_cast<LONG>(p.X), static_cast<LONG>(p.Y)}; }

// The states of the mouse over the header (the others are the header's own).
constexpr THeaderStates MouseStates{hsDragging,        hsDragPending,        hsColumnWidthTracking,
                                    hsColumnWidthTrackPending, hsHeightTracking, hsHeightTrackPending};
}  // namespace

TTreePoint TBaseLazyTree::HeaderPointFromScreen(POINT screen) const {
  // Header coordinates: x as the client's, y from 0 at the header's top.
  POINT p = screen;
  ::ScreenToClient(handle_, &p);
  // With a header of 19 pixels, client y -19 becomes 0 and -1 becomes 18.
  return {p.x, static_cast<int64_t>(p.y) + Header().Height()};
}

// Stays in client coordinates, unlike HeaderPointFromScreen. The halves of LParam are read as
// signed: points left of or above the origin occur on a second monitor and while the mouse is
// captured.
TTreePoint TBaseLazyTree::HeaderClientPoint(const TMessage& m, bool screen) const {
  POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  if (screen) ::ScreenToClient(handle_, &p);
  return {p.x, p.y};
}

// Moves HoverIndex to the column under the point and repaints the column left and the one entered.
// True tells the caller that the hover changed, which is its cue to restart the hover timer.
bool TBaseLazyTree::UpdateHoverColumn(TTreePoint client) {
  TLazyTreeColumns& columns = Header().Columns();
  const TColumnIndex column = columns.ColumnFromPosition({client.X, client.Y + Header().Height()}, true);
  if (column == columns.HoverIndex) return false;
  if (columns.HoverIndex >= 0) InvalidateHeader(columns.HoverIndex, false);
  columns.HoverIndex = column;
  if (column >= 0) InvalidateHeader(column, false);
  return true;
}

// Marks the column under a press as down, if it is enabled and allows clicks. The column found is
// returned even when it was not marked, since dragging depends on coDraggable and not on
// coAllowClick.
TColumnIndex TBaseLazyTree::UpdateDownColumn(TTreePoint client) {
  TLazyTreeColumns& columns = Header().Columns();
  const TTreePoint p{client.X, client.Y + Header().Height()};
  const TColumnIndex column = columns.ColumnFromPosition(p, true);
  if (columns.IsValidColumn(column) && column != columns.DownIndex &&
      columns[column].Options().Contains(coAllowClick) && columns[column].Options().Contains(coEnabled)) {
    if (columns.DownIndex >= 0) InvalidateHeader(columns.DownIndex, false);
    columns.DownIndex = column;
    // Remembered with the press, so that it describes where the button went down and not where the
    // mouse is now; the release clears it.
    columns.CheckBoxHit = HeaderCheckBoxAt(column, p);
    InvalidateHeader(column, false);
  }
  return column;
}

// Null when there is no handler or the handler supplies no menu; the caller then shows none.
TCustomPopupMenu* TBaseLazyTree::DoGetHeaderPopupMenu(TColumnIndex column, POINT position) {
  if (!OnGetPopupMenu) return nullptr;
  TCustomPopupMenu* menu = nullptr;
  bool askParent = true;
  OnGetPopupMenu(this, nullptr, column, position, askParent, menu);
  return menu;
}

// Builds the hit information for a click, applies its effects (check box, sorting, automatic menu)
// and then fires the event. A normal click counts for a column just when the press was on it too.
// With force that test is dropped, as the right and middle buttons do not set DownIndex.
void TBaseLazyTree::ProcessHeaderClick(TTreePoint client, TMouseButton button, bool force, bool dblClick) {
  TLTHeader& header = Header();
  TLazyTreeColumns& columns = header.Columns();
  const TTreePoint p{client.X, client.Y + header.Height()};
  const TColumnIndex column = columns.ColumnFromPosition(p, true);
  TLTHeaderHitInfo info;
  info.X = static_cast<int>(p.X);
  info.Y = static_cast<int>(p.Y);
  info.Shift = CurrentShiftState() | (dblClick ? TShiftState{ssDouble} : 0);
  info.Button = button;
  bool checkBoxHit = false;
  if (columns.IsValidColumn(column) && columns[column].Options().Contains(coAllowClick) &&
      (column == columns.DownIndex || force)) {
    // ClickIndex is set before any handler runs, so handlers can read the clicked column from the
    // columns as well.
    columns.ClickIndex = column;
    info.Column = column;
    info.HitPosition = {hhiOnColumn};
    // The image rectangle was stored by the last paint, so a glyph that was not drawn, for want of
    // room or of an image list, cannot be hit.
    if (HeaderImageAt(column, p)) {
      info.HitPosition.Include(hhiOnIcon);
      if (columns[column].CheckBox()) {
        // Other buttons report the check box hit without changing its state.
        if (button == mbLeft) SyncColumnCheckState(column);
        info.HitPosition.Include(hhiOnCheckbox);
        checkBoxHit = true;
      }
    }
  } else {
    columns.ClickIndex = ColumnNone;
    info.Column = ColumnNone;
    info.HitPosition = {hhiNoWhere};
  }
  if (dblClick) {
    if (OnHeaderDblClick) OnHeaderDblClick(&header, info);
  } else {
    // A click on the check box must not sort as well, hence the flag. DownIndex and force were
    // tested above, so a valid info.Column is enough here.
    if (header.Options().Contains(hoHeaderClickAutoSort) && button == mbLeft && !checkBoxHit && info.Column >= 0) {
      if (header.SortColumn() == column) {
        // A click on the sort column flips the direction: descending becomes ascending, and
        // anything else becomes descending.
        header.SetSortDirection(header.SortDirection() == sdDescending ? sdAscending : sdDescending);
      } else {
        // One sort, by the new column in its own direction.
        BeginUpdate();
        // The column and direction are set inside the update bracket and the sort is asked for
        // after it, so the tree is not sorted by the new column in the old direction first.
        header.SetSortColumn(column);
        header.SetSortDirection(columns[column].DefaultSortDirection);
        EndUpdate();
        SortTree(column, header.SortDirection());
      }
    }
    // The menu is kept in a member, so it outlives this call; replacing it frees the one from the
    // previous right click.
    if (button == mbRight && header.Options().Contains(hoAutoColumnPopupMenu)) {
      // A fresh menu each time, so that it lists the columns as they are now.
      autoHeaderPopup_ = std::make_unique<TLTHeaderPopupMenu>(nullptr);
      autoHeaderPopup_->OnColumnChange = [this](TObject*, TColumnIndex c, bool visible) {
        if (OnColumnVisibilityChanged) OnColumnVisibilityChanged(this, c, visible);
      };
      autoHeaderPopup_->PopupComponent = this;
      // The menu's resize item follows the option for resizing by double click, and an empty tree
      // has no content to fit a column to.
      if (header.Options().Contains(hoDblClickResize) && !Core().IsEmpty())
        autoHeaderPopup_->Options = {poResizeToFitItem};
      POINT screen = ToPoint(client);
      ::ClientToScreen(handle_, &screen);
      autoHeaderPopup_->Popup(screen.x, screen.y);
    }
    if (OnHeaderClick) OnHeaderClick(&header, info);
  }
  if (info.Column >= 0) InvalidateHeader(info.Column, false);
  if (columns.ClickIndex >= 0 && columns.ClickIndex != info.Column) InvalidateHeader(columns.ClickIndex, false);
}

// Returns true when the press is used up by sizing or by a possible drag. A plain press on a
// column returns false although it has set DownIndex and fired the mouse event, so other handling
// still sees the message.
bool TBaseLazyTree::HeaderLeftPress(TTreePoint p, bool nonClient) {
  TLTHeader& header = Header();
  TLazyTreeColumns& columns = header.Columns();
  const bool inHeader = header.InHeader(p);
  const bool split = header.ColumnSplitterHit(p);
  // A press on the rows is the rows' (unless on the fixed area's edge).
  if (!inHeader && !split) return false;
  Application->CancelHint();
  StopAutoScroll();
  KillTreeTimer(2);
  // A press on the header ends a node edit that was about to start.
  core_->DoStateChange({}, {tsEditPending});
  if (nonClient) {
    POINT screen = ToPoint(p);
    ::ClientToScreen(handle_, &screen);
    // The drag threshold is measured from here in screen coordinates, so it does not depend on the
    // client area's position.
    header.DragStart = {screen.x, screen.y};
  }
  if (split) {
    // Sizing is tested before the column itself, because a splitter lies on the edge of a column.
    // TrackIndex already names the column to size, and DownIndex stays as it was, so the press
    // marks no column as clicked.
    header.TrackStart = p;
    columns.HoverIndex = ColumnNone;
    if (OnBeforeColumnWidthTracking) OnBeforeColumnWidthTracking(&header, columns.TrackIndex, CurrentShiftState());
    header.States.Include(hsColumnWidthTrackPending);
    SetCapture(handle_);
    return true;
  }
  if (!inHeader) return false;
  bool consumed = false;
  const TColumnIndex hit = UpdateDownColumn(p);
  // The capture is needed from the press on, or moves outside the window would not be seen and the
  // threshold could be missed.
  if (header.Options().Contains(hoDrag) && columns.IsValidColumn(hit) &&
      columns[hit].Options().Contains(coDraggable)) {
    header.States.Include(hsDragPending);
    SetCapture(handle_);
    consumed = true;
  }
  if (OnHeaderMouseDown)
    OnHeaderMouseDown(&header, mbLeft, CurrentShiftState(), static_cast<int>(p.X),
                      static_cast<int>(p.Y + header.Height()));
  return consumed;
}

// Prepares the drag from two points: start, where the button went down, finds the dragged column,
// and screen, where the mouse is now, places the picture. The mouse may be over another column by
// the time the threshold is passed.
void TBaseLazyTree::StartColumnDrag(POINT screen, POINT start) {
  TLazyTreeColumns& columns = Header().Columns();
  columns.DropTarget = ColumnNone;
  const TTreePoint at = HeaderPointFromScreen(start);
  columns.DragIndex = columns.ColumnFromPosition(at, true);
  // The button follows the mouse (along the header only under hoRestrictDrag).
  StartHeaderDragImage(columns.DragIndex, screen);
}

// Finds the drop target and the side of it the mouse is on, and repaints the drop mark just when
// one of them changes.
void TBaseLazyTree::TrackColumnDrag(POINT screen) {
  TLazyTreeColumns& columns = Header().Columns();
  const TTreePoint p = HeaderPointFromScreen(screen);
  const TColumnIndex column = columns.ColumnFromPosition(p, true);
  // Where the lookup gives ColumnInvalid the last target is kept.
  bool repaint = column != ColumnInvalid && column != columns.DropTarget;
  if (columns.IsValidColumn(column)) {
    int64_t left = 0, right = 0;
    columns.GetColumnBounds(column, left, right);
    // The middle of the column decides the side: with bounds 100 to 180, x 139 drops before the
    // column and x 140 after it.
    const bool before = p.X < (left + right) / 2;
    if (before != columns.DropBefore) {
      columns.DropBefore = before;
      repaint = true;
    }
  }
  TLTDragImage* image = HeaderDragImage();
  if (repaint) {
    // The picture stays out of the header's repaint under it.
    image->HideDragImage();
    if (columns.DropTarget >= 0) InvalidateHeader(columns.DropTarget, false);
    columns.DropTarget = ColumnNone;
    if (columns.IsValidColumn(column)) {
      columns.DropTarget = column;
      InvalidateHeader(column, false);
    }
    // Repaints the frame at once, since the header is part of it; a delayed paint would draw over
    // the picture shown again next.
    RedrawWindow(handle_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
    image->ShowDragImage();
  }
  image->DragTo(screen, repaint);
}

// Advances the gesture by one move; true means that the move belonged to it. The pending states
// come before their running ones, as a press sets just the pending one.
bool TBaseLazyTree::TrackHeaderMouseMove(TTreePoint p) {
  TLTHeader& header = Header();
  TLazyTreeColumns& columns = header.Columns();
  // The first move changes the state without a new width, so a press and release in place leave
  // the column as it was.
  if (header.States.Contains(hsColumnWidthTrackPending)) {
    KillTreeTimer(HeaderHoverTimer);
    header.States.Exclude(hsColumnWidthTrackPending);
    header.States.Include(hsColumnWidthTracking);
    return true;
  }
  if (header.States.Contains(hsColumnWidthTracking)) {
    const TColumnIndex tracked = columns.TrackIndex;
    // The move is still used up when the column has gone meanwhile, so the rows do not react to
    // it.
    if (!columns.IsValidColumn(tracked)) return true;
    POINT trackPoint = ToPoint(header.TrackPoint);
    bool allowed = true;
    if (OnColumnWidthTracking) OnColumnWidthTracking(&header, tracked, CurrentShiftState(), trackPoint, ToPoint(p), allowed);
    if (!allowed) return true;
    // The point is written back after the event, so that this width and the following moves are
    // measured from the same anchor.
    header.TrackPoint = {trackPoint.x, trackPoint.y};
    const bool rightToLeft = TreeUseRightToLeftAlignment();
    // The anchor is the column's fixed edge and the width is the distance from it: anchor 100 and
    // mouse 160 give 60. Right to left the column grows to the left, so the difference is turned
    // round.
    const int newWidth = static_cast<int>(rightToLeft ? trackPoint.x - p.X : p.X - trackPoint.x);
    const TColumnIndex next =
        rightToLeft ? columns.GetPreviousVisibleColumn(tracked) : columns.GetNextVisibleColumn(tracked);
    TLazyTreeColumn& column = columns[tracked];
    // Widening the auto-size column directly would be undone by the rule that makes it fill the
    // window. From widths 100 and 80, a new width of 120 sets the neighbour to 60, and the sum
    // stays 180. At or beyond the limits the width is set directly.
    if (header.Options().Contains(hoAutoResize) && tracked == header.AutoSizeIndex() && columns.IsValidColumn(next) &&
        columns[next].Options().Contains(coResizable) && column.MinWidth() < newWidth && newWidth < column.MaxWidth()) {
      // The neighbour gives or takes the room; the auto-size rule then
      // fits the tracked column.
      columns[next].SetWidth(columns[next].Width() + column.Width() - newWidth);
    } else {
      column.SetWidth(newWidth);
    }
    return true;
  }
  if (header.States.Contains(hsDragPending)) {
    POINT screen = ToPoint(p);
    ::ClientToScreen(handle_, &screen);
    const POINT start = ToPoint(header.DragStart);
    // The horizontal metric serves both directions. If it is 4, a move of 4 pixels is still a
    // click and one of 5 starts the drag.
    const int threshold = GetSystemMetrics(SM_CXDRAG);
    // The owner is asked once the mouse has gone past the drag threshold
    // (not at every move before).
    if (!header.Options().Contains(hoDrag) ||
        (std::abs(screen.x - start.x) <= threshold && std::abs(screen.y - start.y) <= threshold))
      return false;
    bool allowed = true;
    if (OnHeaderDragging) OnHeaderDragging(&header, columns.DownIndex, allowed);
    // A refusal leaves the drag pending, so the owner is asked again at the next move past the
    // threshold.
    if (!allowed) return false;
    KillTreeTimer(HeaderHoverTimer);
    const TColumnIndex pressed = columns.DownIndex;
    // With no column down, the release that ends the drag does not count as a click and sorts
    // nothing. The index is saved first for the repaint.
    columns.DownIndex = ColumnNone;
    columns.HoverIndex = ColumnNone;
    if (pressed >= 0) InvalidateHeader(pressed, false);
    StartColumnDrag(screen, start);
    header.States.Exclude(hsDragPending);
    header.States.Include(hsDragging);
    return true;
  }
  if (header.States.Contains(hsDragging)) {
    POINT screen = ToPoint(p);
    ::ClientToScreen(handle_, &screen);
    TrackColumnDrag(screen);
    return true;
  }
  return false;
}

// Ends whatever the press began: it drops a dragged column, reports the click and mouse-up, closes
// a width tracking, and clears the press's indexes and states last, because the steps before still
// read them. True means a gesture was under way.
bool TBaseLazyTree::HeaderLeftRelease(TMessage& m) {
  TLTHeader& header = Header();
  TLazyTreeColumns& columns = header.Columns();
  Application->CancelHint();
  const bool nonClient = m.Msg == WM_NCLBUTTONUP;
  const TTreePoint p = HeaderClientPoint(m, nonClient);
  // Taken now, as handlers called further down may change the states, and the mouse-up event for a
  // client release depends on it.
  const bool anyState = header.States.Intersects(MouseStates);
  bool consumed = false;
  if (anyState) {
    if (GetCapture() == handle_) {
      // The states stay until the end: the capture's loss must not cancel.
      headerReleasing_ = true;
      ReleaseCapture();
      headerReleasing_ = false;
    }
    if (header.States.Contains(hsDragging)) {
      // A client message needs converting to the screen; a non-client one carries screen
      // coordinates already.
      POINT screen = ToPoint(p);
      if (!nonClient) ::ClientToScreen(handle_, &screen);
      else screen = {GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      RECT window;
      GetWindowRect(handle_, &window);
      HeaderDragImage()->EndDrag();
      const TColumnIndex dragged = columns.DragIndex;
      // The column moves when it is released inside the window over another column. Other
      // releases, also one over the dragged column itself, go to HeaderDraggedOut.
      if (columns.IsValidColumn(columns.DropTarget) && columns.DropTarget != dragged &&
          columns.IsValidColumn(dragged) && PtInRect(&window, screen)) {
        const TColumnPosition oldPosition = columns[dragged].Position();
        const TColumnPosition target = columns[columns.DropTarget].Position();
        const TColumnPosition from = oldPosition;
        TColumnPosition to;
        // Taking the column out shifts those after it down by one. Dragged from position 1 onto 4
        // it lands at 3 before the target and at 4 after it; from 4 onto 1 it lands at 1 or 2.
        if (columns.DropBefore) to = from < target ? (target > 0 ? target - 1 : 0) : target;
        else to = from < target ? target : target + 1;
        columns[dragged].SetPosition(to);
        if (OnHeaderDragged) OnHeaderDragged(&header, dragged, static_cast<int>(oldPosition));
      } else if (columns.IsValidColumn(dragged)) {
        POINT client = screen;
        ::ScreenToClient(handle_, &client);
        HeaderDraggedOut(dragged, {client.x, static_cast<int64_t>(client.y) + header.Height()});
      }
      columns.DropTarget = ColumnNone;
      InvalidateHeader(ColumnNone, false);
    }
    m.Result = 0;
    consumed = true;
  }
  if (nonClient) {
    // Only the header's part of the frame (not the scroll bars).
    if (m.WParam != HTBORDER) return consumed;
    // Not forced: the click counts for a column just when the button went down on it and no drag
    // has cleared DownIndex since.
    ProcessHeaderClick(p, mbLeft, false, false);
    if (OnHeaderMouseUp)
      OnHeaderMouseUp(&header, mbLeft, CurrentShiftState(), static_cast<int>(p.X),
                      static_cast<int>(p.Y + header.Height()));
  } else {
    // A captured mouse sends its release as a client message even over the header, so a press that
    // was waiting for a drag is completed as a click here.
    if (columns.DownIndex >= 0) ProcessHeaderClick(p, mbLeft, false, false);
    // In header coordinates like every other header mouse event (the
    // client point would put the header at negative y for this one only).
    if (anyState && OnHeaderMouseUp)
      OnHeaderMouseUp(&header, mbLeft, KeysToShiftState(m.WParam) & (ssShift | ssCtrl | ssAlt),
                      static_cast<int>(p.X), static_cast<int>(p.Y + header.Height()));
  }
  // Runs after the click handling. The closing event is fired for a real tracking, not for a press
  // on the splitter without a move, but TrackIndex is cleared in both cases.
  if (columns.TrackIndex >= 0) {
    if (header.States.Contains(hsColumnWidthTracking) && OnAfterColumnWidthTracking)
      OnAfterColumnWidthTracking(&header, columns.TrackIndex);
    InvalidateHeader(columns.TrackIndex, false);
    columns.TrackIndex = ColumnNone;
  }
  if (columns.DownIndex >= 0) {
    InvalidateHeader(columns.DownIndex, false);
    columns.DownIndex = ColumnNone;
  }
  columns.CheckBoxHit = false;  // the press's, which is over
  if (header.States.Contains(hsHeightTracking) && OnAfterHeaderHeightTracking) OnAfterHeaderHeightTracking(&header);
  header.States -= MouseStates;
  return consumed;
}

// Abandons a gesture without its result: a dragged column stays where it was. A width already set
// by tracking is kept. True means that a running drag or tracking was ended.
bool TBaseLazyTree::HeaderCancel() {
  TLTHeader& header = Header();
  TLazyTreeColumns& columns = header.Columns();
  if (header.States.Contains(hsDragging)) {
    // Cleared before the capture is released, since that sends WM_CAPTURECHANGED, which calls this
    // method again; the nested call must find no drag.
    header.States.Exclude(hsDragging);
    if (GetCapture() == handle_) ReleaseCapture();
    HeaderDragImage()->EndDrag();
    columns.DropTarget = ColumnNone;
    InvalidateHeader(ColumnNone, false);
    return true;
  }
  bool consumed = false;
  // Remembered before the states are cleared, as the events below need to know which tracking was
  // running.
  const bool width = header.States.Contains(hsColumnWidthTracking), height = header.States.Contains(hsHeightTracking);
  // The states go first: releasing the capture comes back as a loss of it.
  header.States -= THeaderStates{hsColumnWidthTracking, hsColumnWidthTrackPending, hsHeightTracking,
                                 hsHeightTrackPending, hsDragPending};
  if (width || height) {
    if (GetCapture() == handle_) ReleaseCapture();
    if (width && OnAfterColumnWidthTracking) OnAfterColumnWidthTracking(&header, columns.TrackIndex);
    if (height && OnAfterHeaderHeightTracking) OnAfterHeaderHeightTracking(&header);
    consumed = true;
  }
  return consumed;
}

// Called for a new window size. Under hoAutoResize the auto-size column is fitted to it; otherwise
// the header is just repainted.
void TBaseLazyTree::HeaderWindowSized() {
  TLTHeader& header = Header();
  if (core_->HasState(tsWindowCreating)) return;
  // The fixed-area limits follow in the tree's own size handling.
  if (header.Options().Contains(hoAutoResize)) {
    // Fitting columns may change the size again, so a call made during the fit stops here.
    if (header.States.Contains(hsAutoSizing)) return;
    header.Columns().FitAutoSizeColumn(ColumnInvalid, false);
  } else if (header.States.Contains(hsScaling)) {
    return;
  }
  InvalidateHeader(ColumnNone, false);
}

// The columns take over the new direction before the order is reset and the header painted, as
// both depend on it.
void TBaseLazyTree::HeaderBiDiModeChanged() {
  TLazyTreeColumns& columns = Header().Columns();
  for (int i = 0; i < columns.Count(); ++i) columns[i].ParentBiDiModeChanged();
  if (core_->AutoOptions().Contains(toAutoBidiColumnOrdering)) columns.ResetColumnOrder(TreeUseRightToLeftAlignment());
  InvalidateHeader(ColumnNone, false);
}

// Routes the header's messages. True means handled, with Result set; false passes the message on,
// also where the header has merely taken notice of it, as with a lost focus or capture.
bool TBaseLazyTree::HandleHeaderMouse(TMessage& m) {
  TLTHeader& header = Header();
  switch (m.Msg) {
    case WM_SETCURSOR:
      return HeaderSetCursorMessage(m);
    case WM_NCMOUSEMOVE:
      return HeaderNonClientMouseMove(m);
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDOWN: {
      if (m.Msg == WM_NCLBUTTONDOWN && m.WParam != HTBORDER) return false;
      const TTreePoint p = HeaderClientPoint(m, m.Msg == WM_NCLBUTTONDOWN);
      // The header is part of the frame, so the focus is taken here, before the press is handled
      // and its events are fired.
      if (m.Msg == WM_NCLBUTTONDOWN && header.InHeader(p) && CanFocus() && GetFocus() != handle_) SetFocus();
      if (!HeaderLeftPress(p, m.Msg == WM_NCLBUTTONDOWN)) return false;
      m.Result = 0;
      return true;
    }
    case WM_NCLBUTTONUP:
    case WM_LBUTTONUP:
      return HeaderLeftRelease(m);
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDBLCLK:
    case WM_LBUTTONDBLCLK:
      return HeaderDoubleClick(m);
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN: {
      if (m.WParam != HTBORDER) return false;
      const TTreePoint p = HeaderClientPoint(m, true);
      if (header.InHeader(p) && OnHeaderMouseDown)
        OnHeaderMouseDown(&header, m.Msg == WM_NCRBUTTONDOWN ? mbRight : mbMiddle, CurrentShiftState(),
                          static_cast<int>(p.X), static_cast<int>(p.Y + header.Height()));
      // The press is just reported; clicks of these buttons are worked out at their release.
      return false;
    }
    case WM_NCRBUTTONUP:
      return HeaderRightButtonUp(m);
    case WM_NCMBUTTONUP:
      return HeaderMiddleButtonUp(m);
    case WM_TIMER:
      return HeaderHoverTimerTick(m);
    case WM_MOUSEMOVE:
      if (!TrackHeaderMouseMove(HeaderClientPoint(m, false))) return false;
      m.Result = 0;
      return true;
    case WM_KEYDOWN:
      // Escape is used up just when it ended a running drag or tracking; otherwise the tree gets
      // the key.
      if (m.WParam != VK_ESCAPE || !HeaderCancel()) return false;
      m.Result = 0;
      return true;
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
      HeaderCancel();
      return false;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: what it was doing ends as cancelled.
      if (reinterpret_cast<HWND>(m.LParam) != handle_ && !headerReleasing_) HeaderCancel();
      return false;
    case CM_BIDIMODECHANGED:
      // The tree's new order (its own or its parent's) is set by now.
      HeaderBiDiModeChanged();
      return false;
  }
  return false;
}

// Shows the sizing cursor over a column splitter. During a gesture it claims the message without
// setting a cursor, so the current one stays while the mouse crosses other areas.
bool TBaseLazyTree::HeaderSetCursorMessage(TMessage& m) {
  TLTHeader& header = Header();
  TLazyTreeColumns& columns = header.Columns();
  if (header.States.Intersects(MouseStates)) {
    m.Result = 1;
    return true;
  }
  // Without a visible header the fixed area's edge is the remaining splitter, and it needs fixed
  // columns.
  if (!header.Options().Contains(hoVisible) && columns.GetVisibleFixedWidth() == 0) return false;
  const UINT hit = LOWORD(m.LParam);
  if (hit != HTBORDER && hit != HTCLIENT) return false;
  POINT c;
  GetCursorPos(&c);
  ::ScreenToClient(handle_, &c);
  // The hit test writes TrackIndex, which has to stay unset while the mouse only passes over a
  // splitter, so the old value is put back.
  const TColumnIndex trackIndex = columns.TrackIndex;
  const bool split = header.ColumnSplitterHit({c.x, c.y});
  columns.TrackIndex = trackIndex;
  if (!split) return false;
  ::SetCursor(HeaderCursor(Screen->Cursors(crHeaderSplit)));
  m.Result = 1;
  return true;
}

// Reports the move, follows the hover column and keeps the leave detection running. It returns
// false, so the frame's default handling goes on.
bool TBaseLazyTree::HeaderNonClientMouseMove(TMessage& m) {
  TLTHeader& header = Header();
  TLazyTreeColumns& columns = header.Columns();
  const TTreePoint p = HeaderClientPoint(m, true);
  if (OnHeaderMouseMove)
    OnHeaderMouseMove(&header, CurrentShiftState(), static_cast<int>(p.X), static_cast<int>(p.Y + header.Height()));
  if (header.InHeader(p)) {
    // The hover column follows the mouse whether or not it is drawn hot
    // (hoHotTrack): the hover timer keeps a press only on the column hovered.
    const bool hoverChanged = UpdateHoverColumn(p);
    // The second case covers a held button whose mouse has left the pressed column: the timer then
    // has to drop the press even though the hover did not change this time.
    if (hoverChanged || (columns.DownIndex >= 0 && columns.DownIndex != columns.HoverIndex)) {
      KillTreeTimer(HeaderHoverTimer);
      // Polling finds out when the mouse leaves the header, for which no ordinary move message
      // arrives. Killing the timer first restarts the full interval.
      SetTimer(handle_, HeaderHoverTimer, HeaderHoverMs, nullptr);
      if (header.Options().Contains(hoShowHint)) {
        TMessage hint = m;
        hint.Msg = WM_MOUSEMOVE;
        // The hint code gets a client-style move in header coordinates, so y is positive although
        // the header lies above the client area.
        hint.LParam = MAKELPARAM(static_cast<short>(p.X), static_cast<short>(p.Y + header.Height()));
        Application->HintMouseMessage(this, hint);
      }
    }
  }
  return false;
}

// Reports the click first, then the mouse-up, and shows a menu last, because a popup may run its
// own message loop and the press must be over by then.
bool TBaseLazyTree::HeaderRightButtonUp(TMessage& m) {
  TLTHeader& header = Header();
  TLazyTreeColumns& columns = header.Columns();
  if (m.WParam != HTBORDER) return false;
  Application->CancelHint();
  const TTreePoint p = HeaderClientPoint(m, true);
  if (!header.InHeader(p)) return false;
  // Forced, since a right press does not mark a column as down.
  ProcessHeaderClick(p, mbRight, true, false);
  if (OnHeaderMouseUp)
    OnHeaderMouseUp(&header, mbRight, CurrentShiftState(), static_cast<int>(p.X),
                    static_cast<int>(p.Y + header.Height()));
  columns.DownIndex = columns.TrackIndex = ColumnNone;
  columns.CheckBoxHit = false;
  TCustomPopupMenu* menu = headerPopupMenu_;
  // The menu assigned to the header wins; the event is asked just when there is none.
  if (!menu)
    menu = DoGetHeaderPopupMenu(columns.ColumnFromPosition({p.X, p.Y + header.Height()}, true), ToPoint(p));
  if (menu) {
    StopAutoScroll();
    KillTreeTimer(HeaderHoverTimer);
    // The timer was stopped above, so nothing else would take the hover highlight away while the
    // menu is open.
    columns.HoverIndex = ColumnNone;
    menu->PopupComponent = this;
    // A non-client message carries screen coordinates, which is what the popup takes.
    menu->Popup(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
  }
  m.Result = 0;
  return true;
}

// Reports a forced click and the mouse-up, but returns false, so the message still gets its
// further handling.
bool TBaseLazyTree::HeaderMiddleButtonUp(TMessage& m) {
  TLTHeader& header = Header();
  TLazyTreeColumns& columns = header.Columns();
  if (m.WParam != HTBORDER) return false;
  const TTreePoint p = HeaderClientPoint(m, true);
  if (!header.InHeader(p)) return false;
  ProcessHeaderClick(p, mbMiddle, true, false);
  if (OnHeaderMouseUp)
    OnHeaderMouseUp(&header, mbMiddle, CurrentShiftState(), static_cast<int>(p.X),
                    static_cast<int>(p.Y + header.Height()));
  columns.DownIndex = ColumnNone;
  columns.CheckBoxHit = false;
  return false;
}

// Checks on a timer whether the mouse is still over the header. While it is, and a held press is
// on the hovered column, the timer runs on; otherwise the timer stops and the highlights are
// cleared.
bool TBaseLazyTree::HeaderHoverTimerTick(TMessage& m) {
  TLTHeader& header = Header();
  TLazyTreeColumns& columns = header.Columns();
  if (m.WParam != static_cast<WPARAM>(HeaderHoverTimer)) return false;
  POINT c;
  GetCursorPos(&c);
  // The header's rectangle is not enough: another window may cover the spot under the mouse.
  const bool over = WindowFromPoint(c) == handle_;
  ::ScreenToClient(handle_, &c);
  if (over && header.InHeader({c.x, c.y}) && (columns.DownIndex < 0 || columns.DownIndex == columns.HoverIndex)) {
    m.Result = 0;
    return true;
  }
  KillTreeTimer(HeaderHoverTimer);
  // Clearing DownIndex withdraws the press, so a release after the mouse has left the pressed
  // column is no click on it.
  columns.HoverIndex = columns.ClickIndex = columns.DownIndex = ColumnNone;
  columns.CheckBoxHit = false;
  InvalidateHeader(ColumnNone, false);
  m.Result = 0;
  return true;
}

// A double click on a splitter resizes the column; elsewhere on the header it becomes a forced
// double click on the column under it.
bool TBaseLazyTree::HeaderDoubleClick(TMessage& m) {
  TLTHeader& header = Header();
  TLazyTreeColumns& columns = header.Columns();
  const bool nonClient = m.Msg != WM_LBUTTONDBLCLK;
  if (nonClient && m.WParam != HTBORDER) return false;
  const TTreePoint p = HeaderClientPoint(m, nonClient);
  const bool left = m.Msg == WM_NCLBUTTONDBLCLK || m.Msg == WM_LBUTTONDBLCLK;
  // The hit test has to run before TrackIndex is read, since it is what sets the index. A client
  // double click gets here as well, for the fixed area's edge below the header.
  if (left && header.Options().Contains(hoDblClickResize) && header.ColumnSplitterHit(p) &&
      columns.TrackIndex >= 0) {
    ColumnWidthDblClickResize(columns.TrackIndex, p, CurrentShiftState());  // sizing events
    columns.TrackIndex = ColumnNone;
    m.Result = 0;
    return true;
  }
  if (!nonClient || !header.InHeader(p)) return false;
  const TMouseButton button = m.Msg == WM_NCRBUTTONDBLCLK ? mbRight : m.Msg == WM_NCMBUTTONDBLCLK ? mbMiddle : mbLeft;
  // Windows sends the double click instead of a second press, so the column is marked as down
  // here, and the release that follows finds it.
  if (button == mbLeft) UpdateDownColumn(p);
  ProcessHeaderClick(p, button, true, true);
  m.Result = 0;
  return true;
}
