/*
 * Presents a base stream as an editable document made of a tree of pieces, which show source
 * bytes, zeros that take no memory, or bytes held inline. Reads walk the pieces or use a section
 * copied by CacheSection; edits cut pieces at the ends of a range, then fill, add, take or swap
 * them, without writing to the base. Calls work from cachedPosition_, and cachedSize_ must stay
 * equal to the length of the tree. Document locks pass to the base, where write access can be held
 * by an extra lock while modified_ is set. Listeners hear of size changes, and editSerial_ grows
 * with edits.
 */
#include <algorithm>
#include <cstring>
#include <utility>

#include "data/DataStrings.h"
#include "data/XmStreams.h"
#include "foundation/XmProgress.h"
#include "rtl/RtlStrings.h"

namespace {

// Gives null for a null stream as well as for one that cannot report sections, so callers need
// just the one test.
TSectionStream* AsSectionStream(TStream* s) { return dynamic_cast<TSectionStream*>(s); }

}  // namespace

// A null base gives an empty document. The destructor does not run when a constructor throws,
// which is why base_ takes the pointer over last.
TEditStream::TEditStream(std::unique_ptr<TStream> base, TEditAccess access)
    : TLockableStream((access & eaResize) != 0), access_(access) {
  // Until the last line the parameter owns the base: every failure frees it.
  if (!(access & eaRead)) throw EStreamError(LoadStr(SReadAccessRequired));
  if (base) ShowBase(base.get());
  base_ = base.release();
}

// The raw pointer is wrapped before anything can throw, so the caller has given the base away even
// when construction fails.
TEditStream::TEditStream(TStream* base, TEditAccess access) : TEditStream(std::unique_ptr<TStream>(base), access) {}

// Makes the whole base one piece starting at its offset 0. A negative size counts as 0, and an
// empty base gets no piece. It does not set base_: ownership is settled by the callers.
void TEditStream::ShowBase(TStream* base) {
  const int64_t size = std::max<int64_t>(base->GetSize(), 0);
  if (size > 0) tree_.InsertPiece(0, size, base, 0, false);
  cachedSize_ = size;
}

// Moves the base from another document into this one, which must still be empty. The piece is
// built first: if that throws, the predecessor still owns its base. Afterwards the predecessor is
// empty and its unsaved edits are gone with its pieces.
void TEditStream::TakeOverBase(TEditStream& predecessor) {
  KOV_ASSERT(!base_ && cachedSize_ == 0);
  TStream* base = predecessor.base_;
  if (!base) return;
  ShowBase(base);
  base_ = predecessor.ReleaseBase();
}

// The order matters: the extra lock is given back while the base still exists, and the pieces go
// before the base they point into. Setting destroying_ first silences Notify and Changed, and a
// failing unlock is swallowed because a destructor must not throw.
TEditStream::~TEditStream() {
  destroying_ = true;
  try {
    ReleaseExtraBaseLock();
  } catch (...) {
  }
  lockInfo_.clear();
  cachePortions_.clear();
  cacheSections_.clear();
  listeners_.clear();
  tree_.Clear();
  delete base_;
}

// Hands the base to the caller, who must delete it. This document is left with size 0 and no base;
// inline edits are lost, since the tree is cleared too.
TStream* TEditStream::ReleaseBase() {
  ReleaseExtraBaseLock();
  // Nothing may read through the pieces once the base has another owner.
  cachePortions_.clear();
  cacheSections_.clear();
  cacheStart_ = cacheCount_ = 0;
  tree_.Clear();
  cachedSize_ = 0;
  ++editSerial_;
  TStream* base = base_;
  base_ = nullptr;
  return base;
}

// Gives back the second base lock taken in DoLock. The flag is cleared before unlocking, so a
// repeated call does nothing, even if Unlock throws.
void TEditStream::ReleaseExtraBaseLock() {
  if (!extraBaseLock_) return;
  extraBaseLock_ = false;
  if (auto* lb = dynamic_cast<TLockableStream*>(base_); lb && lb->LockCount() > 0) lb->Unlock();
}

// Because a copy is walked, a listener that another one removes during the same notice is still
// called once more. A listener that throws from a "before" notice stops the edit, as AddPiece
// allows for.
void TEditStream::Notify(bool before, TEditStreamChangeKind kind, int64_t position, int64_t count) {
  if (destroying_) return;
  // A copy, so a listener may remove itself.
  auto copy = listeners_;
  for (auto& l : copy) l.Event(this, before, kind, position, count);
}

// The token returned is the key for RemoveChangeListener. Tokens count upwards, so removing a
// listener does not free its number for a later one.
TEditStream::TListenerToken TEditStream::AddChangeListener(TEditStreamChangeEvent listener) {
  listeners_.push_back({nextToken_, std::move(listener)});
  return nextToken_++;
}

