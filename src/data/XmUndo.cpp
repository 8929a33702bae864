#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "data/DataStrings.h"
#include "data/XmStreams.h"
#include "foundation/XmProgress.h"
#include "rtl/ScopeExit.h"

TUndoStack::TUndoStack(TEditStream* editStream)
    : editStream_(editStream), saveCount_(editStream->SaveCount()), redoSerial_(editStream->EditSerial()) {}

TUndoStack::~TUndoStack() { Clear(); }

TUndoRecord* TUndoStack::NewRecord(const TUndoRecord& header, int64_t dataSize) {
  void* mem = ::operator new(sizeof(TUndoRecord) + static_cast<size_t>(dataSize), std::nothrow);
  if (!mem) throw EOutOfMemory(L"Out of memory");
  auto* r = new (mem) TUndoRecord(header);
  return r;
}

void TUndoStack::FreeRecord(TUndoRecord* record) {
  if (record && (record->Kind == ukReplaceWithPieces || record->Kind == ukInsertPieces)) record->Pieces().Free();
  ::operator delete(record);
}

void TUndoStack::ClearPile(TPile& pile) {
  for (TUndoRecord* r : pile.Records) FreeRecord(r);
  pile.Records.clear();
  pile.GroupDepth = 0;
  pile.GroupTotal = 0;
}

void TUndoStack::Clear() {
  ClearPile(undo_);
  ClearPile(redo_);
}

void TUndoStack::DropIfStale() {
  // A save rewrote the base: records naming base offsets no longer hold.
  if (Stale()) {
    Clear();
    saveCount_ = editStream_->SaveCount();
  }
  // The data changed since the last undo or redo: what was undone is gone.
  if (!redo_.Records.empty() && RedoStale()) ClearPile(redo_);
}

void TUndoStack::Push(TPile& pile, TUndoRecord* record) {
  try {
    pile.Records.push_back(record);
  } catch (...) {
    FreeRecord(record);
    throw;
  }
}

TUndoRecord* TUndoStack::PopFrom(TPile& pile) {
  if (pile.Records.empty()) return nullptr;
  TUndoRecord* r = pile.Records.back();
  pile.Records.pop_back();
  return r;
}

TUndoRecord* TUndoStack::Pop() {
  DropIfStale();
  return PopFrom(undo_);
}

TUndoRecord* TUndoStack::BeginGroupOn(TPile& pile, int64_t position, int64_t count, uint8_t flags) {
  TUndoRecord h;
  h.Kind = ukGroupBegin;
  h.Flags = flags;
  h.Position = position;
  h.Count = count;
  h.BaseOffset = -1;
  TUndoRecord* r = NewRecord(h, 0);
  Push(pile, r);
  if (++pile.GroupDepth == 1) pile.GroupTotal = 0;
  return r;
}

void TUndoStack::EndGroupOn(TPile& pile) {
  KOV_ASSERT(pile.GroupDepth > 0);
  TUndoRecord h;
  h.Kind = ukGroupEnd;
  h.Flags = 0;
  h.Position = 0;
  h.Count = pile.GroupDepth == 1 ? pile.GroupTotal : 0;
  Push(pile, NewRecord(h, 0));
  --pile.GroupDepth;
}

void TUndoStack::BeginGroup(int64_t position, int64_t count, uint8_t flags) {
  DropIfStale();
  BeginGroupOn(undo_, position, count, flags);
}

void TUndoStack::EndGroup() { EndGroupOn(undo_); }

TUndoRecord* TUndoStack::PushRecord(const TUndoRecord& record) {
  KOV_ASSERT(record.Kind == ukOverwrite || record.Kind == ukDelete || record.Kind == ukInsert ||
             record.Kind == ukGroupBegin || record.Kind == ukGroupEnd);
  DropIfStale();
  Record(undo_, record);
  return Peek();
}

