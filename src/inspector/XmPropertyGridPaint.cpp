// Painting of the property grid: every pixel of the client area is drawn,
// row by row, around the editor.
#include <algorithm>

#include "inspector/XmPropertyGrid.h"

namespace {

RECT ToRect(const TGridRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }

// Pure blue, whatever the system's link colour.
constexpr TColor kLinkColor = clBlue;

}  // namespace

void TXmPropertyGrid::Paint() {
  TCanvas* c = Canvas();
  // The editor draws its own pixels; clipping its rectangle out keeps the rows from painting over
  // it.
  if (editor_->IsVisible()) {
    RECT r{};
    GetWindowRect(editor_->Handle(), &r);
    MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&r), 2);
    ExcludeClipRect(c->Handle(), r.left, r.top, r.right, r.bottom);
  }
  PaintRows();
}

void TXmPropertyGrid::PaintRows() {
  TCanvas* c = Canvas();
  const int32_t end = std::min(TopRow() + VisibleRowCount(), RowCount());
  for (int32_t row = TopRow(); row < end; ++row) PaintRow(row, row == ActiveRow());
  // Only then can space be left below the rows: with 20-pixel rows, top row 45 of 50 and a
  // 105-pixel client, the strip from 100 to 105 is filled.
  if (end == RowCount()) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(RECT{0, (end - TopRow()) * RowHeight(), GridClientWidth(), GridClientHeight()});
  }
}

void TXmPropertyGrid::PaintRow(int32_t row, bool selected) {
  TCanvas* c = Canvas();
  const RECT rowRect = ToRect(RowRect(row));
  // The lines run in the pixels CellRect leaves free. LineTo stops before its end point, so the
  // corner pixel falls to the horizontal line.
  c->Pen()->SetColor(cl3DLight);
  c->MoveTo(SplitPos(), rowRect.top);
  c->LineTo(SplitPos(), rowRect.bottom);
  c->MoveTo(0, rowRect.bottom);
  c->LineTo(rowRect.right, rowRect.bottom);

  c->Font()->Assign(*Font());
  TXmPropertyGridRow data;
  // Also notes where the annotation lies, so HitTest can find it once the row is painted. A failed
  // fetch draws a blank row.
  GetRowData(row, data);

  RECT name = ToRect(CellRect(0, row));
  c->Brush()->SetStyle(bsSolid);
  if (selected) {
    c->Brush()->SetColor(clHighlight);
    c->Font()->SetColor(clHighlightText);
  } else {
    c->Brush()->SetColor(Color());
    c->Font()->SetColor(Font()->Color());
  }
  c->Font()->SetStyle(0);
  c->TextRect(name, name.left + CellMargin, name.top + TextOffsetY, data.DataName);

  if (!data.DataNameAnnotation.empty()) {
    const int nameWidth = c->TextWidth(data.DataName);
    if (data.AnnotationIsLink) {
      c->Font()->SetStyle(c->Font()->Style() | fsUnderline);
      if (!selected) c->Font()->SetColor(kLinkColor);
    }
    // The annotation gets only what the name leaves: with the splitter at 100 and a name 60 wide,
    // that is 64 to 100. A name that fills the cell leaves none.
    name.left += CellMargin + nameWidth;
    if (name.right > name.left && name.bottom > name.top) {
      const int x = name.right - CellMargin - c->TextWidth(data.DataNameAnnotation);
      c->TextRect(name, x, name.top + TextOffsetY, data.DataNameAnnotation);
    }
  }

  const RECT value = ToRect(CellRect(1, row));
  c->Brush()->SetColor(Color());
  c->Font()->SetStyle(data.ValueFontStyle);
  c->Font()->SetColor(data.ValueFontColor);
  // The editor shows the active row's value, so only the background is drawn here.
  if (selected)
    c->FillRect(value);
  else
    c->TextRect(value, value.left + CellMargin, value.top + TextOffsetY, data.DataValue);
}
