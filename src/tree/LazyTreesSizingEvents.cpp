// The owner's say in sizing columns: which splitters may be dragged, the
// cursor over them, a double click's fit, and fitting columns to their
// widest content (before and after all columns, each column, and the
// measuring of one).
#include <algorithm>

#include "tree/LazyTreesWindow.h"

namespace {
// A tree operation that ends however its body ends.
class TTreeOperation {
 public:
  // Start and end come as a pair of the same kind, even when a handler throws. Copying is ruled
  // out, since a copy would end the operation twice.
  TTreeOperation(TLazyTreeCore& tree, TLTOperationKind kind) : tree_(tree), kind_(kind) { tree_.StartOperation(kind_); }
  ~TTreeOperation() { tree_.EndOperation(kind_); }
  TTreeOperation(const TTreeOperation&) = delete;
  TTreeOperation& operator=(const TTreeOperation&) = delete;

 private:
  TLazyTreeCore& tree_;
  TLTOperationKind kind_;
};
}  // namespace

bool TBaseLazyTree::HeaderSplitterAllowed(TTreePoint p, TColumnIndex column) {
  bool allowed = true;
  if (OnCanSplitterResizeColumn)
    OnCanSplitterResizeColumn(&Header(), POINT{static_cast<LONG>(p.X), static_cast<LONG>(p.Y)}, column, allowed);
  return allowed;
}

HCURSOR TBaseLazyTree::HeaderCursor(HCURSOR cursor) {
  if (OnGetHeaderCursor) OnGetHeaderCursor(&Header(), cursor);
  return cursor;
}

void TBaseLazyTree::ColumnWidthDblClickResize(TColumnIndex column, TTreePoint p, TShiftState shift) {
  bool allowed = true;
  if (OnColumnWidthDblClickResize)
    OnColumnWidthDblClickResize(&Header(), column, shift, POINT{static_cast<LONG>(p.X), static_cast<LONG>(p.Y)},
                                allowed);
  if (!allowed) return;
  // The range is given in display positions, not column indexes: column 3 shown in second place
  // gives the range 1 to 1, so only it is fitted.
  const int position = static_cast<int>(Header().Columns()[column].Position());
  AutoFitColumns(true, smaUseColumnOption, position, position);  // animated resize
}

void TBaseLazyTree::AutoFitColumns() { AutoFitColumns(true, smaUseColumnOption, ColumnNone, ColumnNone); }

void TBaseLazyTree::AutoFitColumns(bool animated, TSmartAutoFitType type, int rangeStart, int rangeEnd) {
  TLTHeader& header = Header();
  TLazyTreeColumns& columns = header.Columns();
  const int start = std::max(0, rangeStart);
  // A negative end means the last column, and both ends are clamped: with five columns, -1 to 9
  // becomes 0 to 4. An empty range returns before the operation starts, so no event is raised.
  const int end = rangeEnd < 0 ? columns.Count() - 1 : std::min(rangeEnd, columns.Count() - 1);
  if (end < start) return;
  TLazyTreeCore& tree = Core();
  TTreeOperation operation(tree, okAutoFitColumns);
  if (OnBeforeAutoFitColumns) OnBeforeAutoFitColumns(&header, type);
  for (int position = start; position <= end; ++position) {
    const TColumnIndex index = columns.ColumnFromPosition(static_cast<TColumnPosition>(position));
    if (index < 0 || !columns[index].Visible() || !columns[index].Options().Contains(coResizable)) continue;
    // The handler gets a copy: its change does not steer this column.
    TSmartAutoFitType asked = type;
    bool allowed = true;
    if (OnBeforeAutoFitColumn) OnBeforeAutoFitColumn(&header, index, asked, allowed);
    // After a cancel the remaining columns keep their width, while the loop and the closing event
    // still run.
    if (!allowed || tree.OperationCanceled()) continue;
    // smaAllColumns measures only the rows in view for each column; smaUseColumnOption does so
    // where coSmartResize is set. Otherwise the walk covers all visible nodes, on screen or not.
    const bool smart = type == smaAllColumns ||
                       (type == smaUseColumnOption && columns[index].Options().Contains(coSmartResize));
    const int width = GetMaxColumnWidth(index, smart);
    // Animated resize.
    if (animated) columns.AnimatedResize(index, width);
    else columns[index].SetWidth(width);
    if (OnAfterAutoFitColumn) OnAfterAutoFitColumn(&header, index);
  }
  if (OnAfterAutoFitColumns) OnAfterAutoFitColumns(&header);
}

