#include "hexedit/XmHexEdit.h"

#include <algorithm>
#include <cstring>

#include "data/XmClipboard.h"
#include "foundation/XmMessageBoxes.h"
#include "foundation/XmProgress.h"
#include "hexedit/HexEditStrings.h"
#include "hexedit/XmHexEditImpl.h"


using namespace xmhexedit;

namespace {

// A copy puts at most this many bytes on the Windows clipboard as text; the
// store always gets the whole selection.
constexpr int64_t kClipTextLimit = 2097152;
// Undo flags: the caret stood on the low nibble; undoing puts the caret
// after the restored range (the change was made over a forward selection).
constexpr uint8_t kUndoLowNibble = 1;
constexpr uint8_t kUndoAfterRange = 2;

// Edits of a read-only control only tell its owner.
bool RefusedAsReadOnly(TXmHexEdit* edit) {
  if (!edit->ReadOnly()) return false;
  if (edit->OnTriedToModify) edit->OnTriedToModify(edit);
  return true;
}

TUndoRecord MakeRecord(TUndoKind kind, uint8_t flags, int64_t position, int64_t count) {
  TUndoRecord r;
  r.Kind = kind;
  r.Flags = flags;
  r.Position = position;
  r.Count = count;
  return r;
}

// Closes the undo groups opened since the stack stood at `depth`, so that a
// failed step can neither leave one open nor merge later steps into it.
void CloseGroupsDownTo(TUndoStack* undo, int depth) {
  while (undo->GroupDepth() > depth) undo->EndGroup();
}

// Inserts or writes bytes held in memory at a position.
void PutBytes(TEditStream* stream, int64_t position, const uint8_t* data, int32_t count, bool insert) {
  stream->SetPosition(position);
  if (insert) stream->InsertBuffer(data, count);
  else stream->WriteBuffer(data, count);
}

}  // namespace

// ---------------------------------------------------------------------------
// Selection and undo

void TXmHexEdit::SelectAll() {
  SetSelStart(0);
  SetSelLength(DataSize());
  ScrollToCaret();
}

void TXmHexEdit::AddUndoRecord(const TUndoRecord& record) {
  TUndoRecord r = record;
  if ((r.Kind == ukOverwrite || r.Kind == ukInsert) && selStart_ == selAnchor_ && selLength_ > 0)
    r.Flags |= kUndoAfterRange;
  undo_->PushRecord(r);
}

void TXmHexEdit::BeginUndoGroup(int64_t position, int64_t count, uint8_t flags) {
  undo_->BeginGroup(position, count, flags);
}

void TXmHexEdit::EndUndoGroup() { undo_->EndGroup(); }

void TXmHexEdit::Undo() {
  // Read only is not asked: edits made before it was switched on can still
  // be taken back. Inside a replace bracket the open group is not a step yet.
  if (!CanUndo() || replacing_) return;
  ReplayStep(false);
}

void TXmHexEdit::Redo() {
  // A redo changes the data again: read only holds, and inside a replace
  // bracket the open group would swallow it.
  if (!CanRedo() || replacing_ || RefusedAsReadOnly(this)) return;
  ReplayStep(true);
}

void TXmHexEdit::ReplayStep(bool redo) {
  undoing_ = true;
  TScopeExit done{[this] { undoing_ = false; }};
  TStreamLock lock(dataStream_, true, loInternal);
  lock.RequireGranted();
  int64_t position = 0, count = 0;
  uint8_t flags = 0;
  bool replayed = false;
  try {
    replayed = redo ? undo_->Redo(position, count, flags) : undo_->Undo(position, count, flags);
  } catch (...) {
    // The records replayed so far have changed the data: the view follows.
    UpdateMetrics(false);
    throw;
  }
  UpdateMetrics(false);
  if (!replayed) return;
  // An undo puts the caret where its record says; a redo after the bytes
  // its last change left.
  lowNibble_ = !redo && (flags & kUndoLowNibble) != 0;
  extending_ = false;
  const int64_t target = redo || (flags & kUndoAfterRange) ? position + count : position;
  SetSelStart(std::clamp<int64_t>(target, 0, DataSize()));
  ScrollToCaret();
  Invalidate();
}

