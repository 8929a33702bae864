// Painting of the tree window: rows through a one-row bitmap (or straight,
// unbuffered) into any canvas, tree lines, buttons, images, selection and
// focus, the rubber band, and the header's column buttons.
#include <windows.h>

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <optional>

#include "gui/GdiGuards.h"
#include "rtl/ScopeExit.h"
#include "tree/LazyTrees.UtilsWin.h"
#include "tree/LazyTreesHeaderShift.h"
#include "tree/LazyTreesResources.h"
#include "tree/LazyTreesSolidFill.h"
#include "tree/LazyTreesWindow.h"

namespace {
// A 32-bit top-down DIB section in a memory DC, grown on demand. Always 32
// bits, whatever the target's format: blended selections and the rubber
// band need them, and one format keeps the rows alike on every target. Its
// map mode stays the memory DC's own (pixels): the rows are laid out in
// pixels and the copy to the target scales them into the target's units.
class TRowBuffer {
 public:
  explicit TRowBuffer(HDC reference) : dc_(reference) {}
  TRowBuffer(const TRowBuffer&) = delete;
  TRowBuffer& operator=(const TRowBuffer&) = delete;
  HDC Ensure(int width, int height) {
    if (width > width_ || height > height_) {
      width_ = std::max(width, width_);
      height_ = std::max(height, height_);
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      bi.bmiHeader.biWidth = width_;
      bi.bmiHeader.biHeight = -height_;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      bi.bmiHeader.biCompression = BI_RGB;
      void* bits = nullptr;
      selected_.reset();  // the smaller one goes out of the DC before it is freed
      bitmap_.Reset(CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
      selected_.emplace(dc_, bitmap_);
    }
    return dc_;
  }
  HDC Dc() const { return dc_; }

 private:
  // Freed in reverse: the bitmap put out of the DC, freed, then the DC.
  TMemoryDC dc_;
  TOwnedBitmap bitmap_;
  std::optional<TSelectedObject> selected_;
  int width_ = 0, height_ = 0;
};

// The rows' grid lines in the line style's pattern (a 0 bit is the line):
// a vertical line takes the pattern's first column from the row's top, so
// that each row starts its line alike; a horizontal one the first row by
// x. Gaps get `gaps`, or keep what is under them without one.
bool LineBit(const TLTLineStyleBits& bits, int row, int column) {
  return ((bits[static_cast<size_t>(row & 7)] >> (7 - (column & 7))) & 1) == 0;
}

void PatternVertical(HDC dc, int x, int top, int bottom, const TLTLineStyleBits& bits, COLORREF line,
                     std::optional<COLORREF> gaps) {
  for (int y = top; y < bottom; ++y) {
    if (LineBit(bits, y - top, 0)) SetPixelV(dc, x, y, line);
    else if (gaps) SetPixelV(dc, x, y, *gaps);
  }
}

void PatternHorizontal(HDC dc, int left, int right, int y, const TLTLineStyleBits& bits, COLORREF line,
                       COLORREF gaps) {
  for (int x = left; x < right; ++x) SetPixelV(dc, x, y, LineBit(bits, 0, x) ? line : gaps);
}

// A target painted straight into, unbuffered: its state saved while rows
// are placed in it, the row's logical (window left, 0) put at the device
// point the row bitmap would have been copied to, clipped to the row and to
// the clip the target came with.
class TDirectTarget {
 public:
  TDirectTarget(TCanvas* canvas, POINT targetPos) : canvas_(canvas), dc_(canvas->Handle()), origin_(targetPos) {
    LPtoDP(dc_, &origin_, 1);
    if (GetClipRgn(dc_, clip_) != 1) clip_.Reset();
    font_.Assign(*canvas->Font());
  }
  ~TDirectTarget() { Restore(); }
  TDirectTarget(const TDirectTarget&) = delete;
  TDirectTarget& operator=(const TDirectTarget&) = delete;
  // `top`: the row's distance from the target point.
  void Place(int windowLeft, int64_t top, int width, int height) {
    if (!saved_) {
      canvas_->Refresh();  // the DC's own objects saved, not the canvas's, which change meanwhile
      saved_ = SaveDC(dc_);
    }
    SetCanvasWindowOrigin(canvas_, windowLeft - origin_.x, static_cast<int>(-(origin_.y + top)));
    ClipCanvasToRect(canvas_, {windowLeft, 0, windowLeft + width, height}, clip_);
  }
  // The target's origins, clip and font as they came.
  void Restore() {
    if (!saved_) return;
    canvas_->Refresh();
    RestoreDC(dc_, saved_);
    saved_ = 0;
    canvas_->Font()->Assign(font_);
  }

 private:
  TCanvas* canvas_;
  HDC dc_;
  POINT origin_;  // the target point in device units
  TOwnedRegion clip_ = EmptyRegion();
  TFont font_;
  int saved_ = 0;
};

TAlignment MirroredAlignment(TAlignment a) {
  return a == taLeftJustify ? taRightJustify : a == taRightJustify ? taLeftJustify : a;
}

// A strip of a row drawn left to right and shown mirrored: it takes the
// strip's pixels mirrored, and gives them back mirrored when it goes.
class TMirroredArea {
 public:
  TMirroredArea(HDC target, int left, int height, int width)
      : target_(target),
        left_(left),
        width_(std::max(width, 0)),
        height_(height),
        dc_(target),
        bitmap_(CreateCompatibleBitmap(target, std::max(width_, 1), std::max(height_, 1))),
        selected_(dc_, bitmap_) {
    Copy(dc_, 0, target_, left_);
  }
  ~TMirroredArea() { Copy(target_, left_, dc_, 0); }
  TMirroredArea(const TMirroredArea&) = delete;
  TMirroredArea& operator=(const TMirroredArea&) = delete;
  HDC Dc() const { return dc_; }
  // Patterns drawn here in the phase the target's brush origin (device
  // units) gives them there: exactly in y, in x their parity, all a mirror
  // can keep. So dotted lines go on from the rows above and below.
  void TakeBrushOrigin(POINT targetOrigin) {
    POINT zero{0, 0};
    LPtoDP(target_, &zero, 1);
    const auto wrap = [](int v) { return ((v % 8) + 8) % 8; };
    SetBrushOrgEx(dc_, wrap(targetOrigin.x - zero.x - (left_ + width_ - 1)), wrap(targetOrigin.y - zero.y), nullptr);
  }

