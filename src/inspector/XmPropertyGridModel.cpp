/*
 * Works out which rows show and where each cell lies, and carries edits between the owner's
 * handlers and the one in-place editor. UpdateLayout takes the window's metrics and, when they
 * change anything, clamps the top row and moves the editor with it. Row text is not kept for
 * painting: GetRowData fetches it anew and leaves behind the annotation positions that HitTest
 * reads. A change of the active row must commit the old text before LoadEditor replaces it.
 */
#include "inspector/XmPropertyGridModel.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds towards minus infinity, where C++ division drops the fraction: FloorDiv(-1, 20) is -1,
// not 0, so one pixel above the grid already scrolls by a row.
int32_t FloorDiv(int32_t a, int32_t b) {
  int32_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int32_t CeilDiv(int32_t a, int32_t b) { return -FloorDiv(-a, b); }

}  // namespace

void TXmPropertyGridModel::ResizeRowState(bool clear) {
  const size_t n = static_cast<size_t>(std::max(rowCount_, 0));
  if (clear) {
    hasAnnotation_.assign(n, false);
    annotationIsLink_.assign(n, false);
    annotationLeft_.assign(n, 0);
  } else {
    hasAnnotation_.resize(n, false);
    annotationIsLink_.resize(n, false);
    annotationLeft_.resize(n, 0);
  }
}

void TXmPropertyGridModel::SetActiveRow(int32_t value) {
  if (value == activeRow_) return;
  // Must run while activeRow_ and the editor still hold the old row, because the commit reads
  // both.
  CommitEdit();
  if (value >= 0 && value < rowCount_) {
    activeRow_ = value;
    LoadEditor(value);
    SelectAllInEditor();
    FocusEditor();
    InvalidateGrid();
  } else if (value == -1) {
    activeRow_ = -1;
    MoveEditor({});
    InvalidateGrid();
  }
  if (OnActiveRowChange) OnActiveRowChange(EventSender());
}

void TXmPropertyGridModel::SetRowCount(int32_t value) {
  value = std::max(value, 0);
  // The pending edit belongs to a row that is about to go: hand it over
  // while the row still exists.
  if (activeRow_ >= value) CommitEdit();
  rowCount_ = value;
  // Rows are fetched (and their annotations noted) before any layout may
  // have run, so the per-row state follows the count at once.
  ResizeRowState(false);
  RequestLayout();
  if (activeRow_ >= rowCount_) SetActiveRow(rowCount_ - 1);
  InvalidateGrid();
}

void TXmPropertyGridModel::SetSplitPos(int32_t value) {
  splitPos_ = value;
  // Without a width there is no ratio to learn: keep the old one.
  if (clientWidth_ > 0) splitRatio_ = static_cast<double>(value) / clientWidth_;
  PositionEditor(activeRow_);
  InvalidateGrid();
}

void TXmPropertyGridModel::SetSplitRatio(double value) {
  splitRatio_ = value;
  splitPos_ = static_cast<int32_t>(std::lround(clientWidth_ * value));
  PositionEditor(activeRow_);
  InvalidateGrid();
}

// With 50 rows, 5 of them wholly visible, scrollMax_ is 49 and the result 45, so rows 45 to 49
// fill the last page.
int32_t TXmPropertyGridModel::MaxTopRow() const {
  // A client lower than one row still shows the top row partly.
  return std::max(scrollMax_ - std::max(fullRowCount_, 1) + 1, 0);
}

void TXmPropertyGridModel::SetTopRow(int32_t value) {
  value = std::max(std::min(value, MaxTopRow()), 0);
  const int32_t difference = topRow_ - value;
  topRow_ = value;
  PositionEditor(activeRow_);
  TopRowChanged(difference);
}

bool TXmPropertyGridModel::UpdateLayout(int32_t rowHeight, int32_t clientWidth, int32_t clientHeight) {
  rowHeight = std::max(rowHeight, 1);
  clientWidth = std::max(clientWidth, 0);
  clientHeight = std::max(clientHeight, 0);
  const int32_t oldHeight = rowHeight_, oldSplit = splitPos_, oldFull = fullRowCount_,
                oldVisible = visibleRowCount_, oldMax = scrollMax_;
  rowHeight_ = rowHeight;
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
  // The position follows the ratio: a splitter at 300 of 400 pixels goes to 600 when the client
  // widens to 800.
  splitPos_ = static_cast<int32_t>(std::lround(clientWidth * splitRatio_));
  fullRowCount_ = std::min(clientHeight / rowHeight, rowCount_);
  visibleRowCount_ = std::min(CeilDiv(clientHeight, rowHeight), rowCount_);
  ResizeRowState(true);
  // A new row count alone changes the scroll range too.
  const bool changed = rowHeight_ != oldHeight || splitPos_ != oldSplit || fullRowCount_ != oldFull ||
                       visibleRowCount_ != oldVisible || std::max(rowCount_ - 1, 0) != oldMax;
  if (changed) {
    scrollMax_ = std::max(rowCount_ - 1, 0);
    scrollPage_ = std::max(fullRowCount_, 0);
    ScrollBarChanged();
    // Comes after scrollMax_ and fullRowCount_ are set, because the clamp reads them; it also
    // moves the editor to the new geometry.
    SetTopRow(topRow_);
  }
  return changed;
}

