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

void TUndoStack::FreeRecord(TUndoRecord* record) { ::operator delete(record); }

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
  KOV_ASSERT(record.Kind != ukReplaceWithBase && record.Kind != ukInsertFromBase &&
             record.Kind != ukReplaceWithZeros && record.Kind != ukInsertZeros);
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

void TUndoStack::RecordInverse(const TUndoRecord& r, bool growing) {
  if (!capture_) return;
  try {
    const int64_t size = editStream_->GetSize();
    TUndoRecord inv;
    inv.Flags = r.Flags;
    inv.Position = r.Position;
    switch (r.Kind) {
      case ukReplaceWithBase:
      case ukReplaceWithZeros:
      case ukOverwrite: {
        // The bytes there now; a write-back past the end also grew the data.
        const int64_t existing = std::clamp<int64_t>(size - r.Position, 0, r.Count);
        const int64_t growth = growing ? r.Count - existing : 0;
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
        break;
      }
      case ukDelete:
        inv.Kind = ukInsert;
        inv.Count = std::clamp<int64_t>(size - r.Position, 0, r.Count);
        if (inv.Count > 0) Record(*capture_, inv);
        break;
      default:  // the insertions
        inv.Kind = ukDelete;
        inv.Count = r.Count;
        Record(*capture_, inv);
        break;
    }
  } catch (...) {
    // An undo goes on without redo; a redo must leave a way back.
    if (capture_ != &redo_) throw;
    ClearPile(redo_);
    captureHeads_.clear();
    capture_ = nullptr;
  }
}

void TUndoStack::Replay(TPile& from, TUndoRecord* r, int64_t& position, int64_t& count, uint8_t& flags) {
  position = r->Position;
  count = r->Count;
  flags = r->Flags;
  editStream_->SetPosition(r->Position);
  if (r->Kind != ukGroupEnd && r->Kind != ukGroupBegin) {
    RecordInverse(*r, r->Kind == ukOverwrite);
    editStream_->SetPosition(r->Position);
  }
  switch (r->Kind) {
    case ukReplaceWithBase:
      editStream_->ReplaceWithBase(r->BaseOffset, r->Count);
      break;
    case ukInsertFromBase:
      editStream_->InsertFromBase(r->BaseOffset, r->Count);
      break;
    case ukReplaceWithZeros:
      editStream_->ReplaceWithZeros(r->Count);
      break;
    case ukInsertZeros:
      editStream_->InsertZeros(r->Count);
      break;
    case ukOverwrite:
      editStream_->WriteBuffer(r->Data(), r->Count);
      break;
    case ukDelete:
      editStream_->Delete(r->Count);
      break;
    case ukInsert:
      editStream_->InsertBuffer(r->Data(), static_cast<int32_t>(r->Count));
      break;
    case ukGroupEnd: {
      int d = from.GroupDepth;
      ++from.GroupDepth;
      // The group comes back as one group on the other side.
      const size_t heads = captureHeads_.size();
      if (capture_) {
        try {
          captureHeads_.push_back(nullptr);
          captureHeads_.back() = BeginGroupOn(*capture_, 0, 0, 0);
        } catch (...) {
          if (capture_ != &redo_) throw;
          ClearPile(redo_);
          captureHeads_.clear();
          capture_ = nullptr;
        }
      }
      const String caption = LoadStr(redoing_ ? SRedoing : SUndoing);
      // Neither undo nor redo can be cancelled: its progress offers no Cancel.
      std::optional<TProgressRun> run;
      if (from.GroupDepth == 1) {
        replayProgress_ = 0;
        run.emplace(caption, L"", 0, r->Count, false);
      }
      while (from.GroupDepth > d) {
        TUndoRecord* next = PopFrom(from);
        if (!next) {
          from.GroupDepth = d;  // an unbalanced group ends with the stack
          break;
        }
        try {
          Replay(from, next, position, count, flags);
        } catch (...) {
          FreeRecord(next);
          throw;
        }
        FreeRecord(next);
      }
      while (capture_ && captureHeads_.size() > heads) {
        captureHeads_.pop_back();
        EndGroupOn(*capture_);
      }
      return;
    }
    case ukGroupBegin:
      if (capture_ && !captureHeads_.empty()) {
        // The head describes the whole step, as the undone one did.
        TUndoRecord* head = captureHeads_.back();
        head->Position = r->Position;
        head->Count = r->Count;
        head->Flags = r->Flags;
        captureHeads_.pop_back();
        EndGroupOn(*capture_);
      }
      --from.GroupDepth;
      return;
  }
  lastChangeStart_ = r->Position;
  lastChangeCount_ = r->Kind == ukDelete ? 0 : r->Count;
  replayProgress_ += r->Count;
  if (from.GroupDepth > 0) UpdateProgress(LoadStr(redoing_ ? SRedoing : SUndoing), L"", replayProgress_, false);
}

bool TUndoStack::Step(TPile& from, TPile* into, int64_t& position, int64_t& count, uint8_t& flags) {
  DropIfStale();
  if (from.Records.empty()) return false;
  TStreamLock lock(editStream_, true, loInternal);
  lock.RequireGranted();
  int64_t savedPos = editStream_->GetPosition();
  TUndoRecord* r = PopFrom(from);
  position = 0;
  count = 0;
  from.GroupDepth = 0;
  capture_ = into;
  captureHeads_.clear();
  lastChangeStart_ = lastChangeCount_ = 0;
  const int intoDepth = into ? into->GroupDepth : 0;
  try {
    Replay(from, r, position, count, flags);
  } catch (...) {
    FreeRecord(r);
    from.GroupDepth = 0;
    // What was recorded of the step stays one step; the steps left to redo
    // counted on this one being whole.
    if (capture_) {
      while (capture_->GroupDepth > intoDepth) EndGroupOn(*capture_);
    }
    capture_ = nullptr;
    captureHeads_.clear();
    ClearPile(redo_);
    redoing_ = false;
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
  FreeRecord(r);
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
