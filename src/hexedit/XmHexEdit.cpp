#include "hexedit/XmHexEdit.h"

#include <algorithm>
#include <cstring>

#include "data/XmClipboard.h"
#include "data/XmEncodings.h"
#include "foundation/XmFormatting.h"
#include "gui/Forms.h"
#include "hexedit/HexEditStrings.h"

namespace {

constexpr int kClipChunk = 61440;

// Restores a counter-like pair on every exit path.
template <class F>
struct TFinally {
  F f;
  ~TFinally() { f(); }
};
template <class F>
TFinally(F) -> TFinally<F>;

COLORREF Rgb(TColor c) { return ColorToRGB(c); }

}  // namespace

TXmHexEdit::TXmHexEdit(TComponent* owner) : TCustomControl(owner) {
  ControlStyle = csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks | csNeedsBorderPaint;
  bookmarks_.fill(-1);
  ModifiedAttributes.SetOnChange([this](TObject*) { Invalidate(); });
  TCharMap map;
  GetIdentityCharMap(map);
  for (int i = 0; i < 256; ++i) {
    wchar_t ansi = 0;
    char c = static_cast<char>(i);
    if (MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, &c, 1, &ansi, 1) == 1) map[i] = ansi;
  }
  formats_.SetCharMap(map);
  std::array<bool, 256> controls{};
  for (int i = 0; i < 32; ++i) controls[i] = true;
  controls[127] = controls[0x81] = controls[0x8D] = controls[0x8F] = controls[0x90] = controls[0x9D] = true;
  formats_.SetCharFilter(std::span<const bool, 256>(controls));
  AttachStream(nullptr, eaRead | eaWrite | eaResize);
  autoScroll_ = new TTimer(this);
  autoScroll_->SetEnabled(false);
  autoScroll_->SetInterval(50);
  autoScroll_->OnTimer = [this](TObject* s) { AutoScrollTimer(s); };
  LoadBookmarkGlyphs();
  SetParentColor(false);
  SetParentFont(false);
  SetColor(clWindow);
  Font()->SetColor(clWindowText);
  Font()->SetName(L"Courier New");
  Font()->SetSize(10);
  SetTabStop(true);
  SetBounds(0, 0, 320, 200);
}

TXmHexEdit::~TXmHexEdit() {
  DetachStream();
}

void TXmHexEdit::LoadBookmarkGlyphs() {
  bookmarkGlyphs_ = std::make_unique<TImageList>(16, 16);
  HINSTANCE inst = GetModuleHandleW(nullptr);
  if (!FindResourceW(inst, L"KOVBOOKMARKS", reinterpret_cast<LPCWSTR>(RT_BITMAP))) return;
  try {
    TBitmap strip;
    strip.LoadFromResourceName(inst, L"KOVBOOKMARKS");
    bookmarkGlyphs_->AddMasked(&strip, clFuchsia);
  } catch (const Exception&) {
    // Without glyphs bookmarks are still kept and reachable by key.
  }
}

// The portable ranges keep their own copies of these GDI values.
static_assert(clNone == RangeColorNone && clRed == RangeColorRed);

// ---------------------------------------------------------------------------
// Data stream

void TXmHexEdit::DetachStream() {
  if (dataStream_) {
    if (listener_) dataStream_->RemoveChangeListener(listener_);
    listener_ = 0;
    dataStream_->OnChange = nullptr;
  }
  sections_.reset();
  ranges_.reset();
  undo_.reset();
  dataStream_.reset();
}

void TXmHexEdit::AttachStream(TStream* stream, TEditAccess access) {
  dataStream_ = std::make_unique<TEditStream>(stream, access);
  dataStream_->OnChange = [this](TObject* s) { EditStreamChanged(s); };
  undo_ = std::make_unique<TUndoStack>(dataStream_.get());
  allowStreamResize_ = (access & eaResize) != 0;
  readOnly_ = !(access & eaWrite);
  insertMode_ = insertMode_ && allowStreamResize_ && !readOnly_;
  modified_ = false;
  sections_ = std::make_unique<TStreamSections>(this);
  ranges_ = std::make_unique<TFormats>([this] { return SectionDataSize(); });
  listener_ = dataStream_->AddChangeListener(
      [this](TEditStream*, bool before, TEditStreamChangeKind kind, int64_t position, int64_t count) {
        if (before) {
          if (kind == ckAppend) sections_->BeforeAppend(position, count);
          else if (kind == ckInsert) sections_->BeforeInsert(position, count);
          else {
            sections_->BeforeDelete(position, count);
            ranges_->DeleteRange(position, position + count - 1);
          }
        } else {
          sections_->StreamChanged();
          if (kind == ckAppend || kind == ckInsert) {
            auto added = std::make_unique<TFormat>(position, count, nullptr);
            // A list that lost step with the data starts over rather than colour wrong bytes.
            if (ranges_->InsertFormat(added) < 0) ranges_->Reset();
          }
          UpdateMetrics(false);
        }
      });
}

void TXmHexEdit::SetDataStream(TStream* stream, TEditAccess access) {
  int64_t oldStart = selStart_, oldLength = selLength_;
  // The edit layer owns its base and cannot hand it back: attaching the same
  // source again would free it under the new layer.
  if (dataStream_ && stream && dataStream_->Base() == stream) throw EHexEditError(LoadStr(SSameSourceAgain));
  if (dataStream_) dataStream_->CacheSection(0, 0);
  DetachStream();
  bookmarks_.fill(-1);
  DestroySystemCaret();
  BeginUpdate();
  {
    TFinally end{[this] {
      EndUpdate();
      if (Focused()) CreateSystemCaret();
    }};
    AttachStream(stream, access);
    topRow_ = 0;
    caret_ = {};
    selStart_ = selLength_ = selAnchor_ = 0;
    DoStatusChange(scInsertMode | scModified | scReadOnly | scAllowStreamResize);
  }
  SetSelStart(std::min(oldStart, DataSize()));
  SetSelLength(oldLength);
}

void TXmHexEdit::SaveChanges() {
  dataStream_->SaveInPlace();
  // The undo records describe the base as it was before the save.
  undo_->Clear();
  dataStream_->SetModified(false);
  EditStreamChanged(dataStream_.get());
  Invalidate();
}

void TXmHexEdit::BeginUpdate() {
  ++updateCount_;
  if (dataStream_) dataStream_->OnChange = nullptr;
}

void TXmHexEdit::EndUpdate() {
  if (--updateCount_ > 0 || !dataStream_) return;
  UpdateMetrics(true);
  Invalidate();
  dataStream_->OnChange = [this](TObject* s) { EditStreamChanged(s); };
  EditStreamChanged(dataStream_.get());
  DoStatusChange(scAll);
}

