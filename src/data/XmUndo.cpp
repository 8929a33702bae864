#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "data/DataStrings.h"
#include "data/XmStreams.h"
#include "foundation/XmProgress.h"

TUndoStack::TUndoStack(TEditStream* editStream) : editStream_(editStream), saveCount_(editStream->SaveCount()) {}

TUndoStack::~TUndoStack() { Clear(); }

TUndoRecord* TUndoStack::NewRecord(const TUndoRecord& header, int64_t dataSize) {
  void* mem = ::operator new(sizeof(TUndoRecord) + static_cast<size_t>(dataSize), std::nothrow);
  if (!mem) throw EOutOfMemory(L"Out of memory");
  auto* r = new (mem) TUndoRecord(header);
  return r;
}

void TUndoStack::FreeRecord(TUndoRecord* record) { ::operator delete(record); }

void TUndoStack::Clear() {
  for (TUndoRecord* r : records_) FreeRecord(r);
  records_.clear();
  groupDepth_ = 0;
  groupTotal_ = 0;
}

void TUndoStack::DropIfStale() {
  // A save rewrote the base: records naming base offsets no longer hold.
  if (Stale()) {
    Clear();
    saveCount_ = editStream_->SaveCount();
  }
}

void TUndoStack::Push(TUndoRecord* record) {
  try {
    records_.push_back(record);
  } catch (...) {
    FreeRecord(record);
    throw;
  }
}

TUndoRecord* TUndoStack::Pop() {
  DropIfStale();
  if (records_.empty()) return nullptr;
  TUndoRecord* r = records_.back();
  records_.pop_back();
  return r;
}

void TUndoStack::BeginGroup(int64_t position, int64_t count, uint8_t flags) {
  DropIfStale();
  TUndoRecord h;
  h.Kind = ukGroupBegin;
  h.Flags = flags;
  h.Position = position;
  h.Count = count;
  h.BaseOffset = -1;
  Push(NewRecord(h, 0));
  if (++groupDepth_ == 1) groupTotal_ = 0;
}

void TUndoStack::EndGroup() {
  KOV_ASSERT(groupDepth_ > 0);
  TUndoRecord h;
  h.Kind = ukGroupEnd;
  h.Flags = 0;
  h.Position = 0;
  h.Count = groupDepth_ == 1 ? groupTotal_ : 0;
  Push(NewRecord(h, 0));
  --groupDepth_;
}

TUndoRecord* TUndoStack::PushRecord(const TUndoRecord& record) {
  KOV_ASSERT(record.Kind != ukReplaceWithBase && record.Kind != ukInsertFromBase &&
             record.Kind != ukReplaceWithZeros && record.Kind != ukInsertZeros);
  DropIfStale();
  if (record.Kind != ukOverwrite && record.Kind != ukInsert) {
    TUndoRecord h = record;
    Push(NewRecord(h, 0));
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
      BeginGroup(record.Position, record.Count, record.Flags);
    } else if (made.size() == 1) {
      made[0]->Flags = record.Flags;
    }
    for (size_t i = 0; i < made.size(); ++i) {
      try {
        Push(made[i]);
        if (groupDepth_ > 0) groupTotal_ += made[i]->Count;
      } catch (...) {
        for (size_t j = i + 1; j < made.size(); ++j) FreeRecord(made[j]);
        throw;
      }
    }
    if (made.size() > 1) EndGroup();
  }
  if (groupDepth_ > 0) groupTotal_ += record.Count;
  return Peek();
}

void TUndoStack::Replay(TUndoRecord* r, int64_t& position, int64_t& count, uint8_t& flags) {
  position = r->Position;
  count = r->Count;
  flags = r->Flags;
  editStream_->SetPosition(r->Position);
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
      int d = groupDepth_;
      ++groupDepth_;
      // Undo cannot be cancelled: its progress offers no Cancel.
      std::optional<TProgressRun> run;
      if (groupDepth_ == 1) {
        replayProgress_ = 0;
        run.emplace(LoadStr(SUndoing), L"", 0, r->Count, false);
      }
      while (groupDepth_ > d) {
        TUndoRecord* next = Pop();
        if (!next) {
          groupDepth_ = d;  // an unbalanced group ends with the stack
          break;
        }
        try {
          Replay(next, position, count, flags);
        } catch (...) {
          FreeRecord(next);
          throw;
        }
        FreeRecord(next);
      }
      return;
    }
    case ukGroupBegin:
      --groupDepth_;
      return;
  }
  replayProgress_ += r->Count;
  if (groupDepth_ > 0) UpdateProgress(LoadStr(SUndoing), L"", replayProgress_, false);
}

bool TUndoStack::Undo(int64_t& position, int64_t& count, uint8_t& flags) {
  DropIfStale();
  if (records_.empty()) return false;
  TStreamLock lock(editStream_, true, loInternal);
  lock.RequireGranted();
  int64_t savedPos = editStream_->GetPosition();
  TUndoRecord* r = Pop();
  position = 0;
  count = 0;
  groupDepth_ = 0;
  try {
    Replay(r, position, count, flags);
  } catch (...) {
    FreeRecord(r);
    groupDepth_ = 0;
    throw;
  }
  groupDepth_ = 0;
  if (records_.empty()) {
    editStream_->SetModified(false);
    if (editStream_->OnChange) editStream_->OnChange(this);
  }
  FreeRecord(r);
  editStream_->SetPosition(savedPos);
  return true;
}
