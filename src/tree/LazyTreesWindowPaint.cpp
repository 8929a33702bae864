// Painting of the tree window: rows through a one-row bitmap into any
// canvas, tree lines, buttons, images, selection and focus, the rubber
// band, and the header's column buttons.
#include <windows.h>

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <optional>

#include "gui/GdiGuards.h"
#include "tree/LazyTrees.UtilsWin.h"
#include "tree/LazyTreesHeaderShift.h"
#include "tree/LazyTreesResources.h"
#include "tree/LazyTreesSolidFill.h"
#include "tree/LazyTreesWindow.h"

namespace {
// A 32-bit top-down DIB section in a memory DC, grown on demand.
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

// Dotted lines: every other pixel, the phase fixed by the absolute position
// so that lines stay continuous across rows of any height.
void DottedVertical(HDC dc, int x, int top, int bottom, int64_t phaseTop, COLORREF color) {
  for (int y = top; y < bottom; ++y)
    if (((phaseTop + y) & 1) == 0) SetPixelV(dc, x, y, color);
}

void DottedHorizontal(HDC dc, int left, int right, int y, int64_t phaseY, COLORREF color) {
  for (int x = left; x < right; ++x)
    if (((x + phaseY) & 1) == 0) SetPixelV(dc, x, y, color);
}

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
  RECT r;
  GetClientRect(handle_, &r);
  PaintTree(TCustomControl::Canvas(), r, {0, 0},
            {poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poDrawDropMark, poGridLines});
}

// Tree lines and expand buttons: LazyTreesButtonsLines.cpp.

