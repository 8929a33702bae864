#include "hexedit/XmHexEdit.h"

#include <algorithm>
#include <cstring>

#include "data/XmClipboard.h"
#include "data/XmEncodings.h"
#include "foundation/XmFormatting.h"
#include "gui/Forms.h"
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
  if (updateCount_ > 0 || !sections_) return;
  cell = ClampCaretCell(*sections_, cell, lowNibble_);
  bool changed = !(cell == caret_);
  caret_ = cell;
  PlaceSystemCaret();
  if (!extending_ && selLength_ == 0) {
    int64_t off = CellOffset(*sections_, cell);
    selStart_ = std::min(std::max<int64_t>(off, 0), DataSize());
    selAnchor_ = selStart_;
  }
  if (changed) DoStatusChange(scCaretPos);
}

void TXmHexEdit::PlaceSystemCaret() {
  if (!hasCaret_) return;
  bool forward = selLength_ > 0 && selStart_ == selAnchor_;
  TCaretPixels p = CaretPixels(layout_, *sections_, caret_, lowNibble_, forward, topRow_);
  ::SetCaretPos(caretRegion_ == crHex || p.OnHeader ? p.HexX : p.TextX, p.Y);
}

void TXmHexEdit::CreateSystemCaret() {
  if (!HandleAllocated()) return;
  DestroySystemCaret();
  ::CreateCaret(Handle(), nullptr, 2, std::max(layout_.LineHeight, 1));
  hasCaret_ = true;
  PlaceSystemCaret();
  if (CaretVisible) ::ShowCaret(Handle());
}

void TXmHexEdit::DestroySystemCaret() {
  if (!hasCaret_) return;
  hasCaret_ = false;
  ::DestroyCaret();
}

void TXmHexEdit::SetCaretRegion(TCaretRegion value) {
  if (value == caretRegion_) return;
  if (value == crText && visibleColumns_ == vcHex) return;
  if (value == crHex && visibleColumns_ == vcText) return;
  lowNibble_ = false;
  caretRegion_ = value;
  Invalidate();
  SetCaretPosition(caret_);
  DoStatusChange(scCaretRegion);
}

void TXmHexEdit::SetSelStart(int64_t value) {
  if (value < 0 || value > DataSize() || SelectionLocked) return;
  if (sections_->ExpandSectionAt(value)) UpdateMetrics(true);
  int64_t oldStart = selStart_, oldLength = selLength_;
  selStart_ = value;
  if (!extending_) {
    selAnchor_ = value;
    selLength_ = 0;
  }
  if (!undoing_) lowNibble_ = false;
  caret_ = {sections_->OffsetToColumn(selStart_), sections_->OffsetToRow(selStart_)};
  SetCaretPosition(caret_);
  if (oldStart != selStart_ || oldLength != selLength_) {
    Invalidate();
    DoStatusChange(scSelection);
  }
}

void TXmHexEdit::SetSelLength(int64_t value) {
  if (SelectionLocked || (extending_ && !selectingEnabled_)) return;
  const int64_t size = DataSize();
  TSelectionRange r = SelectionForLength(selStart_, selAnchor_, value, extending_, size);
  if (!selectingEnabled_) r.Length = 0;
  r.Start = std::clamp<int64_t>(r.Start, 0, size);
  r.Length = std::clamp<int64_t>(r.Length, 0, size - r.Start);
  if (r.Start == selStart_ && r.Length == selLength_) return;
  if (sections_->ExpandSectionAt(r.Start + r.Length)) UpdateMetrics(true);
  selStart_ = r.Start;
  selLength_ = r.Length;
  Invalidate();
  if (!extending_) {
    selAnchor_ = r.Start;
    if (r.Length > 0) lowNibble_ = false;
    TCaretCell cell = CaretCellOfOffset(*sections_, r.Start + r.Length, r.Length > 0);
    SetCaretPosition(cell);
  }
  DoStatusChange(scSelection);
}

void TXmHexEdit::CollapseSelectionToEnd() {
  if (selLength_ > 0) SetSelStart(selStart_ + selLength_);
  SetSelLength(0);
}

void TXmHexEdit::ExtendTo(int64_t offset) {
  // Selection from the anchor to `offset`, whichever side it lies on.
  extending_ = true;
  TFinally done{[this] { extending_ = false; }};
  SetSelLength(offset - selAnchor_);
  if (selLength_ == 0) SetSelStart(selAnchor_);
}

void TXmHexEdit::ShowCaret() {
  if (hasCaret_ && CaretVisible) ::ShowCaret(Handle());
}

void TXmHexEdit::HideCaret() {
  if (hasCaret_) ::HideCaret(Handle());
}
