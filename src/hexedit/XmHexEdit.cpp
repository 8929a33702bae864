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
  // Touch panning is configured when a gesture starts (the input handling).
  ControlStyle = csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks | csNeedsBorderPaint;
  // Its style takes part in measuring the character cell.
  ModifiedAttributes.SetOnChange([this](TObject*) {
    UpdateMetrics(true);
    Invalidate();
  });
  AttachEmptyStream();
  // After the map: a new map shows every character until a filter comes.
  TControlChars controls;
  GetAnsiControlChars(controls);
  formats_.SetCharFilter(std::span<const bool, 256>(controls));
  bookmarks_.fill(-1);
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
  // Nothing of the control stays on the document it shows.
  DetachStream();
  Unsubscribe();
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

// Takes the control off the layer it shows: none of its notices stays on
// it, and the sections and ranges over it go.
void TXmHexEdit::DetachStream() {
  if (dataStream_ && listener_) dataStream_->RemoveChangeListener(listener_);
  listener_ = 0;
  ranges_.reset();
  sections_.reset();
  undo_ = nullptr;
  dataStream_ = nullptr;
}

void TXmHexEdit::Subscribe(TDocument* document) {
  document_ = document;
  noticeToken_ = document->AddViewListener([this](TDocumentNotice notice) { DocumentNotice(notice); });
  freeToken_ = document->AddFreeListener([this](TDocument*) {
    // The document is going: its layer must be let go of now, whatever
    // comes of showing empty data instead.
    DetachStream();
    Unsubscribe();
    try {
      ShowData(nullptr);
    } catch (...) {
    }
  });
  if (updateCount_ > 0) document->BeginUpdate();
}

void TXmHexEdit::Unsubscribe() {
  if (!document_) return;
  if (updateCount_ > 0) document_->EndUpdate(false);
  document_->RemoveViewListener(noticeToken_);
  document_->RemoveFreeListener(freeToken_);
  document_ = nullptr;
  noticeToken_ = freeToken_ = 0;
}

void TXmHexEdit::DocumentNotice(TDocumentNotice notice) {
  switch (notice) {
    case TDocumentNotice::LayerReplaced:
      if (dataStream_) dataStream_->CacheSection(0, 0);
      DetachStream();
      ReplaceShownData();
      break;
    case TDocumentNotice::DataChanged: EditStreamChanged(dataStream_); break;
    case TDocumentNotice::Repaint: Invalidate(); break;
    case TDocumentNotice::RepaintNow:
      Invalidate();
      Update();
      break;
    case TDocumentNotice::EncodingChanged:
      formats_.SetCharMap(document_->Encoding().CharMap());
      Invalidate();
      DoStatusChange(scEncoding);
      break;
  }
}

// The sections and the control's listener come separately (AttachSections),
// after the status report.
void TXmHexEdit::AttachStream() {
  dataStream_ = document_->Data();
  undo_ = document_->Undo();
  // Another document's set: shown with every character until the window
  // gives it its filter (the same set keeps the filter it has).
  if (formats_.PlainMap() != document_->Encoding().CharMap()) formats_.SetCharMap(document_->Encoding().CharMap());
  const TEditAccess access = dataStream_->Access();
  allowStreamResize_ = (access & eaResize) != 0;
  readOnly_ = !(access & eaWrite);
  insertMode_ = insertMode_ && allowStreamResize_ && !readOnly_;
  modified_ = dataStream_->Modified();
}

void TXmHexEdit::AttachEmptyStream() {
  Unsubscribe();
  ownDocument_ = std::make_unique<TDocument>();
  Subscribe(ownDocument_.get());
  AttachStream();
  AttachSections();
}

void TXmHexEdit::AttachSections() {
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
          // An undo step replays its records and lays the view out once at
          // its end: a layout per record made undoing 100,000 replacements
          // take minutes. Meanwhile the selection stays inside the data for
          // whoever reads at the caret (the change notice of the last step).
          if (!undoing_) {
            UpdateMetrics(false);
          } else {
            const int64_t size = DataSize();
            selStart_ = std::clamp<int64_t>(selStart_, 0, size);
            selAnchor_ = std::clamp<int64_t>(selAnchor_, 0, size);
            selLength_ = std::clamp<int64_t>(selLength_, 0, size - selStart_);
          }
        }
      });
}