int TBaseLazyTree::GetMaxColumnWidth(TColumnIndex column, bool useSmartColumnWidth) {
  TLazyTreeCore& tree = *core_;
  TLazyTreeColumns& columns = Header().Columns();
  // Once the operation is cancelled, a valid column answers with its present width instead of
  // being measured.
  if (tree.OperationCanceled() && columns.IsValidColumn(column)) return columns[column].Width();
  TTreeOperation operation(tree, okGetMaxColumnWidth);
  if (OnBeforeGetMaxColumnWidth) OnBeforeGetMaxColumnWidth(&Header(), column, useSmartColumnWidth);
  int width = MeasureMaxColumnWidth(column, useSmartColumnWidth);
  if (OnAfterGetMaxColumnWidth) OnAfterGetMaxColumnWidth(&Header(), column, width);
  return width;
}

// Adds up margin, indent, images, text and cell margins for each node of the walk and keeps the
// largest sum. Without nodes the result is 0, or 1 with vertical grid lines.
int TBaseLazyTree::MeasureMaxColumnWidth(TColumnIndex column, bool useSmartColumnWidth) {
  TLazyTreeCore& tree = *core_;
  const bool main = !Header().UseColumns() || column == MainColumn();
  const TLTPaintOptions paint = tree.PaintOptions();
  const int stateImageWidth = stateImages_ ? stateImages_->Width() + 2 : 0;
  const int checkImageWidth = main && CheckImageSize().cx > 0 ? CheckImageSize().cx + 2 : 0;
  int64_t top = 0;
  // The smart walk starts at the node at the top of the window and stops once the summed heights
  // reach the client height: from top 0, with rows of 18 and a height of 100, it ends after six
  // rows, at 108.
  PLazyNode node = useSmartColumnWidth ? tree.GetNodeAt(0, 0, true, top) : tree.GetFirstVisible();
  // Once a node of the walk has an image, every later one keeps its room.
  bool withImage = false;
  int64_t widest = 0;
  for (; node; node = tree.GetNextVisible(node)) {
    // The node has to be initialized before its check type, images and text are asked for.
    if (!node->States.Contains(vsInitialized)) tree.InitNode(node);
    int64_t w = tree.Margin();
    if (main) {
      // With toFixedIndent each node takes one indent step whatever its level.
      const int levels = paint.Contains(toFixedIndent) ? 1 : IndentLevels(node);
      w += static_cast<int64_t>(levels) * tree.Indent();
    }
    if (checkImageWidth > 0 && node->CheckType != ctNone) w += checkImageWidth;
    bool ghosted = false;
    if (images_ && (withImage || GetImageIndex(node, ikNormal, column, ghosted) >= 0)) {
      withImage = true;
      w += NodeImageSize(node).cx + 2;
    }
    if (stateImageWidth > 0 && GetImageIndex(node, ikState, column, ghosted) >= 0) w += stateImageWidth;
    w += tree.DoGetNodeWidth(node, column, Canvas()) + tree.DoGetNodeExtraWidth(node, column, Canvas()) +
         ContentMarginOfCell(node, column, ccmtAllSides).x;
    widest = std::max(widest, w);
    if (useSmartColumnWidth) {
      top += node->NodeHeight;
      if (top >= clientHeight_) break;
    }
  }
  if (paint.Contains(toShowVertGridLines)) ++widest;
  // The sums are 64-bit and are capped here, as a plain cast could turn a huge width negative.
  return static_cast<int>(std::min<int64_t>(widest, INT32_MAX));
}
