// Writing an edit stream's changes into its own base, without a temporary
// copy. Base pieces moving down are copied in ascending order, those moving
// up in descending order (their base ranges are ascending and disjoint, so
// no copy overwrites a source still needed), and in-memory pieces last.
#include <algorithm>
#include <optional>

#include "data/DataStrings.h"
#include "data/XmStreams.h"
#include "foundation/XmProgress.h"

namespace {

constexpr int64_t kSaveBlock = 131072;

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

void TEditStream::CopyBaseRange(int64_t from, int64_t to, int64_t length, bool allowCancel) {
  CopyStreamRange(base_, from, base_, to, length, [&](int64_t copied) {
    if (UpdateProgress(LoadStr(SSaving), L"", saveProgress_ + copied, allowCancel) == prCancelled && allowCancel)
      Abort();
  });
  saveProgress_ += length;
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
  bool written = false;
  int pass = 0;
  try {
    if (oldBaseSize < size) {
      base_->SetSize(size);
      grown = true;
    }
    // Pass 1: base pieces that move towards the start, ascending.
    pass = 1;
    for (int64_t p = 0; p < size;) {
      TEditPiece* piece = tree_.FindPiece(p);
      KOV_ASSERT(piece != nullptr);
      if (piece->Source == base_ && piece->SourceOffset > p) {
        written = true;
        accept.active = true;
        CopyBaseRange(piece->SourceOffset, p, piece->Length, false);
        // The bytes now lie in place; the piece says so, so that a failure
        // later on leaves the tree describing the base.
        piece->SourceOffset = p;
      }
      p += piece->Length;
    }
    // Pass 2: base pieces that move towards the end, descending.
    pass = 2;
    for (int64_t p = size - 1; p >= 0;) {
      int64_t off = 0;
      TEditPiece* piece = tree_.FindPiece(p, &off);
      KOV_ASSERT(piece != nullptr);
      int64_t start = p - off;
      if (piece->Source == base_ && start > piece->SourceOffset) {
        written = true;
        accept.active = true;
        CopyBaseRange(piece->SourceOffset, start, piece->Length, false);
        piece->SourceOffset = start;
      }
      p = start - 1;
    }
    // Pass 3: bytes held in memory. Every base piece is in place now, so a
    // failure here leaves a tree that still describes the document.
    pass = 3;
    for (int64_t p = 0; p < size;) {
      TEditPiece* piece = tree_.FindPiece(p);
      KOV_ASSERT(piece != nullptr);
      if (!piece->Source) {
        written = true;
        accept.active = true;
        for (int64_t done = 0; done < piece->Length;) {
          int64_t n = std::min(kSaveBlock, piece->Length - done);
          base_->SetPosition(p + done);
          base_->WriteBuffer(piece->Data() + done, n);
          done += n;
          UpdateProgress(LoadStr(SSaving), L"", saveProgress_ + done, false);
        }
        saveProgress_ += piece->Length;
      }
      p += piece->Length;
    }
    if (base_->GetSize() > size) base_->SetSize(size);
  } catch (const Exception& e) {
    if (written) ++saveCount_;  // undo records naming base offsets are void
    if (!written) {
      if (!grown || dynamic_cast<const EAbort*>(&e)) throw;
      try {
        base_->SetSize(oldBaseSize);
      } catch (...) {
        throw EStreamError(Format(LoadStr(SSaveGrewSource), {oldBaseSize, size, e.Message}));
      }
      throw;
    }
    String grewNote = grown ? L"\r\n" + Format(LoadStr(SSaveSourceEnlarged), {oldBaseSize, size}) : String();
    if (pass < 3) {
      saveBroken_ = true;
      throw EStreamError(Format(LoadStr(SSavePartlyWritten), {e.Message}) + grewNote);
    }
    throw EStreamError(Format(LoadStr(SSaveInsertsKept), {e.Message}) + grewNote);
  } catch (...) {
    if (written) {
      ++saveCount_;
      if (pass < 3) saveBroken_ = true;
    }
    throw;
  }

  tree_.Clear();
  if (size > 0) tree_.InsertPiece(0, size, base_, 0, false);
  modified_ = false;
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