void TXmHexEdit::DoStatusChange(TStatusChanges changes) {
  if (updateCount_ > 0 || changes == 0) return;
  if (OnStatusChange) OnStatusChange(this, changes);
}

void TXmHexEdit::EditStreamChanged(TObject*) {
  modified_ = dataStream_->Modified();
  DoStatusChange(scModified);
  if (OnChange) OnChange(this);
}

bool TXmHexEdit::ConfirmStreamResize() {
  bool allow = true;
  if (confirmedResize_ < 1 && OnConfirmStreamResize) OnConfirmStreamResize(this, allow);
  return allow;
}

void TXmHexEdit::SectionsChanged() {
  UpdateMetrics(true);
  Invalidate();
}

// ---------------------------------------------------------------------------
// Properties

void TXmHexEdit::SetBytesPerRow(int value) {
  if (value < 1 || value > MaxBytesPerRow) return;
  int g = ByteGroupSize();
  value = std::max(g, value / g * g);
  if (value == layout_.BytesPerRow && !fitRows_) return;
  bytesPerRowSet_ = value;
  fitRows_ = false;
  rowWidthSet_ = true;
  UpdateMetrics(true);
  rowWidthSet_ = false;
  Invalidate();
}

void TXmHexEdit::SetByteGroupSize(int value) {
  if (!formats_.SetByteGroupSize(value)) return;
  UpdateMetrics(true);
  Invalidate();
}

void TXmHexEdit::SetFitRows(bool value) {
  if (value == fitRows_) return;
  fitRows_ = value;
  leftCol_ = 0;
  UpdateMetrics(true);
  Invalidate();
}

void TXmHexEdit::SetVisibleColumns(TVisibleColumns value) {
  if (value == visibleColumns_) return;
  visibleColumns_ = value;
  if (value == vcHex) caretRegion_ = crHex;
  else if (value == vcText) caretRegion_ = crText;
  UpdateMetrics(true);
  Invalidate();
}

void TXmHexEdit::SetOffsetBase(TOffsetBase value) {
  if (value == formats_.OffsetBase) return;
  formats_.OffsetBase = value;
  UpdateMetrics(true);
  Invalidate();
  DoStatusChange(scOffsetBase);
}

void TXmHexEdit::SetLowerCaseHexLetters(bool value) {
  if (value == formats_.LowerCaseHexLetters) return;
  formats_.LowerCaseHexLetters = value;
  Invalidate();
}

void TXmHexEdit::SetExtraLineSpacing(int value) {
  if (value == extraLineSpacing_) return;
  extraLineSpacing_ = value;
  UpdateMetrics(false);
  Invalidate();
}

void TXmHexEdit::SetReadOnly(bool value) {
  bool v = value || !(dataStream_->Access() & eaWrite);
  readOnly_ = v;
  DoStatusChange(scReadOnly);
}

void TXmHexEdit::SetAllowStreamResize(bool value) {
  bool v = value && (dataStream_->Access() & eaResize);
  if (v == allowStreamResize_) return;
  allowStreamResize_ = v;
  if (!v) insertMode_ = false;
  DoStatusChange(scAllowStreamResize);
}

void TXmHexEdit::SetInsertMode(bool value) {
  insertMode_ = value && allowStreamResize_;
  DoStatusChange(scInsertMode);
}

void TXmHexEdit::SetSectorSize(int value) {
  if (value == sectorSize_) return;
  sectorSize_ = std::max(value, 0);
  if (sectorSize_ == 0) sectorSeparatorsVisible_ = false;
  Invalidate();
}

void TXmHexEdit::SetSectorSeparatorsVisible(bool value) {
  value = value && sectorSize_ != 0;
  if (value == sectorSeparatorsVisible_) return;
  sectorSeparatorsVisible_ = value;
  Invalidate();
}

void TXmHexEdit::SetScrollBars(TScrollStyle value) {
  if (value == scrollBars_) return;
  scrollBars_ = value;
  UpdateScrollBars();
  Invalidate();
}

void TXmHexEdit::SetSelectingEnabled(bool value) {
  selectingEnabled_ = value;
  if (!value) SetSelLength(0);
}

int64_t TXmHexEdit::Bookmarks(int index) const {
  if (index < 0 || index > 9) throw ERangeError(L"Range check error");
  return bookmarks_[index];
}

void TXmHexEdit::SetBookmarks(int index, int64_t value) {
  if (index < 0 || index > 9) throw ERangeError(L"Range check error");
  if (bookmarks_[index] == value) return;
  auto invalidateRow = [this](int64_t offset) {
    if (offset < 0 || !HandleAllocated()) return;
    int64_t row = sections_->OffsetToRow(offset);
    if (row < topRow_ || row >= topRow_ + layout_.FullyVisibleRows) return;
    int y = layout_.RowsTop + static_cast<int>(row - topRow_) * layout_.LineHeight;
    RECT r{0, y, layout_.OffsetLeft, y + layout_.LineHeight};
    InvalidateRect(Handle(), &r, FALSE);
  };
  invalidateRow(bookmarks_[index]);
  bookmarks_[index] = value;
  invalidateRow(value);
}

void TXmHexEdit::GoToBookmark(int index) {
  int64_t offset = Bookmarks(index);
  if (offset < 0 || offset > DataSize()) return;
  SetSelStart(offset);
  ScrollToCaret();
}

void TXmHexEdit::SetHighlightStart(int64_t value) {
  highlightStart_ = std::min(std::max<int64_t>(value, 0), DataSize());
  Invalidate();
}

void TXmHexEdit::SetHighlightLength(int value) {
  int64_t v = value;
  if (highlightStart_ + v > DataSize()) v = DataSize() - highlightStart_;
  highlightLength_ = static_cast<int>(v);
  Invalidate();
}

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

// ---------------------------------------------------------------------------
// Painting

std::vector<uint8_t> TXmHexEdit::ReadRange(int64_t position, int64_t count) {
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(count, 0)));
  if (bytes.empty()) return bytes;
  int64_t saved = dataStream_->GetPosition();
  TFinally restore{[&] { dataStream_->SetPosition(saved); }};
  dataStream_->SetPosition(position);
  int32_t got = dataStream_->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max(got, 0)));
  return bytes;
}

void TXmHexEdit::ColourModifiedBytes(TFormats& into, int64_t first, int64_t count) {
  if (count <= 0 || !dataStream_->Modified()) return;
  int64_t saved = dataStream_->GetPosition();
  TFinally restore{[&] { dataStream_->SetPosition(saved); }};
  dataStream_->SetPosition(first);
  dataStream_->EnumPieces(count, false, [&](int64_t position, int64_t length, bool fromBase, int64_t) {
    if (!fromBase) {
      const int64_t a = std::max(position, first), b = std::min(position + length, first + count);
      auto piece = std::make_unique<TFormat>(a, b - a, &ModifiedAttributes);
      into.SetFormat(piece);
    }
    return true;
  });
}