 private:
  void Copy(HDC to, int toLeft, HDC from, int fromLeft) {
    for (int i = 0; i < width_; ++i) BitBlt(to, toLeft + width_ - 1 - i, 0, 1, height_, from, fromLeft + i, 0, SRCCOPY);
  }
  HDC target_;
  int left_, width_, height_;
  TMemoryDC dc_;
  TOwnedBitmap bitmap_;
  TSelectedObject selected_;
};
}  // namespace

bool TBaseLazyTree::PaintExplorerPart(HDC dc, const wchar_t* themeClass, int part, int state, const RECT& r) {
  if (!TWinControl::HandleAllocated() || IsRectEmpty(&r)) return false;
  HTHEME theme = OpenThemeData(handle_, themeClass);
  if (!theme) return false;
  const bool drawn = SUCCEEDED(DrawThemeBackground(theme, dc, part, state, &r, nullptr));
  CloseThemeData(theme);
  return drawn;
}

TColumnIndex TBaseLazyTree::FindNextPaintColumn(TLTPaintInfo& info) {
  return Header().UseColumns() ? Header().Columns().GetNextVisibleColumn(info.Column) : ColumnInvalid;
}

TColumnIndex TCustomLazyStringTree::FindNextPaintColumn(TLTPaintInfo& info) {
  if (!Header().UseColumns()) return ColumnInvalid;
  int64_t right = info.CellRect.right;
  const TColumnIndex next = Tree().SpanEmptyColumns(info.Node, info.Column, info.BidiMode, right);
  info.CellRect.right = static_cast<LONG>(right);
  return next;
}

void TBaseLazyTree::Paint() {
  // An empty update rectangle paints nothing.
  if (IsRectEmpty(&updateRect_)) return;
  PaintTree(TCustomControl::Canvas(), updateRect_, {updateRect_.left, updateRect_.top},
            {poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poDrawDropMark, poGridLines});
}

// Tree lines and expand buttons: LazyTreesButtonsLines.cpp.

// What a row's paint computes once and its cells' steps read.
struct TBaseLazyTree::TRowPaint {
  TCanvas* Canvas;
  HDC DC;
  PLazyNode Node;
  int Width, RowLeft, Height;
  TLTInternalPaintOptions Options;
  bool FocusedLook, Selected, FullRow, GridExtensions, Explorer, UseColumns;
  TColumnIndex MainColumn, LastColumn;
  // The drop target of a drag onto the node (or a selected one) shows in the
  // drop target colours instead; above or below it, it shows no selection.
  bool DropTarget, DropHighlight;
  TColor SelectionColor, SelectionBorder;
  // Hot tracking in the explorer look: the row (full-row) or the hot cell.
  bool HotRow;
  // What the full row shows under the cells' grid lines: a plain selection
  // (the vertical lines' gaps take its colour), or a blended or themed one
  // (they keep it).
  bool PlainRowSelection, ShadedRow;
  int64_t Origin;
  int ContentRight;
  TLineImage LineImage;
  int SelectLevel;
  RECT ItemRect;  // what the paint events get
  RECT RowRect;   // the row a full-row selection or the explorer look paints
  bool EditingRow;
  int Levels, VAlign = 0, ButtonTop = 0;
  bool TreeLines;
  // The row's brush origin as painting set it, before any paint event.
  POINT BrushOrigin;
};

TBaseLazyTree::TRowPaint TBaseLazyTree::MeasureRow(TCanvas* canvas, PLazyNode node, int width, int rowLeft,
                                                   TLTInternalPaintOptions options) {
  TLazyTreeCore& tree = *core_;
  TRowPaint r{};
  r.Canvas = canvas;
  r.DC = canvas->Handle();
  GetBrushOrgEx(r.DC, &r.BrushOrigin);
  r.Node = node;
  r.Width = width;
  r.RowLeft = rowLeft;
  r.Options = options;
  r.Height = static_cast<int>(node->NodeHeight);
  r.FocusedLook = Focused() || tree.PaintOptions().Contains(toPopupMode);
  r.Selected = tree.Selected(node);
  r.FullRow = tree.SelectionOptions().Contains(toFullRowSelect);
  r.GridExtensions = tree.MiscOptions().Contains(toGridExtensions);
  r.Explorer = tree.HasState(tsUseExplorerTheme);
  r.UseColumns = Header().UseColumns();
  r.MainColumn = r.UseColumns ? Header().MainColumn() : ColumnNone;
  r.DropTarget = node == tree.DropTargetNode();
  r.DropHighlight = r.DropTarget && (lastDropMode_ == dmOnNode || r.Selected);
  r.SelectionColor = r.DropTarget    ? Colors.DropTargetColor
                     : r.FocusedLook ? Colors.FocusedSelectionColor
                                     : Colors.UnfocusedSelectionColor;
  r.SelectionBorder = r.DropTarget ? Colors.DropTargetBorderColor : clNone;
  r.HotRow = r.Explorer && tree.PaintOptions().Contains(toHotTrack) && node == tree.CurrentHotNode();
  r.Origin = ClientOriginX();
  r.ContentRight = static_cast<int>(std::max<int64_t>(rangeX_, clientWidth_) + r.Origin);
  r.SelectLevel = DetermineLineImage(node, r.LineImage);
  if (r.Selected && !tree.PaintOptions().Contains(toChildrenAbove)) ++r.SelectLevel;
  r.ItemRect = {0, 0, static_cast<LONG>(std::max<int64_t>(rangeX_, clientWidth_)), r.Height};
  r.RowRect = {static_cast<LONG>(r.Origin), 0,
               r.UseColumns ? static_cast<LONG>(Header().Columns().TotalWidth() + r.Origin)
                            : std::max(r.ContentRight, clientWidth_),
               r.Height};
  // The horizontal grid line keeps the row's bottom line: a full-row
  // selection (the explorer look's row with it) ends above it; a plain one
  // even where the line is not drawn.
  const bool plainSelection =
      !r.Explorer && !(BlendingAvailable && tree.PaintOptions().Contains(toUseBlendedSelection));
  if (tree.PaintOptions().Contains(toShowHorzGridLines) && (options.Contains(poGridLines) || plainSelection))
    --r.RowRect.bottom;
  // The explorer look's row leaves the last vertical grid line beside it.
  if (r.Explorer && tree.PaintOptions().Contains(toShowVertGridLines)) --r.RowRect.right;
  r.EditingRow = tree.HasState(tsEditing) && node == tree.FocusedNode();
  const bool rowSelection = r.FullRow && !(r.EditingRow && !r.UseColumns) && options.Contains(poDrawSelection) &&
                            (r.DropTarget ? r.DropHighlight : r.Selected);
  r.PlainRowSelection = rowSelection && plainSelection;
  r.ShadedRow = r.FullRow && !(r.EditingRow && !r.UseColumns) && (rowSelection || r.HotRow) && !plainSelection;
  r.Levels = tree.PaintOptions().Contains(toFixedIndent) ? 1 : static_cast<int>(r.LineImage.size());
  ComputeVerticalAlignment(node, images_ != nullptr, stateImages_ != nullptr, r.VAlign, r.ButtonTop);
  // Bands are grid lines: only in a paint that draws those.
  r.TreeLines = tree.PaintOptions().Contains(toShowTreeLines) &&
                !(tree.PaintOptions().Contains(toHideTreeLinesIfThemed) && tree.HasState(tsUseThemes)) &&
                (LineMode != lmBands || options.Contains(poGridLines));
  return r;
}

void TBaseLazyTree::PaintFullRowSelection(const TRowPaint& r) {
  TLazyTreeCore& tree = *core_;
  const bool drawSelection = r.Options.Contains(poDrawSelection) && (r.DropTarget ? r.DropHighlight : r.Selected);
  if (!r.FullRow || (r.EditingRow && !r.UseColumns)) return;
  if (r.Explorer && (r.HotRow || drawSelection)) {
    const int state = r.HotRow ? (r.Selected && !tree.PaintOptions().Contains(toAlwaysHideSelection) ? 6 : 2)
                      : r.FocusedLook ? 3
                                      : 5;
    if (!PaintExplorerPart(r.DC, L"Explorer::TreeView", 1, state, r.RowRect) && drawSelection)
      PaintSelectionRect(r.DC, r.RowRect, r.SelectionColor, r.RowLeft, r.Width, r.SelectionBorder);
  } else if (drawSelection) {
    // Blended selection.
    PaintSelectionRect(r.DC, r.RowRect, r.SelectionColor, r.RowLeft, r.Width, r.SelectionBorder);
  }
}

bool TBaseLazyTree::PaintRow(TCanvas* canvas, PLazyNode node, int width, int rowLeft,
                             TLTInternalPaintOptions options) {
  TRowPaint r = MeasureRow(canvas, node, width, rowLeft, options);
  // Drag images: only selected rows and those below a selected node.
  if (options.Contains(poSelectedOnly) && r.SelectLevel == 0) return false;
  // Paint events: the owner may paint the row itself, or erase it its own way.
  if (DoBeforeItemPaint(canvas, node, r.ItemRect)) return true;
  RECT row{rowLeft, 0, rowLeft + width, r.Height};
  EraseRowBackground(canvas, node, row);
  PaintFullRowSelection(r);

  std::vector<TColumnIndex> cells;
  if (r.UseColumns) cells = Header().Columns().GetVisibleColumns();
  else cells.push_back(ColumnNone);
  r.LastColumn = r.UseColumns && !cells.empty() ? cells.back() : ColumnNone;
  for (size_t position = 0; position < cells.size();) {
    const TColumnIndex column = cells[position];
    ++position;
    if (options.Contains(poMainOnly) && r.UseColumns && column != r.MainColumn) continue;  // drag images
    TLTPaintInfo info = CellPaintInfo(r, column, position - 1);
    // A text cell takes in the empty cells after it (toAutoSpanColumns).
    const TColumnIndex next = FindNextPaintColumn(info);
    if (r.UseColumns) {
      const auto it = std::find(cells.begin() + static_cast<ptrdiff_t>(position), cells.end(), next);
      position = static_cast<size_t>(it - cells.begin());
    }
    if (info.CellRect.right <= rowLeft || info.CellRect.left >= rowLeft + width) continue;
    PaintCell(r, info);
  }
  // Paint events.
  if (OnAfterItemPaint) OnAfterItemPaint(this, canvas, node, r.ItemRect);
  if (node == core_->DropTargetNode() && core_->PaintOptions().Contains(toShowDropmark) &&
      options.Contains(poDrawDropMark)) {
    // Drop mark.
    RECT markRect = r.ItemRect;
    OffsetRect(&markRect, static_cast<int>(r.Origin), 0);
    PaintDropMark(r.DC, markRect, lastDropMode_);
  }
  return true;
}

TLTPaintInfo TBaseLazyTree::CellPaintInfo(const TRowPaint& r, TColumnIndex column, size_t position) {
  TLTPaintInfo info;
  info.Canvas = r.Canvas;
  info.Node = r.Node;
  info.Column = column;
  info.Position = static_cast<TColumnPosition>(position);
  info.BrushOrigin = r.BrushOrigin;
  int64_t left, right;
  if (r.UseColumns) {
    Header().Columns().GetColumnBounds(column, left, right);
  } else {
    left = r.Origin;
    right = std::max<int64_t>(r.ContentRight, clientWidth_);
  }
  info.CellRect = {static_cast<LONG>(left), 0, static_cast<LONG>(right), r.Height};
  info.BidiMode = r.UseColumns ? ColumnBiDiMode(column) : BiDiMode();
  info.Alignment = r.UseColumns ? Header().Columns()[column].Alignment() : core_->Alignment();
  // Right-to-left reading mirrors the alignment.
  if (info.BidiMode != bdLeftToRight) info.Alignment = MirroredAlignment(info.Alignment);
  return info;
}

void TBaseLazyTree::PaintCell(const TRowPaint& r, TLTPaintInfo& info) {
  TLazyTreeCore& tree = *core_;
  HDC dc = r.DC;
  const TColumnIndex column = info.Column;
  // The cell being edited shows its editor, not a selection or content.
  const bool editing = r.EditingRow && (!r.UseColumns || column == editColumn_);
  info.PaintOptions = r.Options;
  if (editing) info.PaintOptions.Exclude(poDrawSelection);
  const bool cellSelection =
      info.PaintOptions.Contains(poDrawSelection) && (r.DropTarget ? r.DropHighlight : r.Selected);
  info.NodeWidth = tree.DoGetNodeWidth(r.Node, column, r.Canvas);
  // The content: what the margin, the indentation, the check box and the
  // images leave, as the cell's paint event sees it (and its measuring pass).
  info.ContentRect = info.CellRect;
  if (info.BidiMode != bdLeftToRight) info.ContentRect.right -= tree.Margin();
  else info.ContentRect.left += tree.Margin();
  const TCellLayout layout = LayoutCell(r, info);
  std::optional<TClipRegion> cellClip;
  if (r.UseColumns) {
    const TLazyTreeColumn& c = Header().Columns()[column];
    if (r.Options.Contains(poColumnColor) && !c.Options().Contains(coParentColor) && !(cellSelection && r.FullRow))
      FillSolid(dc, info.CellRect, c.Color());
    // Inside the row's own clip when the row has one (painted unbuffered).
    cellClip.emplace(dc);
    ClipCanvasToRect(r.Canvas, {info.CellRect.left, 0, info.CellRect.right, r.Height}, cellClip->Previous());
  }
  PaintCellGridLines(r, info);
  // Paint events: the owner may paint behind the content, and move it.
  DoBeforeCellPaint(r.Canvas, r.Node, column, info.CellRect, info.ContentRect);
  const RECT selection = PaintCellSelection(r, info, cellSelection);
  // Lines, buttons and images over the selection, where the layout put them.
  if (column == r.MainColumn) PaintCellIndent(r, info, layout);
  // State and normal images, from the owner's lists too.
  PaintCellImages(dc, r.Node, layout.Images, r.VAlign);
  if (!editing) DoPaintNode(info);
  PaintCellFocus(r, info, selection);
  if (OnAfterCellPaint) OnAfterCellPaint(this, r.Canvas, r.Node, column, info.CellRect);
}

TBaseLazyTree::TCellLayout TBaseLazyTree::LayoutCell(const TRowPaint& r, TLTPaintInfo& info) {
  TCellLayout layout;
  const bool rightToLeft = info.BidiMode != bdLeftToRight;
  if (info.Column == r.MainColumn) {
    const int indentWidth = r.Levels * core_->Indent();
    // Check boxes.
    const int slot = HasCheckImage(r.Node, info.Column) ? CheckImageSize().cx + 2 : 0;
    if (rightToLeft) {
      layout.IndentEdge = info.CellRect.right - indentWidth;
      info.ContentRect.right -= indentWidth + slot;
      layout.CheckX = info.ContentRect.right;
    } else {
      layout.IndentEdge = info.CellRect.left + indentWidth;
      info.ContentRect.left += indentWidth;
      layout.CheckX = info.ContentRect.left;
      info.ContentRect.left += slot;
    }
  }
  layout.Images = LayoutCellImages(r.Node, info.Column, r.Selected, info.ContentRect, rightToLeft);
  return layout;
}

void TBaseLazyTree::PaintCellGridLines(const TRowPaint& r, TLTPaintInfo& info) {
  TLazyTreeCore& tree = *core_;
  const bool rightToLeft = info.BidiMode != bdLeftToRight;
  const COLORREF line = ColorToRGB(Colors.GridLineColor), background = ColorToRGB(Colors.BackGroundColor());
  if (r.Options.Contains(poGridLines) && tree.PaintOptions().Contains(toShowHorzGridLines)) {
    // Bands leave the indentation to the bands.
    RECT bottom = info.CellRect;
    if (info.Column == r.MainColumn && LineMode == lmBands) {
      if (rightToLeft) bottom.right -= r.Levels * tree.Indent();
      else bottom.left += r.Levels * tree.Indent();
    }
    PatternHorizontal(r.DC, bottom.left, bottom.right, r.Height - 1, lineBits_, line, background);
    --info.CellRect.bottom;
    --info.ContentRect.bottom;
  }
  if (r.UseColumns && r.Options.Contains(poGridLines) && tree.PaintOptions().Contains(toShowVertGridLines)) {
    // No line where the columns end at the window's edge: after the last
    // column under hoAutoResize, or a scrolling column flush with the edge.
    const bool skip = (Header().Options().Contains(hoAutoResize) && info.Column == r.LastColumn) ||
                      (info.CellRect.right == clientWidth_ && !Header().Columns()[info.Column].Fixed());
    if (!skip) {
      // A right-to-left empty cell has no line. The gaps are the tree's
      // colour, the selection's under a plain full-row selection; a blended
      // or themed row, painted before the cells, keeps its own there.
      std::optional<COLORREF> gaps = background;
      if (r.PlainRowSelection) gaps = ColorToRGB(r.SelectionColor);
      else if (r.ShadedRow) gaps.reset();
      if (!(rightToLeft && core_->IsCellEmpty(r.Node, info.Column)))
        PatternVertical(r.DC, info.CellRect.right - 1, 0, r.Height, lineBits_, line, gaps);
      --info.CellRect.right;
      --info.ContentRect.right;
    }
  }
}

void TBaseLazyTree::PaintCellIndent(const TRowPaint& r, const TLTPaintInfo& info, const TCellLayout& layout) {
  TLazyTreeCore& tree = *core_;
  const PLazyNode node = r.Node;
  const int indentWidth = r.Levels * tree.Indent();
  const bool button = tree.PaintOptions().Contains(toShowButtons) && node->States.Contains(vsHasChildren) &&
                      !(node->States.Contains(vsAllChildrenHidden) && tree.AutoOptions().Contains(toAutoHideButtons));
  if (info.BidiMode != bdLeftToRight) {
    {
      // The indentation lies at the right: lines and buttons drawn as
      // left-to-right, mirrored into place.
      TMirroredArea area(r.DC, layout.IndentEdge, r.Height, indentWidth);
      area.TakeBrushOrigin(info.BrushOrigin);
      if (r.TreeLines) DrawTreeLines(area.Dc(), node, r.LineImage, 0, r.Height, r.VAlign);
      if (button) DrawExpandButton(area.Dc(), node, ButtonX(std::max(r.Levels, 1)), r.ButtonTop);
    }
    // Check boxes.
    PaintCheckSlot(r.DC, node, info.Column, r.Selected, layout.CheckX, r.VAlign);
  } else {
    // The dots go on from the rows above, whatever a paint event did to
    // the origin.
    SetBrushOrgEx(r.DC, info.BrushOrigin.x, info.BrushOrigin.y, nullptr);
    const int cellLeft = layout.IndentEdge - indentWidth;
    if (r.TreeLines) DrawTreeLines(r.DC, node, r.LineImage, cellLeft, r.Height, r.VAlign);
    if (button) DrawExpandButton(r.DC, node, cellLeft + ButtonX(std::max(r.Levels, 1)), r.ButtonTop);
    // Check boxes.
    PaintCheckSlot(r.DC, node, info.Column, r.Selected, layout.CheckX, r.VAlign);
  }
}

RECT TBaseLazyTree::PaintCellSelection(const TRowPaint& r, const TLTPaintInfo& info, bool cellSelection) {
  TLazyTreeCore& tree = *core_;
  // Selection and focus behind the content unless the whole row shows it;
  // the selection hugs the content unless the grid extends it.
  RECT selection = info.ContentRect;
  if (!r.GridExtensions && info.NodeWidth < selection.right - selection.left) {
    switch (info.Alignment) {
      case taLeftJustify: selection.right = selection.left + info.NodeWidth; break;
      case taRightJustify: selection.left = selection.right - info.NodeWidth; break;
      case taCenter:
        selection.left = (selection.left + selection.right - info.NodeWidth) / 2;
        selection.right = selection.left + info.NodeWidth;
        break;
    }
  }
  const bool hotCell = r.HotRow && (info.Column == hotColumn_ || r.FullRow);
  if (CellShowsSelection(r, info.Column) && (cellSelection || hotCell)) {
    if (r.GridExtensions || r.FullRow) selection = info.CellRect;
    if (!r.FullRow) {
      bool painted = false;
      if (r.Explorer) {
        const int state = hotCell ? (r.Selected && !tree.PaintOptions().Contains(toAlwaysHideSelection) ? 6 : 2)
                          : r.FocusedLook ? 3
                                          : 5;
        painted = PaintExplorerPart(r.DC, L"Explorer::TreeView", 1, state, selection);
      }
      // Blended selection.
      if (!painted && cellSelection)
        PaintSelectionRect(r.DC, selection, r.SelectionColor, r.RowLeft, r.Width, r.SelectionBorder);
    }
  }
  return selection;
}

bool TBaseLazyTree::CellShowsSelection(const TRowPaint& r, TColumnIndex column) const {
  return !r.UseColumns || column == core_->FocusedColumn() || r.FullRow;
}

void TBaseLazyTree::PaintCellFocus(const TRowPaint& r, const TLTPaintInfo& info, const RECT& selection) {
  TLazyTreeCore& tree = *core_;
  // The focus: the focused column's cell, or the row in the explorer look.
  const bool explorerRowFocus =
      r.FullRow && r.Explorer && (!tree.SelectionOptions().Contains(toExtendedFocus) || VistaOrLater);
  if (!CellShowsSelection(r, info.Column) || !r.Options.Contains(poDrawFocusRect) || !r.FocusedLook ||
      r.Node != tree.FocusedNode() || !(!r.UseColumns || info.Column == tree.FocusedColumn() || explorerRowFocus))
    return;
  RECT f = r.Explorer && r.FullRow && !tree.SelectionOptions().Contains(toExtendedFocus) ? r.RowRect
           : r.GridExtensions                                                             ? info.CellRect
                                                                                          : selection;
  if (r.Explorer) InflateRect(&f, -1, -1);
  const bool themed = r.Explorer && VistaOrLater &&
                      (r.Selected ? PaintExplorerPart(r.DC, L"Explorer::TreeView", 1, 6, f)
                                  : PaintExplorerPart(r.DC, L"Explorer::ItemsView", 3, 1, f));
  if (!themed) {
    SetTextColor(r.DC, RGB(0, 0, 0));
    SetBkColor(r.DC, RGB(255, 255, 255));
    DrawFocusRect(r.DC, &f);
  }
}

void TBaseLazyTree::PaintTree(TCanvas* target, RECT window, POINT targetPos, TLTInternalPaintOptions options) {
  TLazyTreeCore& tree = *core_;
  if (tree.HasState(tsPainting)) return;
  tree.DoStateChange({tsPainting});
  // Left on every way out: a paint event that raises ends this paint, not all later ones.
  const TScopeExit leave{[&tree] { tree.DoStateChange({}, {tsPainting}); }};
  // Paint events.
  if (OnBeforePaint) OnBeforePaint(this, target);
  if (tree.PaintOptions().Contains(toAlwaysHideSelection) ||
      (!Focused() && tree.PaintOptions().Contains(toHideSelection)))
    options.Exclude(poDrawSelection);
  if (tree.PaintOptions().Contains(toHideFocusRect)) options.Exclude(poDrawFocusRect);
  // Buttons, lines, background: current before the rows measure them.
  EnsureButtonAndLineImages();
  paintBackground_ = BackgroundShown(options);
  HDC targetDc = target->Handle();
  const int width = window.right - window.left;
  const int targetBottom = targetPos.y + window.bottom - window.top;
  TRowBuffer buffer(targetDc);
  TCanvas rowCanvas;
  std::optional<TDirectTarget> direct;
  if (options.Contains(poUnbuffered)) direct.emplace(target, targetPos);
  int64_t nodeTop = 0;
  // Tree coordinates of the window's top.
  PLazyNode node = tree.GetNodeAt(0, window.top - offsetY_, false, nodeTop);
  int64_t y = targetPos.y + (nodeTop + offsetY_ - window.top);
  while (node && y < targetBottom) {
    if (!node->States.Contains(vsInitialized)) tree.InitNode(node);
    if (node->States.Contains(vsMultiline) && !node->States.Contains(vsHeightMeasured))
      tree.MeasureItemHeight(&rowCanvas, node);
    const int height = static_cast<int>(node->NodeHeight);
    if (height > 0) {
      TCanvas* canvas = target;
      if (direct) {
        direct->Place(window.left, y - targetPos.y, width,
                      static_cast<int>(std::min<int64_t>(height, targetBottom - y)));
      } else {
        canvas = &rowCanvas;
        rowCanvas.SetHandle(buffer.Ensure(width, height));
        SetWindowOrgEx(rowCanvas.Handle(), window.left, 0, nullptr);
      }
      HDC dc = canvas->Handle();
      canvas->Font()->Assign(*TControl::Font());
      // Line brush and background: dots continue from row to row, the
      // picture knows the row's place.
      paintRowTop_ = y - targetPos.y + window.top;
      SetBrushOriginDevice(canvas, window.left + (window.left & 1), static_cast<int>((paintRowTop_ - offsetY_) & 1));
      const bool painted = PaintRow(canvas, node, width, window.left, options);
      // Blended rubber band.
      if (painted && SelectionBandBlended()) DrawSelectionBand(dc, window.left, width, height);
      if (!direct) {
        rowCanvas.Refresh();
        SetWindowOrgEx(dc, 0, 0, nullptr);
        if (painted) BitBlt(targetDc, targetPos.x, static_cast<int>(y), width, height, dc, 0, 0, SRCCOPY);
        rowCanvas.SetHandle(nullptr);
      }
    }
    y += height;
    node = tree.GetNextVisible(node);
  }
  if (direct) direct->Restore();
  // Below the last row: the tree's colour, the columns' own colours.
  const RECT below{targetPos.x, static_cast<LONG>(std::max<int64_t>(y, targetPos.y)), targetPos.x + width, targetBottom};
  if (y < targetBottom && !DoPaintBackground(target, below)) {  // paint events
    RECT rest{targetPos.x, static_cast<LONG>(std::max<int64_t>(y, targetPos.y)), targetPos.x + width, targetBottom};
    // Background picture.
    if (paintBackground_) {
      // In client x, as the rows paint it: a window that starts right of
      // the client's left edge shows the picture where the client has it.
      const int h = rest.bottom - rest.top;
      RECT picture{window.left, 0, window.left + width, h};
      if (direct) {
        direct->Place(window.left, rest.top - targetPos.y, width, h);
        PaintBackgroundPicture(targetDc, picture, rest.top - targetPos.y + window.top);
        direct->Restore();
      } else {
        TRowBuffer below(targetDc);
        HDC dc = below.Ensure(width, h);
        SetWindowOrgEx(dc, window.left, 0, nullptr);
        PaintBackgroundPicture(dc, picture, rest.top - targetPos.y + window.top);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        BitBlt(targetDc, rest.left, rest.top, width, h, dc, 0, 0, SRCCOPY);
      }
    } else {
      FillSolid(targetDc, rest, Colors.BackGroundColor());
    }
    if (Header().UseColumns() && !paintBackground_) {
      for (TColumnIndex c : Header().Columns().GetVisibleColumns()) {
        const TLazyTreeColumn& column = Header().Columns()[c];
        if (column.Options().Contains(coParentColor)) continue;
        int64_t l, r;
        Header().Columns().GetColumnBounds(c, l, r);
        RECT strip{static_cast<LONG>(targetPos.x + l - window.left), rest.top,
                   static_cast<LONG>(targetPos.x + r - window.left), rest.bottom};
        FillSolid(targetDc, strip, column.Color());
      }
      // Full vertical grid lines, from where the rows end in the whole
      // window (above this window when it starts below them).
      const PLazyNode root = tree.RootNode();
      const int64_t rowsEnd = targetPos.y - window.top + offsetY_ + static_cast<int64_t>(root->TotalHeight) -
                              static_cast<int64_t>(root->NodeHeight);
      PaintFullVertGridLines(targetDc, rest, targetPos.x - window.left, rowsEnd, options);
    }
  }
  // Blended rubber band: over the room below the rows too.
  if (SelectionBandBlended() && y < targetBottom) {
    const int top = static_cast<int>(std::max<int64_t>(y, targetPos.y)), h = targetBottom - top;
    TRowBuffer below(targetDc);
    HDC dc = below.Ensure(width, h);
    BitBlt(dc, 0, 0, width, h, targetDc, targetPos.x, top, SRCCOPY);
    SetWindowOrgEx(dc, window.left, 0, nullptr);
    paintRowTop_ = top - targetPos.y + window.top;
    DrawSelectionBand(dc, window.left, width, h);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    BitBlt(targetDc, targetPos.x, top, width, h, dc, 0, 0, SRCCOPY);
  }
  // The rubber band over the rows it covers.
  if (RubberBandActive() && !SelectionBandBlended()) {
    TTreeRect band = RubberBand();
    RECT r{static_cast<LONG>(band.Left + ClientOriginX() - window.left + targetPos.x),
           static_cast<LONG>(band.Top + offsetY_ - window.top + targetPos.y),
           static_cast<LONG>(band.Right + ClientOriginX() - window.left + targetPos.x),
           static_cast<LONG>(band.Bottom + offsetY_ - window.top + targetPos.y)};
    if (r.right > r.left && r.bottom > r.top) {
      SetTextColor(targetDc, RGB(0, 0, 0));
      SetBkColor(targetDc, RGB(255, 255, 255));
      DrawFocusRect(targetDc, &r);
    }
  }
  if (tree.RootNodeCount() == 0 && !emptyListMessage_.empty()) {
    target->Font()->Assign(*TControl::Font());
    target->Font()->SetColor(clGrayText);
    target->SelectObjects();
    SetBkMode(targetDc, TRANSPARENT);
    SetTextColor(targetDc, ColorToRGB(clGrayText));
    // Where the whole window has it, whatever part is painted: it scrolls
    // sideways with the content, and stands at the client's top.
    const int64_t x = targetPos.x - window.left + offsetX_, top = targetPos.y - window.top;
    RECT r{static_cast<LONG>(x + 2), static_cast<LONG>(top + 2), static_cast<LONG>(x + width_),
           static_cast<LONG>(top + height_ - 2)};
    DrawTextW(targetDc, emptyListMessage_.c_str(), static_cast<int>(emptyListMessage_.size()), &r,
              DT_LEFT | DT_NOCLIP | DT_WORDBREAK);
  }
  // Paint events.
  if (OnAfterPaint) OnAfterPaint(this, target);
}

// ---------------------------------------------------------------------------
// Header

// What a header button's paint computes and its steps read.
struct TBaseLazyTree::THeaderCellPaint {
  HDC DC;
  TColumnIndex Index;
  RECT Bounds;
  bool Hot, Pressed, Themed;
  THeaderPaintElements Requested;  // the parts the owner draws
  RECT Content;
  UINT DrawFormat;
  bool Rtl, Wrap, ShowSort, ExplorerSort;
  TTreeSize SortSize, Glyph;
  TLTHeaderCellLayout Layout;
  RECT Caption;
};

void TBaseLazyTree::DrawHeaderCell(HDC dc, TColumnIndex index, RECT r, bool hot, bool pressed) {
  TLazyTreeColumns& columns = Header().Columns();
  const TLazyTreeColumn& column = columns[index];
  THeaderCellPaint c{};
  c.DC = dc;
  c.Index = index;
  c.Bounds = r;
  c.Hot = hot;
  // Header check boxes: a press on the box leaves the button up.
  c.Pressed = pressed && !(columns.CheckBoxHit && index == columns.DownIndex);
  c.Themed = core_->HasState(tsUseThemes);
  // Owner-drawn headers: the whole button, or the parts the owner asks for.
  THeaderPaintInfo paintInfo;
  if (HeaderButtonByOwner(dc, index, r, hot, c.Pressed, paintInfo)) return;
  c.Requested = QueryHeaderElements(dc, paintInfo);
  DrawHeaderButtonFace(c, paintInfo);
  LayoutHeaderCellContent(c);
  if (!column.Text().empty() && !c.Requested.Contains(hpeText)) DrawHeaderCaption(c);
  // Header check boxes: drawn unless the sort glyph would cover them.
  PaintHeaderGlyph(dc, index, c.Content, c.Layout.Glyph,
                   (c.ShowSort && c.Layout.Glyph.X + c.Glyph.cx > c.Layout.SortGlyph.X &&
                    column.BiDiMode() == bdLeftToRight) ||
                       c.Requested.Contains(hpeHeaderGlyph));
  if (c.ShowSort && !c.Requested.Contains(hpeSortGlyph)) DrawHeaderSortGlyph(c);
  // The drop mark of a column drag, inside the button's edges.
  if (columns.DropTarget == index && columns.DragIndex != index && columns.DragIndex >= 0 &&
      column.Options().Contains(coShowDropMark) && SharedUtilityImages && !c.Requested.Contains(hpeDropMark)) {
    const RECT inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    const int y = (inner.top + inner.bottom - 16) / 2;
    ImageList_Draw(SharedUtilityImages->Handle(), columns.DropBefore ? 0 : 1, dc,
                   columns.DropBefore ? inner.left : inner.right - 16, y, ILD_TRANSPARENT);
  }
  // Owner-drawn headers: the parts the owner asked for, where the button put them.
  paintInfo.PaintRectangle = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  paintInfo.TextRectangle = c.Caption;
  paintInfo.GlyphPos = {static_cast<LONG>(c.Content.left + c.Layout.Glyph.X),
                        static_cast<LONG>(c.Content.top + c.Layout.Glyph.Y)};
  paintInfo.SortGlyphPos = {static_cast<LONG>(c.Content.left + c.Layout.SortGlyph.X),
                            static_cast<LONG>(c.Content.top + c.Layout.SortGlyph.Y)};
  DoAdvancedHeaderDraw(dc, paintInfo, c.Requested - THeaderPaintElements{hpeBackground});
}

bool TBaseLazyTree::HeaderShowsRightBorder() {
  return Header().Style() == hsThickButtons || !Header().Options().Contains(hoAutoResize) || BevelKind() == bkNone;
}

void TBaseLazyTree::DrawHeaderButtonFace(const THeaderCellPaint& c, THeaderPaintInfo& paintInfo) {
  HDC dc = c.DC;
  const RECT& r = c.Bounds;
  const bool hot = c.Hot, pressed = c.Pressed;
  // The last button goes without its right edge only under hoAutoResize with
  // flat or plate buttons on a bevelled control: its edge would double the
  // bevel. The last is the rightmost button drawn (the last visible position),
  // not the column with the highest index, which may stand anywhere.
  const bool last = c.Index == Header().Columns().GetLastVisibleColumn();
  const UINT rightBorder = HeaderShowsRightBorder() || !last ? BF_RIGHT : 0;
  // An application style that paints the client draws the buttons as its own elements.
  const bool styled = IsCustomStyleActive() && (StyleElements & seClient);
  HTHEME theme =
      c.Themed && !styled && !c.Requested.Contains(hpeBackground) ? OpenThemeData(handle_, L"HEADER") : nullptr;
  if (c.Requested.Contains(hpeBackground)) {
    DoAdvancedHeaderDraw(dc, paintInfo, {hpeBackground});
  } else if (styled) {
    StyleServices()->DrawElement(
        dc, GetElementDetails(pressed ? thHeaderItemPressed : hot ? thHeaderItemHot : thHeaderItemNormal), r);
  } else if (theme) {
    DrawThemeBackground(theme, dc, HP_HEADERITEM, pressed ? HIS_PRESSED : hot ? HIS_HOT : HIS_NORMAL, &r, nullptr);
    CloseThemeData(theme);
  } else {
    RECT e = r;
    switch (Header().Style()) {
      case hsThickButtons:
        if (pressed) DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT | BF_ADJUST | BF_FLAT);
        else DrawEdge(dc, &e, EDGE_RAISED, BF_LEFT | BF_TOP | BF_BOTTOM | BF_MIDDLE | BF_SOFT | BF_ADJUST | rightBorder);
        break;
      case hsFlatButtons:
        if (pressed) DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE | BF_ADJUST);
        else DrawEdge(dc, &e, BDR_RAISEDINNER, BF_LEFT | BF_TOP | BF_BOTTOM | BF_MIDDLE | BF_ADJUST | rightBorder);
        break;
      case hsPlates:
        if (pressed) DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE | BF_ADJUST);
        else if (hot) DrawEdge(dc, &e, BDR_RAISEDINNER, BF_LEFT | BF_TOP | BF_BOTTOM | BF_MIDDLE | BF_ADJUST | rightBorder);
        else DrawEdge(dc, &e, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE | BF_SOFT | BF_ADJUST);
        break;
    }
  }
}


