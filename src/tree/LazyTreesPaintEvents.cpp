// The owner's say in painting: rows it draws or erases itself, the room
// below the last row, and header buttons or parts of them.
#include <windows.h>

#include "gui/GdiGuards.h"
#include "tree/LazyTreesSolidFill.h"
#include "tree/LazyTreesWindow.h"

namespace {
// A canvas over a DC for the length of one event, in the header's font; it
// gives the DC back with the objects it had.
class TEventCanvas {
 public:
  // The font is dereferenced, so it must not be null.
  TEventCanvas(HDC dc, TFont* font) {
    canvas_.SetHandle(dc);
    canvas_.Font()->Assign(*font);
  }
  ~TEventCanvas() { canvas_.SetHandle(nullptr); }
  TCanvas* operator->() { return &canvas_; }
  TCanvas* Get() { return &canvas_; }

 private:
  TCanvas canvas_;
};
}  // namespace

bool TBaseLazyTree::DoBeforeItemPaint(TCanvas* canvas, PLazyNode node, const RECT& itemRect) {
  // Stays false without a handler, and the tree then paints the row itself.
  bool customDraw = false;
  if (OnBeforeItemPaint) OnBeforeItemPaint(this, canvas, node, itemRect, customDraw);
  return customDraw;
}

// The handler may change both colour and action, but its colour counts only with eaColor. With
// eaDefault the row gets the background picture if there is one, otherwise the tree's colour,
// whatever the handler put into the colour. With eaNone nothing is filled, yet OnAfterItemErase
// still runs.
void TBaseLazyTree::EraseRowBackground(TCanvas* canvas, PLazyNode node, const RECT& r) {
  const TColor background = Colors.BackGroundColor();
  TColor color = background;
  TItemEraseAction action = eaDefault;
  if (OnBeforeItemErase) OnBeforeItemErase(this, canvas, node, r, color, action);
  // The default look is the tree's colour (a style's when it paints the
  // client); a full-row selection goes over it.
  // Background picture: the default erase shows it.
  if (action == eaDefault && paintBackground_) PaintBackgroundPicture(canvas->Handle(), r, paintRowTop_);
  else if (action != eaNone) FillSolid(canvas->Handle(), r, action == eaColor ? color : background);
  if (OnAfterItemErase) OnAfterItemErase(this, canvas, node, r);
}

void TBaseLazyTree::DoBeforeCellPaint(TCanvas* canvas, PLazyNode node, TColumnIndex column, const RECT& cellRect,
                                      RECT& contentRect) {
  if (!OnBeforeCellPaint) return;
  // The font is set anew for each cell, so a change made by the handler for one cell does not
  // carry over into its next call.
  canvas->Font()->Assign(*TControl::Font());
  OnBeforeCellPaint(this, canvas, node, column, cpmPaint, cellRect, contentRect);
}

bool TBaseLazyTree::DoPaintBackground(TCanvas* canvas, const RECT& r) {
  bool handled = false;
  if (OnPaintBackground) OnPaintBackground(this, canvas, r, handled);
  return handled;
}

// ---------------------------------------------------------------------------
// Header

bool TBaseLazyTree::HeaderAdvancedOwnerDraw() const {
  // Both events are needed: the query names the elements the owner wants and the draw event paints
  // them, so one without the other counts as no advanced drawing.
  return const_cast<TBaseLazyTree*>(this)->Header().Options().Contains(hoOwnerDraw) && OnAdvancedHeaderDraw &&
         OnHeaderDrawQueryElements;
}

// Fills info for the button in either case, so it is usable after a false result too; true means
// that OnHeaderDraw has painted the whole button.
bool TBaseLazyTree::HeaderButtonByOwner(HDC dc, TColumnIndex index, const RECT& r, bool hot, bool pressed,
                                        THeaderPaintInfo& info) {
  TLazyTreeColumns& columns = Header().Columns();
  TLazyTreeColumn& column = columns[index];
  info = {};
  info.Column = &column;
  info.PaintRectangle = r;
  info.IsHoverIndex = hot;
  info.IsDownIndex = pressed;
  info.IsEnabled = column.Options().Contains(coEnabled) && TControl::Enabled();
  info.ShowHeaderGlyph = HeaderGlyphSize(index).cx > 0;
  info.ShowSortGlyph = index == Header().SortColumn() && Header().Options().Contains(hoShowSortGlyphs);
  info.ShowRightBorder = HeaderShowsRightBorder();
  // The mark appears only on the drop target during a drag, and not on the column being dragged.
  if (columns.DropTarget == index && columns.DragIndex != index && columns.DragIndex >= 0 &&
      column.Options().Contains(coShowDropMark))
    info.DropMark = columns.DropBefore ? dmmLeft : dmmRight;
  // OnHeaderDraw gives way when the advanced pair is in use, so a button is not offered to both.
  const bool ownerDraw = Header().Options().Contains(hoOwnerDraw) && OnHeaderDraw && !HeaderAdvancedOwnerDraw();
  if (!ownerDraw || column.Style() != vsOwnerDraw) return false;
  TEventCanvas canvas(dc, HeaderFont());
  info.TargetCanvas = canvas.Get();
  OnHeaderDraw(&Header(), canvas.Get(), &column, r, hot, pressed, info.DropMark);
  // The canvas is a local that ends with this call, so info must not keep a pointer to it.
  info.TargetCanvas = nullptr;
  return true;
}

THeaderPaintElements TBaseLazyTree::QueryHeaderElements(HDC dc, THeaderPaintInfo& info) {
  // Remains empty without advanced drawing, and DoAdvancedHeaderDraw returns at once for an empty
  // set.
  THeaderPaintElements elements;
  if (!HeaderAdvancedOwnerDraw()) return elements;
  TEventCanvas canvas(dc, HeaderFont());
  info.TargetCanvas = canvas.Get();
  OnHeaderDrawQueryElements(&Header(), info, elements);
  info.TargetCanvas = nullptr;
  return elements;
}

void TBaseLazyTree::DoAdvancedHeaderDraw(HDC dc, THeaderPaintInfo& info, THeaderPaintElements elements) {
  if (elements.Empty() || !HeaderAdvancedOwnerDraw()) return;
  const TSavedDC saved(dc);
  TEventCanvas canvas(dc, HeaderFont());  // lets go of the DC before its state returns
  info.TargetCanvas = canvas.Get();
  OnAdvancedHeaderDraw(&Header(), info, elements);
  info.TargetCanvas = nullptr;
}

bool TBaseLazyTree::HeaderBackgroundByOwner(HDC dc, const RECT& r) {
  if (!HeaderAdvancedOwnerDraw()) return false;
  // Column stays null, since this rectangle belongs to no column.
  THeaderPaintInfo info;
  info.PaintRectangle = r;
  info.IsEnabled = TControl::Enabled();
  const THeaderPaintElements elements = QueryHeaderElements(dc, info);
  if (!elements.Contains(hpeBackground)) return false;
  // The query handler gets info by reference and may have altered the rectangle, so it is set
  // again before drawing.
  info.PaintRectangle = r;
  DoAdvancedHeaderDraw(dc, info, {hpeBackground});
  return true;
}