void TXmHexEdit::RecordedChange(const TUndoRecord& record, const std::function<void()>& change) {
  const int before = undo_->Count();
  const int64_t size = DataSize();
  undo_->PushRecord(record);
  try {
    change();
  } catch (...) {
    // A failed overwrite keeps its record: replaying it rewrites what is there.
    if (record.Kind != ukOverwrite && DataSize() == size)
      while (undo_->Count() > before) TUndoStack::FreeRecord(undo_->Pop());
    throw;
  }
}

// ---------------------------------------------------------------------------
// Deleting

void TXmHexEdit::DeleteSelection() {
  if (RefusedAsReadOnly(this) || extending_) return;
  const int64_t start = selStart_;
  {
    TStreamLock lock(dataStream_, true, loReportAsync | loNoRetryAfterFailure);
    lock.RequireGranted();
    const int64_t sizeBefore = DataSize();
    DeleteBytes(start, selLength_, selStart_ == selAnchor_ ? kUndoAfterRange : 0);
    // A refused size change leaves the selection as it was.
    if (DataSize() == sizeBefore && selLength_ > 0) return;
    selAnchor_ = start;
    selLength_ = 0;
  }
  UpdateMetrics(true);
  SetSelStart(start);
  ScrollToCaret();
  Invalidate();
  DoStatusChange(scSelection);
}

void TXmHexEdit::DeleteBytes(int64_t position, int64_t count, uint8_t undoFlags) {
  // Inside a replace bracket BeginReplace has made the checks and holds the bracket.
  const bool outer = !replacing_;
  if (outer && RefusedAsReadOnly(this)) return;
  if (count <= 0) return;
  if (position < 0 || count > DataSize() - position) throw ERangeError();
  if (outer && (!allowStreamResize_ || !ConfirmStreamResize())) return;
  TStreamLock lock(dataStream_, true, loInternal);
  lock.RequireGranted();
  if (outer) BeginConfirmedResize();
  try {
    RecordedChange(MakeRecord(ukInsert, undoFlags, position, count), [&] {
      dataStream_->SetPosition(position);
      dataStream_->Delete(count);
    });
  } catch (...) {
    if (outer) {
      EndConfirmedResize();
      UpdateMetrics(true);
    }
    throw;
  }
  if (outer) {
    EndConfirmedResize();
    UpdateMetrics(true);
  }
}

// ---------------------------------------------------------------------------
// Writing

bool TXmHexEdit::BeginReplace(int64_t searchLength, int32_t replaceLength) {
  if (replacing_) return false;
  if (RefusedAsReadOnly(this)) return false;
  if (searchLength != replaceLength && !(allowStreamResize_ && ConfirmStreamResize())) return false;
  // The lock is held until EndReplace, so every replacement shares it.
  if (dataStream_->LockAll(true, loReportInDialog) != lrGranted) {
    dataStream_->Unlock();
    return false;
  }
  BeginConfirmedResize();
  try {
    undo_->BeginGroup(selStart_, selLength_, lowNibble_ ? kUndoLowNibble : 0);
  } catch (...) {
    EndConfirmedResize();
    dataStream_->Unlock();
    throw;
  }
  replaceGroup_ = undo_->Peek();
  replaceUndoCount_ = undo_->Count();
  replaceGroupDepth_ = undo_->GroupDepth();
  replacing_ = true;
  return true;
}

bool TXmHexEdit::EndReplace() {
  if (!replacing_) return false;
  // Whatever fails below, the bracket ends: flag, size confirmation and lock.
  TScopeExit end{[this] {
    replacing_ = false;
    replaceGroup_ = nullptr;
    EndConfirmedResize();
    dataStream_->Unlock();
  }};
  const bool untouched = undo_->Count() == replaceUndoCount_ && undo_->Peek() == replaceGroup_;
  CloseGroupsDownTo(undo_, replaceGroupDepth_);
  if (undo_->GroupDepth() == replaceGroupDepth_) {
    undo_->EndGroup();
    if (untouched) {
      // Nothing was changed inside: no empty undo step is left behind. The
      // group is closed first so that the stack's nesting stays balanced.
      TUndoStack::FreeRecord(undo_->Pop());
      TUndoStack::FreeRecord(undo_->Pop());
    }
  }
  UpdateMetrics(true);
  return true;
}