void TUndoStack::Record(TPile& pile, const TUndoRecord& record) {
  if (record.Kind != ukOverwrite && record.Kind != ukInsert) {
    TUndoRecord h = record;
    Push(pile, NewRecord(h, 0));
  } else {
    TStreamLock lock(editStream_, false, loInternal);
    lock.RequireGranted();
    int64_t savedPos = editStream_->GetPosition();
    std::vector<TUndoRecord*> made;
    try {
      editStream_->SetPosition(record.Position);
      int64_t movedBefore = 0;
      int64_t expect = record.Position;
      editStream_->EnumPieces(record.Count, false, [&](int64_t p, int64_t n, bool fromBase, int64_t so) {
        KOV_ASSERT(p == expect);
        expect = p + n;
        TUndoRecord h;
        h.Flags = 0;
        h.BaseOffset = -1;
        if (fromBase) {
          h.Kind = record.Kind == ukOverwrite ? ukReplaceWithBase : ukInsertFromBase;
          h.BaseOffset = so;
        } else if (editStream_->ZeroFilledAt(p)) {
          h.Kind = record.Kind == ukOverwrite ? ukReplaceWithZeros : ukInsertZeros;
        } else {
          h.Kind = record.Kind;
        }
        const bool insertKind = h.Kind == ukInsert || h.Kind == ukInsertFromBase || h.Kind == ukInsertZeros;
        const bool hasData = h.Kind == ukOverwrite || h.Kind == ukInsert;
        // Saved bytes go in records of at most recordDataLimit_ bytes each,
        // like pieces of their own.
        for (int64_t done = 0; done < n;) {
          const int64_t k = hasData ? std::min(n - done, recordDataLimit_) : n;
          h.Count = k;
          h.Position = insertKind ? p + done - movedBefore : p + done;
          if (insertKind) movedBefore += k;
          made.push_back(nullptr);
          TUndoRecord* r = made.back() = NewRecord(h, hasData ? k : 0);
          if (hasData) {
            editStream_->SetPosition(p + done);
            editStream_->ReadBuffer(r->Data(), k);
          }
          done += k;
        }
        return true;
      });
    } catch (...) {
      for (TUndoRecord* r : made)
        if (r) FreeRecord(r);
      editStream_->SetPosition(savedPos);
      throw;
    }
    editStream_->SetPosition(savedPos);
    if (made.size() > 1) {
      try {
        BeginGroupOn(pile, record.Position, record.Count, record.Flags);
      } catch (...) {
        for (TUndoRecord* r : made) FreeRecord(r);
        throw;
      }
    } else if (made.size() == 1) {
      made[0]->Flags = record.Flags;
    }
    for (size_t i = 0; i < made.size(); ++i) {
      try {
        Push(pile, made[i]);
        if (pile.GroupDepth > 0) pile.GroupTotal += made[i]->Count;
      } catch (...) {
        for (size_t j = i + 1; j < made.size(); ++j) FreeRecord(made[j]);
        throw;
      }
    }
    if (made.size() > 1) EndGroupOn(pile);
  }
  if (pile.GroupDepth > 0) pile.GroupTotal += record.Count;
}

void TUndoStack::DropCapture() {
  if (capture_ != &redo_) throw;
  ClearPile(redo_);
  captureGroups_.clear();
  capture_ = nullptr;
}

bool TUndoStack::MakeRoomToKeep(size_t records) {
  if (!capture_) return false;
  try {
    // Room also for the end of every group open there, so that closing
    // one cannot fail; grown as push_back grows, so a long replay stays linear.
    std::vector<TUndoRecord*>& pile = capture_->Records;
    const size_t needed = pile.size() + records + captureGroups_.size();
    if (pile.capacity() < needed) pile.reserve(std::max({needed, 2 * pile.size(), size_t{16}}));
    return true;
  } catch (...) {
    DropCapture();
    return false;
  }
}