void TEditStream::RemoveChangeListener(TListenerToken token) {
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
    if (it->Token == token) {
      // A reverse iterator's base() points one element past the one it denotes, hence the step
      // forward before converting it for erase.
      listeners_.erase(std::next(it).base());
      return;
    }
  }
}

void TEditStream::Changed() {
  if (destroying_) return;
  TLockableStream::Changed();
}

// ---------------------------------------------------------------------------
// Locking

void TEditStream::DoLock(int64_t start, int64_t count, bool forWrite, TLockOptions options,
                         const TErrorMessageHandler& handler) {
  // A count below 1 means the whole document, so the cache can serve such a read lock just when it
  // covers everything.
  if (count < 1) {
    start = 0;
    count = cachedSize_;
  }
  // A read lock inside the cached section needs nothing from the base. The entry's first flag
  // records this, so that DoUnlock leaves the base alone. For example, with 100 to 199 cached, a
  // lock on 150 for 50 bytes fits, but one for 51 does not.
  if (!forWrite && cacheCount_ > 0 && start >= cacheStart_ && start + count <= cacheStart_ + cacheCount_) {
    lockInfo_.push_back({true, false});
    return;
  }
  auto* lb = dynamic_cast<TLockableStream*>(base_);
  if (!lb) {
    lockInfo_.push_back({false, false});
    return;
  }
  // The base is locked whole whatever range was asked for, because pieces may show its bytes in
  // any order and at any place.
  if (lb->Lock(0, -1, forWrite, options | loNoReadFallback, handler) != lrGranted) {
    lb->Unlock();
    Abort();  // the base has reported already
  }
  // Holds when this is the base's one lock and it is a write lock. The second lock then taken
  // outlives the matching DoUnlock, which gives back just the first.
  if (forWrite && lb->LockCount() == 1 && lb->LockState() == lsWrite) {
    // Keeps the base open for writing while the document has changes.
    lb->Lock(0, -1, true, options, handler);
    extraBaseLock_ = true;
    lockInfo_.push_back({false, true});
    // Once the document can change, a copy of its bytes could go stale. CacheSection also declines
    // to build a new one while the base is locked for writing.
    CacheSection(0, 0);
  } else {
    lockInfo_.push_back({false, false});
  }
}

// Entries are popped in the reverse order of DoLock, so locks must be nested: each entry tells
// whether its lock reached the base at all.
void TEditStream::DoUnlock() {
  KOV_ASSERT(!lockInfo_.empty());
  TESDoLockInfo info = lockInfo_.back();
  lockInfo_.pop_back();
  if (info.FromCache) return;
  auto* lb = dynamic_cast<TLockableStream*>(base_);
  if (!lb) return;
  lb->Unlock();
  // Nothing left to save (undo emptied the changes, or the lock changed
  // nothing): the base need not stay open for writing.
  if (extraBaseLock_ && !modified_) ReleaseExtraBaseLock();
}

// ---------------------------------------------------------------------------
// Reading

int64_t TEditStream::DoSeek(int64_t offset, TSeekOrigin origin) {
  // Positions outside the document are clamped, not refused: at 90 in a document of 100 bytes, a
  // move by +20 ends at 100, and one by -200 ends at 0.
  int64_t p = origin == soBeginning ? offset : origin == soCurrent ? cachedPosition_ + offset : cachedSize_ + offset;
  cachedPosition_ = std::clamp<int64_t>(p, 0, cachedSize_);
  return cachedPosition_;
}

int64_t TEditStream::Seek(int64_t offset, TSeekOrigin origin) { return DoSeek(offset, origin); }

// Fills the buffer from the tree, bypassing the cache. The caller must hold a lock and keep the
// range inside the document, since a missing piece is an assertion. Bytes that cannot be read are
// reported through AddSection in document positions.
void TEditStream::ReadFromPieces(uint8_t* buffer, int64_t position, int64_t count) {
  while (count > 0) {
    int64_t off = 0;
    TEditPiece* piece = tree_.FindPiece(position, &off);
    KOV_ASSERT(piece != nullptr);
    int64_t n = std::min(piece->Length - off, count);
    if (TEditTree::IsZeroPiece(piece)) {
      std::memset(buffer, 0, static_cast<size_t>(n));
    } else if (piece->Source) {
      TStream* src = piece->Source;
      int64_t basePos = piece->SourceOffset + off;
      // Pieces that continue each other in the same source are read at once:
      // an undo puts base bytes back as pieces of their own, and a read per
      // piece is a system call per piece.
      for (TEditPiece* next = nullptr; n < count; n += std::min(next->Length, count - n)) {
        next = tree_.FindPiece(position + n);
        if (!next || next->Source != src || next->SourceOffset != basePos + n) break;
      }
      src->SetPosition(basePos);
      int32_t got = src->Read(buffer, static_cast<int32_t>(n));
      if (got < 0) got = 0;
      if (auto* ss = AsSectionStream(src)) {
        // The source reports in its own offsets. With document position 500 showing source offset
        // 200, a section at 210 becomes one at 510.
        for (const TSection& s : ss->UnAccessibleSections()) AddSection(s.Start - basePos + position, s.Length);
      }
      // A base that ended early (cut short from outside) leaves the rest
      // unreadable rather than failing the whole read.
      if (got < n) AddSection(position + got, n - got);
    } else {
      std::memcpy(buffer, piece->Data() + off, static_cast<size_t>(n));
    }
    buffer += n;
    position += n;
    count -= n;
  }
}

