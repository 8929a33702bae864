/*
 * Shows a list of entries as a single menu item and lets viewers measure, paint and scroll its
 * rows. The list holds the selected index and the events; viewers enter themselves in FViewers, so
 * a new selection reaches the open ones as their highlighted row. CalcSize has to come first,
 * because painting and hit testing use its row count, row height, visible rows and bar width.
 * Paint then records the client size and makes the scroll bar when it is first needed. Mouse moves
 * change only the highlight, while a release or a navigation key writes the list's index. Between
 * the view's paints, rows are drawn straight onto its window.
 */
#include "themes/TBTListItems.h"

#include <algorithm>

#include "gui/GdiGuards.h"
#include "toolbar/TBView.h"

// ---------------------------------------------------------------------------
// The list items.

TTBTCustomList::TTBTCustomList(TComponent* AOwner) : TTBTCustomItem(AOwner) {}

// The viewers are cut loose, not deleted; with FItem null their destructor no longer looks for
// FViewers.
TTBTCustomList::~TTBTCustomList() {
  // Viewers normally go with their popup first; one left behind must not
  // reach a freed list.
  for (TTBTCustomListViewer* v : FViewers) v->FItem = nullptr;
}

// Gives up the image list when that component goes away, so Images() does not keep pointing at it.
void TTBTCustomList::Notification(TComponent* AComponent, TOperation Operation) {
  TTBTCustomItem::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == Images()) SetImages(nullptr);
}

TTBItemViewerClass TTBTCustomList::GetItemViewerClass(TTBView*) { return ItemViewerClassOf<TTBTCustomListViewer>(); }

// True means DrawItem still fills the background. It stays true without a handler; a handler that
// has painted the background itself sets it to false.
bool TTBTCustomList::DoClearItem(TCanvas* ACanvas, const RECT& ARect, int AIndex, int AHoverIndex) {
  bool drawDefault = true;
  if (OnClearItem) OnClearItem(this, ACanvas, ARect, AIndex, AHoverIndex, drawDefault);
  return drawDefault;
}

// Works like DoClearItem for the contents: false ends DrawItem before the image and the text.
bool TTBTCustomList::DoDrawItem(TCanvas* ACanvas, const RECT& ARect, int AIndex, int AHoverIndex) {
  bool drawDefault = true;
  if (OnDrawItem) OnDrawItem(this, ACanvas, ARect, AIndex, AHoverIndex, drawDefault);
  return drawDefault;
}

// The handler gets the default height in AHeight and may overwrite it; the result holds for all
// rows alike.
void TTBTCustomList::DoMeasureHeight(TCanvas* ACanvas, int& AHeight) {
  if (OnMeasureHeight) OnMeasureHeight(this, ACanvas, AHeight);
}

void TTBTCustomList::DoMeasureWidth(TCanvas* ACanvas, int AIndex, int& AWidth) {
  if (OnMeasureWidth) OnMeasureWidth(this, ACanvas, AIndex, AWidth);
}