bool TBaseLazyTree::PaintRow(TCanvas* canvas, PLazyNode node, int width, int rowLeft,
                             TLTInternalPaintOptions options) {
  TLazyTreeCore& tree = *core_;
  HDC dc = canvas->Handle();
  const int height = static_cast<int>(node->NodeHeight);
  const bool focused = Focused();
  const bool focusedLook = focused || tree.PaintOptions().Contains(toPopupMode);
  const bool selected = tree.Selected(node);
  const bool fullRow = tree.SelectionOptions().Contains(toFullRowSelect);
  const bool gridExtensions = tree.MiscOptions().Contains(toGridExtensions);
  const bool explorer = tree.HasState(tsUseExplorerTheme);
  const bool useColumns = Header().UseColumns();
  const TColumnIndex mainColumn = useColumns ? Header().MainColumn() : ColumnNone;
  // The drop target of a drag onto the node (or a selected one) shows in the
  // drop target colours instead; above or below it, it shows no selection.
  const bool dropTarget = node == tree.DropTargetNode();
  const bool dropHighlight = dropTarget && (lastDropMode_ == dmOnNode || selected);
  const TColor selectionColor = dropTarget  ? Colors.DropTargetColor
                                : focusedLook ? Colors.FocusedSelectionColor
                                              : Colors.UnfocusedSelectionColor;
  const TColor selectionBorder = dropTarget ? Colors.DropTargetBorderColor : clNone;
  const bool drawSelection = options.Contains(poDrawSelection) && (dropTarget ? dropHighlight : selected);
  // Hot tracking in the explorer look: the row (full-row) or the hot cell.
  const bool hotRow = explorer && tree.PaintOptions().Contains(toHotTrack) && node == tree.CurrentHotNode();
  const int64_t origin = ClientOriginX();
  const int contentRight = static_cast<int>(std::max<int64_t>(rangeX_, clientWidth_) + origin);
  TLineImage lineImage;
  int selectLevel = DetermineLineImage(node, lineImage);
  if (selected && !tree.PaintOptions().Contains(toChildrenAbove)) ++selectLevel;
  // Drag images: only selected rows and those below a selected node.
  if (options.Contains(poSelectedOnly) && selectLevel == 0) return false;
  // Paint events: the owner may paint the row itself, or erase it its own way.
  const RECT itemRect{0, 0, static_cast<LONG>(std::max<int64_t>(rangeX_, clientWidth_)), height};
  if (DoBeforeItemPaint(canvas, node, itemRect)) return true;
  RECT row{rowLeft, 0, rowLeft + width, height};
  EraseRowBackground(canvas, node, row);
  // The row a full-row selection or the explorer look paints.
  const RECT rowRect{static_cast<LONG>(origin), 0,
                     useColumns ? static_cast<LONG>(Header().Columns().TotalWidth() + origin)
                                : std::max(contentRight, clientWidth_),
                     height};
  const bool editingRow = tree.HasState(tsEditing) && node == tree.FocusedNode();
  if (fullRow && !(editingRow && !useColumns)) {
    if (explorer && (hotRow || drawSelection)) {
      const int state = hotRow ? (selected && !tree.PaintOptions().Contains(toAlwaysHideSelection) ? 6 : 2)
                                : focusedLook ? 3 : 5;
      if (!PaintExplorerPart(dc, L"Explorer::TreeView", 1, state, rowRect) && drawSelection)
        PaintSelectionRect(dc, rowRect, selectionColor, rowLeft, width, selectionBorder);
    } else if (drawSelection) {
      // Blended selection.
      PaintSelectionRect(dc, rowRect, selectionColor, rowLeft, width, selectionBorder);
    }
  }
  const int levels = tree.PaintOptions().Contains(toFixedIndent) ? 1 : static_cast<int>(lineImage.size());
  int vAlign = 0, buttonTop = 0;
  ComputeVerticalAlignment(node, images_ != nullptr, stateImages_ != nullptr, vAlign, buttonTop);
  const bool treeLines = tree.PaintOptions().Contains(toShowTreeLines) &&
                         !(tree.PaintOptions().Contains(toHideTreeLinesIfThemed) && tree.HasState(tsUseThemes));

  std::vector<TColumnIndex> cells;
  if (useColumns) cells = Header().Columns().GetVisibleColumns();
  else cells.push_back(ColumnNone);
  const TColumnIndex lastColumn = useColumns && !cells.empty() ? cells.back() : ColumnNone;
  for (size_t position = 0; position < cells.size();) {
    const TColumnIndex column = cells[position];
    ++position;
    if (options.Contains(poMainOnly) && useColumns && column != mainColumn) continue;  // drag images
    TLTPaintInfo info;
    info.Canvas = canvas;
    info.Node = node;
    info.Column = column;
    info.Position = static_cast<TColumnPosition>(position - 1);
    int64_t left, right;
    if (useColumns) {
      Header().Columns().GetColumnBounds(column, left, right);
    } else {
      left = origin;
      right = std::max<int64_t>(contentRight, clientWidth_);
    }
    info.CellRect = {static_cast<LONG>(left), 0, static_cast<LONG>(right), height};
    info.BidiMode = useColumns ? ColumnBiDiMode(column) : BiDiMode();
    info.Alignment = useColumns ? Header().Columns()[column].Alignment() : tree.Alignment();
    // Right-to-left reading mirrors the alignment.
    if (info.BidiMode != bdLeftToRight) info.Alignment = MirroredAlignment(info.Alignment);
    // A text cell takes in the empty cells after it (toAutoSpanColumns).
    const TColumnIndex next = FindNextPaintColumn(info);
    if (useColumns) {
      const auto it = std::find(cells.begin() + static_cast<ptrdiff_t>(position), cells.end(), next);
      position = static_cast<size_t>(it - cells.begin());
    }
    if (info.CellRect.right <= rowLeft || info.CellRect.left >= rowLeft + width) continue;
    // The cell being edited shows its editor, not a selection or content.
    const bool editing = editingRow && (!useColumns || column == editColumn_);
    info.PaintOptions = options;
    if (editing) info.PaintOptions.Exclude(poDrawSelection);
    const bool cellSelection = info.PaintOptions.Contains(poDrawSelection) && (dropTarget ? dropHighlight : selected);
    std::optional<TClipRegion> cellClip;
    if (useColumns) {
      const TLazyTreeColumn& c = Header().Columns()[column];
      if (options.Contains(poColumnColor) && !c.Options().Contains(coParentColor) && !(cellSelection && fullRow))
        FillSolid(dc, info.CellRect, c.Color());
      POINT org;
      GetWindowOrgEx(dc, &org);
      cellClip.emplace(dc, RectRegion(info.CellRect.left - org.x, 0, info.CellRect.right - org.x, height));
    }
    const bool rightToLeft = info.BidiMode != bdLeftToRight;
    const bool isMain = column == mainColumn;
    info.ContentRect = info.CellRect;
    if (options.Contains(poGridLines) && tree.PaintOptions().Contains(toShowHorzGridLines)) {
      // Bands leave the indentation to the bands.
      RECT line = info.CellRect;
      if (isMain && LineMode == lmBands) {
        if (rightToLeft) line.right -= levels * tree.Indent();
        else line.left += levels * tree.Indent();
      }
      DottedHorizontal(dc, line.left, line.right, height - 1, 0, ColorToRGB(Colors.GridLineColor));
      --info.CellRect.bottom;
      --info.ContentRect.bottom;
    }
    if (useColumns && options.Contains(poGridLines) && tree.PaintOptions().Contains(toShowVertGridLines)) {
      // No line where the columns end at the window's edge: after the last
      // column under hoAutoResize, or a scrolling column flush with the edge.
      const bool skip = (Header().Options().Contains(hoAutoResize) && column == lastColumn) ||
                        (info.CellRect.right == clientWidth_ && !Header().Columns()[column].Fixed());
      if (!skip) {
        // A right-to-left empty cell has no line; the gaps show what lies
        // under them (a full-row selection among it).
        if (!(rightToLeft && core_->IsCellEmpty(node, column)))
          DottedVertical(dc, info.CellRect.right - 1, 0, height, 0, ColorToRGB(Colors.GridLineColor));
        --info.CellRect.right;
        --info.ContentRect.right;
      }
    }
    DoBeforeCellPaint(canvas, node, column, info.CellRect, info.ContentRect);  // paint events
    if (rightToLeft) info.ContentRect.right -= tree.Margin();
    else info.ContentRect.left += tree.Margin();
    if (isMain) {
      const int indentWidth = levels * tree.Indent();
      if (rightToLeft) {
        // The indentation lies at the right: lines and buttons drawn as
        // left-to-right, mirrored into place.
        TMirroredArea area(dc, info.CellRect.right - indentWidth, height, indentWidth);
        if (treeLines) DrawTreeLines(area.Dc(), node, lineImage, 0, height, vAlign);
        if (tree.PaintOptions().Contains(toShowButtons) && node->States.Contains(vsHasChildren) &&
            !(node->States.Contains(vsAllChildrenHidden) && tree.AutoOptions().Contains(toAutoHideButtons)))
          DrawExpandButton(area.Dc(), node, ButtonX(std::max(levels, 1)), buttonTop);
        info.ContentRect.right -= indentWidth;
      } else {
        if (treeLines) DrawTreeLines(dc, node, lineImage, info.CellRect.left, height, vAlign);
        if (tree.PaintOptions().Contains(toShowButtons) && node->States.Contains(vsHasChildren) &&
            !(node->States.Contains(vsAllChildrenHidden) && tree.AutoOptions().Contains(toAutoHideButtons)))
          DrawExpandButton(dc, node, info.CellRect.left + ButtonX(std::max(levels, 1)), buttonTop);
        info.ContentRect.left += indentWidth;
      }
    }
    // Check boxes.
    if (isMain) {
      if (rightToLeft) {
        const int slot = HasCheckImage(node, column) ? CheckImageSize().cx + 2 : 0;
        PaintCheckSlot(dc, node, column, selected, info.ContentRect.right - slot, vAlign);
        info.ContentRect.right -= slot;
      } else {
        info.ContentRect.left += PaintCheckSlot(dc, node, column, selected, info.ContentRect.left, vAlign);
      }
    }
    // State and normal images, from the owner's lists too.
    PaintCellImages(dc, node, column, selected, vAlign, info.ContentRect, rightToLeft);
    info.NodeWidth = tree.DoGetNodeWidth(node, column, canvas);
    // Selection and focus behind the content unless the whole row shows it;
    // the selection hugs the content unless the grid extends it.
    const bool columnSelected = !useColumns || column == tree.FocusedColumn() || fullRow;
    RECT selection = info.ContentRect;
    if (!gridExtensions && info.NodeWidth < selection.right - selection.left) {
      switch (info.Alignment) {
        case taLeftJustify: selection.right = selection.left + info.NodeWidth; break;
        case taRightJustify: selection.left = selection.right - info.NodeWidth; break;
        case taCenter:
          selection.left = (selection.left + selection.right - info.NodeWidth) / 2;
          selection.right = selection.left + info.NodeWidth;
          break;
      }
    }
    const bool hotCell = hotRow && (column == hotColumn_ || fullRow);
    if (columnSelected && (cellSelection || hotCell)) {
      if (gridExtensions || fullRow) selection = info.CellRect;
      if (!fullRow) {
        bool painted = false;
        if (explorer) {
          const int state = hotCell ? (selected && !tree.PaintOptions().Contains(toAlwaysHideSelection) ? 6 : 2)
                                    : focusedLook ? 3 : 5;
          painted = PaintExplorerPart(dc, L"Explorer::TreeView", 1, state, selection);
        }
        // Blended selection.
        if (!painted && cellSelection) PaintSelectionRect(dc, selection, selectionColor, rowLeft, width, selectionBorder);
      }
    }
    if (!editing) DoPaintNode(info);
    // The focus: the focused column's cell, or the row in the explorer look.
    const bool explorerRowFocus =
        fullRow && explorer && (!tree.SelectionOptions().Contains(toExtendedFocus) || VistaOrLater);
    if (columnSelected && options.Contains(poDrawFocusRect) && focusedLook && node == tree.FocusedNode() &&
        (!useColumns || column == tree.FocusedColumn() || explorerRowFocus)) {
      RECT f = explorer && fullRow && !tree.SelectionOptions().Contains(toExtendedFocus) ? rowRect
               : gridExtensions                                                          ? info.CellRect
                                                                                          : selection;
      if (explorer) InflateRect(&f, -1, -1);
      const bool themed =
          explorer && VistaOrLater &&
          (selected ? PaintExplorerPart(dc, L"Explorer::TreeView", 1, 6, f)
                    : PaintExplorerPart(dc, L"Explorer::ItemsView", 3, 1, f));
      if (!themed) {
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &f);
      }
    }
    if (OnAfterCellPaint) OnAfterCellPaint(this, canvas, node, column, info.CellRect);
  }
  // Paint events.
  if (OnAfterItemPaint) OnAfterItemPaint(this, canvas, node, itemRect);
  if (node == tree.DropTargetNode() && tree.PaintOptions().Contains(toShowDropmark) &&
      options.Contains(poDrawDropMark)) {
    // Drop mark.
    RECT markRect = itemRect;
    OffsetRect(&markRect, static_cast<int>(origin), 0);
    PaintDropMark(dc, markRect, lastDropMode_);
  }
  return true;
}