bool TXmHexEdit::WriteBytes(int64_t position, int64_t oldCount, const void* buffer, int32_t count) {
  const bool resize = oldCount != count;
  const bool needDelete = oldCount >= 1 && resize;
  const bool hasData = count > 0;
  const bool outer = !replacing_;
  // Before the write lock, which a read-only source cannot give.
  if (outer && RefusedAsReadOnly(this)) return false;
  if (position < 0 || oldCount < 0 || count < 0 || oldCount > DataSize() - position) throw ERangeError();
  if (resize && !allowStreamResize_) return false;
  TStreamLock lock(dataStream_, true, loReportInDialog);
  if (!lock.Granted()) return false;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  const TUndoKind kind = resize ? ukDelete : ukOverwrite;
  if (!outer) {
    if (needDelete) DeleteBytes(position, oldCount, 0);
    if (hasData)
      RecordedChange(MakeRecord(kind, 0, position, count),
                     [&] { PutBytes(dataStream_, position, bytes, count, resize); });
    return true;
  }
  const uint8_t undoFlags = selStart_ == selAnchor_ && selLength_ > 0 ? kUndoAfterRange : 0;
  if (resize && !ConfirmStreamResize()) return false;
  BeginConfirmedResize();
  const int depth = undo_->GroupDepth();
  try {
    if (needDelete) {
      if (hasData) undo_->BeginGroup(position, oldCount, undoFlags);
      DeleteBytes(position, oldCount, undoFlags);
    }
    if (hasData)
      RecordedChange(MakeRecord(kind, undoFlags, position, count),
                     [&] { PutBytes(dataStream_, position, bytes, count, resize); });
    CloseGroupsDownTo(undo_, depth);
  } catch (...) {
    CloseGroupsDownTo(undo_, depth);
    EndConfirmedResize();
    UpdateMetrics(true);
    throw;
  }
  EndConfirmedResize();
  UpdateMetrics(true);
  return true;
}

void TXmHexEdit::SetSelBytes(const std::vector<uint8_t>& data) {
  if (data.empty() || data.size() > static_cast<size_t>(INT32_MAX)) throw ERangeError();
  const int64_t start = selStart_;
  const auto count = static_cast<int32_t>(data.size());
  if (WriteBytes(start, selLength_, data.data(), count)) SetSelStart(start + count);
  Invalidate();
}

void TXmHexEdit::SetSelText(const String& text) { SetSelBytes(TextToBytes(text)); }

std::vector<uint8_t> TXmHexEdit::TextToBytes(const String& text) const { return Encoding().GetBytes(text); }

// ---------------------------------------------------------------------------
// Clipboard

bool TXmHexEdit::CanPaste() {
  if (readOnly_) return false;
  TXmClipboard* clip = GetXmClipboard();
  if (clip->GetSize() >= 1 || clip->IsSpecialBinaryDataAvailable()) return true;
  if (caretRegion_ == crHex) return IsClipboardFormatAvailable(CF_TEXT) != 0;
  return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0 || IsClipboardFormatAvailable(CF_TEXT) != 0;
}

bool TXmHexEdit::CanPasteInsert() { return CanPaste() && allowStreamResize_; }

void TXmHexEdit::CopyToClipboard() { CopySelection(); }