TUndoStack::TRecordPtr TUndoStack::PrepareInverse(TUndoKind kind, const TUndoRecord& replayed, int64_t count) {
  if (!capture_ || count <= 0) return nullptr;
  try {
    TUndoRecord h;
    h.Kind = kind;
    h.Flags = replayed.Flags;
    h.Position = replayed.Position;
    h.Count = count;
    const bool pieces = kind == ukReplaceWithPieces || kind == ukInsertPieces;
    TRecordPtr inverse(NewRecord(h, pieces ? static_cast<int64_t>(sizeof(TPieceRun)) : 0));
    if (pieces) new (inverse->Data()) TPieceRun();
    if (!MakeRoomToKeep(1)) return nullptr;
    return inverse;
  } catch (...) {
    DropCapture();
    return nullptr;
  }
}

void TUndoStack::Keep(TRecordPtr record) {
  if (!record || !capture_) return;
  // Never reallocates: the room was made before the change.
  capture_->Records.push_back(record.release());
  if (capture_->GroupDepth > 0) capture_->GroupTotal += capture_->Records.back()->Count;
}

void TUndoStack::OpenCaptureGroup() {
  if (!capture_) return;
  try {
    // The group's end is made now, before the group's changes.
    TUndoRecord h;
    h.Kind = ukGroupEnd;
    TRecordPtr end(NewRecord(h, 0));
    h.Kind = ukGroupBegin;
    TRecordPtr head(NewRecord(h, 0));
    captureGroups_.reserve(captureGroups_.size() + 1);
    if (!MakeRoomToKeep(2)) return;
    capture_->Records.push_back(head.get());
    captureGroups_.push_back({head.release(), std::move(end)});
    if (++capture_->GroupDepth == 1) capture_->GroupTotal = 0;
  } catch (...) {
    DropCapture();
  }
}

void TUndoStack::CloseCaptureGroup() {
  TCaptureGroup group = std::move(captureGroups_.back());
  captureGroups_.pop_back();
  group.End->Count = capture_->GroupDepth == 1 ? capture_->GroupTotal : 0;
  capture_->Records.push_back(group.End.release());
  --capture_->GroupDepth;
}

void TUndoStack::RecordOverwriteInverse(const TUndoRecord& r) {
  if (!capture_) return;
  const size_t records = capture_->Records.size();
  const int depth = capture_->GroupDepth;
  try {
    const int64_t size = editStream_->GetSize();
    TUndoRecord inv;
    inv.Flags = r.Flags;
    inv.Position = r.Position;
    // The bytes there now; a write-back past the end also grows the data.
    const int64_t existing = std::clamp<int64_t>(size - r.Position, 0, r.Count);
    const int64_t growth = r.Count - existing;
    if (growth > 0) BeginGroupOn(*capture_, r.Position, r.Count, r.Flags);
    if (existing > 0) {
      inv.Kind = ukOverwrite;
      inv.Count = existing;
      Record(*capture_, inv);
    }
    if (growth > 0) {
      inv.Kind = ukDelete;
      inv.Position = size;
      inv.Count = growth;
      Record(*capture_, inv);
      EndGroupOn(*capture_);
    }
    if (!MakeRoomToKeep(0)) return;
  } catch (...) {
    // What was kept of this inverse goes again.
    if (capture_) {
      while (capture_->Records.size() > records) FreeRecord(PopFrom(*capture_));
      capture_->GroupDepth = depth;
    }
    DropCapture();
  }
}

void TUndoStack::ReplayOverwrite(TRecordPtr& record, int64_t existing) {
  TUndoRecord& r = *record;
  // Bytes held in memory trade places with the record's, which then takes
  // them back: keeping them costs no copy.
  editStream_->SetPosition(r.Position);
  if (existing == r.Count && MakeRoomToKeep(1) && editStream_->ExchangeInlineBytes(r.Data(), r.Count)) {
    Keep(std::move(record));
    return;
  }
  RecordOverwriteInverse(r);
  editStream_->SetPosition(r.Position);
  editStream_->WriteBuffer(r.Data(), r.Count);
}

