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
// Layout and scrolling

void TXmHexEdit::UpdateMetrics(bool keepCaret) {
  if (updateCount_ > 0 || !sections_) return;
  int64_t caretOffset = CaretOffset();
  TLayoutInput in;
  {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SIZE size{};
    GetTextExtentPoint32W(dc, L"0", 1, &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    in.CharWidth = std::max<int>(size.cx, 1);
    in.FontLineHeight = tm.tmHeight + tm.tmExternalLeading;
  }
  RECT cr{0, 0, Width(), Height()};
  if (HandleAllocated()) GetClientRect(Handle(), &cr);
  in.ExtraLineSpacing = extraLineSpacing_;
  in.ClientWidth = cr.right;
  in.ClientHeight = cr.bottom;
  in.DataSize = DataSize();
  in.BytesPerRow = bytesPerRowSet_;
  in.ByteGroupSize = ByteGroupSize();
  in.VisibleColumns = visibleColumns_;
  in.FitRows = fitRows_;
  in.LeftCol = leftCol_;
  in.OffsetBase = formats_.OffsetBase;
  in.RowWidthSet = rowWidthSet_;
  int oldBpr = layout_.BytesPerRow;
  int oldGroup = layout_.In.ByteGroupSize;
  TVisibleColumns oldColumns = layout_.In.VisibleColumns;
  TLayoutUpdate u = layout_.Update(in);
  sections_->LayoutChanged(u.Changes);
  bool viewChanged = layout_.CompleteUpdate(sections_->CountRows(), sections_->OffsetToColumn(in.DataSize));
  if (viewChanged) {
    bool horzAllowed = scrollBars_ == TScrollStyle::ssBoth || scrollBars_ == TScrollStyle::ssHorizontal;
    bool vertAllowed = scrollBars_ == TScrollStyle::ssBoth || scrollBars_ == TScrollStyle::ssVertical;
    layout_.UpdateHorzScroll(horzAllowed, false);
    vert_.Update(layout_.RowCount, layout_.FullyVisibleRows, vertAllowed, false);
    leftCol_ = layout_.ClampLeftCol(leftCol_);
    layout_.In.LeftCol = leftCol_;
    UpdateScrollBars();
  }
  if (u.BytesPerRowChanged && IntelliTopRow) {
    topRow_ = sections_->OffsetToRow(topOffset_);
  }
  topRow_ = vert_.ClampTopRow(topRow_);
  TStatusChanges changes = 0;
  if (oldBpr != layout_.BytesPerRow) changes |= scBytesPerRow;
  if (oldGroup != layout_.In.ByteGroupSize) changes |= scByteGroupSize;
  if (oldColumns != layout_.In.VisibleColumns) changes |= scVisibleColumns;
  if (keepCaret && caretOffset >= 0)
    caret_ = CaretCellOfOffset(*sections_, std::min(caretOffset, in.DataSize),
                               selLength_ > 0 && selAnchor_ == selStart_, &caret_);
  SetCaretPosition(caret_);
  if (u.CharCellChanged && hasCaret_) CreateSystemCaret();
  DoStatusChange(changes);
}

void TXmHexEdit::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
  bool vertAllowed = scrollBars_ == TScrollStyle::ssBoth || scrollBars_ == TScrollStyle::ssVertical;
  bool horzAllowed = scrollBars_ == TScrollStyle::ssBoth || scrollBars_ == TScrollStyle::ssHorizontal;
  si.nMax = static_cast<int>(vert_.RangeMax);
  si.nPage = static_cast<UINT>(vert_.VertPage);
  si.nPos = static_cast<int>(vert_.PositionOfRow(topRow_));
  if (vertAllowed) {
    ShowScrollBar(Handle(), SB_VERT, vert_.Shown);
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
  }
  si.nMax = static_cast<int>(layout_.HorzRangeMax);
  si.nPage = static_cast<UINT>(layout_.HorzPage);
  si.nPos = leftCol_;
  if (horzAllowed) {
    ShowScrollBar(Handle(), SB_HORZ, layout_.HorzShown);
    SetScrollInfo(Handle(), SB_HORZ, &si, TRUE);
  }
}

void TXmHexEdit::SetTopRow(int64_t value) {
  value = vert_.ClampTopRow(value);
  if (value == topRow_) return;
  topRow_ = value;
  topOffset_ = sections_->RowToOffset(topRow_);
  if (HandleAllocated()) {
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, static_cast<int>(vert_.PositionOfRow(topRow_)), 0};
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
  }
  Invalidate();
  SetCaretPosition(caret_);
  DoStatusChange(scTopRow);
}

void TXmHexEdit::SetLeftCol(int value) {
  value = layout_.ClampLeftCol(value);
  if (value == leftCol_) return;
  leftCol_ = value;
  UpdateMetrics(true);
  if (HandleAllocated()) {
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, leftCol_, 0};
    SetScrollInfo(Handle(), SB_HORZ, &si, TRUE);
  }
  Invalidate();
}

void TXmHexEdit::ScrollToCaret() {
  SetTopRow(ScrollToCaretTopRow(caret_.Row, topRow_, layout_.FullyVisibleRows));
}

void TXmHexEdit::HandleScroll(bool vertical, int code, int thumb) {
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(Handle(), vertical ? SB_VERT : SB_HORZ, &si);
  // A 16-bit thumb position in the message is exact only for small ranges.
  if ((code == SB_THUMBPOSITION || code == SB_THUMBTRACK) && si.nMax <= 0xFFFF) si.nTrackPos = si.nPos = thumb;
  if (vertical) {
    int64_t target = vert_.ScrollTarget(static_cast<TScrollCode>(code), topRow_, si.nPos, si.nTrackPos);
    SetTopRow(target);
  } else {
    int64_t target = layout_.HorzScrollTarget(static_cast<TScrollCode>(code), si.nPos, si.nTrackPos);
    SetLeftCol(static_cast<int>(std::clamp<int64_t>(target, 0, INT32_MAX)));
  }
}

void TXmHexEdit::Resize() {
  TCustomControl::Resize();
  UpdateMetrics(true);
  Invalidate();
}

void TXmHexEdit::FontChanged() {
  TCustomControl::FontChanged();
  UpdateMetrics(true);
  Invalidate();
}

bool TXmHexEdit::HandleScrollMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_VSCROLL:
    case WM_HSCROLL:
      HandleExceptionsIn([&] { HandleScroll(m.Msg == WM_VSCROLL, LOWORD(m.WParam), HIWORD(m.WParam)); });
      m.Result = 0;
      return true;
    default:
      return false;
  }
}

void TXmHexEdit::EndScrollBarDrag() {}
