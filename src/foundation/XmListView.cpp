/*
 * Sorts list view rows by a caller's comparison and lets the user reorder list box rows by
 * dragging. Sorting exchanges row contents, while the stored sort column and direction only drive
 * the header arrow. List box messages pass through DragMessage to the base class and to the box's
 * dragger, which moves the row during the drag itself; a drop keeps that order and a cancel moves
 * the row back.
 */
#include "foundation/XmListView.h"

#include <windowsx.h>

#include "gui/Forms.h"

// Compares addresses only, since FSortColumn may point to a column already freed; once it matches
// no column it is forgotten.
TListColumn* TXmListView::SortColumn() {
  for (int i = 0; i < ColumnCount(); ++i)
    if (Column(i) == FSortColumn) return FSortColumn;
  FSortColumn = nullptr;
  return nullptr;
}

void TXmListView::SetSortColumn(TListColumn* c) {
  FSortColumn = c;
  SetSortArrow(SortColumn(), FSortDirection);
}

void TXmListView::SetSortDirection(TXmSortDirection d) {
  FSortDirection = d;
  SetSortArrow(SortColumn(), FSortDirection);
}

void TXmListView::CreateHandleDone() {
  TListView::CreateHandleDone();
  if (TListColumn* column = SortColumn()) SetSortArrow(column, FSortDirection);
}

void TXmListView::SetSortArrow(TListColumn* column, TXmSortDirection direction) {
  if (!HandleAllocated()) return;
  HWND header = HeaderHandle();
  if (!header) return;
  int n = Header_GetItemCount(header);
  for (int i = 0; i < n; ++i) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, i, &item);
    // Clears every header item first, so at most one column shows an arrow.
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN | HDF_BITMAP_ON_RIGHT);
    Header_SetItem(header, i, &item);
  }
  if (!column) return;
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  Header_GetItem(header, column->Index(), &item);
  item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
  if (direction == TXmSortDirection::sdAscending) item.fmt |= HDF_SORTUP;
  if (direction == TXmSortDirection::sdDescending) item.fmt |= HDF_SORTDOWN;
  Header_SetItem(header, column->Index(), &item);
}

// FTempItem is the swap space for all levels of QuickSort and is freed even when the comparison
// throws.
void TXmListView::Sort(TListColumn* column, TXmSortDirection direction) {
  if (!OnCompareEx || direction == TXmSortDirection::sdNone) return;
  FTempItem = std::make_unique<TListItem>(this, -1);
  try {
    QuickSort(0, Items().Count() - 1, column, direction == TXmSortDirection::sdAscending ? 1 : -1);
  } catch (...) {
    FTempItem.reset();
    throw;
  }
  FTempItem.reset();
}

// Recurses into the left part and loops on the right; equal rows may change order. With 3, 1, 2
// the pivot is 1: the first pass gives 1, 3, 2 with i = 1 and j = 0, then the loop goes on with
// rows 1 and 2.
void TXmListView::QuickSort(int l, int r, TListColumn* column, int sign) {
  if (Items().Count() == 0 || r - l <= 0) return;
  auto compare = [&](TListItem* a, TListItem* b) {
    int result = 0;
    OnCompareEx(this, a, b, column, result);
    return sign * result;
  };
  while (l < r) {
    int i = l, j = r;
    // A copy, because the swaps may change the row it came from. The scans have no bounds test, so
    // OnCompareEx must give 0 for equal contents and a consistent order.
    TListItem pivot(this, -1);
    pivot.Assign(*Items().Item(l + (r - l) / 2));
    while (i <= j) {
      while (compare(Items().Item(i), &pivot) < 0) ++i;
      while (compare(Items().Item(j), &pivot) > 0) --j;
      if (i <= j) {
        if (i != j) {
          FTempItem->Assign(*Items().Item(i));
          Items().Item(i)->Assign(*Items().Item(j));
          Items().Item(j)->Assign(*FTempItem);
        }
        ++i;
        --j;
      }
    }
    if (l < j) QuickSort(l, j, column, sign);
    l = i;
  }
}