// Brush and font colours are set before the events run, so a handler starts with the colours of a
// highlighted or a plain row.
void TTBTCustomList::DrawItem(TCanvas* ACanvas, TTBTCustomListViewer* AViewer, const RECT& ARect, int AIndex,
                              int AHoverIndex) {
  const bool hot = AIndex == AHoverIndex;
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->Brush()->SetColor(hot ? clHighlight : clWindow);
  ACanvas->Font()->SetColor(hot ? clHighlightText : clWindowText);
  if (DoClearItem(ACanvas, ARect, AIndex, AHoverIndex)) ACanvas->FillRect(ARect);
  if (!DoDrawItem(ACanvas, ARect, AIndex, AHoverIndex)) return;
  // Contents keep 4 pixels from each side. One pixel more above and below leaves the vertical
  // centre where it was: a row from 0 to 18 becomes -1 to 19, and a 16-pixel image starts at 1.
  RECT r{ARect.left + 4, ARect.top - 1, ARect.right - 4, ARect.bottom + 1};
  TImageList* images = AViewer->GetImageList();
  if (FShowImages && images) {
    const int index = GetImageIndex(AIndex);
    const int y = (r.top + r.bottom - images->Height()) / 2;
    if (Enabled()) {
      images->Draw(ACanvas, r.left, y, index, true);
    } else {
      const RECT ir{r.left, y, r.left + images->Width(), y + images->Height()};
      PaintThemedImage(ACanvas, ir, images, index, isfDisabled);
    }
    // The same gap of 4 that GetItemWidth adds between image and text; the two must change
    // together.
    r.left += images->Width() + 4;
  }
  const String text = GetItemText(AIndex);
  if (text.empty()) return;
  // A clear brush keeps the text from painting over a background that a handler drew. DT_NOPREFIX
  // shows "&" as a plain character.
  ACanvas->Brush()->SetStyle(bsClear);
  ACanvas->TextRect(r, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  ACanvas->Brush()->SetStyle(bsSolid);
}

// An entry uses the image of its own index unless the event picks another.
int TTBTCustomList::GetImageIndex(int AIndex) {
  int index = AIndex;
  if (OnAdjustImageIndex) OnAdjustImageIndex(this, AIndex, index);
  return index;
}

void TTBTCustomList::DoChange() {
  if (OnChange) OnChange(this);
}

// Empty hook for descendants, called when a viewer's highlighted row changes by selection or by
// mouse.
void TTBTCustomList::HoverChanged(int) {}

// The index is stored before the viewers scroll and redraw, and OnChange comes last, so a handler
// already reads the new ItemIndex.
void TTBTCustomList::SetItemIndex(int Value) {
  if (Value < 0) Value = -1;
  FItemIndex = Value;
  for (TTBTCustomListViewer* v : FViewers) v->SetHoverIndex(Value);
  if (OnChange) OnChange(this);
}

TTBTStringList::TTBTStringList(TComponent* AOwner) : TTBTCustomList(AOwner), FStrings(new TStringList) {}

TTBTStringList::~TTBTStringList() { delete FStrings; }

String TTBTStringList::GetItemText(int AIndex) { return FStrings->Get(AIndex); }

int TTBTStringList::GetCount() { return FStrings->Count(); }

void TTBTStringList::SetStrings(const TStringList& Value) {
  FStrings->Clear();
  for (int i = 0; i < Value.Count(); ++i) FStrings->AddObject(Value.Get(i), Value.GetObject(i));
}

// ---------------------------------------------------------------------------
// The viewer.

TTBTCustomListViewer::TTBTCustomListViewer(TTBView* AView, TTBCustomItem* AItem, int AGroupLevel)
    : TTBTItemViewer(AView, AItem, AGroupLevel) {
  // The viewer opens with the selected entry highlighted and in view: entry 9 of 20 with 8 rows
  // starts at offset 2.
  TTBTCustomList* list = List();
  const int count = list->GetCount();
  FHoverIndex = list->ItemIndex() < count ? list->ItemIndex() : -1;
  // The rows are measured later; the offset already needs their number.
  if (FHoverIndex >= 0) FOffset = ListOffsetShowing(FHoverIndex, 0, ListVisibleRows(count, list->MaxVisibleItems()));
  // From here on SetItemIndex reaches this viewer; the destructor takes it out again.
  list->FViewers.push_back(this);
}

// FItem is null when the list was destroyed first, and then there is no FViewers to leave. The
// scroll bar belongs to the viewer.
TTBTCustomListViewer::~TTBTCustomListViewer() {
  if (FItem) std::erase(List()->FViewers, this);
  delete FScrollBar;
}

// One height serves all rows, the taller of text and image plus 2: a 13-pixel text beside a
// 16-pixel image gives 18.
int TTBTCustomListViewer::GetItemHeight(TCanvas* ACanvas) {
  int h = ACanvas->TextHeight(L"Q") + 2;
  TImageList* images = GetImageList();
  if (List()->ShowImages() && images) h = std::max(h, images->Height() + 2);
  List()->DoMeasureHeight(ACanvas, h);
  return h;
}

// The 8 covers the two side margins of DrawItem, and the gap of 4 counts only when image and text
// are both there. A 50-pixel text with a 16-pixel image needs 50 + 16 + 4 + 8 = 78.
int TTBTCustomListViewer::GetItemWidth(TCanvas* ACanvas, int AIndex) {
  const String text = List()->GetItemText(AIndex);
  int w = ACanvas->TextWidth(text);
  TImageList* images = GetImageList();
  if (List()->ShowImages() && images) {
    w += images->Width();
    if (!text.empty()) w += 4;
  }
  w += 8;
  List()->DoMeasureWidth(ACanvas, AIndex, w);
  return w;
}

void TTBTCustomListViewer::CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) {
  // The view's font must be set before measuring, since row height and widths come from it.
  if (FView && FView->GetFont()) Canvas->Font()->Assign(*FView->GetFont());
  TTBTCustomList* list = List();
  FItemCount = list->GetCount();
  FItemHeight = GetItemHeight(Canvas);
  FVisibleItems = ListVisibleRows(FItemCount, list->MaxVisibleItems());
  AHeight = FVisibleItems * FItemHeight;
  int widest = 0;
  // All entries are measured, not just the visible ones, so scrolling never meets a row wider than
  // the viewer was sized for.
  for (int i = 0; i < FItemCount; ++i) widest = std::max(widest, GetItemWidth(Canvas, i));
  // Zero also stands for "no bar": Paint then leaves the bar out and the rows take the full width.
  FScrollBarWidth = FItemCount > FVisibleItems ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  AWidth = ListViewerWidth(widest, FScrollBarWidth, list->MinWidth(), list->MaxWidth());
}

