// The header under the mouse: presses, clicks and sorting, column sizing
// and dragging, hot tracking, and the menu a right click shows.
#include "tree/LazyTreesWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

namespace {
constexpr UINT_PTR HeaderHoverCheckMs = 25;

TShiftState CurrentShift() {
  TShiftState s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}
}  // namespace

TTreePoint TBaseLazyTree::HeaderPointFromScreen(POINT screen) const {
  // Header coordinates: x as the client's, y from 0 at the header's top.
  POINT p = screen;
  ::ScreenToClient(handle_, &p);
  return {p.x, static_cast<int64_t>(p.y) + Header().Height()};
}

bool TBaseLazyTree::HandleHeaderMouse(TMessage& m) {
  TLTHeader& header = Header();
  if (!header.Options().Contains(hoVisible)) return false;
  switch (m.Msg) {
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      if (m.WParam != HTBORDER) return false;
      POINT s{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      const TTreePoint p = HeaderPointFromScreen(s);
      if (p.Y < 0 || p.Y >= header.Height()) return false;
      if (CanFocus() && GetFocus() != handle_) SetFocus();
      HeaderPress(p, CurrentShift(), m.Msg == WM_NCLBUTTONDBLCLK);
      m.Result = 0;
      return true;
    }
    case WM_NCMOUSEMOVE: {
      POINT s{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      const TTreePoint p = HeaderPointFromScreen(s);
      if (OnHeaderMouseMove && p.Y >= 0 && p.Y < header.Height())
        OnHeaderMouseMove(&header, CurrentShift(), static_cast<int>(p.X), static_cast<int>(p.Y));
      HeaderMove(p);
      return false;
    }
    case WM_NCRBUTTONUP: {
      if (m.WParam != HTBORDER) return false;
      POINT s{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      const TTreePoint p = HeaderPointFromScreen(s);
      if (p.Y < 0 || p.Y >= header.Height()) return false;
      HeaderContextMenu(s);
      m.Result = 0;
      return true;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      if (!headerCapture_) return false;
      TTreePoint p{GET_X_LPARAM(m.LParam), static_cast<int64_t>(GET_Y_LPARAM(m.LParam)) + header.Height()};
      if (m.Msg == WM_MOUSEMOVE) HeaderMove(p);
      else HeaderRelease(p, KeysToShiftState(m.WParam), false);
      m.Result = 0;
      return true;
    }
    case WM_CAPTURECHANGED:
      if (headerCapture_ && reinterpret_cast<HWND>(m.LParam) != handle_) HeaderRelease({}, 0, true);
      return false;
  }
  return false;
}

void TBaseLazyTree::HeaderContextMenu(POINT screen) {
  TCustomPopupMenu* menu = headerPopupMenu_;
  if (!menu && Header().Options().Contains(hoAutoColumnPopupMenu)) {
    // A fresh menu each time, so that it lists the columns as they are now.
    autoHeaderPopup_ = std::make_unique<TLTHeaderPopupMenu>(nullptr);
    autoHeaderPopup_->OnColumnChange = [this](TObject*, TColumnIndex column, bool visible) {
      if (OnColumnVisibilityChanged) OnColumnVisibilityChanged(this, column, visible);
    };
    if (Header().Options().Contains(hoDblClickResize) && !Core().IsEmpty())
      autoHeaderPopup_->Options = {poResizeToFitItem};
    menu = autoHeaderPopup_.get();
  }
  if (!menu) return;
  menu->PopupComponent = this;
  menu->Popup(screen.x, screen.y);
}

void TBaseLazyTree::HeaderPress(TTreePoint p, TShiftState shift, bool doubleClick) {
  TLTHeader& header = Header();
  TLazyTreeColumns& columns = header.Columns();
  TColumnIndex splitter;
  if (header.Options().Contains(hoColumnResize) && header.FindSplitterColumn(p, splitter)) {
    if (doubleClick && header.Options().Contains(hoDblClickResize)) {
      ColumnWidthDblClickResize(splitter, p, shift);  // sizing events
      return;
    }
    if (OnBeforeColumnWidthTracking) OnBeforeColumnWidthTracking(&header, splitter, shift);
    header.States.Include(hsColumnWidthTracking);
    columns.TrackIndex = splitter;
    trackStartX_ = static_cast<int>(p.X);
    trackStartWidth_ = columns[splitter].Width();
  } else {
    const TColumnIndex column = columns.ColumnFromPosition(p);
    TLTHeaderHitInfo info{static_cast<int>(p.X), static_cast<int>(p.Y), mbLeft, shift, column,
                          {column >= 0 ? hhiOnColumn : hhiNoWhere}};
    // Header images: a double click on the glyph is on the icon.
    if (HeaderImageAt(column, p)) info.HitPosition.Include(hhiOnIcon);
    if (doubleClick) {
      if (OnHeaderDblClick) OnHeaderDblClick(&header, info);
      return;
    }
    if (OnHeaderMouseDown) OnHeaderMouseDown(&header, mbLeft, shift, static_cast<int>(p.X), static_cast<int>(p.Y));
    if (column < 0) return;
    columns.DownIndex = column;
    pressedColumn_ = column;
    // Header check boxes.
    columns.CheckBoxHit = HeaderCheckBoxAt(column, p);
    if (header.Options().Contains(hoDrag) && columns[column].Options().Contains(coDraggable)) {
      header.States.Include(hsDragPending);
      dragStart_ = {static_cast<LONG>(p.X), static_cast<LONG>(p.Y)};
    }
    InvalidateHeader(column, false);
  }
  headerCapture_ = true;
  SetCapture(handle_);
}

void TBaseLazyTree::HeaderMove(TTreePoint p) {
  TLTHeader& header = Header();
  TLazyTreeColumns& columns = header.Columns();
  if (header.States.Contains(hsColumnWidthTracking)) {
    if (columns.IsValidColumn(columns.TrackIndex)) {
      POINT track{trackStartX_ - trackStartWidth_, static_cast<LONG>(p.Y)};
      bool allowed = true;
      if (OnColumnWidthTracking)
        OnColumnWidthTracking(&header, columns.TrackIndex, CurrentShift(), track,
                              {static_cast<LONG>(p.X), static_cast<LONG>(p.Y)}, allowed);
      if (allowed) columns[columns.TrackIndex].SetWidth(static_cast<int>(p.X - track.x));
    }
    return;
  }
  if (header.States.Contains(hsDragPending) &&
      std::abs(p.X - dragStart_.x) > GetSystemMetrics(SM_CXDRAG)) {
    bool allowed = true;
    if (OnHeaderDragging) OnHeaderDragging(&header, columns.DownIndex, allowed);
    header.States.Exclude(hsDragPending);
    if (allowed) {
      header.States.Include(hsDragging);
      columns.DragIndex = columns.DownIndex;
      // Column drag image: the button follows the mouse.
      StartHeaderDragImage(columns.DragIndex, HeaderPointToScreen(p));
    }
  }
  if (header.States.Contains(hsDragging)) {
    int64_t left = 0, right = 0;
    TColumnIndex target = columns.ColumnAndBoundsAt({std::max<int64_t>(p.X, 0), 0}, left, right);
    if (target < 0) target = columns.GetLastVisibleColumn();
    const bool before = p.X < (left + right) / 2;
    // Column drag image: hidden while the header repaints under it.
    TLTDragImage* image = HeaderDragImage();
    if (target != columns.DropTarget || before != columns.DropBefore) {
      columns.DropTarget = target;
      columns.DropBefore = before;
      image->HideDragImage();
      InvalidateHeader(ColumnNone, false);
      RedrawWindow(handle_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
      image->ShowDragImage();
    }
    image->DragTo(HeaderPointToScreen(p), false);
    return;
  }
  if (headerCapture_) return;
  // Hot tracking over the header.
  TColumnIndex hover = ColumnNone;
  if (p.Y >= 0 && p.Y < header.Height()) hover = columns.ColumnFromPosition(p);
  if (!header.Options().Contains(hoHotTrack)) hover = ColumnNone;
  if (hover != columns.HoverIndex) {
    columns.HoverIndex = hover;
    InvalidateHeader(ColumnNone, false);
  }
  if (hover != ColumnNone) SetTimer(handle_, HeaderHoverTimer, HeaderHoverCheckMs, nullptr);
}

void TBaseLazyTree::HeaderRelease(TTreePoint p, TShiftState shift, bool cancel) {
  TLTHeader& header = Header();
  TLazyTreeColumns& columns = header.Columns();
  const bool wasCaptured = headerCapture_;
  headerCapture_ = false;
  if (wasCaptured && GetCapture() == handle_) ReleaseCapture();
  if (header.States.Contains(hsColumnWidthTracking)) {
    header.States.Exclude(hsColumnWidthTracking);
    if (cancel && columns.IsValidColumn(columns.TrackIndex)) columns[columns.TrackIndex].SetWidth(trackStartWidth_);
    if (OnAfterColumnWidthTracking) OnAfterColumnWidthTracking(&header, columns.TrackIndex);
    columns.TrackIndex = ColumnNone;
  } else if (header.States.Contains(hsDragging)) {
    header.States.Exclude(hsDragging);
    HeaderDragImage()->EndDrag();  // column drag image
    const TColumnIndex dragged = columns.DragIndex;
    if (!cancel && columns.IsValidColumn(dragged) && columns.IsValidColumn(columns.DropTarget) &&
        HeaderPointInWindow(p)) {  // window events
      const TColumnPosition old = columns[dragged].Position();
      TColumnPosition to = columns[columns.DropTarget].Position() + (columns.DropBefore ? 0 : 1);
      if (to > old) --to;
      if (to != old) {
        columns[dragged].SetPosition(to);
        if (OnHeaderDragged) OnHeaderDragged(&header, dragged, static_cast<int>(old));
      }
    } else if (!cancel && columns.IsValidColumn(dragged)) {
      HeaderDraggedOut(dragged, p);  // window events
    }
    columns.DragIndex = columns.DropTarget = ColumnNone;
  } else if (!cancel && wasCaptured) {
    header.States.Exclude(hsDragPending);
    const TColumnIndex up = columns.ColumnFromPosition(p);
    // A click needs the press and the release on one column.
    if (up >= 0 && up == columns.DownIndex && columns[up].Options().Contains(coAllowClick)) {
      TLTHeaderHitInfo info{static_cast<int>(p.X), static_cast<int>(p.Y), mbLeft, shift, up, {hhiOnColumn}};
      // Header images: a click on the glyph is on the icon.
      if (HeaderImageAt(up, p)) info.HitPosition.Include(hhiOnIcon);
      // Header check boxes: a click on the box advances it and does not sort.
      const bool onCheckBox = HeaderCheckBoxAt(up, p);
      if (onCheckBox) {
        info.HitPosition.Include(hhiOnIcon);
        info.HitPosition.Include(hhiOnCheckbox);
        SyncColumnCheckState(up);
      }
      if (header.Options().Contains(hoHeaderClickAutoSort) && !onCheckBox) {
        if (header.SortColumn() == up)
          header.SetSortDirection(header.SortDirection() == sdAscending ? sdDescending : sdAscending);
        else {
          BeginUpdate();
          header.SetSortColumn(up);
          header.SetSortDirection(columns[up].DefaultSortDirection);
          EndUpdate();
          SortTree(up, header.SortDirection());
        }
      }
      if (OnHeaderClick) OnHeaderClick(&header, info);
    }
  }
  header.States.Exclude(hsDragPending);
  if (!cancel && wasCaptured && OnHeaderMouseUp)
    OnHeaderMouseUp(&header, mbLeft, shift, static_cast<int>(p.X), static_cast<int>(p.Y));
  columns.DownIndex = ColumnNone;
  columns.CheckBoxHit = false;
  pressedColumn_ = ColumnNone;
  InvalidateHeader(ColumnNone, false);
}