void TBaseLazyTree::LayoutHeaderCellContent(THeaderCellPaint& c) {
  TLazyTreeColumn& column = Header().Columns()[c.Index];
  HDC dc = c.DC;
  c.Content = c.Bounds;
  InflateRect(&c.Content, -2, -2);
  const int w = c.Content.right - c.Content.left, h = c.Content.bottom - c.Content.top;
  c.ShowSort = c.Index == Header().SortColumn() && Header().Options().Contains(hoShowSortGlyphs);
  c.Rtl = column.UseRightToLeftReading();
  c.Wrap = column.Options().Contains(coWrapCaption);
  c.DrawFormat = DT_NOPREFIX;
  switch (column.CaptionAlignment()) {
    case taRightJustify: c.DrawFormat |= DT_RIGHT; break;
    case taCenter: c.DrawFormat |= DT_CENTER; break;
    default: c.DrawFormat |= DT_LEFT;
  }
  if (c.Rtl) c.DrawFormat |= DT_RTLREADING;
  TTreeSize text{};
  if (!column.Text().empty()) {
    if (c.Wrap) {
      // Wrapped to the button, as many lines high as that takes.
      if (column.CaptionText().empty())
        column.CacheCaptionText(WrapTextToWidth(dc, column.Text(), c.Content, c.Rtl, c.DrawFormat));
      RECT measure{0, 0, w, 0};
      MeasureDrawText(dc, column.CaptionText(), measure, c.DrawFormat);
      text = {w, static_cast<int32_t>(measure.bottom - measure.top)};
    } else {
      column.CacheCaptionText(column.Text());
      SIZE s{};
      GetTextExtentPoint32W(dc, column.Text().c_str(), static_cast<int>(column.Text().size()), &s);
      text = {s.cx + 2, s.cy};
    }
  }
  // Under the explorer theme the sort arrow is the theme's, of the theme's size.
  c.ExplorerSort = c.ShowSort && core_->HasState(tsUseExplorerTheme);
  c.SortSize = c.ShowSort ? TTreeSize{16, 16} : TTreeSize{};
  if (c.ExplorerSort) {
    if (HTHEME sortTheme = OpenThemeData(handle_, L"HEADER")) {
      SIZE part{};
      RECT bounds{0, 0, 100, 100};
      if (SUCCEEDED(GetThemePartSize(sortTheme, dc, HP_HEADERSORTARROW, HSAS_SORTEDUP, &bounds, TS_TRUE, &part)))
        c.SortSize = {part.cx, part.cy};
      CloseThemeData(sortTheme);
    }
  }
  // Header check boxes: the glyph takes its room, and a press on it leaves the button up.
  c.Glyph = HeaderGlyphSize(c.Index);
  c.Layout = LayoutHeaderCell(column, w, h, text, c.Glyph, c.SortSize,
                              c.Index == Header().MainColumn());  // header images: the main column's glyph stays put
  if (c.Pressed) OffsetRect(&c.Content, 1, 1);
  c.Caption = {static_cast<LONG>(c.Content.left + c.Layout.Caption.Left),
               static_cast<LONG>(c.Content.top + c.Layout.Caption.Top),
               static_cast<LONG>(c.Content.left + c.Layout.Caption.Right),
               static_cast<LONG>(c.Content.top + c.Layout.Caption.Bottom)};
  if (c.Wrap && !column.Text().empty())
    column.CacheCaptionText(WrapTextToWidth(dc, column.Text(), c.Caption, c.Rtl, c.DrawFormat));
}