// Copies what the cached portions hold of the range and reports the cached sections again, as a
// direct read would. Buffer bytes inside those sections are left untouched.
void TEditStream::ReadFromCache(uint8_t* buffer, int64_t position, int64_t count) {
  int64_t end = position + count;
  for (const TSection& s : cacheSections_) {
    int64_t a = std::max(position, s.Start), b = std::min(end, s.Start + s.Length);
    if (a < b) AddSection(a, b - a);
  }
  for (const TCachePortion& c : cachePortions_) {
    int64_t cEnd = c.Offset + static_cast<int64_t>(c.Data.size());
    int64_t a = std::max(position, c.Offset), b = std::min(end, cEnd);
    if (a < b) std::memcpy(buffer + (a - position), c.Data.data() + (a - c.Offset), static_cast<size_t>(b - a));
  }
}

// Offers a direct view of bytes without copying, as long as one piece allows from the start of the
// range, or from its end with fromEnd. The view may be shorter than asked; an empty one means the
// caller has to read instead, as for zeros, which have no memory to point to.
TSectionStream::TByteView TEditStream::ViewBytes(int64_t start, int64_t end, bool fromEnd) {
  end = std::min(end, cachedSize_);
  if (start < 0 || start >= end) return {};
  // Reads take the cached section from its copy, which may differ from
  // what the pieces show now: the view stops at it.
  if (cacheCount_ > 0 && !cachePortions_.empty()) {
    const int64_t cacheEnd = cacheStart_ + cacheCount_;
    if (start < cacheEnd && cacheStart_ < end) {
      // With 100 to 199 cached and 50 to 299 asked for, a forward view is cut to end before 100
      // and a backward one to start at 200. If the wanted edge itself lies in the cache, there is
      // no view.
      if (fromEnd ? end <= cacheEnd : start >= cacheStart_) return {};
      if (fromEnd)
        start = cacheEnd;
      else
        end = cacheStart_;
    }
  }
  const int64_t at = fromEnd ? end - 1 : start;
  int64_t off = 0;
  TEditPiece* piece = tree_.FindPiece(at, &off);
  if (!piece || TEditTree::IsZeroPiece(piece)) return {};
  const int64_t pieceStart = at - off;
  const int64_t a = std::max(start, pieceStart), b = std::min(end, pieceStart + piece->Length);
  if (!piece->Source) return {piece->Data() + (a - pieceStart), b - a};
  // What to add to a document position to get a source offset; it may be negative. A piece at 200
  // showing source offset 50 gives -150, so position 210 maps to 60.
  const int64_t sourceStart = piece->SourceOffset - pieceStart;
  return ViewStreamBytes(piece->Source, sourceStart + a, sourceStart + b, fromEnd);
}

// Reads up to the end of the document and moves the position by what was covered, unreadable bytes
// included. A range wholly in the cache needs no lock; otherwise one is required and the range is
// split around the cache.
int32_t TEditStream::DoRead(void* buffer, int32_t count) {
  int64_t pos = cachedPosition_;
  if (pos < 0 || count <= 0 || pos >= cachedSize_) return 0;
  int64_t n = std::min<int64_t>(count, cachedSize_ - pos);
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t ovA = 0, ovB = 0;
  if (!cachePortions_.empty() && cacheCount_ > 0) {
    ovA = std::max(pos, cacheStart_);
    ovB = std::min(pos + n, cacheStart_ + cacheCount_);
  }
  if (ovA < ovB && ovA == pos && ovB == pos + n) {
    ReadFromCache(out, pos, n);
  } else {
    TStreamLock lock(this, false, loInternal);
    lock.RequireGranted();
    // Reading 50 bytes at 80 with 100 to 119 cached takes 20 bytes from the pieces, 20 from the
    // cache and 10 from the pieces at 120. Either outer part may be empty, which ReadFromPieces
    // accepts.
    if (ovA < ovB) {
      ReadFromPieces(out, pos, ovA - pos);
      ReadFromCache(out + (ovA - pos), ovA, ovB - ovA);
      ReadFromPieces(out + (ovB - pos), ovB, pos + n - ovB);
    } else {
      ReadFromPieces(out, pos, n);
    }
  }
  cachedPosition_ = pos + n;
  return static_cast<int32_t>(n);
}