void TBaseLazyTree::PaintTree(TCanvas* target, RECT window, POINT targetPos, TLTInternalPaintOptions options) {
  TLazyTreeCore& tree = *core_;
  if (tree.HasState(tsPainting)) return;
  tree.DoStateChange({tsPainting});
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
      HDC dc = buffer.Ensure(width, height);
      rowCanvas.SetHandle(dc);
      rowCanvas.Font()->Assign(*TControl::Font());
      SetWindowOrgEx(dc, window.left, 0, nullptr);
      // Line brush and background: dots continue from row to row, the
      // picture knows the row's place.
      paintRowTop_ = y - targetPos.y + window.top;
      SetBrushOrgEx(dc, window.left & 1, static_cast<int>((paintRowTop_ - offsetY_) & 1), nullptr);
      const bool painted = PaintRow(&rowCanvas, node, width, window.left, options);
      // Blended rubber band.
      if (painted && SelectionBandBlended()) DrawSelectionBand(dc, window.left, width, height);
      rowCanvas.Refresh();
      SetWindowOrgEx(dc, 0, 0, nullptr);
      if (painted) BitBlt(targetDc, targetPos.x, static_cast<int>(y), width, height, dc, 0, 0, SRCCOPY);
      rowCanvas.SetHandle(nullptr);
    }
    y += height;
    node = tree.GetNextVisible(node);
  }
  // Below the last row: the tree's colour, the columns' own colours.
  const RECT below{targetPos.x, static_cast<LONG>(std::max<int64_t>(y, targetPos.y)), targetPos.x + width, targetBottom};
  if (y < targetBottom && !DoPaintBackground(target, below)) {  // paint events
    RECT rest{targetPos.x, static_cast<LONG>(std::max<int64_t>(y, targetPos.y)), targetPos.x + width, targetBottom};
    // Background picture.
    if (paintBackground_) {
      RECT picture{0, 0, width, rest.bottom - rest.top};
      TRowBuffer below(targetDc);
      HDC dc = below.Ensure(width, picture.bottom);
      PaintBackgroundPicture(dc, picture, rest.top - targetPos.y + window.top);
      BitBlt(targetDc, rest.left, rest.top, width, picture.bottom, dc, 0, 0, SRCCOPY);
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
      // Full vertical grid lines.
      PaintFullVertGridLines(targetDc, rest, targetPos.x - window.left, options);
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
    // The message scrolls with the content.
    const int64_t x = targetPos.x - window.left + offsetX_;
    RECT r{static_cast<LONG>(x + 2), targetPos.y + 2, static_cast<LONG>(x + width_),
           targetPos.y + (window.bottom - window.top) - 2};
    DrawTextW(targetDc, emptyListMessage_.c_str(), static_cast<int>(emptyListMessage_.size()), &r,
              DT_LEFT | DT_NOCLIP | DT_WORDBREAK);
  }
  // Paint events.
  if (OnAfterPaint) OnAfterPaint(this, target);
  tree.DoStateChange({}, {tsPainting});
}