const TAttributes* TXmHexEdit::RangeAttributesAt(const TFormats& modified, int64_t offset) const {
  int index;
  if (modified.FindFormatByOffset(offset, index) && modified.GetItem(index)->GetAttributes() == &ModifiedAttributes)
    return &ModifiedAttributes;
  return ranges_->FindFormatByOffset(offset, index) ? ranges_->GetItem(index)->GetAttributes() : nullptr;
}

void TXmHexEdit::Paint() {
  if (updateCount_ > 0 || !sections_) return;
  HDC dc = Canvas()->Handle();
  if (hasCaret_) ::HideCaret(Handle());
  TFinally showCaret{[this] {
    if (hasCaret_ && CaretVisible) ::ShowCaret(Handle());
  }};
  const TXmHexEditLayout& l = layout_;
  RECT client{0, 0, l.ClientWidth, l.ClientHeight};
  HBRUSH back = CreateSolidBrush(Rgb(Color()));
  FillRect(dc, &client, back);
  DeleteObject(back);
  HGDIOBJ oldFont = SelectObject(dc, Font()->Handle());
  DrawHeader(dc);
  const int64_t firstRow = topRow_;
  const int64_t lastRow = std::min(topRow_ + l.VisibleRows - 1, sections_->RowCount() - 1);
  {
    int64_t firstOffset = sections_->RowToOffset(firstRow);
    int64_t lastOffset = std::min(sections_->RowToOffset(lastRow + 1) - 1, DataSize() - 1);
    TStreamLock lock(dataStream_.get(), firstOffset, std::max<int64_t>(lastOffset - firstOffset + 1, 0), false,
                     loReportAsync | loNoRetryAfterFailure);
    DrawRows(dc, firstRow, lastRow);
  }
  SelectObject(dc, oldFont);
}

void TXmHexEdit::DrawHeader(HDC dc) {
  const TXmHexEditLayout& l = layout_;
  SetTextColor(dc, Rgb(OffsetForeColor));
  SetBkColor(dc, Rgb(OffsetBackColor));
  RECT r{0, 0, l.DataLeft, l.RowsTop};
  String caption = String(L"Offset(") + OffsetBaseLetter(formats_.OffsetBase) + L")";
  ExtTextOutW(dc, l.OffsetLeft, l.HeaderTop, ETO_OPAQUE | ETO_CLIPPED, &r, caption.c_str(),
              static_cast<UINT>(caption.size()), nullptr);
  if (l.HexLeft < l.HexRight) {
    String labels;
    const int g = ByteGroupSize();
    for (int64_t col = leftCol_ / g * g; col < l.BytesPerRow; col += g) {
      String n = formats_.FormatOffset(col, 2);
      labels += n.substr(n.size() - 2);
      labels += String(static_cast<size_t>(2 * g - 1), L' ');
    }
    RECT hr{l.HexLeft, 0, l.ClientWidth, l.RowsTop};
    int x = l.HexColumnX(leftCol_ / g * g, 0);
    ExtTextOutW(dc, x, l.HeaderTop, ETO_OPAQUE | ETO_CLIPPED, &hr, labels.c_str(), static_cast<UINT>(labels.size()),
                nullptr);
  }
  if (l.TextLeft < l.TextRight) {
    String text = LoadStr(SDecodedText);
    RECT tr{l.TextLeft, 0, l.ClientWidth, l.RowsTop};
    ExtTextOutW(dc, l.TextLeft, l.HeaderTop, ETO_OPAQUE | ETO_CLIPPED, &tr, text.c_str(),
                static_cast<UINT>(text.size()), nullptr);
  }
}