void TXmHexEdit::ReplaceShownData() {
  const int64_t oldStart = selStart_, oldLength = selLength_;
  bookmarks_.fill(-1);
  // Both are undone in reverse order on every path; the handlers they call
  // may throw, so no destructor runs them.
  HideCaret();
  try {
    BeginUpdate();
    try {
      AttachStream();
      DoStatusChange(scInsertMode | scModified | scReadOnly | scAllowStreamResize);
      AttachSections();
    } catch (...) {
      // Never left without data: a failed attach edits empty data, as a new
      // control does.
      DetachStream();
      AttachEmptyStream();
      EndUpdate();
      throw;
    }
    EndUpdate();
  } catch (...) {
    ShowCaret();
    throw;
  }
  ShowCaret();
  SetSelStart(oldStart);
  SetSelLength(oldLength);
}

void TXmHexEdit::SwitchDocument(TDocument* document, std::unique_ptr<TDocument> own) {
  if (dataStream_) dataStream_->CacheSection(0, 0);
  DetachStream();
  Unsubscribe();
  // A document of the control's own shown before goes when this returns.
  std::unique_ptr<TDocument> oldOwn = std::move(ownDocument_);
  ownDocument_ = std::move(own);
  Subscribe(document);
  ReplaceShownData();
}

void TXmHexEdit::SetDataStream(TStream* stream, TEditAccess access) {
  if (dataStream_) dataStream_->CacheSection(0, 0);
  DetachStream();
  // The same source again (a refresh of a control used alone): the old
  // layer gives it back instead of freeing it.
  if (stream && ownDocument_ && document_ == ownDocument_.get() && ownDocument_->Data()->Base() == stream)
    ownDocument_->Data()->ReleaseBase();
  std::unique_ptr<TDocument> own;
  try {
    own = TDocument::OverStream(stream, access);
  } catch (...) {
    // Never left without data: a failed layer leaves empty data.
    Unsubscribe();
    ownDocument_.reset();
    AttachEmptyStream();
    throw;
  }
  TDocument* document = own.get();
  SwitchDocument(document, std::move(own));
}

void TXmHexEdit::ShowData(TDocument* document) {
  std::unique_ptr<TDocument> own;
  if (!document) {
    own = std::make_unique<TDocument>();
    document = own.get();
  }
  SwitchDocument(document, std::move(own));
}

void TXmHexEdit::SaveChanges() { document_->Save(); }

void TXmHexEdit::BeginUpdate() {
  if (updateCount_++ == 0 && document_) document_->BeginUpdate();
}

void TXmHexEdit::EndUpdate() {
  if (--updateCount_ > 0) return;
  if (!dataStream_) {
    if (document_) document_->EndUpdate(false);
    return;
  }
  {
    // What the relayout reports goes out below with all the other items.
    quietStatus_ = true;
    TScopeExit loud{[this] { quietStatus_ = false; }};
    try {
      UpdateMetrics(true);
    } catch (...) {
      // The bracket is closed all the same: later edits must be reported.
      Invalidate();
      if (document_) document_->EndUpdate(false);
      throw;
    }
  }
  Invalidate();
  // The document reports its state once (to this control first).
  if (document_) document_->EndUpdate();
  DoStatusChange(scAll);
}

void TXmHexEdit::DoStatusChange(TStatusChanges changes) {
  if (updateCount_ > 0 || quietStatus_ || changes == 0) return;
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
  if (value == layout_.BytesPerRow) return;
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
  if (HandleAllocated()) {
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
    SetScrollInfo(Handle(), SB_HORZ, &si, TRUE);
  }
  UpdateMetrics(true);
  Invalidate();
}