// ---------------------------------------------------------------------------
// Header

void TBaseLazyTree::DrawHeaderCell(HDC dc, TColumnIndex index, RECT r, bool hot, bool pressed) {
  TLazyTreeColumns& columns = Header().Columns();
  const TLazyTreeColumn& column = columns[index];
  // Header check boxes: a press on the box leaves the button up.
  if (columns.CheckBoxHit && index == columns.DownIndex) pressed = false;
  const bool themed = core_->HasState(tsUseThemes);
  const bool last = index == columns.GetLastVisibleColumn();
  // The last button goes without its right edge only under hoAutoResize with
  // flat or plate buttons on a bevelled control; the control has no bevel,
  // so every button has its edge.
  const bool showRightBorder = true;
  const UINT rightBorder = showRightBorder || !last ? BF_RIGHT : 0;
  // Owner-drawn headers: the whole button, or the parts the owner asks for.
  THeaderPaintInfo paintInfo;
  if (HeaderButtonByOwner(dc, index, r, hot, pressed, paintInfo)) return;
  const THeaderPaintElements requested = QueryHeaderElements(dc, paintInfo);
  // An application style that paints the client draws the buttons as its own elements.
  const bool styled = IsCustomStyleActive() && (StyleElements & seClient);
  HTHEME theme =
      themed && !styled && !requested.Contains(hpeBackground) ? OpenThemeData(handle_, L"HEADER") : nullptr;
  if (requested.Contains(hpeBackground)) {
    DoAdvancedHeaderDraw(dc, paintInfo, {hpeBackground});
  } else if (styled) {
    StyleServices()->DrawElement(
        dc, GetElementDetails(pressed ? thHeaderItemPressed : hot ? thHeaderItemHot : thHeaderItemNormal), r);
  } else if (theme) {
    DrawThemeBackground(theme, dc, HP_HEADERITEM, pressed ? HIS_PRESSED : hot ? HIS_HOT : HIS_NORMAL, &r, nullptr);
    CloseThemeData(theme);
  } else {
    RECT e = r;
    switch (Header().Style) {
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
  RECT content = r;
  InflateRect(&content, -2, -2);
  const int w = content.right - content.left, h = content.bottom - content.top;
  const bool showSort = index == Header().SortColumn() && Header().Options().Contains(hoShowSortGlyphs);
  const bool rtl = column.UseRightToLeftReading();
  const bool wrap = column.Options().Contains(coWrapCaption);
  UINT drawFormat = DT_NOPREFIX;
  switch (column.CaptionAlignment()) {
    case taRightJustify: drawFormat |= DT_RIGHT; break;
    case taCenter: drawFormat |= DT_CENTER; break;
    default: drawFormat |= DT_LEFT;
  }
  if (rtl) drawFormat |= DT_RTLREADING;
  TLazyTreeColumn& cached = columns[index];
  TTreeSize text{};
  if (!column.Text().empty()) {
    if (wrap) {
      // Wrapped to the button, as many lines high as that takes.
      if (column.CaptionText().empty()) cached.CacheCaptionText(WrapTextToWidth(dc, column.Text(), content, rtl, drawFormat));
      RECT measure{0, 0, w, 0};
      MeasureDrawText(dc, column.CaptionText(), measure, drawFormat);
      text = {w, static_cast<int32_t>(measure.bottom - measure.top)};
    } else {
      cached.CacheCaptionText(column.Text());
      SIZE s{};
      GetTextExtentPoint32W(dc, column.Text().c_str(), static_cast<int>(column.Text().size()), &s);
      text = {s.cx + 2, s.cy};
    }
  }
  // Under the explorer theme the sort arrow is the theme's, of the theme's size.
  const bool explorerSort = showSort && core_->HasState(tsUseExplorerTheme);
  TTreeSize sortSize = showSort ? TTreeSize{16, 16} : TTreeSize{};
  if (explorerSort) {
    if (HTHEME sortTheme = OpenThemeData(handle_, L"HEADER")) {
      SIZE part{};
      RECT bounds{0, 0, 100, 100};
      if (SUCCEEDED(GetThemePartSize(sortTheme, dc, HP_HEADERSORTARROW, HSAS_SORTEDUP, &bounds, TS_TRUE, &part)))
        sortSize = {part.cx, part.cy};
      CloseThemeData(sortTheme);
    }
  }
  // Header check boxes: the glyph takes its room, and a press on it leaves the button up.
  const TTreeSize glyph = HeaderGlyphSize(index);
  TLTHeaderCellLayout layout =
      LayoutHeaderCell(column, w, h, text, glyph, sortSize,
                       index == Header().MainColumn());  // header images: the main column's glyph stays put
  if (pressed) {
    OffsetRect(&content, 1, 1);
  }
  RECT caption{static_cast<LONG>(content.left + layout.Caption.Left), static_cast<LONG>(content.top + layout.Caption.Top),
               static_cast<LONG>(content.left + layout.Caption.Right),
               static_cast<LONG>(content.top + layout.Caption.Bottom)};
  if (wrap && !column.Text().empty())
    cached.CacheCaptionText(WrapTextToWidth(dc, column.Text(), caption, rtl, drawFormat));
  if (!column.Text().empty() && !requested.Contains(hpeText)) {
    String s = wrap ? column.CaptionText() : column.Text();
    if (!wrap) {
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
      SetTextColor(dc, ColorToRGB(enabled && hot && (!themed || IsCustomStyleActive()) ? Colors.HeaderHotColor
                                                                                        : Colors.HeaderFontColor()));
      DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &caption, drawFormat);
    } else {
      RECT shadow = caption;
      OffsetRect(&shadow, 1, 1);
      SetTextColor(dc, ColorToRGB(clBtnHighlight));
      DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &shadow, drawFormat);
      SetTextColor(dc, ColorToRGB(clBtnShadow));
      DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &caption, drawFormat);
    }
  }
  // Header check boxes: drawn unless the sort glyph would cover them.
  PaintHeaderGlyph(dc, index, content, layout.Glyph,
                   (showSort && layout.Glyph.X + glyph.cx > layout.SortGlyph.X && column.BiDiMode() == bdLeftToRight) ||
                       requested.Contains(hpeHeaderGlyph));
  if (showSort && !requested.Contains(hpeSortGlyph)) {
    const bool descending = Header().SortDirection() == sdDescending;
    const int x = static_cast<int>(content.left + layout.SortGlyph.X), y = static_cast<int>(content.top + layout.SortGlyph.Y);
    bool drawn = false;
    if (explorerSort) {
      // The style's element, or the visual style's arrow under the system look.
      const RECT arrow{x, y, x + sortSize.cx, y + sortSize.cy};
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
      const int glyph = descending ? (themed ? 4 : 2) : (themed ? 5 : 3);
      ImageList_Draw(SharedUtilityImages->Handle(), glyph, dc, x, y, ILD_TRANSPARENT);
    }
  }
  // The drop mark of a column drag, inside the button's edges.
  if (columns.DropTarget == index && columns.DragIndex != index && columns.DragIndex >= 0 &&
      column.Options().Contains(coShowDropMark) && SharedUtilityImages && !requested.Contains(hpeDropMark)) {
    const RECT inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    const int y = (inner.top + inner.bottom - 16) / 2;
    ImageList_Draw(SharedUtilityImages->Handle(), columns.DropBefore ? 0 : 1, dc,
                   columns.DropBefore ? inner.left : inner.right - 16, y, ILD_TRANSPARENT);
  }
  // Owner-drawn headers: the parts the owner asked for, where the button put them.
  paintInfo.PaintRectangle = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  paintInfo.TextRectangle = caption;
  paintInfo.GlyphPos = {static_cast<LONG>(content.left + layout.Glyph.X), static_cast<LONG>(content.top + layout.Glyph.Y)};
  paintInfo.SortGlyphPos = {static_cast<LONG>(content.left + layout.SortGlyph.X),
                            static_cast<LONG>(content.top + layout.SortGlyph.Y)};
  DoAdvancedHeaderDraw(dc, paintInfo, requested - THeaderPaintElements{hpeBackground});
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
    FillSolid(dc, all, header.Background);
  }
  TLazyTreeColumns& columns = header.Columns();
  const int shift = HeaderColumnsShift(handle_, headerRect_);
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
      DrawHeaderCell(dc, c, {static_cast<LONG>(l), 0, static_cast<LONG>(r), height}, hot, pressed);
    }
  BitBlt(target, x, y, width, height, dc, 0, 0, SRCCOPY);
}