void TXmHexEdit::DrawRows(HDC dc, int64_t firstRow, int64_t lastRow) {
  const TXmHexEditLayout& l = layout_;
  const int h = l.LineHeight, c = l.CharWidth;
  const int64_t size = DataSize();
  const int64_t selEnd = selStart_ + selLength_;
  HBRUSH offsetBack = CreateSolidBrush(Rgb(OffsetBackColor));
  RECT margin{0, l.RowsTop, l.DataLeft, l.ClientHeight};
  FillRect(dc, &margin, offsetBack);
  DeleteObject(offsetBack);
  const std::vector<TSection> unreadable = dataStream_->UnAccessibleSections();
  for (int64_t row = firstRow; row <= lastRow; ++row) {
    const int y = l.RowsTop + static_cast<int>(row - topRow_) * h;
    int64_t lastRowOfSection = 0, rowOffset = 0, lastOffset = 0;
    bool isStart = false;
    TVisualSection* section = sections_->GetRowSectionInfo(row, lastRowOfSection, rowOffset, lastOffset, isStart, false);
    String offsetText = formats_.FormatOffset(rowOffset < 0 ? 0 : rowOffset, l.OffsetDigits);
    SetTextColor(dc, Rgb(OffsetForeColor));
    SetBkColor(dc, Rgb(OffsetBackColor));
    RECT orc{l.OffsetLeft, y, l.OffsetLeft + static_cast<int>(offsetText.size()) * c, y + h};
    ExtTextOutW(dc, l.OffsetLeft, y, ETO_OPAQUE | ETO_CLIPPED, &orc, offsetText.c_str(),
                static_cast<UINT>(offsetText.size()), nullptr);
    if (!section || rowOffset < 0) continue;
    if (section->GetCollapsed()) {
      String label = formats_.FormatOffset(section->GetStartOffset(), l.OffsetDigits) + L" - " +
                     formats_.FormatOffset(section->GetStartOffset() + section->GetSize() - 1, l.OffsetDigits);
      SetTextColor(dc, Rgb(clGrayText));
      SetBkColor(dc, Rgb(Color()));
      ExtTextOutW(dc, l.DataLeft + 2, y, 0, nullptr, label.c_str(), static_cast<UINT>(label.size()), nullptr);
      continue;
    }
    const int64_t count = std::min<int64_t>(l.BytesPerRow, std::min(lastOffset, size - 1) - rowOffset + 1);
    std::vector<uint8_t> bytes = ReadRange(rowOffset, count);
    TFormats modifiedRanges([this] { return SectionDataSize(); });
    ColourModifiedBytes(modifiedRanges, rowOffset, static_cast<int64_t>(bytes.size()));
    for (int64_t i = 0; i < static_cast<int64_t>(bytes.size()); ++i) {
      const int64_t offset = rowOffset + i;
      const bool selected = selLength_ > 0 && offset >= selStart_ && offset < selEnd;
      bool bad = false;
      for (const TSection& s : unreadable)
        if (offset >= s.Start && offset < s.Start + s.Length) bad = true;
      const uint8_t b = bytes[static_cast<size_t>(i)];
      const TAttributes* range = RangeAttributesAt(modifiedRanges, offset);
      const TColor rangeFore = range ? range->ForeColor() : clNone, rangeBack = range ? range->BackColor() : clNone;
      const TColor back = rangeBack != clNone ? rangeBack : Color();
      TColor fore = rangeFore != clNone                         ? rangeFore
                    : ((rowOffset + i) / ByteGroupSize()) % 2 ? OddHexColForeColor
                                                             : Font()->Color();
      // Hex digits.
      if (l.HexLeft < l.HexRight && i >= leftCol_) {
        int x = l.HexColumnX(i, 0);
        wchar_t digits[2];
        if (bad) {
          digits[0] = digits[1] = L'?';
        } else {
          const wchar_t* set = formats_.LowerCaseHexLetters ? L"0123456789abcdef" : L"0123456789ABCDEF";
          digits[0] = set[b >> 4];
          digits[1] = set[b & 15];
        }
        RECT cell{x, y, x + 2 * c, y + h};
        RECT clip{std::max(x, l.HexLeft), y, std::min(x + 2 * c, l.HexRight), y + h};
        if (selected && caretRegion_ == crHex) {
          SetTextColor(dc, Rgb(SelTextColor));
          SetBkColor(dc, Rgb(SelColor));
        } else {
          SetTextColor(dc, Rgb(fore));
          SetBkColor(dc, Rgb(back));
        }
        if (clip.left < clip.right) {
          // A selection running on to the next byte of the group also fills the gap between them.
          const bool joinNext = selected && caretRegion_ == crHex && offset + 1 < selEnd &&
                                (offset + 1) % ByteGroupSize() != 0 && i + 1 < count;
          if (joinNext) {
            RECT gap{x + 2 * c, y, std::min(l.HexColumnX(i + 1, 0), l.HexRight), y + h};
            ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &gap, L"", 0, nullptr);
          }
          ExtTextOutW(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &clip, digits, 2, nullptr);
          if (selected && caretRegion_ != crHex && visibleColumns_ == vcHexAndText) {
            HBRUSH frame = CreateSolidBrush(Rgb(SelColor));
            RECT top{cell.left, cell.top, cell.right, cell.top + 1};
            RECT bottom{cell.left, cell.bottom - 1, cell.right, cell.bottom};
            FillRect(dc, &top, frame);
            FillRect(dc, &bottom, frame);
            DeleteObject(frame);
          }
        }
      }
      // Text character.
      if (l.TextLeft < l.TextRight) {
        int64_t tx = l.TextLeft + (i - l.FirstTextByte()) * c;
        if (tx >= l.TextLeft && tx + c <= l.TextRight + c) {
          wchar_t ch = bad ? TXmHexTextFormats::UnreadableChar : formats_.DisplayMap()[b];
          RECT cell{static_cast<int>(tx), y, static_cast<int>(tx) + c, y + h};
          RECT clip{cell.left, y, std::min<int>(cell.right, l.TextRight), y + h};
          if (selected && caretRegion_ == crText) {
            SetTextColor(dc, Rgb(SelTextColor));
            SetBkColor(dc, Rgb(SelColor));
          } else {
            SetTextColor(dc, Rgb(rangeFore != clNone ? rangeFore : Font()->Color()));
            SetBkColor(dc, Rgb(back));
          }
          ExtTextOutW(dc, cell.left, y, ETO_OPAQUE | ETO_CLIPPED, &clip, &ch, 1, nullptr);
          if (selected && caretRegion_ != crText && visibleColumns_ == vcHexAndText) {
            HBRUSH frame = CreateSolidBrush(Rgb(SelColor));
            RECT top{cell.left, cell.top, cell.right, cell.top + 1};
            RECT bottom{cell.left, cell.bottom - 1, cell.right, cell.bottom};
            FillRect(dc, &top, frame);
            FillRect(dc, &bottom, frame);
            DeleteObject(frame);
          }
        }
      }
    }
    // Sector separators and labels.
    if (sectorSeparatorsVisible_ && sectorSize_ > 0 && rowOffset % sectorSize_ == 0) {
      if (row > topRow_) {
        HPEN pen = CreatePen(PS_SOLID, 1, Rgb(cl3DLight));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        MoveToEx(dc, 0, y - 1, nullptr);
        LineTo(dc, l.ClientWidth, y - 1);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
      }
      String label = FormatWithThousands(LoadStr(SSectorLabel), {rowOffset / sectorSize_});
      SetTextColor(dc, Rgb(clGrayText));
      SetBkMode(dc, TRANSPARENT);
      Canvas()->Font()->Assign(*Font());
      Canvas()->Font()->SetColor(clGrayText);
      Canvas()->Brush()->SetStyle(bsClear);
      Canvas()->TextOutExact(l.TextRight + 4 * c, y, label);
      Canvas()->Brush()->SetStyle(bsSolid);
      SetBkMode(dc, OPAQUE);
      SelectObject(dc, Font()->Handle());
    }
  }
  // Bookmark glyphs in the margin.
  if (bookmarkGlyphs_ && bookmarkGlyphs_->Count() >= 10) {
    for (int i = 0; i < 10; ++i) {
      int64_t offset = bookmarks_[i];
      if (offset < 0 || offset > size) continue;
      int64_t row = sections_->OffsetToRow(offset);
      if (row < firstRow || row > lastRow) continue;
      int y = l.RowsTop + static_cast<int>(row - topRow_) * h;
      HICON icon = ImageList_GetIcon(bookmarkGlyphs_->Handle(), i, ILD_NORMAL);
      if (!icon) continue;
      if (16 < h)
        DrawIconEx(dc, (l.OffsetLeft - 16) / 2, y + (h - 16) / 2, icon, 16, 16, 0, nullptr, DI_NORMAL);
      else
        DrawIconEx(dc, 0, y, icon, h, h, 0, nullptr, DI_NORMAL);
      DestroyIcon(icon);
    }
  }
}

// ---------------------------------------------------------------------------
// Window messages