TGridRect TXmPropertyGridModel::RowRect(int32_t row) const {
  if (row < 0 || row >= rowCount_) return {};
  // The last pixel line of the row is left out for the grid line: with 20-pixel rows, the third
  // row shown has top 40 and bottom 59. Rows scrolled off the top get negative coordinates.
  return {0, (row - topRow_) * rowHeight_, clientWidth_, (row - topRow_ + 1) * rowHeight_ - 1};
}

TGridRect TXmPropertyGridModel::CellRect(int32_t column, int32_t row) const {
  TGridRect r = RowRect(row);
  if (r.IsEmpty()) return {};
  if (column == 0) return {r.Left, r.Top, splitPos_, r.Bottom};
  if (column == 1) return {splitPos_ + 1, r.Top, r.Right, r.Bottom};
  return {};
}

TXmPropertyGridHit TXmPropertyGridModel::HitTest(int32_t x, int32_t y, int32_t& row, bool& isLink) const {
  row = y / std::max(rowHeight_, 1) + topRow_;
  row = std::min(std::max(row, 0), rowCount_ - 1);
  isLink = false;
  const int32_t half = DragWidth() / 2;
  if (x < splitPos_ - half) {
    if (row >= 0 && HasAnnotation(row) && AnnotationLeft(row) <= x && x < splitPos_ - CellMargin) {
      isLink = AnnotationIsLink(row);
      return pghAnnotation;
    }
    return pghName;
  }
  return x <= splitPos_ + half ? pghSplitter : pghValue;
}

bool TXmPropertyGridModel::GetRowData(int32_t row, TXmPropertyGridRow& data) {
  data = TXmPropertyGridRow();
  data.ValueFontColor = DefaultValueColor();
  if (row < 0 || row >= rowCount_ || !OnGetData) return false;
  bool ok = false;
  try {
    ok = OnGetData(EventSender(), row, data.DataName, data.DataNameAnnotation, data.DataValue, data.AnnotationIsLink,
                   data.ValueFontStyle, data.ValueFontColor);
  } catch (const Exception& e) {
    ShowHandlerError(e);
    ok = false;
  }
  ResizeRowState(false);
  const size_t i = static_cast<size_t>(row);
  if (!ok) {
    // The handler may have filled some fields before it failed, so everything is reset and the row
    // shows blank.
    data = TXmPropertyGridRow();
    data.ValueFontColor = DefaultValueColor();
    hasAnnotation_[i] = false;
    annotationIsLink_[i] = false;
    annotationLeft_[i] = 0;
    return false;
  }
  hasAnnotation_[i] = !data.DataNameAnnotation.empty();
  annotationIsLink_[i] = data.AnnotationIsLink;
  // Must agree with where PaintRow draws the annotation: splitter at 100, text 30 wide and margin
  // 4 give 66 in both.
  annotationLeft_[i] = splitPos_ - AnnotationTextWidth(data.DataNameAnnotation) - CellMargin;
  return true;
}

void TXmPropertyGridModel::SetRowData(int32_t row, const String& text) {
  if (row < 0 || row >= rowCount_) return;
  if (row == editRow_ && text == editOriginalText_) return;
  if (!OnSetData) return;
  try {
    // RefreshData reloads activeRow_, which SetActiveRow has not yet changed when it commits, so a
    // refused text gives way to the old row's value.
    if (!OnSetData(EventSender(), row, text)) RefreshData();
  } catch (const Exception& e) {
    ShowHandlerError(e);
  }
}

void TXmPropertyGridModel::RefreshData() {
  LoadEditor(activeRow_);
  SelectAllInEditor();
  InvalidateGrid();
}

void TXmPropertyGridModel::LoadEditor(int32_t row) {
  TXmPropertyGridRow data;
  GetRowData(row, data);
  editRow_ = row;
  editOriginalText_ = data.DataValue;
  SetEditorContents(data);
  PositionEditor(row);
}

