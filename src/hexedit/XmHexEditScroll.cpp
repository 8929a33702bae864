#include "hexedit/XmHexEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "data/XmClipboard.h"
#include "data/XmEncodings.h"
#include "foundation/XmFormatting.h"
#include "gui/Forms.h"
#include "gui/GdiGuards.h"
#include "gui/WindowClass.h"
#include "hexedit/HexEditStrings.h"
#include "hexedit/XmHexEditImpl.h"


using namespace xmhexedit;

// ---------------------------------------------------------------------------
// Layout

bool TXmHexEdit::UpdateMetrics(bool keepCaret) {
  if (updateCount_ > 0) return true;
  if (!sections_) return false;
  // The data may have shrunk under the selection.
  auto clampSelection = [this](int64_t size) {
    selStart_ = std::clamp<int64_t>(selStart_, 0, size);
    selAnchor_ = std::clamp<int64_t>(selAnchor_, 0, size);
    selLength_ = std::clamp<int64_t>(selLength_, 0, size - selStart_);
  };
  if (!Parent() && !ParentWindow()) {
    // Nothing to measure against yet; the row model and the selection stay
    // valid for editing without a window (a control made only to paste
    // into, say), so that edits at the caret never land past the data.
    sections_->CountRows();
    clampSelection(DataSize());
    return false;
  }

  // 1. The character cell, measured in the style modified bytes are drawn
  // in, so that they fit the same cells.
  TLayoutInput in;
  {
    TFont measured;
    measured.Assign(*Font());
    measured.SetStyle(measured.Style() | static_cast<TFontStyles>(ModifiedAttributes.Style()));
    const TScreenDC dc;
    TSelectedObject selected(dc, measured.Handle());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    in.CharWidth = std::max<int>(tm.tmAveCharWidth, 1);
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
  // Told once: a relayout nested in this one (a scroll bar that appears
  // resizes the client) must not report the new row width again.
  in.RowWidthSet = rowWidthSet_;
  rowWidthSet_ = false;
  const int oldGroup = layout_.In.ByteGroupSize;
  const TVisibleColumns oldColumns = layout_.In.VisibleColumns;
  const int64_t oldRowCount = layout_.RowCount;

  // 2.-14. Frame, columns and rows; the sections follow a new row width.
  TLayoutUpdate u = layout_.Update(in);
  if (u.Changes) NotifyLayoutChange(u.Changes);

  // 15.-16.
  const bool viewChanged = layout_.CompleteUpdate(sections_->CountRows(), sections_->OffsetToColumn(in.DataSize));

  // 17. The system caret has the cell's height.
  if (u.CharCellChanged && HandleAllocated() && Focused()) CreateSystemCaret();

  // 18.
  const int64_t size = in.DataSize;
  clampSelection(size);

  // 19. The caret keeps its offset (a forward selection ending at a row
  // start shows it after the previous row). A cell that the data no longer
  // has follows the offset too: the caret must not stay on rows that a
  // shrink took away.
  const bool caretGone = caret_.Row >= sections_->RowCount() ||
                         caret_.Column > sections_->LastColumnInRow(caret_.Row) + 1;
  if (keepCaret || caretGone) {
    const bool forward = selLength_ > 0 && selAnchor_ == selStart_;
    TCaretCell cell = CaretCellOfOffset(*sections_, CaretOffset(), forward, &caret_);
    SetCaretPosition(cell);
  }

  // 21.
  if (viewChanged) UpdateScrollBars();

  // 22. Keep the first byte in view when the row width or the rows change.
  if (u.BytesPerRowChanged || layout_.RowCount != oldRowCount) {
    if (!IntelliTopRow) {
      if (layout_.RowCount != 0 && topRow_ >= layout_.RowCount) {
        topRow_ = layout_.RowCount - 1;
        SetVertScrollPos();
      }
    } else {
      trackTopOffset_ = false;
      TScopeExit track{[this] { trackTopOffset_ = true; }};
      topOffset_ = std::min(topOffset_, size);
      SetTopRow(sections_->OffsetToRow(topOffset_));
    }
  }

  // 23.
  TStatusChanges changes = 0;
  if (u.BytesPerRowChanged) changes |= scBytesPerRow;
  if (oldGroup != layout_.In.ByteGroupSize) changes |= scByteGroupSize;
  if (oldColumns != layout_.In.VisibleColumns) changes |= scVisibleColumns;
  DoStatusChange(changes);
  return viewChanged;
}

int TXmHexEdit::AddLayoutChangeListener(TLayoutChangeEvent listener) {
  layoutListeners_.push_back({nextLayoutToken_, std::move(listener)});
  return nextLayoutToken_++;
}

void TXmHexEdit::RemoveLayoutChangeListener(int token) {
  for (auto it = layoutListeners_.rbegin(); it != layoutListeners_.rend(); ++it)
    if (it->Token == token) {
      layoutListeners_.erase(std::next(it).base());
      return;
    }
}

void TXmHexEdit::NotifyLayoutChange(uint8_t changes) {
  // The section list first: every other listener sees the new rows.
  if (sections_) sections_->LayoutChanged(changes);
  auto copy = layoutListeners_;
  for (auto& l : copy) l.Event(this, changes);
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

// ---------------------------------------------------------------------------
// Scroll bars

void TXmHexEdit::SetScrollBars(TScrollStyle value) {
  if (value == scrollBars_) return;
  scrollBars_ = value;
  UpdateScrollBars();
  Invalidate();
}

void TXmHexEdit::SetAlwaysShowScrollBars(bool value) {
  alwaysShowScrollBars_ = value;
  UpdateScrollBars();
}

void TXmHexEdit::UpdateScrollBars() {
  if (!sections_) return;
  const bool vertAllowed = scrollBars_ == TScrollStyle::ssBoth || scrollBars_ == TScrollStyle::ssVertical;
  const bool horzAllowed = scrollBars_ == TScrollStyle::ssBoth || scrollBars_ == TScrollStyle::ssHorizontal;
  vert_.Update(RowCount(), layout_.FullyVisibleRows, vertAllowed, alwaysShowScrollBars_);
  layout_.UpdateHorzScroll(horzAllowed, alwaysShowScrollBars_);
  if (HandleAllocated()) {
    HWND h = Handle();
    // A bar that is shown keeps its place even when there is nothing to
    // scroll; the platform would hide it otherwise.
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    si.fMask |= vert_.Shown ? SIF_DISABLENOSCROLL : 0;
    si.nMax = static_cast<int>(vert_.RangeMax);
    si.nPage = static_cast<UINT>(vert_.VertPage);
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    ShowScrollBar(h, SB_VERT, vert_.Shown);
    if (vert_.Shown) EnableScrollBar(h, SB_VERT, vert_.Enabled ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);

    si.fMask = SIF_RANGE | SIF_PAGE | (layout_.HorzShown ? SIF_DISABLENOSCROLL : 0);
    si.nMax = static_cast<int>(layout_.HorzRangeMax);
    si.nPage = static_cast<UINT>(layout_.HorzPage);
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
    ShowScrollBar(h, SB_HORZ, layout_.HorzShown);
    if (layout_.HorzShown) EnableScrollBar(h, SB_HORZ, layout_.HorzEnabled ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  }
  SetLeftCol(leftCol_);
}

void TXmHexEdit::SetVertScrollPos() {
  if (!HandleAllocated()) return;
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, static_cast<int>(vert_.PositionOfRow(topRow_)), 0};
  SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

// ---------------------------------------------------------------------------
// Scroll positions

void TXmHexEdit::SetTopRow(int64_t value) {
  value = vert_.ClampTopRow(value);
  if (value == topRow_) {
    // A relayout may have rescaled the bar under an unchanged top row.
    if (!trackTopOffset_) SetVertScrollPos();
    return;
  }
  HideCaret();
  try {
    const int64_t d = topRow_ - value;
    topRow_ = value;
    if (trackTopOffset_) topOffset_ = sections_->RowToOffset(value);
    SetVertScrollPos();
    if (HandleAllocated()) {
      HWND h = Handle();
      const TXmHexEditLayout& l = layout_;
      // The line above the first row belongs to the row it separates.
      RECT above{l.DataLeft, l.RowsTop - 1, l.ClientWidth, l.RowsTop};
      if (std::llabs(d) >= l.FullyVisibleRows || autoScroll_->Enabled()) {
        RECT rows{0, l.RowsTop, l.ClientWidth, l.ClientHeight};
        InvalidateRect(h, &rows, FALSE);
        InvalidateRect(h, &above, FALSE);
      } else {
        RECT rows{0, l.RowsTop, l.ClientWidth, l.ClientHeight};
        ScrollWindowEx(h, 0, static_cast<int>(d) * l.LineHeight, &rows, &rows, nullptr, nullptr,
                       SW_INVALIDATE | SW_ERASE);
        InvalidateRect(h, &above, FALSE);
        if (l.VisibleRows == l.FullyVisibleRows) {
          const int lastTop = l.RowsTop + (l.FullyVisibleRows - 1) * l.LineHeight;
          RECT lastLine{l.DataLeft, lastTop - 1, l.ClientWidth, lastTop};
          RECT bottom{l.DataLeft, l.ClientHeight - 1, l.ClientWidth, l.ClientHeight};
          InvalidateRect(h, &lastLine, FALSE);
          InvalidateRect(h, &bottom, FALSE);
        }
        ::UpdateWindow(h);
      }
    }
    SetCaretPosition(caret_);
  } catch (...) {
    ShowCaret();
    throw;
  }
  ShowCaret();
  DoStatusChange(scTopRow);
}

void TXmHexEdit::SetLeftCol(int value) {
  value = layout_.ClampLeftCol(value);
  if (value == leftCol_) return;
  leftCol_ = value;
  HideCaret();
  try {
    if (HandleAllocated()) {
      SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, leftCol_, 0};
      SetScrollInfo(Handle(), SB_HORZ, &si, TRUE);
    }
    UpdateMetrics(true);
    if (HandleAllocated()) {
      const TXmHexEditLayout& l = layout_;
      const TOwnedRegion area = RectRegion(l.DataLeft, l.HeaderTop, l.ClientWidth, l.ClientHeight);
      CombineRgn(area, area, RectRegion(l.OffsetRight, l.HeaderTop, l.ClientWidth, l.RowsTop), RGN_OR);
      InvalidateRgn(Handle(), area, FALSE);
    }
  } catch (...) {
    ShowCaret();
    throw;
  }
  ShowCaret();
  // No scLeftCol here: it goes out with EndUpdate only.
}

void TXmHexEdit::ScrollToCaret() {
  SetTopRow(ScrollToCaretTopRow(caret_.Row, topRow_, layout_.FullyVisibleRows));
}

void TXmHexEdit::ScrollToCaretCentered() {
  SetTopRow(ScrollToCaretCenteredTopRow(caret_.Row, topRow_, layout_.FullyVisibleRows));
}

// ---------------------------------------------------------------------------
// Scroll messages

void TXmHexEdit::SetBaseBufferMode(TSectorBufferMode mode) {
  if (!dataStream_) return;
  if (auto* drive = dynamic_cast<TSectorBufferedStream*>(dataStream_->Base())) drive->SetSectorBufferMode(mode);
}

void TXmHexEdit::HandleScroll(bool vertical, int code, int thumb) {
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(Handle(), vertical ? SB_VERT : SB_HORZ, &si);
  // The message carries only 16 bits of the thumb; beyond that the bar's own
  // values count. Within 16 bits the message is exact, also when sent by a
  // program rather than by a drag.
  if ((code == SB_THUMBPOSITION || code == SB_THUMBTRACK) && si.nMax <= 0xFFFF) si.nTrackPos = si.nPos = thumb;
  const bool thumbMove = code == SB_THUMBPOSITION || code == SB_THUMBTRACK;
  if (!vertical) {
    const int64_t target = layout_.HorzScrollTarget(static_cast<TScrollCode>(code), si.nPos, si.nTrackPos);
    SetLeftCol(static_cast<int>(std::clamp<int64_t>(target, 0, INT32_MAX)));
    return;
  }
  if (code == SB_THUMBTRACK) {
    thumbDragPoint_ = lastScrollBarPoint_;
    thumbDragging_ = true;
  } else {
    thumbDragging_ = false;
  }
  if (code == SB_ENDSCROLL) HideSectorHint();
  const int64_t row =
      vert_.ClampTopRow(vert_.ScrollTarget(static_cast<TScrollCode>(code), topRow_, si.nPos, si.nTrackPos));
  if (thumbMove && sectorSeparatorsVisible_) ShowSectorHint(row);
  // A disk is read a few sectors at a time while the thumb flies over it.
  SetBaseBufferMode(thumbMove ? sbmSmall : sbmFull);
  SetTopRow(row);
}

bool TXmHexEdit::HandleScrollMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_VSCROLL:
    case WM_HSCROLL:
      HandleExceptionsIn([&] { HandleScroll(m.Msg == WM_VSCROLL, LOWORD(m.WParam), HIWORD(m.WParam)); });
      m.Result = 0;
      return true;
    case WM_NCMOUSEMOVE:
      if (m.WParam == HTVSCROLL)
        lastScrollBarPoint_ = {static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
      return false;  // the usual handling goes on
    default:
      return false;
  }
}

void TXmHexEdit::EndScrollBarDrag() {
  // A click on the bar where the thumb was taken ends the platform's modal
  // drag loop, which would otherwise repaint (and fail) again and again.
  if (!thumbDragging_ || !HandleAllocated()) return;
  thumbDragging_ = false;
  const LPARAM at = MAKELPARAM(static_cast<short>(thumbDragPoint_.x), static_cast<short>(thumbDragPoint_.y));
  SendMessageW(Handle(), WM_NCLBUTTONDOWN, HTVSCROLL, at);
  SendMessageW(Handle(), WM_NCLBUTTONUP, HTVSCROLL, at);
}

// ---------------------------------------------------------------------------
// Sector hint

namespace {

const wchar_t kSectorHintClass[] = L"TXmHexEditSectorHint";
constexpr int kHintMaxWidth = 200;
constexpr int kHintMargin = 2;
HWND sectorHint = nullptr;

HFONT HintFont() {
  static const TOwnedFont font = [] {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    return TOwnedFont(CreateFontIndirectW(&ncm.lfStatusFont));
  }();
  return font;
}

RECT HintTextRect(HDC dc, const String& text) {
  RECT r{0, 0, kHintMaxWidth - 2 * kHintMargin - 2, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  return r;
}

LRESULT CALLBACK SectorHintProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      RECT client;
      GetClientRect(w, &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
      wchar_t text[256];
      int n = GetWindowTextW(w, text, 256);
      HGDIOBJ old = SelectObject(dc, HintFont());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
      RECT r = client;
      InflateRect(&r, -kHintMargin, -kHintMargin);
      DrawTextW(dc, text, n, &r, DT_WORDBREAK | DT_NOPREFIX);
      SelectObject(dc, old);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    default:
      return DefWindowProcW(w, msg, wp, lp);
  }
}

// One hint for the whole program, made on first use.
HWND EnsureSectorHint() {
  if (sectorHint && IsWindow(sectorHint)) return sectorHint;
  RegisterWindowClass({.Name = kSectorHintClass,
                       .Proc = SectorHintProc,
                       .Style = CS_SAVEBITS | CS_DROPSHADOW,
                       .Cursor = LoadCursorW(nullptr, IDC_ARROW)});
  sectorHint = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kSectorHintClass, L"",
                               WS_POPUP | WS_BORDER, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
  return sectorHint;
}

}  // namespace

HWND TXmHexEdit::SectorHintWindow() { return sectorHint && IsWindow(sectorHint) ? sectorHint : nullptr; }

void TXmHexEdit::ShowSectorHint(int64_t topRow) {
  if (sectorSize_ <= 0 || !HandleAllocated()) return;
  HWND hint = EnsureSectorHint();
  if (!hint) return;
  const String text = FormatWithThousands(LoadStr(STopSector), {sections_->RowToOffset(topRow) / sectorSize_});
  SetWindowTextW(hint, text.c_str());
  RECT r;
  {
    const TWindowDC dc(hint);
    TSelectedObject selected(dc, HintFont());
    r = HintTextRect(dc, text);
  }
  const int w = std::min<int>(r.right - r.left + 2 * kHintMargin + 2, kHintMaxWidth);
  const int h = static_cast<int>(r.bottom - r.top) + 2 * kHintMargin + 2;

  RECT client;
  GetClientRect(Handle(), &client);
  POINT topRight{client.right - 4, client.top};
  ::ClientToScreen(Handle(), &topRight);
  SetWindowPos(hint, HWND_TOPMOST, topRight.x - w, topRight.y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(hint, nullptr, TRUE);
  ::UpdateWindow(hint);
}

void TXmHexEdit::HideSectorHint() {
  if (HWND hint = SectorHintWindow()) ShowWindow(hint, SW_HIDE);
}