void TXmHexEdit::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= WS_TABSTOP;
  if (scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth) params.Style |= WS_VSCROLL;
  if (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth) params.Style |= WS_HSCROLL;
  params.WindowClassStyle = CS_DBLCLKS;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TXmHexEdit::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE:
      m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (WantTabs ? DLGC_WANTTAB : 0);
      return;
    case WM_VSCROLL:
    case WM_HSCROLL:
      HandleExceptionsIn([&] { HandleScroll(m.Msg == WM_VSCROLL, LOWORD(m.WParam), HIWORD(m.WParam)); });
      m.Result = 0;
      return;
    case WM_MOUSEWHEEL: {
      const int delta = static_cast<short>(HIWORD(m.WParam));
      UINT lines = 3;
      SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
      // Ctrl, or the system's page setting, scrolls by the fully visible rows.
      const int64_t step = (LOWORD(m.WParam) & MK_CONTROL) || lines == WHEEL_PAGESCROLL
                               ? std::max(layout_.FullyVisibleRows, 1)
                               : static_cast<int64_t>(lines);
      wheelRemainder_ += delta;
      const int notches = wheelRemainder_ / WHEEL_DELTA;
      wheelRemainder_ -= notches * WHEEL_DELTA;
      if (notches != 0) SetTopRow(topRow_ - notches * step);
      m.Result = 0;
      return;
    }
    case WM_SETFOCUS:
      TCustomControl::WndProc(m);
      CreateSystemCaret();
      return;
    case WM_KILLFOCUS:
      TCustomControl::WndProc(m);
      DestroySystemCaret();
      extending_ = false;
      return;
    case WM_ERASEBKGND:
      m.Result = 1;
      return;
    case WM_SIZE:
      TCustomControl::WndProc(m);
      UpdateMetrics(true);
      Invalidate();
      return;
    default:
      TCustomControl::WndProc(m);
  }
}

void TXmHexEdit::ShowError(const Exception& e) {
  if (OnShowError) OnShowError(e);
  else if (Application) Application->ShowException(e);
}

// ---------------------------------------------------------------------------
// Keyboard

void TXmHexEdit::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (key == 0) return;
  const int64_t savedAnchor = selAnchor_, savedStart = selStart_, savedLength = selLength_;
  try {
    HandleKey(key, shift);
  } catch (const EAbort&) {
    selAnchor_ = savedAnchor, selStart_ = savedStart, selLength_ = savedLength;
  } catch (const Exception& e) {
    selAnchor_ = savedAnchor, selStart_ = savedStart, selLength_ = savedLength;
    Invalidate();
    ShowError(e);
  }
}

void TXmHexEdit::HandleKey(WORD key, TShiftState shift) {
  const TShiftState mods = shift & (ssShift | ssCtrl | ssAlt);
  const bool ctrl = (mods & ssCtrl) != 0;
  const bool movement = key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME || key == VK_LEFT ||
                        key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
  if ((mods & ssShift) && movement) extending_ = true;
  const int64_t R = sections_->RowCount();
  const int64_t N = std::max(layout_.FullyVisibleRows, 1);
  const TCaretCell c = caret_;
  auto L = [this](int64_t row) { return sections_->LastColumnInRow(row); };
  const int64_t endColumn = sections_->OffsetToColumn(DataSize());
  bool handled = true;
  switch (key) {
    case VK_BACK:
    case VK_DELETE: {
      if (key == VK_DELETE && mods == ssShift) {
        CutToClipboard();
        break;
      }
      if (lowNibble_ || extending_) break;
      if (readOnly_) {
        if (OnTriedToModify) OnTriedToModify(this);
        break;
      }
      if (!allowStreamResize_ || !ConfirmStreamResize()) break;
      BeginConfirmedResize();
      TFinally end{[this] { EndConfirmedResize(); }};
      if (selLength_ > 0) {
        if (key == VK_DELETE) selAnchor_ = selStart_ + selLength_;
        DeleteSelection();
      } else if (key == VK_BACK && selStart_ > 0) {
        selStart_ -= 1;
        selAnchor_ = selStart_;
        selLength_ = 1;
        DeleteSelection();
      } else if (key == VK_DELETE && selStart_ < DataSize()) {
        selLength_ = 1;
        selAnchor_ = selStart_ + 1;
        DeleteSelection();
      }
      break;
    }
    case VK_TAB:
      SetCaretRegion(caretRegion_ == crHex ? crText : crHex);
      break;
    case VK_PRIOR:
      if (ctrl) MoveTo({c.Column, topRow_});
      else {
        MoveTo({c.Column, std::max<int64_t>(c.Row - N, 0)});
        SetTopRow(topRow_ - N);
      }
      break;
    case VK_NEXT:
      if (ctrl) MoveTo({c.Column, std::min(R - 1, topRow_ + N - 1)});
      else {
        MoveTo({c.Column, std::min(R - 1, c.Row + N)});
        SetTopRow(topRow_ + N);
      }
      break;
    case VK_END:
      if (ctrl) MoveTo({endColumn, R - 1});
      else MoveTo({L(c.Row) + 1, c.Row});
      break;
    case VK_HOME:
      if (ctrl) MoveTo({0, 0});
      else MoveTo({0, c.Row});
      break;
    case VK_LEFT:
      if (extending_) {
        if (c.Column == 0 && c.Row == 0) {
        } else if (c.Column == 1 && c.Row > 0) {
          bool backwardOrEmpty = selStart_ < selAnchor_ || selLength_ == 0;
          MoveTo(backwardOrEmpty ? TCaretCell{0, c.Row} : TCaretCell{L(c.Row - 1) + 1, c.Row - 1});
        } else if (c.Column == 0) {
          MoveTo({L(c.Row - 1), c.Row - 1});
        } else {
          MoveTo({c.Column - 1, c.Row});
        }
        lowNibble_ = false;
      } else if (mods == ssAlt) {
        if (highlightLength_ >= 1) SetSelStart(std::max<int64_t>(highlightStart_ - 1, 0));
      } else {
        const bool wasLow = lowNibble_;
        const bool atStart = c.Column == 0 && c.Row == 0;
        if (!wasLow) {
          if (atStart) {
          } else if (c.Column == 0) MoveTo({L(c.Row - 1), c.Row - 1});
          else MoveTo({c.Column - 1, c.Row});
        }
        if (mods == ssCtrl) lowNibble_ = !wasLow && !atStart;
        else lowNibble_ = false;
        SetCaretPosition(caret_);
      }
      break;
    case VK_UP:
      MoveTo({c.Column, std::max<int64_t>(c.Row - 1, 0)});
      break;
    case VK_RIGHT:
      if (extending_) {
        if (c.Row == R - 1 && c.Column >= endColumn - 1) MoveTo({endColumn, R - 1});
        else if (c.Column == L(c.Row)) {
          MoveTo(selStart_ < selAnchor_ ? TCaretCell{0, c.Row + 1} : TCaretCell{L(c.Row) + 1, c.Row});
        } else if (c.Column == L(c.Row) + 1) MoveTo({1, c.Row + 1});
        else MoveTo({c.Column + 1, c.Row});
        lowNibble_ = false;
      } else if (mods == ssAlt) {
        if (highlightLength_ >= 1) SetSelStart(std::min(highlightStart_ + highlightLength_, DataSize()));
      } else if (mods == ssCtrl && !lowNibble_) {
        if (!(c.Row == R - 1 && c.Column >= endColumn)) lowNibble_ = true;
        SetCaretPosition(caret_);
      } else {
        if (c.Row == R - 1 && c.Column >= endColumn - 1) MoveTo({endColumn, R - 1});
        else if (c.Column == L(c.Row)) MoveTo({0, c.Row + 1});
        else if (c.Column > L(c.Row)) MoveTo({1, c.Row + 1});
        else MoveTo({c.Column + 1, c.Row});
        lowNibble_ = false;
        SetCaretPosition(caret_);
      }
      break;
    case VK_DOWN:
      MoveTo({c.Column, std::min(c.Row + 1, R - 1)});
      break;
    case VK_INSERT:
      if (mods == ssShift) {
        if (CanPasteInsert()) PasteFromClipboard(true);
      } else if (mods == ssCtrl) {
        CopyToClipboard();
      } else {
        SetInsertMode(!insertMode_);
      }
      break;
    default:
      handled = false;
  }
  if (!handled) {
    if (key >= '0' && key <= '9' && mods == ssCtrl) {
      GoToBookmark(key - '0');
    } else if (key >= '0' && key <= '9' && mods == (ssCtrl | ssShift)) {
      const int64_t e = selAnchor_ == selStart_ ? selStart_ + selLength_ : selStart_;
      const int i = key - '0';
      SetBookmarks(i, bookmarks_[i] == e ? -1 : e);
    } else if (mods == ssCtrl && key == 'B') {
      if (CanPaste()) PasteFromClipboard(false);
    } else if (mods == ssCtrl && key == 'C') {
      CopyToClipboard();
    } else if (mods == ssCtrl && key == 'V') {
      if (CanPasteInsert()) PasteFromClipboard(true);
    } else if (mods == ssCtrl && key == 'X') {
      CutToClipboard();
    } else if (mods == ssCtrl && key == 'Z') {
      Undo();
    } else if (key == VK_MULTIPLY || key == VK_DIVIDE || key == VK_ADD || key == VK_SUBTRACT) {
      swallowChar_ = true;
      if (sections_->Count() >= 2) {
        int index = 0;
        if (key == VK_MULTIPLY || key == VK_DIVIDE) {
          BeginUpdate();
          {
            TFinally end{[this] { EndUpdate(); }};
            for (int i = 0; i < sections_->Count(); ++i) sections_->GetItem(i)->SetCollapsed(key == VK_DIVIDE);
          }
          SetTopRow(caret_.Row);
        } else if (sections_->FindSectionByRow(caret_.Row, index)) {
          sections_->GetItem(index)->SetCollapsed(key == VK_SUBTRACT);
        }
      }
    }
  }
  if (key == VK_TAB || key == VK_END || key == VK_HOME) lowNibble_ = false;
  if ((mods & ssShift) && movement) {
    lowNibble_ = false;
    int64_t target = sections_->IsRowCollapsed(caret_.Row) && caret_.Column == 1
                         ? sections_->RowToOffset(caret_.Row + 1)
                         : sections_->RowToOffset(caret_.Row) + caret_.Column;
    SetSelLength(target - selAnchor_);
    SetCaretPosition(caret_);
    if (selLength_ == 0) SetSelStart(selAnchor_);
    ScrollToCaret();
    Invalidate();
  } else if (movement || key == VK_MULTIPLY || key == VK_DIVIDE) {
    TCaretCell keep = caret_;
    bool keepNibble = lowNibble_;
    SetSelLength(0);
    lowNibble_ = keepNibble;
    SetCaretPosition(keep);
    ScrollToCaret();
  }
}