// ---------------------------------------------------------------------------
void TXmListDragger::MoveTo(int index) {
  list_->Items().Move(FDragOverIndex, index);
  list_->SetItemIndex(index);
  FDragOverIndex = index;
}

void TXmListDragger::MouseDown(TMouseButton button, int x, int y) {
  FDragDetect = DragDropEnabled && button == mbLeft && list_->Count() > 0;
  if (!FDragDetect) return;
  FDragStartIndex = FDragOverIndex = list_->ItemIndex();
  POINT p = list_->ClientToScreen({x, y});
  int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
  // PtInRect leaves out the right and bottom edges: with cx = 4 and a press at x = 100 the drag
  // starts at 95 or 104.
  FDragRect = {p.x - cx, p.y - cy, p.x + cx, p.y + cy};
}

void TXmListDragger::MouseMove(int x, int y) {
  POINT screen = list_->ClientToScreen({x, y});
  if (FDragDetect && !PtInRect(&FDragRect, screen)) {
    FDragDetect = false;
    Screen->SetCursor(crDrag);
    FDragging = true;
  }
  if (!FDragging) return;
  RECT client = list_->ClientRect();
  POINT p{x, y};
  Screen->SetCursor(PtInRect(&client, p) ? crDrag : crNoDrop);
  int index = list_->ItemAtPos(p, true);
  if (index >= 0 && index != FDragOverIndex) MoveTo(index);
}

void TXmListDragger::Timer() {
  if (!FDragging || list_->ItemIndex() < 0) return;
  int caret = static_cast<int>(SendMessageW(list_->Handle(), LB_GETCARETINDEX, 0, 0));
  if (caret >= 0 && caret != FDragOverIndex) MoveTo(caret);
}

void TXmListDragger::MouseUp(int x, int y) {
  FDragDetect = false;
  if (!FDragging) return;
  RECT client = list_->ClientRect();
  POINT p{x, y};
  if (PtInRect(&client, p))
    StopDragging();
  else
    CancelDragging();
}

// Keeps the present order. FDragging is cleared before the capture is released, so messages sent
// by the release find no drag under way.
void TXmListDragger::StopDragging() {
  FDragging = false;
  if (GetCapture() == list_->Handle()) ReleaseCapture();
  Screen->SetCursor(crDefault);
}

// One move undoes the whole drag, since the steps only shifted the rows passed: a row taken from 1
// and now at 4 goes back by Move(4, 1).
void TXmListDragger::CancelDragging() {
  if (!FDragging) return;
  StopDragging();
  if (FDragOverIndex != FDragStartIndex && FDragOverIndex >= 0 && FDragStartIndex >= 0) {
    list_->Items().Move(FDragOverIndex, FDragStartIndex);
    FDragOverIndex = FDragStartIndex;
  }
  list_->SetItemIndex(FDragStartIndex);
}

namespace {

// The list boxes' shared handling; true when the message was consumed.
void DragMessage(TXmListDragger& d, TMessage& m, const std::function<void(TMessage&)>& inherited) {
  int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
      inherited(m);
      d.MouseDown(mbLeft, x, y);
      return;
    case WM_MOUSEMOVE:
      inherited(m);
      d.MouseMove(x, y);
      return;
    case WM_LBUTTONUP:
      inherited(m);
      d.MouseUp(x, y);
      return;
    case WM_TIMER:
      inherited(m);
      d.Timer();
      return;
    case WM_KEYDOWN:
      inherited(m);
      if (m.WParam == VK_ESCAPE) d.CancelDragging();
      return;
    case WM_CANCELMODE:
      // Undone before the base handling; the other messages need the base's new selection or caret
      // first.
      d.CancelDragging();
      inherited(m);
      return;
  }
  inherited(m);
}

}  // namespace

void TXmListBox::WndProc(TMessage& m) {
  DragMessage(dragger_, m, [this](TMessage& msg) { TListBox::WndProc(msg); });
}

void TXmCheckListBox::WndProc(TMessage& m) {
  DragMessage(dragger_, m, [this](TMessage& msg) { TCheckListBox::WndProc(msg); });
}