// Callers may pass rows outside the view; those above the offset, past the last entry or below the
// client area are left out.
void TTBTCustomListViewer::DrawRows(TCanvas* Canvas, int First, int Last) {
  if (First > Last) std::swap(First, Last);
  const int rowRight = FWidth - FScrollBarWidth;
  HDC dc = Canvas->Handle();
  for (int i = std::max(First, FOffset); i <= Last && i < FItemCount; ++i) {
    const int top = (i - FOffset) * FItemHeight;
    // A row that fits only in part is not drawn: with 18-pixel rows in 100 pixels the sixth would
    // end at 108.
    if (top + FItemHeight > FHeight) break;
    const RECT r{0, top, rowRight, top + FItemHeight};
    if (RectVisible(dc, &r)) List()->DrawItem(Canvas, this, r, i, FHoverIndex);
  }
}

void TTBTCustomListViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool, bool) {
  FLastClientRect = ClientAreaRect;
  FWidth = ClientAreaRect.right - ClientAreaRect.left;
  FHeight = ClientAreaRect.bottom - ClientAreaRect.top;
  // Without a measured row height the division below would be by zero.
  if (FItemHeight <= 0) return;
  // Whole rows that fit, but no more than there are entries from the offset on. An empty list
  // gives 0, and the fill below then covers its one blank row.
  const int shown = std::min(FHeight / FItemHeight, std::max(FItemCount - FOffset, 0));
  DrawRows(Canvas, FOffset, FOffset + shown - 1);
  const RECT rest{0, shown * FItemHeight, FWidth - FScrollBarWidth, FHeight};
  if (rest.bottom > rest.top) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clWindow);
    Canvas->FillRect(rest);
  }
  if (FScrollBarWidth <= 0) return;
  // The bar is made once and kept. Its callbacks capture this viewer, which is sound because the
  // viewer's destructor deletes the bar.
  if (!FScrollBar) {
    FScrollBar = new TTBTScrollBar;
    FScrollBar->SetKind(sbVertical);
    FScrollBar->OnRedrawRequest = [this](TObject*) { RedrawScrollBar(); };
    // Once the bar exists, the offset follows the bar's position from here and the rows are
    // redrawn at once.
    FScrollBar->OnChange = [this](TObject*) {
      FOffset = FScrollBar->Position();
      DrawRowsNow(FOffset, FOffset + FVisibleItems - 1);
    };
    FScrollBar->OnAutoScroll = [this](TObject*, int& d, int& i) { DoAutoScroll(d, i); };
  }
  // Handed over at each paint, so a new measurement, or an offset set before the bar existed,
  // reaches the bar.
  FScrollBar->SetBounds(RECT{FWidth - FScrollBarWidth, 0, FWidth, FHeight});
  FScrollBar->SetRange(FItemCount);
  FScrollBar->SetWindow(FVisibleItems);
  FScrollBar->SetPosition(FOffset);
  FScrollBar->Paint(Canvas);
}