void TXmHexEdit::KeyUp(WORD& key, TShiftState shift) {
  TCustomControl::KeyUp(key, shift);
  if (key == VK_SHIFT) extending_ = false;
  swallowChar_ = false;
}

void TXmHexEdit::KeyPress(wchar_t& key) {
  TCustomControl::KeyPress(key);
  if (key < 32) return;
  if (swallowChar_) return;
  const int64_t savedAnchor = selAnchor_, savedStart = selStart_, savedLength = selLength_;
  try {
    TypeChar(key);
  } catch (const EAbort&) {
    selAnchor_ = savedAnchor, selStart_ = savedStart, selLength_ = savedLength;
  } catch (const Exception& e) {
    selAnchor_ = savedAnchor, selStart_ = savedStart, selLength_ = savedLength;
    Invalidate();
    ShowError(e);
  }
}

void TXmHexEdit::WriteByte(uint8_t value, bool insert, uint8_t undoFlags) {
  TUndoRecord r;
  r.Position = selStart_;
  r.Count = 1;
  r.Flags = undoFlags;
  if (insert) r.Kind = ukDelete;
  else r.Kind = selStart_ + 1 > DataSize() ? ukDelete : ukOverwrite;
  undo_->PushRecord(r);
  dataStream_->SetPosition(selStart_);
  if (insert) dataStream_->InsertBuffer(&value, 1);
  else dataStream_->WriteBuffer(&value, 1);
}

void TXmHexEdit::TypeChar(wchar_t ch) {
  if (readOnly_) {
    if (OnTriedToModify) OnTriedToModify(this);
    return;
  }
  const int64_t size = DataSize();
  if (!((!insertMode_ && selStart_ != size) || allowStreamResize_)) return;
  int digit = -1;
  if (caretRegion_ == crHex) {
    if (ch >= L'0' && ch <= L'9') digit = ch - L'0';
    else if (ch >= L'a' && ch <= L'f') digit = ch - L'a' + 10;
    else if (ch >= L'A' && ch <= L'F') digit = ch - L'A' + 10;
    else return;
  }
  TStreamLock lock(dataStream_.get(), true, loReportAsync | loNoRetryAfterFailure);
  if (!lock.Granted()) return;
  dataStream_->SetPosition(selStart_);
  dataStream_->DetermineUnAccessibleSections(false, true, 1);
  if (!dataStream_->UnAccessibleSections().empty()) return;
  uint8_t oldByte = 0;
  if (selStart_ < size) {
    dataStream_->SetPosition(selStart_);
    dataStream_->ReadBuffer(&oldByte, 1);
  }
  const bool hasSel = selLength_ > 0;
  const bool inserting = insertMode_ && (caretRegion_ == crText || !lowNibble_);
  if ((inserting || selStart_ == size) && !ConfirmStreamResize()) return;
  BeginConfirmedResize();
  TFinally endResize{[this] { EndConfirmedResize(); }};
  uint8_t newByte;
  if (caretRegion_ == crText) {
    newByte = formats_.ReverseMap(ch);
  } else {
    uint8_t base = (!insertMode_ || lowNibble_) ? oldByte : 0;
    newByte = lowNibble_ ? static_cast<uint8_t>((base & 0xF0) | digit)
                         : static_cast<uint8_t>((base & 0x0F) | (digit << 4));
  }
  const bool unchanged = !inserting && selStart_ < size && newByte == oldByte && !hasSel;
  if (!unchanged) {
    bool groupOpen = false;
    if (hasSel) {
      if (insertMode_) {
        undo_->BeginGroup(selStart_, selLength_, 0);
        groupOpen = true;
      } else {
        SetSelLength(0);
      }
    }
    // The group is closed on every path, so a failed write leaves no open group behind.
    TFinally closeGroup{[&] {
      if (groupOpen) undo_->EndGroup();
    }};
    if (hasSel && insertMode_) DeleteSelection();
    WriteByte(newByte, inserting, caretRegion_ == crHex && lowNibble_ ? 1 : 0);
  }
  UpdateMetrics(false);
  Invalidate();
  if (caretRegion_ == crHex && !lowNibble_) {
    // First digit typed: stay on the byte, on its second digit.
    lowNibble_ = true;
    SetCaretPosition(caret_);
  } else {
    SetSelStart(selStart_ + 1);
  }
  ScrollToCaret();
}

