#include "hexedit/XmHexEdit.h"

#include <algorithm>
#include <cstring>

#include "data/XmClipboard.h"
#include "data/XmEncodings.h"
#include "foundation/XmFormatting.h"
#include "gui/Forms.h"
#include "gui/GdiGuards.h"
#include "hexedit/HexEditStrings.h"
#include "hexedit/XmHexEditImpl.h"


using namespace xmhexedit;

// ---------------------------------------------------------------------------
// Caret and selection

int64_t TXmHexEdit::CaretOffset() const {
  if (!sections_) return 0;
  return selAnchor_ == selStart_ ? selStart_ + selLength_ : selStart_;
}

void TXmHexEdit::SetCaretPosition(TCaretCell cell) {
  // EndUpdate places the caret again.
  if (updateCount_ > 0 || !sections_) return;
  cell = ClampCaretCell(*sections_, cell, lowNibble_);
  // The system caret exists only while the control has the focus.
  if (hasCaret_) {
    const bool forward = selLength_ > 0 && selStart_ == selAnchor_;
    const TCaretPixels p = CaretPixels(layout_, *sections_, cell, lowNibble_, forward, topRow_);
    if (p.OnHeader) {
      ::SetCaretPos(p.HexX, p.Y);
      MoveInactiveMarker(-2 * layout_.CharWidth, -layout_.LineHeight);
    } else if (caretRegion_ == crHex) {
      ::SetCaretPos(p.HexX, p.Y);
      MoveInactiveMarker(p.TextX, p.Y);
    } else {
      ::SetCaretPos(p.TextX, p.Y);
      MoveInactiveMarker(p.HexX, p.Y);
    }
  }
  const bool changed = !(cell == caret_);
  caret_ = cell;
  if (!extending_ && selLength_ == 0) {
    selStart_ = std::min(std::max<int64_t>(CellOffset(*sections_, cell), 0), DataSize());
    selAnchor_ = selStart_;
  }
  if (changed) DoStatusChange(scCaretPos);
}

// ---------------------------------------------------------------------------
// The system caret and the marker of its counterpart

// The focused caret adds one to the show count while it exists. Taking back
// exactly that one (rather than one whenever the count is above 0) keeps the
// count right when the caret is made again inside a hide/show bracket, as a
// relayout with a new font does.
void TXmHexEdit::CreateSystemCaret() {
  if (!HandleAllocated() || (ComponentState() & csDesigning)) return;
  DestroySystemCaret();
  // One shape in both columns and both typing modes.
  ::CreateCaret(Handle(), nullptr, 2, std::max(layout_.LineHeight, 1));
  hasCaret_ = true;
  SetCaretPosition(caret_);
  ShowCaret();
  caretCounted_ = true;
}

void TXmHexEdit::DestroySystemCaret() {
  if (caretCounted_) {
    caretCounted_ = false;
    HideCaret();
  }
  if (!hasCaret_) return;
  hasCaret_ = false;
  ::DestroyCaret();
}

// The platform counts hides cumulatively; the system caret is shown exactly
// while the count is above 0, so that a paint while CaretVisible is off
// cannot leave it hidden one level deeper each time.
void TXmHexEdit::ShowCaret() {
  if (caretShowCount_ == 0 && CaretVisible && HandleAllocated()) {
    if (hasCaret_) ::ShowCaret(Handle());
    DrawInactiveMarker();
  }
  ++caretShowCount_;
}

void TXmHexEdit::HideCaret() {
  if (caretShowCount_ == 1 && HandleAllocated()) {
    if (hasCaret_) ::HideCaret(Handle());
    // Not looking at CaretVisible: whatever is on the screen goes.
    EraseInactiveMarker();
  }
  --caretShowCount_;
}

void TXmHexEdit::SetCaretVisible(bool value) {
  CaretVisible = value;
  if (value) ShowCaret();
  else HideCaret();
}

void TXmHexEdit::MoveInactiveMarker(int x, int y) {
  const bool shown = markerDrawn_;
  EraseInactiveMarker();
  // A selection is outlined in the other column already.
  markerPos_ = selLength_ == 0 ? POINT{x, y} : POINT{-2 * layout_.CharWidth, -layout_.LineHeight};
  if (shown) DrawInactiveMarker();
}