// Copies a range so that reads and read locks inside it can do without the base. A count of 0
// drops the copy. Ranges outside the document, a base that takes no locks and a refused lock are
// passed over silently, leaving any older copy in place.
void TEditStream::CacheSection(int64_t start, int64_t count) {
  if (count == 0) {
    cachePortions_.clear();
    cacheSections_.clear();
    cacheStart_ = cacheCount_ = 0;
    return;
  }
  auto* lb = dynamic_cast<TLockableStream*>(base_);
  if (!lb || lb->LockState() == lsWrite) return;
  if (start < 0 || count < 0 || start + count > cachedSize_) return;
  if (start == cacheStart_ && count == cacheCount_) return;
  TStreamLock lock(this, false, loInternal);
  if (!lock.Granted()) return;
  int64_t saved = cachedPosition_;
  // The old copy has to go before reading, or ReadBuffer would be served from it instead of from
  // the pieces.
  CacheSection(0, 0);
  try {
    cachedPosition_ = start;
    DetermineUnAccessibleSections(true, false, count);
    std::vector<TSection> secs = sections_;
    std::vector<TSection> found;
    std::vector<TCachePortion> portions;
    int64_t p = start;
    auto readRun = [&](int64_t a, int64_t b) {
      while (a < b) {
        // Read takes a 32-bit count, so long runs are fetched in portions of at most 1 GiB.
        int64_t n = std::min<int64_t>(b - a, 1 << 30);
        TCachePortion portion;
        portion.Offset = a;
        portion.Data.resize(static_cast<size_t>(n));
        cachedPosition_ = a;
        ReadBuffer(portion.Data.data(), n);
        if (sections_.empty()) {
          portions.push_back(std::move(portion));
        } else {
          // The read met bytes the determination did not know of (a sector
          // that fails, memory that cannot be read): they are cached as
          // sections, not as data.
          int64_t q = a;
          // Keeps the readable stretches around the sections just met. A portion of 300 bytes at
          // 1000 with a section of 20 at 1100 leaves data for 1000 to 1099 and for 1120 to 1299.
          auto keep = [&](int64_t from, int64_t to) {
            if (from < to)
              portions.push_back({std::vector<uint8_t>(portion.Data.begin() + (from - a), portion.Data.begin() + (to - a)),
                                  from});
          };
          for (const TSection& s : sections_) {
            keep(q, s.Start);
            found.push_back(s);
            q = s.Start + s.Length;
          }
          keep(q, a + n);
        }
        a += n;
      }
    };
    for (const TSection& s : secs) {
      readRun(p, s.Start);
      p = s.Start + s.Length;
    }
    readRun(p, start + count);
    secs.insert(secs.end(), found.begin(), found.end());
    std::sort(secs.begin(), secs.end(), [](const TSection& x, const TSection& y) { return x.Start < y.Start; });
    cacheSections_ = std::move(secs);
    cachePortions_ = std::move(portions);
    // The range is set last: while cacheCount_ is 0, neither DoRead nor DoLock takes the cache
    // into account.
    cacheStart_ = start;
    cacheCount_ = count;
  } catch (...) {
    cachedPosition_ = saved;
    CacheSection(0, 0);
    throw;
  }
  cachedPosition_ = saved;
}

// ---------------------------------------------------------------------------
// Unaccessible sections

void TEditStream::DetermineUnAccessibleSections(bool needRead, bool needWrite, int64_t count) {
  CheckSectionRange(cachedPosition_, count);
  sections_.clear();
  TStreamLock lock(this, needWrite, loInternal);
  count = std::min(count, cachedSize_ - cachedPosition_);
  if (count <= 0) return;
  int64_t p = cachedPosition_, end = p + count;
  // Without the lock nothing in the range can be reached, so all of it becomes one section.
  if (!lock.Granted()) {
    AddSection(p, count);
    cachedPosition_ = end;
    return;
  }
  std::vector<TSection> found;
  while (p < end) {
    int64_t off = 0;
    TEditPiece* piece = tree_.FindPiece(p, &off);
    if (!piece) break;
    int64_t n = std::min(piece->Length - off, end - p);
    if (piece->Source) {
      if (auto* ss = AsSectionStream(piece->Source)) {
        int64_t basePos = piece->SourceOffset + off;
        ss->SetPosition(basePos);
        ss->DetermineUnAccessibleSections(needRead, needWrite, n);
        for (const TSection& s : ss->UnAccessibleSections()) found.push_back({s.Start - basePos + p, s.Length});
      }
    }
    p += n;
  }
  for (const TSection& s : found) AddSection(s.Start, s.Length);
  cachedPosition_ = end;
}

int64_t TEditStream::SkipUnAccessibleForward(bool needRead, bool needWrite) {
  return SkipUnderLock(needWrite, true, [&](int64_t pos) { return SkipPiecesForward(pos, needRead, needWrite); });
}