namespace {

// A canvas on the view window's DC with the origin at the viewer, for
// drawing between the view's own paints.
template <class F>
void WithViewerCanvas(TTBItemViewer* v, F draw) {
  TTBView* view = v->View();
  // Without a window there is nothing to draw on; the changed state shows at the next paint.
  if (!view || !view->Window() || !view->Window()->HandleAllocated()) return;
  HWND w = view->Window()->Handle();
  const TWindowDC dc(w);
  const TSavedDC saved(dc);
  // The origin moves first, because IntersectClipRect takes logical coordinates and its rectangle
  // is meant relative to the viewer.
  SetViewportOrgEx(dc, v->BoundsRect().left, v->BoundsRect().top, nullptr);
  IntersectClipRect(dc, 0, 0, RectWidth(v->BoundsRect()), RectHeight(v->BoundsRect()));
  {
    TCanvas canvas;
    canvas.SetHandle(dc);
    if (view->GetFont()) canvas.Font()->Assign(*view->GetFont());
    draw(&canvas);
    // The canvas only borrows the DC, so it lets go of it before it is destroyed; the guards
    // outside the block still need it.
    canvas.SetHandle(nullptr);
  }
}

}  // namespace

void TTBTCustomListViewer::DrawRowsNow(int First, int Last) {
  WithViewerCanvas(this, [&](TCanvas* c) { DrawRows(c, First, Last); });
}

void TTBTCustomListViewer::RedrawScrollBar() {
  if (FScrollBar) WithViewerCanvas(this, [&](TCanvas* c) { FScrollBar->Paint(c); });
}

// Before the first paint, or when all entries fit, there is no bar and the offset is clamped and
// set directly.
void TTBTCustomListViewer::ScrollTo(int Position) {
  if (FScrollBar)
    FScrollBar->UpdatePosition(Position);
  else
    FOffset = ClampScrollPosition(Position, FItemCount, FVisibleItems);
}

void TTBTCustomListViewer::SetHoverIndex(int Value) {
  if (IsChanging || Value == FHoverIndex) return;
  FHoverIndex = Value;
  List()->HoverChanged(Value);
  // Scrolls just far enough to show the row: with offset 2 and 8 rows, entry 10 moves the offset
  // to 3. Before measuring there is no row count to scroll by.
  if (Value >= 0 && FVisibleItems > 0) {
    if (Value < FOffset)
      ScrollTo(Value);
    else if (Value >= FOffset + FVisibleItems)
      ScrollTo(Value - FVisibleItems + 1);
  }
  DrawRowsNow(FOffset, FOffset + FVisibleItems - 1);
}

void TTBTCustomListViewer::KeyDown(WORD& Key, TShiftState) {
  TTBTCustomList* list = List();
  TListKey k;
  switch (Key) {
    case VK_RETURN: list->SetItemIndex(FHoverIndex); return;  // the menu then clicks the item
    case VK_PRIOR: k = TListKey::PageUp; break;
    case VK_NEXT: k = TListKey::PageDown; break;
    case VK_HOME: k = TListKey::Home; break;
    case VK_END: k = TListKey::End; break;
    case VK_UP: k = TListKey::Up; break;
    case VK_DOWN: k = TListKey::Down; break;
    default: return;
  }
  // Clearing the key marks it as used here; keys not listed above stay set for the caller.
  Key = 0;
  // Unlike mouse hover, each navigation key changes the list's selection and so fires OnChange.
  list->SetItemIndex(ListKeyTarget(k, FHoverIndex, list->GetCount(), FVisibleItems));
}

// Returns -1 for a point off the rows. With offset 2 and 18-pixel rows, Y = 40 lies in row 2 and
// gives entry 4.
int TTBTCustomListViewer::IndexAt(int X, int Y) {
  if (X < 0 || X > FWidth - FScrollBarWidth || Y < 0 || FItemHeight <= 0) return -1;
  const int row = Y / FItemHeight;
  if (row >= FVisibleItems) return -1;
  const int i = FOffset + row;
  return i < FItemCount ? i : -1;
}