void TUndoStack::ReplayChange(TRecordPtr& record) {
  TUndoRecord& r = *record;
  // What lies there of the range (a change at the end may have left less).
  const int64_t existing = std::clamp<int64_t>(editStream_->GetSize() - r.Position, 0, r.Count);
  switch (r.Kind) {
    case ukReplaceWithBase:
    case ukReplaceWithZeros: {
      TRecordPtr inverse = PrepareInverse(ukReplaceWithPieces, r, existing);
      if (!inverse)
        r.Kind == ukReplaceWithBase ? editStream_->ReplaceWithBase(r.BaseOffset, r.Count)
                                    : editStream_->ReplaceWithZeros(r.Count);
      else if (r.Kind == ukReplaceWithBase)
        editStream_->ReplaceWithBase(r.BaseOffset, r.Count, inverse->Pieces());
      else
        editStream_->ReplaceWithZeros(r.Count, inverse->Pieces());
      Keep(std::move(inverse));
      break;
    }
    case ukDelete: {
      TRecordPtr inverse = PrepareInverse(ukInsertPieces, r, existing);
      if (inverse)
        editStream_->TakeOut(r.Count, inverse->Pieces());
      else
        editStream_->Delete(r.Count);
      Keep(std::move(inverse));
      break;
    }
    case ukReplaceWithPieces: {
      // The record takes what lay there and becomes its own inverse.
      const bool keeping = MakeRoomToKeep(1);
      editStream_->PutPieces(r.Pieces(), false);
      if (keeping) Keep(std::move(record));
      break;
    }
    case ukInsertPieces: {
      const bool keeping = MakeRoomToKeep(1);
      editStream_->PutPieces(r.Pieces(), true);
      if (keeping) {
        r.Kind = ukDelete;
        Keep(std::move(record));
      }
      break;
    }
    case ukInsertFromBase:
    case ukInsertZeros:
    case ukInsert: {
      TRecordPtr inverse = PrepareInverse(ukDelete, r, r.Count);
      if (r.Kind == ukInsertFromBase)
        editStream_->InsertFromBase(r.BaseOffset, r.Count);
      else if (r.Kind == ukInsertZeros)
        editStream_->InsertZeros(r.Count);
      else
        editStream_->InsertBuffer(r.Data(), static_cast<int32_t>(r.Count));
      Keep(std::move(inverse));
      break;
    }
    case ukOverwrite:
      ReplayOverwrite(record, existing);
      break;
    case ukGroupBegin:
    case ukGroupEnd:
      break;
  }
}

void TUndoStack::Replay(TPile& from, TRecordPtr& record, int64_t& position, int64_t& count, uint8_t& flags) {
  TUndoRecord* r = record.get();
  position = r->Position;
  count = r->Count;
  flags = r->Flags;
  editStream_->SetPosition(r->Position);
  switch (r->Kind) {
    case ukGroupEnd: {
      int d = from.GroupDepth;
      ++from.GroupDepth;
      // The group comes back as one group on the other side.
      const size_t groups = captureGroups_.size();
      OpenCaptureGroup();
      const String caption = LoadStr(redoing_ ? SRedoing : SUndoing);
      // Neither undo nor redo can be cancelled: its progress offers no Cancel.
      std::optional<TProgressRun> run;
      if (from.GroupDepth == 1) {
        replayProgress_ = 0;
        run.emplace(caption, L"", 0, r->Count, false);
      }
      while (from.GroupDepth > d) {
        TRecordPtr next(PopFrom(from));
        if (!next) {
          from.GroupDepth = d;  // an unbalanced group ends with the stack
          break;
        }
        const uint64_t serial = editStream_->EditSerial();
        try {
          Replay(from, next, position, count, flags);
        } catch (...) {
          // A record that changed nothing goes back (into the room it left),
          // so that what is left of the step can still be taken back.
          if (next && editStream_->EditSerial() == serial) from.Records.push_back(next.release());
          throw;
        }
      }
      while (capture_ && captureGroups_.size() > groups) CloseCaptureGroup();
      return;
    }
    case ukGroupBegin:
      if (capture_ && !captureGroups_.empty()) {
        // The head describes the whole step, as the undone one did.
        TUndoRecord* head = captureGroups_.back().Head;
        head->Position = r->Position;
        head->Count = r->Count;
        head->Flags = r->Flags;
        CloseCaptureGroup();
      }
      --from.GroupDepth;
      return;
    default:
      break;
  }
  const int64_t at = r->Position, n = r->Count;
  const bool deletion = r->Kind == ukDelete;
  ReplayChange(record);  // may hand the record on
  lastChangeStart_ = at;
  lastChangeCount_ = deletion ? 0 : n;
  replayProgress_ += n;
  if (from.GroupDepth > 0) UpdateProgress(LoadStr(redoing_ ? SRedoing : SUndoing), L"", replayProgress_, false);
}