// Counts the bytes to skip from pos and leaves the position on the first accessible byte, or at
// the end. A section stream answers for its own piece: when it skips less than the rest of the
// piece, an accessible byte was found. For other pieces the document's own access rights decide,
// for the whole piece at once.
int64_t TEditStream::SkipPiecesForward(int64_t pos, bool needRead, bool needWrite) {
  int64_t result = 0;
  bool lacking = (needRead && !(access_ & eaRead)) || (needWrite && !(access_ & eaWrite));
  while (pos < cachedSize_) {
    int64_t off = 0;
    TEditPiece* piece = tree_.FindPiece(pos, &off);
    if (!piece) break;
    int64_t r = piece->Length - off;
    int64_t n;
    bool stop;
    auto* ss = piece->Source ? AsSectionStream(piece->Source) : nullptr;
    if (ss) {
      ss->SetPosition(piece->SourceOffset + off);
      int64_t s = ss->SkipUnAccessibleForward(needRead, needWrite);
      n = std::min(s, r);
      stop = s < r;
    } else if (lacking) {
      n = r;
      stop = false;
    } else {
      n = 0;
      stop = true;
    }
    pos += n;
    result += n;
    if (stop) break;
  }
  cachedPosition_ = pos;
  return result;
}

int64_t TEditStream::SkipUnAccessibleBackward(bool needRead, bool needWrite) {
  return SkipUnderLock(needWrite, false, [&](int64_t pos) { return SkipPiecesBackward(pos, needRead, needWrite); });
}

// The mirror of SkipPiecesForward: it looks at the byte before pos and leaves the position just
// behind the nearest accessible byte, or at 0.
int64_t TEditStream::SkipPiecesBackward(int64_t pos, bool needRead, bool needWrite) {
  int64_t result = 0;
  bool lacking = (needRead && !(access_ & eaRead)) || (needWrite && !(access_ & eaWrite));
  int64_t p = pos - 1;
  while (p >= 0) {
    int64_t off = 0;
    TEditPiece* piece = tree_.FindPiece(p, &off);
    if (!piece) break;
    // The bytes of this piece up to and including p: off = 9 leaves 10. The source is placed one
    // past that byte, as it skips backwards from there.
    int64_t r = off + 1;
    int64_t n;
    bool stop;
    auto* ss = piece->Source ? AsSectionStream(piece->Source) : nullptr;
    if (ss) {
      ss->SetPosition(piece->SourceOffset + off + 1);
      int64_t s = ss->SkipUnAccessibleBackward(needRead, needWrite);
      n = std::min(s, r);
      stop = s < r;
    } else if (lacking) {
      n = r;
      stop = false;
    } else {
      n = 0;
      stop = true;
    }
    p -= n;
    result += n;
    if (stop) break;
  }
  cachedPosition_ = p + 1;
  return result;
}

// ---------------------------------------------------------------------------
// Editing

int32_t TEditStream::DoWrite(const void* buffer, int32_t count) {
  if (!(access_ & eaWrite)) throw EStreamError(LoadStr(SNoWriteAccess));
  int64_t pos = cachedPosition_;
  if (pos < 0 || count <= 0) return 0;
  // With 100 bytes in the document, writing 20 at 90 grows it by 20 - (100 - 90) = 10; a write
  // that ends inside the document gives 0.
  int64_t growth = std::max<int64_t>(0, count - (cachedSize_ - pos));
  if (growth > 0 && !(access_ & eaResize)) throw EStreamError(LoadStr(SStreamSizeFixed));
  TStreamLock lock(this, true, loInternal);
  lock.RequireGranted();
  ++editSerial_;
  if (growth > 0) {
    Notify(true, ckAppend, cachedSize_, growth);
    tree_.InsertPiece(cachedSize_, growth, nullptr, 0, false);
    cachedSize_ += growth;
  }
  DetermineUnAccessibleSections(true, true, count);
  cachedPosition_ = pos;
  // A copy, since sections_ is shared state that later calls refill.
  const std::vector<TSection> secs = sections_;
  tree_.SplitAt(pos, true);
  tree_.SplitAt(pos + count, true);
  const auto* src = static_cast<const uint8_t*>(buffer);
  int64_t p = pos, remaining = count;
  size_t si = 0;
  bool skipped = false;
  bool complete = true;
  while (remaining > 0) {
    while (si < secs.size() && secs[si].Start + secs[si].Length <= p) ++si;
    // The source pointer moves along with the position, so the data behind a section still lands
    // in its place. Writing 100 bytes at 0 with a section at 40 to 49 stores 0 to 39 and 50 to 99.
    if (si < secs.size() && secs[si].Start <= p) {
      int64_t len = std::min(secs[si].Start + secs[si].Length - p, remaining);
      p += len;
      src += len;
      remaining -= len;
      ++si;
      skipped = true;
      continue;
    }
    if (skipped) {
      tree_.SplitAt(p, false);
      skipped = false;
    }
    int64_t limit = remaining;
    if (si < secs.size() && secs[si].Start < p + remaining) {
      // Cutting where the next section begins keeps MakeInline from swallowing bytes that are not
      // going to be written.
      tree_.SplitAt(secs[si].Start, false);
      limit = secs[si].Start - p;
    }
    int64_t off = 0;
    TEditPiece* parent = nullptr;
    TEditPiece* piece = tree_.FindPiece(p, &off, &parent);
    if (!piece) {
      complete = false;
      break;
    }
    // A base piece here was cut at the range's ends and at every section, so
    // all of its (zeroed) bytes are written below.
    KOV_ASSERT(!piece->Source || (off == 0 && piece->Length <= limit));
    piece = tree_.MakeInline(piece, parent);
    int64_t n = std::min(piece->Length - off, limit);
    std::memcpy(piece->Data() + off, src, static_cast<size_t>(n));
    p += n;
    src += n;
    remaining -= n;
  }
  cachedPosition_ = p;
  if (!complete) return static_cast<int32_t>(p - pos);
  modified_ = true;
  Changed();
  if (growth > 0) Notify(false, ckAppend, cachedSize_ - growth, growth);
  return static_cast<int32_t>(p - pos);
}

