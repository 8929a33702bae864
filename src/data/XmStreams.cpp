/*
 * Implements the lock discipline of streams whose resource is open only while locked, along with
 * the list of byte ranges that could not be accessed and a block copy. Read, Write, Seek and the
 * size calls each take a counted lock and then pass through to the Do methods of the concrete
 * stream. The outermost lock opens the resource and restores size and position from the cached
 * fields, and its Unlock closes it again. When the lock is refused, reads, writes and seeks still
 * advance using the cached values, and reads and writes record the range as a section instead of
 * failing.
 */
#include "data/XmStreams.h"

#include <algorithm>
#include <vector>

#include "data/DataStrings.h"
#include "data/XmMemoryStream.h"

// ---------------------------------------------------------------------------
// TSectionStream

void TSectionStream::SetSize(int64_t) { throw ESectionStreamError(LoadStr(SStreamSizeFixed)); }

// There is no upper bound here: the caller clips the count to the stream's size itself.
void TSectionStream::CheckSectionRange(int64_t position, int64_t count) {
  if (count < 0 || position < 0) throw ESectionStreamError(LoadStr(SSectionRangeError));
}

// A position equal to the size is accepted, so a skip may start at the very end.
void TSectionStream::CheckSkipPosition(int64_t position, int64_t size) {
  if (position < 0 || position > size) throw ESectionStreamError(LoadStr(SSectionRangeError));
}

// Only the last section is compared, so ranges must be reported in ascending order to merge: 0 for
// 512 bytes, then 512 for 512, gives one section of 1024.
void TSectionStream::AddSection(int64_t start, int64_t length) {
  if (length <= 0) return;
  // Adjoining reports of one run become one section.
  if (!sections_.empty() && sections_.back().Start + sections_.back().Length == start)
    sections_.back().Length += length;
  else
    sections_.push_back({start, length});
}

// The default treats all bytes as accessible, so after the check nothing is skipped and the
// position stays.
int64_t TSectionStream::SkipUnAccessibleForward(bool, bool) {
  CheckSkipPosition(GetPosition(), GetSize());
  return 0;
}

int64_t TSectionStream::SkipUnAccessibleBackward(bool, bool) {
  CheckSkipPosition(GetPosition(), GetSize());
  return 0;
}

TSectionStream::TByteView TSectionStream::ViewBytes(int64_t, int64_t, bool) { return {}; }

TSectionStream::TByteView ViewStreamBytes(TStream* stream, int64_t start, int64_t end, bool fromEnd) {
  // A section stream answers for itself, and an empty answer from it is final.
  if (auto* sections = dynamic_cast<TSectionStream*>(stream)) return sections->ViewBytes(start, end, fromEnd);
  const uint8_t* memory = nullptr;
  if (auto* m = dynamic_cast<TMemoryStream*>(stream))
    memory = m->Memory();
  else if (auto* xm = dynamic_cast<TXmMemoryStream*>(stream))
    memory = xm->Memory();
  end = std::min(end, stream->GetSize());
  if (!memory || start < 0 || start >= end) return {};
  return {memory + start, end - start};
}

// ---------------------------------------------------------------------------
// TLockableStream