// ---------------------------------------------------------------------------
// Mouse

THitTestState TXmHexEdit::HitState() const {
  THitTestState s;
  s.TopRow = topRow_;
  s.CaretRegion = caretRegion_;
  s.LowNibble = lowNibble_;
  s.MouseSelecting = mouseSelecting_;
  s.MouseDownX = mouseDownX_;
  return s;
}

void TXmHexEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (CanFocus() && !Focused()) SetFocus();
  if (button != mbLeft) return;
  const TXmHexEditLayout& l = layout_;
  if (y < l.RowsTop && x < l.DataLeft) {
    SetOffsetBase(static_cast<TOffsetBase>((formats_.OffsetBase + 1) % 3));
    return;
  }
  int64_t column = 0, row = 0;
  bool low = false;
  THitRegion region = HitTest(layout_, *sections_, HitState(), x, y, column, row, low, false);
  if (region == hrFoldGlyph) {
    int index = 0;
    if (sections_->FindSectionByRow(row, index)) {
      TVisualSection* s = sections_->GetItem(index);
      s->SetCollapsed(!s->GetCollapsed());
    }
    return;
  }
  if (region != hrHex && region != hrText) return;
  if ((shift & ssDouble) && region == hrText) {
    SetCaretRegion(crText);
    SelectStringAt(CellOffset(*sections_, {column, row}));
    return;
  }
  bool inNibble = false;
  HitTestBoundary(layout_, *sections_, HitState(), x, y, column, row, inNibble, false, false);
  mouseDownX_ = x;
  mouseDownY_ = y;
  const bool hexRegion = region == hrHex;
  if (shift & ssShift) {
    SetCaretRegion(hexRegion ? crHex : crText);
    ExtendTo(std::clamp<int64_t>(CellOffset(*sections_, {column, row}), 0, DataSize()));
  } else {
    SetSelLength(0);
    SetCaretRegion(hexRegion ? crHex : crText);
    lowNibble_ = inNibble && hexRegion;
    SetCaretPosition({column, row});
  }
  mouseSelecting_ = true;
}

void TXmHexEdit::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  lastMouse_ = {x, y};
  if (!mouseSelecting_ || !(shift & ssLeft)) return;
  const TXmHexEditLayout& l = layout_;
  if (y < l.RowsTop) autoScrollStep_ = -std::max(1, (l.RowsTop - y) / std::max(l.LineHeight, 1));
  else if (y >= l.ClientHeight) autoScrollStep_ = std::max(1, (y - l.ClientHeight) / std::max(l.LineHeight, 1) + 1);
  else autoScrollStep_ = 0;
  autoScroll_->SetEnabled(autoScrollStep_ != 0);
  int64_t column = 0, row = 0;
  bool inNibble = false;
  HitTestBoundary(layout_, *sections_, HitState(), x, std::clamp(y, l.RowsTop, std::max(l.ClientHeight - 1, l.RowsTop)),
                  column, row, inNibble, true, false);
  ExtendTo(CellOffset(*sections_, {column, row}));
}

void TXmHexEdit::AutoScrollTimer(TObject*) {
  if (!mouseSelecting_ || autoScrollStep_ == 0) {
    autoScroll_->SetEnabled(false);
    return;
  }
  SetTopRow(topRow_ + autoScrollStep_);
  const TXmHexEditLayout& l = layout_;
  int64_t column = 0, row = 0;
  bool inNibble = false;
  int y = std::clamp<int>(lastMouse_.y, l.RowsTop, std::max(l.ClientHeight - 1, l.RowsTop));
  HitTestBoundary(layout_, *sections_, HitState(), lastMouse_.x, y, column, row, inNibble, true, false);
  ExtendTo(CellOffset(*sections_, {column, row}));
}

void TXmHexEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (button == mbLeft) {
    mouseSelecting_ = false;
    autoScroll_->SetEnabled(false);
  }
}

void TXmHexEdit::DblClick() { TCustomControl::DblClick(); }

void TXmHexEdit::SelectStringAt(int64_t offset) {
  const int64_t size = DataSize();
  if (offset < 0 || offset >= size) return;
  auto printable = [this](uint8_t b) { return !formats_.ControlFlags()[b]; };
  auto byteAt = [this](int64_t o) {
    std::vector<uint8_t> b = ReadRange(o, 1);
    return b.empty() ? uint8_t{0} : b[0];
  };
  if (!printable(byteAt(offset))) return;
  int64_t first = offset, last = offset;
  while (first > 0 && printable(byteAt(first - 1))) --first;
  while (last + 1 < size && printable(byteAt(last + 1))) ++last;
  SetSelStart(first);
  SetSelLength(last - first + 1);
}

// ---------------------------------------------------------------------------
// Editing commands

void TXmHexEdit::DeleteSelection() {
  if (selLength_ <= 0) return;
  if (readOnly_) {
    if (OnTriedToModify) OnTriedToModify(this);
    return;
  }
  if (!allowStreamResize_ || !ConfirmStreamResize()) return;
  BeginConfirmedResize();
  TFinally end{[this] { EndConfirmedResize(); }};
  TStreamLock lock(dataStream_.get(), true, loReportAsync | loNoRetryAfterFailure);
  lock.RequireGranted();
  const int64_t start = selStart_, length = selLength_;
  TUndoRecord r;
  r.Kind = ukInsert;
  r.Position = start;
  r.Count = length;
  undo_->PushRecord(r);
  dataStream_->SetPosition(start);
  dataStream_->Delete(length);
  selLength_ = 0;
  selAnchor_ = start;
  SetSelStart(start);
  Invalidate();
  DoStatusChange(scSelection);
}

void TXmHexEdit::Undo() {
  if (readOnly_) {
    if (OnTriedToModify) OnTriedToModify(this);
    return;
  }
  int64_t position = 0, count = 0;
  uint8_t flags = 0;
  undoing_ = true;
  TFinally done{[this] { undoing_ = false; }};
  if (!undo_->Undo(position, count, flags)) return;
  UpdateMetrics(false);
  Invalidate();
  lowNibble_ = (flags & 1) != 0;
  extending_ = false;
  SetSelLength(0);
  SetSelStart(std::clamp<int64_t>(position, 0, DataSize()));
  lowNibble_ = (flags & 1) != 0;
  SetCaretPosition(caret_);
  ScrollToCaret();
}