void TBaseLazyTree::DrawHeaderCaption(const THeaderCellPaint& c) {
  const TLazyTreeColumn& column = Header().Columns()[c.Index];
  HDC dc = c.DC;
  RECT caption = c.Caption;
  String s = c.Wrap ? column.CaptionText() : column.Text();
  if (!c.Wrap) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &extent);
    if (extent.cx > caption.right - caption.left) {
      // Shortened with an ellipsis to the room there is.
      SIZE dots{};
      GetTextExtentPoint32W(dc, L"...", 3, &dots);
      s = ShortenTextToWidth(dc, s, caption.right - caption.left, dots.cx);
    }
  }
  SetBkMode(dc, TRANSPARENT);
  const bool enabled = column.Options().Contains(coEnabled) && TControl::Enabled();
  if (enabled || IsCustomStyleActive()) {
    // A style shows a disabled caption in its header font colour.
    SetTextColor(dc, ColorToRGB(enabled && c.Hot && (!c.Themed || IsCustomStyleActive()) ? Colors.HeaderHotColor
                                                                                          : Colors.HeaderFontColor()));
    DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &caption, c.DrawFormat);
  } else {
    RECT shadow = caption;
    OffsetRect(&shadow, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &shadow, c.DrawFormat);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
    DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &caption, c.DrawFormat);
  }
}