TLockResult TLockableStream::Lock(int64_t start, int64_t count, bool forWrite, TLockOptions options,
                                  const TErrorMessageHandler& handler) {
  // Thrown before the count changes, so the caller owes no Unlock for this call.
  if (forWrite && lockCount_ > 0 && lockState_ == lsRead)
    throw ELockableStreamError(LoadStr(SLockWriteInsideRead));
  ++lockCount_;
  if (lockCount_ > 1) {
    bool granted = forWrite ? lockState_ == lsWrite : lockState_ != lsNone;
    lockStack_.push_back(false);
    // The size is the one the outermost lock found (or this stream's own
    // writes made): asking the resource again at every read of a long run
    // is a system call per block.
    return granted ? lrGranted : lrNotGranted;
  }
  lockState_ = lsNone;
  readFallback_ = false;
  lockStack_.push_back(false);
  // After one failed read the resource is not tried again until ResetFailedLocks. The level is
  // already counted, so Unlock is still due.
  if (!forWrite && (options & loNoRetryAfterFailure) && failedReadLocks_ > 0) return lrNotGranted;

  bool silent = false;
  String message;
  try {
    DoLock(start, count, forWrite, options, handler);
    lockState_ = forWrite ? lsWrite : lsRead;
    // Set before the size is asked, so that an Unlock after an error there also closes the
    // resource.
    lockStack_.back() = true;
    cachedSize_ = DoGetSize();
    // The resource may have shrunk while it was closed, so the remembered position is pulled back
    // to its end.
    cachedPosition_ = std::min(cachedPosition_, cachedSize_);
    DoSeek(cachedPosition_, soBeginning);
    return lrGranted;
  } catch (const ELockableStreamError& e) {
    message = e.Message;
  } catch (const EAbort&) {
    silent = true;
  } catch (...) {
    // Not a refusal: this level is undone and the error goes on.
    Unlock();
    throw;
  }

  // The write lock stays refused, but an opening for reading lets nested read locks succeed. This
  // level's stack entry remains false, and readFallback_ tells Unlock to close it.
  if (forWrite && !(options & loNoReadFallback)) {
    try {
      DoLock(start, count, false, 0, [](const String&, bool, TLockOptions) {});
      lockState_ = lsRead;
      readFallback_ = true;
    } catch (const ELockableStreamError&) {
    } catch (const EAbort&) {
    }
  }
  if (!forWrite && (options & loNoRetryAfterFailure)) ++failedReadLocks_;
  if (!silent) {
    if (OnLockFailed) OnLockFailed(this);
    if (!message.empty() && message.back() > L'.') message += L'.';
    if (handler)
      handler(message, forWrite, options);
    else if (OnLockError)
      OnLockError(this, message, forWrite, options);
  }
  return lrNotGranted;
}

void TLockableStream::Unlock() {
  KOV_ASSERT(lockCount_ > 0 && !lockStack_.empty());
  bool opened = lockStack_.back();
  lockStack_.pop_back();
  // The counts change first, so an exception from closing cannot leave them
  // unbalanced.
  bool closeFallback = lockCount_ == 1 && readFallback_;
  if (closeFallback) readFallback_ = false;
  // The state is reset before the resource closes, and a pending change is reported last, when the
  // handler can take locks of its own.
  --lockCount_;
  if (lockCount_ == 0) lockState_ = lsNone;
  if (opened) DoUnlock();
  if (closeFallback) DoUnlock();
  if (lockCount_ == 0 && changePending_) Changed();
}

void TLockableStream::Changed() {
  if (lockCount_ == 0 && OnChange) {
    // Cleared before the call, so that a lock taken and released inside the handler does not
    // report the same change again.
    changePending_ = false;
    OnChange(this);
  } else {
    changePending_ = true;
  }
}

int64_t TLockableStream::GetSize() {
  TStreamLock lock(this, false, loInternal);
  if (lock.Granted()) cachedSize_ = DoGetSize();
  return cachedSize_;
}

void TLockableStream::SetSize(int64_t newSize) {
  if (!Resizable) throw ELockableStreamError(LoadStr(SStreamSizeFixed));
  TStreamLock lock(this, true, loInternal);
  if (!lock.Granted()) throw ELockableStreamError(LoadStr(SStreamResizeFailed));
  DoSetSize(newSize);
  cachedSize_ = DoGetSize();
  cachedPosition_ = DoSeek(0, soCurrent);
}

int32_t TLockableStream::Read(void* buffer, int32_t count) {
  sections_.clear();
  TStreamLock lock(this, cachedPosition_, count, false, loInternal);
  // Taken after locking, because an outermost lock refreshes the size and may move the position.
  int64_t pos = cachedPosition_;
  int64_t size = cachedSize_;
  if (pos < 0 || count <= 0 || pos >= size) return 0;
  count = static_cast<int32_t>(std::min<int64_t>(count, size - pos));
  int32_t result;
  if (lock.Granted()) {
    result = DoRead(buffer, count);
    // Keep the position known for the next opening of the resource.
    cachedPosition_ = pos + std::max(result, 0);
  } else {
    // The refused range counts as read although the buffer is untouched; callers must look at the
    // sections. At position 100 of 150, a request for 80 returns 50 and lists 50 bytes from 100.
    result = count;
    AddSection(pos, result);
    cachedPosition_ = pos + result;
  }
  return result;
}