void TXmHexEdit::SetVisibleColumns(TVisibleColumns value) {
  if (value == visibleColumns_) return;
  visibleColumns_ = value;
  // Without a status report: the relayout reports the visible columns.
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

// The access of the data stream limits these three; a refused change is
// still reported, so that the status shows what really holds.
void TXmHexEdit::SetReadOnly(bool value) {
  if (value == readOnly_) return;
  readOnly_ = value || !(dataStream_->Access() & eaWrite);
  DoStatusChange(scReadOnly);
}

void TXmHexEdit::SetAllowStreamResize(bool value) {
  if (value == allowStreamResize_) return;
  allowStreamResize_ = value && (dataStream_->Access() & eaResize);
  TStatusChanges changes = scAllowStreamResize;
  // Insert mode needs resizing: typing would otherwise grow the data anyway.
  if (!allowStreamResize_ && insertMode_) {
    insertMode_ = false;
    changes |= scInsertMode;
  }
  DoStatusChange(changes);
}

void TXmHexEdit::SetInsertMode(bool value) {
  if (value == insertMode_) return;
  insertMode_ = value && allowStreamResize_;
  DoStatusChange(scInsertMode);
}

void TXmHexEdit::SetSectorSize(int value) {
  if (value == sectorSize_) return;
  sectorSize_ = std::max(value, 0);
  if (sectorSize_ == 0) sectorSeparatorsVisible_ = false;
  else if (sectorSeparatorsVisible_) Invalidate();
}

void TXmHexEdit::SetSectorSeparatorsVisible(bool value) {
  if (value == sectorSeparatorsVisible_) return;
  sectorSeparatorsVisible_ = value && sectorSize_ != 0;
  Invalidate();
}

void TXmHexEdit::SetOffsetForeColor(TColor value) {
  if (value == OffsetForeColor) return;
  OffsetForeColor = value;
  Invalidate();
}

void TXmHexEdit::SetOffsetBackColor(TColor value) {
  if (value == OffsetBackColor) return;
  OffsetBackColor = value;
  Invalidate();
}

void TXmHexEdit::SetOddHexColForeColor(TColor value) {
  if (value == OddHexColForeColor) return;
  OddHexColForeColor = value;
  Invalidate();
}

void TXmHexEdit::SetBorderStyle(TBorderStyle value) {
  if (value == borderStyle_) return;
  borderStyle_ = value;
  RecreateWnd();
}

void TXmHexEdit::SetCtl3D(bool value) {
  if (value == ctl3D_) return;
  ctl3D_ = value;
  RecreateWnd();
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
  InvalidateDataArea();
}

void TXmHexEdit::SetHighlightLength(int value) {
  int64_t v = value;
  if (highlightStart_ + v > DataSize()) v = DataSize() - highlightStart_;
  highlightLength_ = static_cast<int>(v);
  InvalidateDataArea();
}

void TXmHexEdit::InvalidateDataArea() {
  if (!HandleAllocated()) return;
  RECT r{layout_.DataLeft, layout_.RowsTop, layout_.ClientWidth, layout_.ClientHeight};
  InvalidateRect(Handle(), &r, FALSE);
}

void TXmHexEdit::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= WS_TABSTOP;
  if (scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth) params.Style |= WS_VSCROLL;
  if (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth) params.Style |= WS_HSCROLL;
  params.WindowClassStyle = CS_DBLCLKS;
  params.Style &= ~WS_BORDER;
  params.ExStyle &= ~WS_EX_CLIENTEDGE;
  // Every supported Windows has new-style controls: Ctl3D alone decides.
  if (borderStyle_ == TBorderStyle::bsSingle) {
    if (ctl3D_) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
  }
}

void TXmHexEdit::CreateHandleDone() {
  TCustomControl::CreateHandleDone();
  UpdateScrollBars();
  SetVertScrollPos();
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, leftCol_, 0};
  SetScrollInfo(Handle(), SB_HORZ, &si, TRUE);
}

void TXmHexEdit::SetCharMap(const TCharMap& map) { SetCharMap(map, Encoding().EncodingName()); }

void TXmHexEdit::SetCharMap(const TCharMap& map, const String& charSetName) {
  document_->SetEncoding(document_->CharSet(), map, charSetName);
}

void TXmHexEdit::SetCharFilter(const TControlChars& flags) {
  formats_.SetCharFilter(std::span<const bool, 256>(flags));
  Invalidate();
}