bool TXmHexEdit::CopySelection() {
  if (selLength_ <= 0 || extending_) return false;
  const int64_t start = selStart_, length = selLength_;
  const auto textLength = static_cast<int32_t>(std::min(length, kClipTextLimit));
  TXmClipboard* clip = GetXmClipboard();
  // Opening with clear ends the previous store, wherever it lives.
  auto* buffer =
      static_cast<uint8_t*>(clip->Open(std::max<int32_t>(textLength, kClipChunk), true));
  bool complete = false, filtered = false;
  {
    // A copy that is cancelled or fails ends the store, so that no partly
    // filled store can be pasted later.
    TScopeExit close{[&] {
      if (!complete) {
        try {
          clip->DiscardStore();
        } catch (...) {
        }
      }
      clip->Close();
    }};
    const auto chunk = static_cast<int32_t>(std::min<int64_t>(length, kClipChunk));
    clip->SetSize(length);
    {
      TStreamLock lock(dataStream_, false, loReportInDialog);
      lock.RequireGranted();
      clip->SetPosition(0);
      const String caption = LoadStr(SCopying);
      TProgressRun progress(caption, L"", 0, length, true);
      for (int64_t done = 0; done < length;) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(chunk, length - done));
        // The progress window lets paints run, which move the stream's position.
        dataStream_->SetPosition(start + done);
        dataStream_->ReadBuffer(buffer, n);
        if (!dataStream_->UnAccessibleSections().empty()) throw EHexEditError(LoadStr(SCopyReadFailed));
        if (clip->Write(n) != n) throw EHexEditError(LoadStr(SClipboardWriteFailed));
        done += n;
        if (UpdateProgress(caption, L"", done, true) == prCancelled) return false;
      }
    }
    clip->SetPosition(0);
    if (clip->Read(textLength) != textLength) throw EHexEditError(LoadStr(SClipboardWriteFailed));
    String text = caretRegion_ == crHex
                      ? formats_.BytesToGroupedHexText(buffer, start, textLength, 0)
                      : formats_.BytesToChars(buffer, textLength,
                                              CopyFollowsFilter ? TXmHexTextFormats::cmCopyFiltered
                                                                : TXmHexTextFormats::cmCopy,
                                              &filtered);
    clip->SetText(text);
    complete = true;
  }
  // Told once the store is closed, so no running copy waits for it meanwhile.
  if (filtered) {
    const String message = LoadStr(SNulReplaced);
    if (OnFilteredCopiedTextToClipboard) OnFilteredCopiedTextToClipboard(this, message);
    else ShowMessageBox(message, L"", MB_ICONWARNING | MB_OK);
  }
  return true;
}

void TXmHexEdit::CutToClipboard() {
  if (RefusedAsReadOnly(this)) return;
  if (selLength_ <= 0 || extending_ || !allowStreamResize_ || !ConfirmStreamResize()) return;
  // One size question for both steps.
  BeginConfirmedResize();
  TScopeExit end{[this] { EndConfirmedResize(); }};
  // Only bytes that reached the clipboard are deleted.
  if (CopySelection()) DeleteSelection();
}

bool TXmHexEdit::PasteFromStore(void* buffer, int64_t position, int64_t count) {
  TXmClipboard* clip = GetXmClipboard();
  const String caption = LoadStr(SPasting);
  TProgressRun progress(caption, L"", 0, count, true);
  clip->SetPosition(0);
  for (int64_t done = 0; done < count;) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(kClipChunk, count - done));
    // Fewer bytes mean the store ended meanwhile (another program took the clipboard).
    if (clip->Read(n) != n) throw EHexEditError(LoadStr(SClipboardReadFailed));
    dataStream_->SetPosition(position + done);
    dataStream_->WriteBuffer(buffer, n);
    done += n;
    if (UpdateProgress(caption, L"", done, true) == prCancelled) return false;
  }
  return true;
}

void TXmHexEdit::RollBackPaste(int undoCountBefore) {
  int64_t position = 0, count = 0;
  uint8_t flags = 0;
  // A failed paste leaves nothing to redo.
  while (undo_->Count() > undoCountBefore)
    if (!undo_->TakeBack(position, count, flags)) break;
  UpdateMetrics(false);
}