int32_t TLockableStream::Write(const void* buffer, int32_t count) {
  sections_.clear();
  TStreamLock lock(this, true, loInternal);
  int64_t pos = cachedPosition_;
  if (pos < 0 || count <= 0) return 0;
  // The bytes that would land past the end: writing 25 at position 90 of 100 gives 15.
  int64_t growth = std::max<int64_t>(0, count - (cachedSize_ - pos));
  if (!Resizable && growth > 0) throw ELockableStreamError(LoadStr(SStreamSizeFixed));
  int32_t result;
  if (lock.Granted()) {
    result = DoWrite(buffer, count);
    cachedPosition_ = pos + std::max(result, 0);
    cachedSize_ = std::max(cachedSize_, cachedPosition_);
  } else {
    // A refused write cannot grow the stream, so only the part inside the known size is passed
    // over, 10 bytes in that example.
    result = static_cast<int32_t>(std::min<int64_t>(count, cachedSize_ - pos));
    if (result < 0) result = 0;
    AddSection(pos, result);
    cachedPosition_ = pos + result;
  }
  return result;
}

int64_t TLockableStream::Seek(int64_t offset, TSeekOrigin origin) {
  TStreamLock lock(this, false, loInternal);
  if (lock.Granted()) {
    cachedPosition_ = DoSeek(offset, origin);
  } else {
    int64_t p = origin == soBeginning ? offset : origin == soCurrent ? cachedPosition_ + offset : cachedSize_ + offset;
    // Without the resource the target is kept between 0 and the last known size.
    cachedPosition_ = std::clamp<int64_t>(p, 0, cachedSize_);
  }
  return cachedPosition_;
}

int64_t TLockableStream::SkipUnderLock(bool needWrite, bool Forward,
                                       const std::function<int64_t(int64_t position)>& Skip) {
  const int64_t pos = cachedPosition_;
  CheckSkipPosition(pos, cachedSize_);
  TStreamLock lock(this, needWrite, loInternal);
  if (!lock.Granted()) {
    // At position 30 of 100 this skips 70 bytes forward or 30 backward.
    cachedPosition_ = Forward ? cachedSize_ : 0;
    return Forward ? cachedSize_ - pos : pos;
  }
  return Skip(pos);
}

void TLockableStream::DetermineUnAccessibleSections(bool, bool needWrite, int64_t count) {
  CheckSectionRange(cachedPosition_, count);
  sections_.clear();
  TStreamLock lock(this, needWrite, loInternal);
  count = std::min(count, cachedSize_ - cachedPosition_);
  if (count <= 0) return;
  if (!lock.Granted()) AddSection(cachedPosition_, count);
  // This nests inside the lock held here, so a refused resource is not opened again and the
  // position moves by the cached values.
  Seek(count, soCurrent);
}

// ---------------------------------------------------------------------------
// Block copies between streams

int64_t CopyStreamRange(TStream* source, int64_t sourcePosition, TStream* dest, int64_t destPosition, int64_t count,
                        const std::function<void(int64_t)>& onProgress) {
  // A count of 0 also overrides the given source position; an empty source then copies nothing.
  if (count == 0) {
    count = source->GetSize();
    sourcePosition = 0;
  }
  if (count <= 0) return 0;
  const int64_t block = std::min<int64_t>(count, 131072);
  std::vector<uint8_t> buffer(static_cast<size_t>(block));
  // Inside one stream towards higher positions the ranges may overlap: copy
  // from the end, so no byte is overwritten before it has been read.
  const bool fromBack = source == dest && sourcePosition < destPosition;
  for (int64_t done = 0; done < count;) {
    int64_t n = std::min(block, count - done);
    // From the back, 300000 bytes go in blocks at offsets 168928, 37856 and 0, the last one
    // holding the remaining 37856 bytes.
    int64_t off = fromBack ? count - done - n : done;
    source->SetPosition(sourcePosition + off);
    source->ReadBuffer(buffer.data(), n);
    dest->SetPosition(destPosition + off);
    dest->WriteBuffer(buffer.data(), n);
    done += n;
    if (onProgress) onProgress(done);
  }
  // One stream has a single position, so within it only the end of the destination range is set.
  // After a backward copy it would otherwise stand near the start.
  if (source != dest) source->SetPosition(sourcePosition + count);
  dest->SetPosition(destPosition + count);
  return count;
}