// Makes room with an inline piece and then lets Write fill it, which needs no growth any more. The
// "after" notice for the insertion therefore comes before the data is in place.
int32_t TEditStream::Insert(const void* buffer, int32_t count) {
  if (!(access_ & eaResize)) throw EStreamError(LoadStr(SStreamSizeFixed));
  // Checked first, so no zero bytes are left behind by a refused write.
  if (!(access_ & eaWrite)) throw EStreamError(LoadStr(SNoWriteAccess));
  if (count <= 0) return 0;
  TStreamLock lock(this, true, loInternal);
  lock.RequireGranted();
  int64_t p = cachedPosition_;
  AddPiece(p, count, nullptr, 0);
  Notify(false, ckInsert, p, count);
  cachedPosition_ = p;
  return Write(buffer, count);
}

// Inserts one piece and announces it beforehand. The cut and the allocation come before the
// notice, so when either fails listeners have heard nothing; when a listener throws, the unused
// piece is freed. The caller sends Changed and the "after" notice.
void TEditStream::AddPiece(int64_t position, int64_t count, TStream* source, int64_t sourceOffset) {
  tree_.SplitAt(position, false);
  TEditPiece* piece = TEditTree::NewPiece(count, source, sourceOffset);
  try {
    Notify(true, ckInsert, position, count);
  } catch (...) {
    TEditTree::FreePiece(piece);
    throw;
  }
  ++editSerial_;
  tree_.InsertNode(position, piece, true);
  cachedSize_ += count;
}

void TEditStream::InsertBuffer(const void* buffer, int32_t count) {
  if (count == 0) return;
  if (Insert(buffer, count) < count) throw EWriteError(LoadStr(SWriteError));
}

// Takes a range out piece by piece, either into the run, which then owns the pieces, or freeing
// them. Each removal moves the next piece up to the same position. Deleting 5 to 14 from two
// pieces of 10 cuts at 5 and 15 and takes 5 bytes twice at position 5.
void TEditStream::DeleteRange(int64_t position, int64_t count, TPieceRun* taken) {
  tree_.SplitAt(position, false);
  tree_.SplitAt(position + count, false);
  while (count > 0) {
    TEditPiece* piece = tree_.TakePiece(position);
    KOV_ASSERT(piece && piece->Length <= count);
    const int64_t len = piece->Length;
    if (taken)
      taken->Append(piece);
    else
      TEditTree::FreePiece(piece);
    count -= len;
    cachedSize_ -= len;
  }
}

void TEditStream::Delete(int64_t count) { Remove(count, nullptr); }

// Deletes from the position on, at most to the end of the document. With a run given, the pieces
// survive in it, and PutPieces can insert them again.
void TEditStream::Remove(int64_t count, TPieceRun* taken) {
  if (!(access_ & eaResize) && !destroying_) throw EStreamError(LoadStr(SStreamSizeFixed));
  int64_t pos = cachedPosition_;
  count = std::min(count, cachedSize_ - pos);
  if (count <= 0) return;
  TStreamLock lock(this, true, loInternal);
  lock.RequireGranted();
  // Cut first: a cut that fails has changed nothing.
  tree_.SplitAt(pos, false);
  tree_.SplitAt(pos + count, false);
  Notify(true, ckDelete, pos, count);
  ++editSerial_;
  DeleteRange(pos, count, taken);
  cachedPosition_ = std::min(pos, cachedSize_);
  if (!destroying_) {
    modified_ = true;
    Changed();
    Notify(false, ckDelete, pos, count);
  }
}