bool TXmHexEdit::CanPaste() {
  if (readOnly_) return false;
  TXmClipboard* clip = GetXmClipboard();
  if (clip->GetSize() > 0 || clip->IsSpecialBinaryDataAvailable()) return true;
  return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0;
}

bool TXmHexEdit::CanPasteInsert() { return allowStreamResize_ && CanPaste(); }

void TXmHexEdit::CopyToClipboard() {
  if (selLength_ <= 0) return;
  if (selLength_ > INT32_MAX) throw EHexEditError(LoadStr(SCopyTooLarge));
  TXmClipboard* clip = GetXmClipboard();
  const int64_t start = selStart_, length = selLength_;
  String text;
  bool filtered = false;
  {
    // The read lock ends with this block on every path.
    TStreamLock lock(dataStream_.get(), false, loReportAsync | loNoRetryAfterFailure);
    lock.RequireGranted();
    std::vector<uint8_t> bytes = ReadRange(start, length);
    if (static_cast<int64_t>(bytes.size()) != length) throw EHexEditError(LoadStr(SCopyReadFailed));
    if (caretRegion_ == crHex)
      text = formats_.BytesToGroupedHexText(bytes.data(), start, static_cast<int>(bytes.size()), 0);
    else
      text = formats_.BytesToChars(bytes.data(), static_cast<int>(bytes.size()), TXmHexTextFormats::cmCopy, &filtered);
    uint8_t* buffer = static_cast<uint8_t*>(clip->Open(static_cast<int32_t>(std::max<int64_t>(
                                                           std::min<int64_t>(length, kClipChunk), kClipChunk)),
                                                       true));
    bool ok = false;
    TFinally close{[&] {
      // A copy that did not complete must leave no store behind for a later paste.
      if (!ok) clip->DiscardStore();
      clip->Close();
    }};
    clip->SetSize(length);
    clip->SetPosition(0);
    const int32_t chunkSize = clip->GetBufferSize();
    for (int64_t done = 0; done < length;) {
      int32_t n = static_cast<int32_t>(std::min<int64_t>(chunkSize, length - done));
      std::memcpy(buffer, bytes.data() + done, static_cast<size_t>(n));
      if (clip->Write(n) != n) throw EHexEditError(LoadStr(SClipboardWriteFailed));
      done += n;
    }
    clip->SetText(text);
    ok = true;
  }
  if (filtered && OnFilteredCopiedTextToClipboard)
    OnFilteredCopiedTextToClipboard(this, LoadStr(SNulReplaced));
}

void TXmHexEdit::CutToClipboard() {
  if (readOnly_) {
    if (OnTriedToModify) OnTriedToModify(this);
    return;
  }
  if (selLength_ <= 0 || !allowStreamResize_) return;
  CopyToClipboard();
  DeleteSelection();
}

void TXmHexEdit::PasteFromClipboard(bool insert) {
  if (readOnly_) {
    if (OnTriedToModify) OnTriedToModify(this);
    return;
  }
  TXmClipboard* clip = GetXmClipboard();
  std::vector<uint8_t> bytes;
  {
    uint8_t* buffer = static_cast<uint8_t*>(clip->Open(kClipChunk, false));
    TFinally close{[&] { clip->Close(); }};
    const int64_t size = clip->GetSize();
    if (size > 0) {
      if (size > INT32_MAX) throw EHexEditError(LoadStr(SPasteTooLarge));
      bytes.resize(static_cast<size_t>(size));
      clip->SetPosition(0);
      const int32_t chunkSize = clip->GetBufferSize();
      for (int64_t done = 0; done < size;) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(chunkSize, size - done));
        if (clip->Read(n) != n) throw EHexEditError(LoadStr(SClipboardReadFailed));
        std::memcpy(bytes.data() + done, buffer, static_cast<size_t>(n));
        done += n;
      }
    } else if (clip->IsSpecialBinaryDataAvailable()) {
      bytes = clip->GetSpecialBinaryData();
    } else {
      String text = clip->GetText();
      if (caretRegion_ == crHex) {
        try {
          bytes = TXmHexTextFormats::HexTextToBytes(text, true);
        } catch (const EHexConversionError&) {
          throw EHexEditError(LoadStr(SInvalidHexPaste));
        }
      } else {
        bytes.reserve(text.size());
        for (wchar_t ch : text) bytes.push_back(formats_.ReverseMap(ch));
      }
    }
  }
  if (bytes.empty()) return;
  InsertOrOverwrite(bytes, insert);
}

void TXmHexEdit::InsertOrOverwrite(const std::vector<uint8_t>& bytes, bool insert) {
  const int64_t size = DataSize();
  const int64_t count = static_cast<int64_t>(bytes.size());
  const bool resizes = insert || selLength_ > 0 || selStart_ + count > size;
  if (resizes && (!allowStreamResize_ || !ConfirmStreamResize())) {
    if (!insert && !allowStreamResize_ && selStart_ + count > size) throw EHexEditError(LoadStr(SPasteBeyondEnd));
    if (resizes && !allowStreamResize_) return;
    return;
  }
  BeginConfirmedResize();
  TFinally endResize{[this] { EndConfirmedResize(); }};
  TStreamLock lock(dataStream_.get(), true, loReportAsync | loNoRetryAfterFailure);
  lock.RequireGranted();
  const int64_t start = selStart_;
  undo_->BeginGroup(start, count, 0);
  {
    TFinally closeGroup{[this] { undo_->EndGroup(); }};
    if (selLength_ > 0 && insert) DeleteSelection();
    if (insert) {
      TUndoRecord r;
      r.Kind = ukDelete;
      r.Position = start;
      r.Count = count;
      undo_->PushRecord(r);
      dataStream_->SetPosition(start);
      dataStream_->InsertBuffer(bytes.data(), static_cast<int32_t>(count));
    } else {
      const int64_t over = std::min(count, DataSize() - start);
      if (over > 0) {
        TUndoRecord r;
        r.Kind = ukOverwrite;
        r.Position = start;
        r.Count = over;
        undo_->PushRecord(r);
      }
      if (count > over) {
        TUndoRecord r;
        r.Kind = ukDelete;
        r.Position = start + over;
        r.Count = count - over;
        undo_->PushRecord(r);
      }
      dataStream_->SetPosition(start);
      dataStream_->WriteBuffer(bytes.data(), static_cast<int32_t>(count));
    }
  }
  UpdateMetrics(false);
  Invalidate();
  SetSelStart(start + count);
  ScrollToCaret();
}