bool TUndoStack::Step(TPile& from, TPile* into, int64_t& position, int64_t& count, uint8_t& flags) {
  DropIfStale();
  if (from.Records.empty()) return false;
  TStreamLock lock(editStream_, true, loInternal);
  lock.RequireGranted();
  int64_t savedPos = editStream_->GetPosition();
  TRecordPtr r(PopFrom(from));
  position = 0;
  count = 0;
  from.GroupDepth = 0;
  capture_ = into;
  captureGroups_.clear();
  lastChangeStart_ = lastChangeCount_ = 0;
  const int intoDepth = into ? into->GroupDepth : 0;
  const size_t intoCount = into ? into->Records.size() : 0;
  const uint64_t serial = editStream_->EditSerial();
  try {
    Replay(from, r, position, count, flags);
  } catch (...) {
    from.GroupDepth = 0;
    redoing_ = false;
    if (editStream_->EditSerial() == serial) {
      // Failed before it changed anything (no memory to replay, or to keep
      // the way back of a redo): both stacks stay as they were.
      if (r) from.Records.push_back(r.release());
      if (capture_) {
        captureGroups_.clear();
        while (capture_->Records.size() > intoCount) FreeRecord(PopFrom(*capture_));
        capture_->GroupDepth = intoDepth;
      }
    } else {
      // What was kept of the step stays one step, so that the part done
      // can be taken back; what is left of it stays where it was, and the
      // steps left to redo, which counted on this one being whole, go.
      while (capture_ && !captureGroups_.empty()) CloseCaptureGroup();
      ClearPile(redo_);
    }
    capture_ = nullptr;
    captureGroups_.clear();
    throw;
  }
  capture_ = nullptr;
  from.GroupDepth = 0;
  redoSerial_ = editStream_->EditSerial();
  if (undo_.Records.empty()) {
    // Back at the state of the last save (or of the opening).
    editStream_->SetModified(false);
    if (editStream_->OnChange) editStream_->OnChange(this);
  } else {
    // A redo may only re-link base bytes, which marks nothing by itself.
    editStream_->SetModified(true);
  }
  editStream_->SetPosition(savedPos);
  return true;
}

bool TUndoStack::Undo(int64_t& position, int64_t& count, uint8_t& flags) {
  redoing_ = false;
  return Step(undo_, &redo_, position, count, flags);
}

bool TUndoStack::TakeBack(int64_t& position, int64_t& count, uint8_t& flags) {
  DropIfStale();
  ClearPile(redo_);
  redoing_ = false;
  return Step(undo_, nullptr, position, count, flags);
}

bool TUndoStack::Redo(int64_t& position, int64_t& count, uint8_t& flags) {
  redoing_ = true;
  TScopeExit done([this] { redoing_ = false; });
  if (!Step(redo_, &undo_, position, count, flags)) return false;
  position = lastChangeStart_;
  count = lastChangeCount_;
  return true;
}