// Shrinking deletes from the end and growing appends zeros; both are announced with the range
// affected. A position behind the new end is pulled back to it.
void TEditStream::DoSetSize(int64_t newSize) {
  if (!(access_ & eaResize)) throw EStreamError(LoadStr(SStreamSizeFixed));
  if (newSize < 0) throw EStreamError(LoadStr(SStreamResizeFailed));
  int64_t old = cachedSize_;
  if (newSize == old) return;
  TEditStreamChangeKind kind = newSize < old ? ckDelete : ckAppend;
  int64_t position = newSize < old ? newSize : old;
  int64_t count = newSize < old ? old - newSize : newSize - old;
  ++editSerial_;
  Notify(true, kind, position, count);
  if (kind == ckDelete) {
    DeleteRange(newSize, count);
  } else {
    // Zeros that take no memory, however large the growth.
    tree_.InsertPiece(old, count, TEditTree::ZeroSource(), 0, false);
    cachedSize_ += count;
  }
  cachedPosition_ = std::min(cachedPosition_, cachedSize_);
  modified_ = true;
  Changed();
  Notify(false, kind, position, count);
}

// Puts a run of zeros at the position, either inserted or in place of what is there. Listeners are
// told just of the growth, as replaced bytes do not move anything.
void TEditStream::ReserveBytes(bool insert, int64_t count) {
  if (!(access_ & eaWrite)) throw EStreamError(LoadStr(SNoWriteAccess));
  int64_t pos = cachedPosition_;
  if (count <= 0 || pos < 0) return;
  // Replacing 30 bytes at 90 of 100 gives a growth of 20 and 10 existing bytes. Deleting those
  // leaves 90, and adding all 30 gives 120.
  int64_t growth = insert ? count : std::max<int64_t>(0, count - (cachedSize_ - pos));
  if (growth > 0 && !(access_ & eaResize)) throw EStreamError(LoadStr(SStreamSizeFixed));
  TStreamLock lock(this, true, loInternal);
  lock.RequireGranted();
  int64_t existing = count - growth;
  if (!insert && existing > 0) {
    DetermineUnAccessibleSections(true, true, existing);
    cachedPosition_ = pos;
    // One inaccessible byte among those to be replaced makes the call return with the content
    // unchanged and without an error.
    if (!sections_.empty()) return;
  }
  TEditStreamChangeKind kind = insert ? ckInsert : ckAppend;
  int64_t notePos = insert ? pos : cachedSize_;
  ++editSerial_;
  if (growth > 0) Notify(true, kind, notePos, growth);
  tree_.SplitAt(pos, false);
  if (!insert && existing > 0) DeleteRange(pos, existing);
  // Zero-filled until written, and free of memory until then.
  tree_.InsertPiece(pos, count, TEditTree::ZeroSource(), 0, true);
  cachedSize_ += count;
  cachedPosition_ = pos;
  modified_ = true;
  Changed();
  if (growth > 0) Notify(false, kind, insert ? pos : cachedSize_ - growth, growth);
}

// Inserts a piece showing base bytes from baseOffset on, without copying them. Like InsertZeros,
// it leaves the position and modified_ as they were.
void TEditStream::InsertFromBase(int64_t baseOffset, int64_t count) {
  if (count <= 0) return;
  int64_t pos = cachedPosition_;
  AddPiece(pos, count, base_, baseOffset);
  Changed();
  Notify(false, ckInsert, pos, count);
}

void TEditStream::InsertZeros(int64_t count) {
  if (count <= 0) return;
  int64_t pos = cachedPosition_;
  AddPiece(pos, count, TEditTree::ZeroSource(), 0);
  Changed();
  Notify(false, ckInsert, pos, count);
}

// Makes the range show the given source without changing the size. The new pieces are complete
// before SwapPieces runs, so a failed allocation leaves the content as it was. The old pieces go
// to the caller through replaced, or are freed.
void TEditStream::Relink(TStream* source, int64_t sourceOffset, int64_t count, TPieceRun* replaced) {
  const int64_t pos = cachedPosition_;
  const int64_t end = std::min(pos + count, cachedSize_);
  if (end <= pos) return;
  const bool zeros = source == TEditTree::ZeroSource();
  tree_.SplitAt(pos, false);
  tree_.SplitAt(end, false);
  // The pieces that go in, made before anything changes: base bytes already
  // in place stay where they point (zeros replace whatever lies there), the
  // rest is relinked, and pieces that continue each other become one.
  TPieceRun fresh;
  try {
    for (int64_t p = pos; p < end;) {
      TEditPiece* piece = tree_.FindPiece(p);
      KOV_ASSERT(piece != nullptr);
      const bool inPlace = zeros ? TEditTree::IsZeroPiece(piece) : IsBasePiece(piece);
      TStream* src = inPlace ? piece->Source : source;
      // For a base piece at offset 100, an inline one and a base piece at 120, 10 bytes each,
      // relinked from 100, the middle gets offset 110. Each continues the one before, so they
      // merge into a single piece of 30.
      const int64_t off = inPlace ? piece->SourceOffset : sourceOffset + (p - pos);
      TEditPiece* last = fresh.Last;
      if (last && last->Source == src && (zeros || last->SourceOffset + last->Length == off)) {
        last->Length += piece->Length;
        fresh.Length += piece->Length;
      } else {
        fresh.Append(TEditTree::NewPiece(piece->Length, src, off));
      }
      p += piece->Length;
    }
  } catch (...) {
    fresh.Free();
    throw;
  }
  ++editSerial_;
  SwapPieces(pos, fresh);
  if (replaced)
    *replaced = std::exchange(fresh, {});
  else
    fresh.Free();
  Changed();
}

