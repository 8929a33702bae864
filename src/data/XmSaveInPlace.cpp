// Writing an edit stream's changes into its own base, without a temporary
// copy. Base pieces moving down are copied in ascending order, those moving
// up in descending order (their base ranges are ascending and disjoint, so
// no copy overwrites a source still needed), and in-memory pieces last.
#include <algorithm>
#include <cstring>
#include <optional>

#include "data/DataStrings.h"
#include "data/XmStreams.h"
#include "foundation/XmProgress.h"
#include "rtl/RtlStrings.h"

namespace {

constexpr int64_t kSaveBlock = 131072;
// What zero-filled pieces are written from, so that writing them costs no
// memory.
const uint8_t kZeroBlock[kSaveBlock] = {};

// Restores the base's OnChange handler on every way out.
class TDetachOnChange {
 public:
  explicit TDetachOnChange(TLockableStream* s) : stream_(s) {
    if (stream_) {
      saved_ = std::move(stream_->OnChange);
      stream_->OnChange = nullptr;
    }
  }
  ~TDetachOnChange() {
    if (stream_) stream_->OnChange = std::move(saved_);
  }

 private:
  TLockableStream* stream_;
  TNotifyEvent saved_;
};

}  // namespace

// Moves the bytes of the base piece at `start` from `source` to `start`
// (towards higher positions from its end backwards). When a block fails,
// the piece is re-described before the error goes on: the bytes already
// moved as in place, the block in hand as held in memory, the rest where it
// still lies. So the tree shows the document whatever the base now holds.
void TEditStream::MoveBasePiece(int64_t start, int64_t source, int64_t length) {
  const bool fromBack = start > source;
  const int64_t block = std::min(kSaveBlock, length);
  std::vector<uint8_t> buffer(static_cast<size_t>(block));
  int64_t done = 0;
  int64_t off = 0, n = 0;
  bool inHand = false;  // the block was read and is not fully written yet
  const String caption = LoadStr(SSaving);
  try {
    while (done < length) {
      n = std::min(block, length - done);
      off = fromBack ? length - done - n : done;
      base_->SetPosition(source + off);
      base_->ReadBuffer(buffer.data(), n);
      inHand = true;
      WriteBase(start + off, buffer.data(), n);
      inHand = false;
      done += n;
      UpdateProgress(caption, L"", saveProgress_ + done, false);
    }
  } catch (...) {
    try {
      int64_t moved0 = fromBack ? length - done : 0;
      int64_t moved1 = fromBack ? length : done;
      RedescribeFailedMove(start, source, length, moved0, moved1, buffer.data(), inHand ? off : 0,
                           inHand ? off + n : 0);
    } catch (...) {
      saveBroken_ = true;
    }
    throw;
  }
  saveProgress_ += length;
}

// From the first byte the base takes, it counts as changed. A write the base
// refused before taking any byte of it (EWriteRefused) leaves it as it was;
// any other failure may still have reached part of its range.
void TEditStream::WriteBase(int64_t position, const uint8_t* buffer, int64_t count) {
  base_->SetPosition(position);
  while (count > 0) {
    const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(count, 1 << 30));
    int32_t put = 0;
    try {
      put = base_->Write(buffer, chunk);
    } catch (const EWriteRefused&) {
      throw;
    } catch (...) {
      baseWritten_ = true;
      throw;
    }
    baseWritten_ = true;
    if (put <= 0) throw EWriteError(LoadStr(SWriteError));
    buffer += put;
    count -= put;
  }
}

void TEditStream::RedescribeFailedMove(int64_t start, int64_t source, int64_t length, int64_t inPlaceFrom,
                                       int64_t inPlaceTo, const uint8_t* block, int64_t blockFrom,
                                       int64_t blockTo) {
  for (int64_t cut : {inPlaceFrom, inPlaceTo, blockFrom, blockTo})
    if (cut > 0 && cut < length) tree_.SplitAt(start + cut, false);
  if (inPlaceTo > inPlaceFrom) {
    TEditPiece* piece = tree_.FindPiece(start + inPlaceFrom);
    KOV_ASSERT(piece && piece->Source == base_ && piece->Length == inPlaceTo - inPlaceFrom);
    piece->SourceOffset = start + inPlaceFrom;
  }
  if (blockTo > blockFrom) {
    TEditPiece* parent = nullptr;
    TEditPiece* piece = tree_.FindPiece(start + blockFrom, nullptr, &parent);
    KOV_ASSERT(piece && piece->Source == base_ && piece->Length == blockTo - blockFrom);
    piece = tree_.MakeInline(piece, parent);
    std::memcpy(piece->Data(), block, static_cast<size_t>(blockTo - blockFrom));
  }
  (void)source;
}