void TTBTCustomListViewer::MouseDown(TShiftState Shift, int X, int Y, bool& MouseDownOnMenu) {
  if (FScrollBar && X > FWidth - FScrollBarWidth) {
    MouseInScrollBar = true;
    FScrollBar->MouseDown(mbLeft, X - FScrollBar->Left(), Y - FScrollBar->Top());
    MouseDownOnMenu = false;
  } else {
    MouseIsDown = true;
    // Highlights the pressed row at once, without waiting for the mouse to move.
    MouseMove(X, Y);
  }
  TTBTItemViewer::MouseDown(Shift, X, Y, MouseDownOnMenu);
  // Capture keeps the moves coming when the pointer leaves the window, which scrolling by dragging
  // depends on.
  FView->SetCapture();
}

void TTBTCustomListViewer::MouseMove(int X, int Y) {
  if (MouseInScrollBar) {
    if (FScrollBar) FScrollBar->MouseMove(X - FScrollBar->Left(), Y - FScrollBar->Top());
    return;
  }
  const bool buttonDown = GetKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) < 0;
  // A button already held when the pointer arrives counts as a press here, so a drag begun
  // elsewhere can end on an entry.
  if (!FView->Capture() && buttonDown) {
    FView->SetCapture();
    MouseIsDown = true;
  }
  int index = IndexAt(X, Y);
  // Above 0 only outside the rows: Y = -5 gives 5, and the first pixel below the client area gives
  // 1.
  const int distance = Y < 0 ? -Y : Y - FHeight + 1;
  if (FScrollBar && MouseIsDown && distance > 0) {
    const int direction = Y < 0 ? -1 : 1;
    const bool more = direction < 0 ? FOffset > 0 : FOffset + FVisibleItems < FItemCount;
    if (more) {
      const TAutoScrollStep s = ListAutoScrollStep(distance);
      // The sign carries the direction: 35 pixels below the rows means +2 rows every 100
      // milliseconds.
      FScrollBar->StartAutoScroll(direction * s.Rows, s.Interval);
      AdjustAutoScrollHover(index, direction);
    } else {
      FScrollBar->StopAutoScroll();
    }
  } else if (FScrollBar) {
    FScrollBar->StopAutoScroll();
  }
  // Leaving the rows keeps the last highlight unless the button is down; then it is cleared, and a
  // release out there selects nothing.
  if (index != FHoverIndex && (index != -1 || MouseIsDown)) {
    const int old = FHoverIndex;
    FHoverIndex = index;
    // With two real rows the stretch between them is redrawn; if one is -1, the larger value is
    // the only row to redraw.
    if (old >= 0 && index >= 0)
      DrawRowsNow(old, index);
    else if (old >= 0 || index >= 0)
      DrawRowsNow(std::max(old, index), std::max(old, index));
    List()->HoverChanged(index);
  }
}

void TTBTCustomListViewer::MouseUp(int X, int Y, bool MouseWasDownOnMenu) {
  if (FScrollBar) FScrollBar->StopAutoScroll();
  if (MouseInScrollBar) {
    MouseInScrollBar = false;
    TTBTItemViewer::MouseUp(X, Y, MouseWasDownOnMenu);
    if (FScrollBar) FScrollBar->MouseUp(mbLeft, X - FScrollBar->Left(), Y - FScrollBar->Top());
    FView->GetRootView()->MutableDoneActionData().DoneAction = tbdaNone;  // the menu stays open
    return;
  }
  MouseIsDown = false;
  // Selected before the base class handles the release, so whatever that sets off finds the new
  // ItemIndex.
  List()->SetItemIndex(FHoverIndex);
  TTBTItemViewer::MouseUp(X, Y, MouseWasDownOnMenu);
  FView->GetRootView()->MutableDoneActionData().Sound = false;
}

void TTBTCustomListViewer::MouseWheel(int WheelDelta, int, int, bool& Handled) {
  if (FScrollBar) {
    const int rows = TakeWheelRows(FWheelAccumulator, WheelDelta);
    // A positive delta means up, towards smaller positions, hence the subtraction.
    if (rows != 0) FScrollBar->UpdatePosition(FScrollBar->Position() - rows);
  }
  Handled = true;
}

void TTBTCustomListViewer::AdjustAutoScrollHover(int& AIndex, int) { AIndex = -1; }

// Hook for descendants, which may change direction and interval through the references at each
// step.
void TTBTCustomListViewer::DoAutoScroll(int&, int&) {}