void TXmHexEdit::DrawInactiveMarker() {
  // The marker belongs to the focused caret and to a view of both columns.
  if (markerDrawn_ || !hasCaret_ || !HandleAllocated() || visibleColumns_ != vcHexAndText) return;
  const int width = caretRegion_ == crHex ? layout_.CharWidth : 2 * layout_.CharWidth;
  markerRect_ = {markerPos_.x, markerPos_.y, markerPos_.x + width, markerPos_.y + layout_.LineHeight};
  XorInactiveMarker();
  markerDrawn_ = true;
}

void TXmHexEdit::EraseInactiveMarker() {
  if (!markerDrawn_) return;
  markerDrawn_ = false;
  if (HandleAllocated()) XorInactiveMarker();
}

void TXmHexEdit::XorInactiveMarker() {
  const TWindowDC dc(Handle());
  const TOwnedBrush brush = SolidBrush(Rgb(Color()));
  TSelectedObject selected(dc, brush);
  // XOR: the same call erases it again, whatever was painted under it.
  DrawFocusRect(dc, &markerRect_);
}

// ---------------------------------------------------------------------------
// Active column and selection

void TXmHexEdit::SetCaretRegion(TCaretRegion value) {
  if (value == caretRegion_) return;
  if (value == crText && visibleColumns_ == vcHex) return;
  if (value == crHex && visibleColumns_ == vcText) return;
  HideCaret();
  lowNibble_ = false;
  caretRegion_ = value;
  // The filled and the outlined rendering of the two columns swap.
  InvalidateSelectionChange(selStart_, selLength_, true);
  SetCaretPosition(caret_);
  ShowCaret();
  DoStatusChange(scCaretRegion);
}

void TXmHexEdit::SetSelStart(int64_t value) {
  if (value < 0 || value > DataSize() || SelectionLocked) return;
  sections_->ExpandSectionAt(value);  // relayouts itself when it unfolds
  InvalidateSelectionChange(value, 0, false);
  const int64_t oldStart = selStart_, oldLength = selLength_;
  selStart_ = value;
  if (!extending_) {
    selAnchor_ = value;
    selLength_ = 0;
  }
  if (!undoing_) lowNibble_ = false;
  SetCaretPosition({sections_->OffsetToColumn(selStart_), sections_->OffsetToRow(selStart_)});
  if (oldStart != selStart_ || oldLength != selLength_) DoStatusChange(scSelection);
}

void TXmHexEdit::SetSelLength(int64_t value) {
  if (SelectionLocked || (extending_ && !selectingEnabled_)) return;
  const TSelectionRange r = SelectionForLength(selStart_, selAnchor_, value, extending_, DataSize());
  if (r.Start == selStart_ && r.Length == selLength_) return;
  sections_->ExpandSectionAt(r.Start + r.Length);
  InvalidateSelectionChange(r.Start, r.Length, false);
  selLength_ = r.Length;
  selStart_ = r.Start;
  if (!extending_) {
    selAnchor_ = r.Start;
    if (r.Length > 0) lowNibble_ = false;
    // A selection ending at a row start shows the caret after the previous row.
    SetCaretPosition(CaretCellOfOffset(*sections_, r.Start + r.Length, r.Length > 0));
  }
  DoStatusChange(scSelection);
}

void TXmHexEdit::Select(TByteRange range) {
  SetSelStart(range.Start);
  SetSelLength(range.Length);
}

void TXmHexEdit::CollapseSelectionToEnd() {
  if (selLength_ > 0) SetSelStart(selStart_ + selLength_);
  SetSelLength(0);
}

void TXmHexEdit::ExtendTo(int64_t offset) {
  // Selection from the anchor to `offset`, whichever side it lies on.
  extending_ = true;
  TScopeExit done{[this] { extending_ = false; }};
  SetSelLength(offset - selAnchor_);
  if (selLength_ == 0) SetSelStart(selAnchor_);
}