void TBaseLazyTree::DrawHeaderSortGlyph(const THeaderCellPaint& c) {
  HDC dc = c.DC;
  const bool descending = Header().SortDirection() == sdDescending;
  const int x = static_cast<int>(c.Content.left + c.Layout.SortGlyph.X),
            y = static_cast<int>(c.Content.top + c.Layout.SortGlyph.Y);
  bool drawn = false;
  if (c.ExplorerSort) {
    // The style's element, or the visual style's arrow under the system look.
    const RECT arrow{x, y, x + c.SortSize.cx, y + c.SortSize.cy};
    drawn = StyleServices()->DrawElement(
        dc, GetElementDetails(descending ? thHeaderSortArrowSortedDown : thHeaderSortArrowSortedUp), arrow);
    if (!drawn) {
      if (HTHEME sortTheme = OpenThemeData(handle_, L"HEADER")) {
        drawn = SUCCEEDED(DrawThemeBackground(sortTheme, dc, HP_HEADERSORTARROW,
                                              descending ? HSAS_SORTEDDOWN : HSAS_SORTEDUP, &arrow, nullptr));
        CloseThemeData(sortTheme);
      }
    }
  }
  if (!drawn && SharedUtilityImages) {
    const int glyph = descending ? (c.Themed ? 4 : 2) : (c.Themed ? 5 : 3);
    ImageList_Draw(SharedUtilityImages->Handle(), glyph, dc, x, y, ILD_TRANSPARENT);
  }
}