void TXmPropertyGridModel::PositionEditor(int32_t row) {
  TGridRect r = CellRect(1, row);
  if (!r.IsEmpty()) {
    // In a value cell narrower than the margin this puts the left edge past the right, so the
    // rectangle is empty and the editor hides.
    r.Left += CellMargin;
    r.Top += TextOffsetY;
  }
  MoveEditor(r);
}

void TXmPropertyGridModel::CommitEdit() {
  // An owner's handler that changes the active row comes back here in the middle of a commit. That
  // inner call is dropped, and the guard's destructor clears the flag even if an exception passes
  // through.
  if (committing_) return;
  struct TGuard {
    bool& flag;
    explicit TGuard(bool& f) : flag(f) { flag = true; }
    ~TGuard() { flag = false; }
  } guard(committing_);
  if (activeRow_ >= 0) {
    SetRowData(activeRow_, EditorText());
    InvalidateGrid();
  }
}

void TXmPropertyGridModel::ScrollActiveRowIntoView() {
  if (activeRow_ < topRow_)
    SetTopRow(activeRow_);
  else if (activeRow_ > topRow_ + fullRowCount_ - 1)
    SetTopRow(activeRow_ - fullRowCount_ + 1);
}

int32_t TXmPropertyGridModel::AutoScrollDeltaAt(int32_t y) const {
  const int32_t h = std::max(rowHeight_, 1);
  const int32_t rows = clientHeight_ / h;
  if (y < 0) return FloorDiv(y, h);
  // CeilDiv would give 0 for the first pixel below the full rows. With 5 full rows of 20 pixels, y
  // 99 gives 0, 100 gives 1 and 121 gives 2.
  if (y == rows * h) return 1;
  if (y < rows * h) return 0;
  return CeilDiv(y, h) - rows;
}

int32_t TXmPropertyGridModel::AutoScrollTarget() const {
  const int32_t delta = autoScrollDelta_;
  if (delta == 0) return topRow_;
  int32_t t = topRow_ + delta;
  if (t < 0 && topRow_ == 0) return topRow_;
  if (delta < 0) return t;
  // Stops at the last full page: of 50 rows with 5 full, top row 43 and delta 4 make 47, cut back
  // to 45.
  if (rowCount_ - t < fullRowCount_) t = std::max(rowCount_ - fullRowCount_, 0);
  return t > topRow_ ? t : topRow_;
}

void TXmPropertyGridModel::UpdateAutoScroll(int32_t y) {
  autoScrollDelta_ = AutoScrollDeltaAt(y);
  const bool run = AutoScrollTarget() != topRow_;
  if (run != AutoScrollTimerRunning()) SetAutoScrollTimer(run);
}

void TXmPropertyGridModel::AutoScrollTick(int32_t cursorX, int32_t cursorY) {
  const int32_t target = AutoScrollTarget();
  if (target == topRow_) {
    SetAutoScrollTimer(false);
    return;
  }
  SetTopRow(target);
  int32_t row = -1;
  bool link = false;
  HitTest(cursorX, cursorY, row, link);
  // A cursor above or below the grid picks the first or last wholly visible row. The outer max
  // keeps the top row when none fits wholly.
  row = std::max(std::min(row, topRow_ + fullRowCount_ - 1), topRow_);
  SetActiveRow(row);
}

// ---------------------------------------------------------------------------
bool InplaceEditPassesKey(uint16_t key, bool ctrl, bool alt, bool shift, int32_t caret, int32_t selStart,
                          int32_t selEnd, int32_t textLength) {
  enum : uint16_t {
    kTab = 0x09, kReturn = 0x0D, kEscape = 0x1B, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24,
    kUp = 0x26, kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E
  };
  switch (key) {
    case kReturn: case kEscape: case kPrior: case kNext: case kUp: case kDown:
      return true;
    case kTab:
      return !alt;
    // In a text of 5 characters with the caret at 5, a selection of 5 to 5 or 0 to 5 passes the
    // key; 2 to 5 leaves it to the edit control.
    case kEnd:
      // At the end already, with nothing or everything (from 0) selected.
      return ctrl || (caret == textLength && selEnd == textLength && (selStart == 0 || selStart == selEnd));
    case kHome:
      return ctrl || (caret == 0 && selStart == 0 && (selEnd == selStart || selEnd == textLength));
    case kInsert:
      return !ctrl && !alt && !shift;
    case kDelete:
      return ctrl;
    default:
      return false;
  }
}
