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

void TXmHexEdit::PasteFromClipboard(bool overwrite) {
  const bool insert = !overwrite;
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