void TBaseLazyTree::PaintHeader(HDC target, int x, int y) {
  TLTHeader& header = Header();
  const int width = std::max<int>(headerRect_.right - headerRect_.left, clientWidth_);
  const int height = header.Height();
  if (width <= 0 || height <= 0) return;
  TRowBuffer buffer(target);
  HDC dc = buffer.Ensure(width, height);
  const TSelectedObject headerFont(dc, HeaderFont()->Handle());  // the header's own font
  RECT all{0, 0, width, height};
  // Owner-drawn headers: the owner may paint the strip behind the buttons.
  const bool ownBackground = HeaderBackgroundByOwner(dc, all);
  // Under a style that paints the client, the room right of the last button is its element.
  const bool styled = !ownBackground && IsCustomStyleActive() && (StyleElements & seClient);
  HTHEME theme = !ownBackground && !styled && core_->HasState(tsUseThemes) ? OpenThemeData(handle_, L"HEADER")
                                                                          : nullptr;
  if (styled) {
    StyleServices()->DrawElement(dc, GetElementDetails(thHeaderItemRightNormal), all);
  } else if (theme) {
    DrawThemeBackground(theme, dc, HP_HEADERITEM, HIS_NORMAL, &all, nullptr);
    CloseThemeData(theme);
  } else if (!ownBackground) {
    FillSolid(dc, all, header.Background());
  }
  TLazyTreeColumns& columns = header.Columns();
  const int shift = HeaderColumnsShift(handle_, headerRect_);
  TCanvas canvas;  // the buffer's, for its clip
  canvas.SetHandle(dc);
  // Scrolling columns first, the fixed ones over them.
  for (int pass = 0; pass < 2; ++pass)
    for (TColumnIndex c : columns.GetVisibleColumns()) {
      if (columns[c].Fixed() != (pass == 1)) continue;
      int64_t l, r;
      columns.GetColumnBounds(c, l, r);
      l += shift;
      r += shift;
      if (r <= 0 || l >= width) continue;
      const bool hot = c == columns.HoverIndex && header.Options().Contains(hoHotTrack) &&
                       columns[c].Options().Contains(coEnabled);
      const bool pressed = c == columns.DownIndex && !header.States.Contains(hsDragging);
      // A button draws inside its own bounds, whatever it is asked to draw.
      const TClipRegion clipped(dc);
      ClipCanvasToRect(&canvas, {static_cast<LONG>(std::max<int64_t>(l, 0)), 0,
                                 static_cast<LONG>(std::min<int64_t>(r, width)), height});
      DrawHeaderCell(dc, c, {static_cast<LONG>(l), 0, static_cast<LONG>(r), height}, hot, pressed);
    }
  BitBlt(target, x, y, width, height, dc, 0, 0, SRCCOPY);
}