void TXmHexEdit::PasteFromClipboard(bool overwrite) {
  if (RefusedAsReadOnly(this) || extending_) return;
  if (overwrite ? !CanPaste() : !CanPasteInsert()) return;
  const bool hasSel = selLength_ > 0;
  const int64_t start = selStart_, selLength = selLength_, anchor = selAnchor_;
  TXmClipboard* clip = GetXmClipboard();
  void* buffer = clip->Open(kClipChunk, false);
  TScopeExit close{[clip] { clip->Close(); }};

  // The source: this program's store, else another program's raw data,
  // else the clipboard text as hex digits or as characters.
  const int64_t storeSize = clip->GetSize();
  const bool fromStore = storeSize >= 1;
  std::vector<uint8_t> bytes;
  if (!fromStore) {
    bytes = clip->GetSpecialBinaryData();
    if (!bytes.empty()) {
    } else if (caretRegion_ == crHex && IsClipboardFormatAvailable(CF_TEXT)) {
      try {
        bytes = TXmHexTextFormats::HexTextToBytes(clip->GetText(), true);
      } catch (const EHexConversionError&) {
        throw EHexConversionError(LoadStr(SInvalidHexPaste));
      }
    } else if (caretRegion_ == crText &&
               (IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(CF_TEXT))) {
      bytes = TextToBytes(clip->GetText());
    } else {
      return;
    }
  }
  const int64_t count = fromStore ? storeSize : static_cast<int64_t>(bytes.size());
  if (count <= 0) return;
  if (!fromStore && count > INT32_MAX) throw EHexEditError(LoadStr(SPasteTooLarge));

  TStreamLock lock(dataStream_, true, loReportInDialog);
  lock.RequireGranted();
  dataStream_->SetPosition(start);
  dataStream_->DetermineUnAccessibleSections(true, true, count);
  if (!dataStream_->UnAccessibleSections().empty()) throw EHexEditError(LoadStr(SPasteRegionInaccessible));

  const int64_t size = DataSize();
  if (!allowStreamResize_) {
    // The data size must stay: the bytes replace as many bytes.
    if (!overwrite && hasSel && selLength != count) throw EHexEditError(LoadStr(SPasteBeyondEnd));
    if (size - start < count) throw EHexEditError(LoadStr(SPasteTooLarge));
  } else {
    const bool asks = overwrite ? start + count > size : count != selLength;
    if (asks && !ConfirmStreamResize()) return;
  }

  BeginConfirmedResize();
  TScopeExit endResize{[this] { EndConfirmedResize(); }};
  const int undoCountBefore = undo_->Count();
  const int depth = undo_->GroupDepth();
  bool complete = false;
  try {
    if (allowStreamResize_) {
      // A deletion plus an insertion, undone in one step.
      if (hasSel && !overwrite) {
        undo_->BeginGroup(start, selLength, 0);
        DeleteSelection();
      } else if (overwrite) {
        undo_->BeginGroup(start, selLength, 0);
        DeleteBytes(start, std::min(count, DataSize() - start), 0);
      }
    }
    const bool insert = allowStreamResize_;
    RecordedChange(MakeRecord(insert ? ukDelete : ukOverwrite, 0, start, count), [&] {
      if (fromStore) {
        // The whole range is made at once, then filled chunk by chunk.
        dataStream_->SetPosition(start);
        dataStream_->ReserveBytes(insert, count);
        complete = PasteFromStore(buffer, start, count);
      } else {
        PutBytes(dataStream_, start, bytes.data(), static_cast<int32_t>(count), insert);
        complete = true;
      }
    });
    CloseGroupsDownTo(undo_, depth);
  } catch (...) {
    // Whatever was done is taken back: the document stays as it was.
    try {
      CloseGroupsDownTo(undo_, depth);
      RollBackPaste(undoCountBefore);
      lowNibble_ = false;
      RestoreSelection(anchor, start, selLength);
    } catch (...) {
    }
    throw;
  }
  if (!complete) {
    // Cancelled: the reserved bytes go again, with everything else the paste did.
    RollBackPaste(undoCountBefore);
    lowNibble_ = false;
    RestoreSelection(anchor, start, selLength);
    return;
  }
  UpdateMetrics(false);
  SetSelStart(start + count);
  ScrollToCaret();
  Invalidate();
}