void TEditStream::ReplaceWithBase(int64_t baseOffset, int64_t count) { Relink(base_, baseOffset, count, nullptr); }

// Trades the pieces at the position for those of the run, which holds the old ones afterwards. The
// tree must already be cut at both ends of the range; as the lengths are equal, cachedSize_ stays
// right.
void TEditStream::SwapPieces(int64_t position, TPieceRun& run) {
  TPieceRun old;
  for (int64_t left = run.Length; left > 0;) {
    TEditPiece* piece = tree_.TakePiece(position);
    KOV_ASSERT(piece && piece->Length <= left);
    left -= piece->Length;
    old.Append(piece);
  }
  for (int64_t at = position; TEditPiece* piece = run.TakeFirst();) {
    const int64_t length = piece->Length;
    tree_.InsertNode(at, piece, true);
    at += length;
  }
  run = old;
}

// Puts kept pieces back at the position. Inserting empties the run, while replacing leaves the
// former pieces in it, so a second call with the same run reverses the first. The position and
// modified_ are kept.
void TEditStream::PutPieces(TPieceRun& run, bool insert) {
  const int64_t pos = cachedPosition_, count = run.Length;
  if (count <= 0) return;
  if (insert) {
    tree_.SplitAt(pos, false);
    Notify(true, ckInsert, pos, count);
    ++editSerial_;
    for (int64_t at = pos; TEditPiece* piece = run.TakeFirst();) {
      const int64_t length = piece->Length;
      tree_.InsertNode(at, piece, true);
      at += length;
    }
    cachedSize_ += count;
    Changed();
    Notify(false, ckInsert, pos, count);
  } else {
    // What a run replaces was taken from the same place in the same state.
    KOV_ASSERT(pos + count <= cachedSize_);
    tree_.SplitAt(pos, false);
    tree_.SplitAt(pos + count, false);
    ++editSerial_;
    SwapPieces(pos, run);
    Changed();
  }
  cachedPosition_ = pos;
}

// Swaps the buffer with the document's bytes, so calling it again with the same buffer restores
// them. This works just where the whole range is inline; the first pass checks that, so false
// means nothing was changed.
bool TEditStream::ExchangeInlineBytes(uint8_t* buffer, int64_t count) {
  const int64_t pos = cachedPosition_, end = pos + count;
  if (count <= 0 || pos < 0 || end > cachedSize_) return false;
  for (int64_t p = pos; p < end;) {
    int64_t off = 0;
    const TEditPiece* piece = tree_.FindPiece(p, &off);
    if (!piece || piece->Source) return false;
    p += piece->Length - off;
  }
  if (!(access_ & eaWrite)) throw EStreamError(LoadStr(SNoWriteAccess));
  TStreamLock lock(this, true, loInternal);
  lock.RequireGranted();
  ++editSerial_;
  for (int64_t p = pos; p < end;) {
    int64_t off = 0;
    TEditPiece* piece = tree_.FindPiece(p, &off);
    const int64_t n = std::min(piece->Length - off, end - p);
    std::swap_ranges(piece->Data() + off, piece->Data() + off + n, buffer + (p - pos));
    p += n;
  }
  cachedPosition_ = end;
  modified_ = true;
  Changed();
  return true;
}

// Reports the pieces from the position on until count bytes are covered or the callback returns
// false. For a piece at 100 of 50 bytes from base offset 1000, asking for 10 bytes at 120 reports
// 100, 50 and 1000 with wholePieces, otherwise 120, 10 and 1020. For pieces not from the base, the
// clipped form gives the offset within the piece.
void TEditStream::EnumPieces(int64_t count, bool wholePieces, const TPieceCallback& callback) {
  int64_t p = cachedPosition_;
  int64_t end = p + count;
  int64_t off = 0;
  TEditPiece* piece = tree_.FindPiece(p, &off);
  if (!piece || count <= 0) return;
  int64_t start = p - off;
  while (piece && start < end) {
    const bool fromBase = IsBasePiece(piece);
    if (wholePieces) {
      if (!callback(start, piece->Length, fromBase, fromBase ? piece->SourceOffset : 0)) return;
    } else {
      int64_t a = std::max(start, p), b = std::min(start + piece->Length, end);
      int64_t so = fromBase ? piece->SourceOffset + (a - start) : a - start;
      if (!callback(a, b - a, fromBase, so)) return;
    }
    start += piece->Length;
    piece = tree_.FindPiece(start, &off);
  }
}