// The three passes of a save in place, over the document's `size` bytes.
// `wrote` turns true before the first byte goes to the base.
void TEditStream::WritePiecesInPlace(int64_t size, bool& wrote) {
  // Pass 1: base pieces that move towards the start, ascending.
  for (int64_t p = 0; p < size;) {
    TEditPiece* piece = tree_.FindPiece(p);
    KOV_ASSERT(piece != nullptr);
    if (piece->Source == base_ && piece->SourceOffset > p) {
      wrote = true;
      MoveBasePiece(p, piece->SourceOffset, piece->Length);
      // The bytes now lie in place; the piece says so, so that a failure
      // later on leaves the tree describing the base.
      piece = tree_.FindPiece(p);
      piece->SourceOffset = p;
    }
    p += piece->Length;
  }
  // Pass 2: base pieces that move towards the end, descending.
  for (int64_t p = size - 1; p >= 0;) {
    int64_t off = 0;
    TEditPiece* piece = tree_.FindPiece(p, &off);
    KOV_ASSERT(piece != nullptr);
    int64_t start = p - off;
    if (piece->Source == base_ && start > piece->SourceOffset) {
      wrote = true;
      MoveBasePiece(start, piece->SourceOffset, piece->Length);
      piece = tree_.FindPiece(start);
      piece->SourceOffset = start;
    }
    p = start - 1;
  }
  // Pass 3: bytes held in memory and zero-filled runs. Every base piece
  // is in place now, so a failure here leaves a tree that still describes
  // the document.
  const String caption = LoadStr(SSaving);
  for (int64_t p = 0; p < size;) {
    TEditPiece* piece = tree_.FindPiece(p);
    KOV_ASSERT(piece != nullptr);
    if (!IsBasePiece(piece)) {
      wrote = true;
      const bool zeros = TEditTree::IsZeroPiece(piece);
      for (int64_t done = 0; done < piece->Length;) {
        int64_t n = std::min(kSaveBlock, piece->Length - done);
        WriteBase(p + done, zeros ? kZeroBlock : piece->Data() + done, n);
        done += n;
        UpdateProgress(caption, L"", saveProgress_ + done, false);
      }
      saveProgress_ += piece->Length;
    }
    p += piece->Length;
  }
}

void TEditStream::SaveInPlace() {
  if (!modified_) return;
  if (saveBroken_) throw EStreamError(LoadStr(SSaveRefused));
  if (!base_) throw EStreamError(LoadStr(SNoWriteAccess));
  auto* lb = dynamic_cast<TLockableStream*>(base_);

  // Guards, undone in reverse: the lock goes first, then a change signalled
  // by our own writes is dropped, then OnChange comes back.
  TDetachOnChange detach(lb);
  struct TAcceptOwnWrites {
    TLockableStream* s;
    bool active = false;
    ~TAcceptOwnWrites() {
      if (s && active) s->AcceptCurrentState();
    }
  } accept{lb};
  std::optional<TStreamLock> lock;
  if (lb) {
    lock.emplace(lb, true, loInternal);
    lock->RequireGranted();
  }

  if (!(access_ & eaWrite)) throw EStreamError(LoadStr(SNoWriteAccess));
  const int64_t size = cachedSize_;
  const int64_t oldBaseSize = base_->GetSize();
  if (oldBaseSize != size && !(access_ & eaResize)) throw EStreamError(LoadStr(SStreamSizeFixed));
  // A source of fixed size (a disk, process memory) is refused before any
  // byte is written, not when it is finally cut to size.
  if (auto* ss = dynamic_cast<TSectionStream*>(base_); ss && !ss->Resizable && oldBaseSize != size)
    throw EStreamError(LoadStr(SStreamSizeFixed));

  int64_t total = 0;
  tree_.ForEach([&](TEditPiece* p, int64_t start) {
    if (p->Source != base_ || p->SourceOffset != start) total += p->Length;
    return true;
  });
  saveProgress_ = 0;
  TProgressRun progress(LoadStr(SSaving), L"", 0, total, true);
  // The only point where a cancel leaves the base untouched.
  if (UpdateProgress(LoadStr(SSaving), L"", 0, true) == prCancelled) return;

  bool grown = false;
  baseWritten_ = false;
  try {
    if (oldBaseSize < size) {
      base_->SetSize(size);
      grown = true;
    }
    WritePiecesInPlace(size, accept.active);
    if (base_->GetSize() > size) base_->SetSize(size);
    // The save reports success only with the bytes on the disk; a failure
    // here keeps the document modified like any write's.
    if (lb) lb->Flush();
  } catch (const Exception& e) {
    // Nothing written: the enlarged base is cut back, and the document with
    // its undo records is as before the save.
    String shrinkFailed;
    if (!baseWritten_ && grown) {
      try {
        base_->SetSize(oldBaseSize);
      } catch (...) {
        shrinkFailed = Format(LoadStr(SSaveGrewSource), {oldBaseSize, size, e.Message});
      }
    }
    if (!baseWritten_ && shrinkFailed.empty()) {
      // A cancel is silent; any other failure says that nothing was written.
      if (dynamic_cast<const EAbort*>(&e)) throw;
      throw EStreamError(Format(LoadStr(SSaveNothingWritten), {e.Message}));
    }
    // The base now differs from every state the undo records lead back to.
    baseRewritten_ = true;
    if (!baseWritten_) throw EStreamError(shrinkFailed);
    ++saveCount_;  // undo records naming base offsets are void
    String grewNote = grown ? L"\r\n" + Format(LoadStr(SSaveSourceEnlarged), {oldBaseSize, size}) : String();
    if (saveBroken_) throw EStreamError(Format(LoadStr(SSavePartlyWritten), {e.Message}) + grewNote);
    throw EStreamError(Format(LoadStr(SSaveChangesKept), {e.Message}) + grewNote);
  } catch (...) {
    // Not an error of the data source (out of memory and the like): the
    // tree cannot be trusted to describe the base any more.
    if (baseWritten_) {
      baseRewritten_ = true;
      ++saveCount_;
      saveBroken_ = true;
    } else if (grown) {
      try {
        base_->SetSize(oldBaseSize);
      } catch (...) {
        baseRewritten_ = true;
      }
    }
    throw;
  }

  tree_.Clear();
  ++editSerial_;
  if (size > 0) tree_.InsertPiece(0, size, base_, 0, false);
  modified_ = false;
  baseRewritten_ = false;
  ++saveCount_;
  Changed();
  lock.reset();
  ReleaseExtraBaseLock();
  // After the file is closed, so its final state is the one taken as known.
  if (lb) {
    lb->AcceptCurrentState();
    accept.active = false;
  }
}
