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

void TXmHexEdit::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= WS_TABSTOP;
  if (scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth) params.Style |= WS_VSCROLL;
  if (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth) params.Style |= WS_HSCROLL;
  params.WindowClassStyle = CS_DBLCLKS;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}
