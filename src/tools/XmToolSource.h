#pragma once
// What the checksum, export and statistics tools need of a document: its
// stream, the lock that brackets a run, and which parts of it cannot be read.
// A document adapts its own stream and lock to this; a plain stream (every
// byte readable, no lock) is TStreamToolSource.
#include <cstdint>
#include <functional>
#include <vector>

#include "data/XmStreams.h"
#include "rtl/Classes.h"

// A section (Start, Length) is the data model's TSection, so a document's
// own section lists pass through unchanged.

class TToolDataSource {
 public:
  virtual ~TToolDataSource() = default;
  virtual TStream* Stream() = 0;
  // Locks the whole source for one run. False when refused; the refusal has
  // then already been reported to the user. Every call, granted or not, is
  // balanced by one Unlock.
  virtual bool LockAll(bool forWrite) = 0;
  virtual void Unlock() = 0;
  // The sections within [start, start + count) that cannot be read, ordered
  // by offset and clipped to that range.
  virtual std::vector<TSection> UnreadableSections(int64_t start, int64_t count) = 0;
  // The largest size the source can grow to (importers stop before it).
  virtual int64_t MaxSize() = 0;
  // Brackets a run that changes the data, so a view repaints once at the end.
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
};

// A stream whose bytes are all readable; it is not owned.
class TStreamToolSource : public TToolDataSource {
 public:
  explicit TStreamToolSource(TStream* stream, int64_t maxSize = INT64_MAX) : stream_(stream), maxSize_(maxSize) {}
  TStream* Stream() override { return stream_; }
  bool LockAll(bool) override { return true; }
  void Unlock() override {}
  std::vector<TSection> UnreadableSections(int64_t, int64_t) override { return {}; }
  int64_t MaxSize() override { return maxSize_; }

 private:
  TStream* stream_;
  int64_t maxSize_;
};

// Holds one lock level of a source for a scope; Granted() tells whether the
// source let the run go on.
class TToolSourceLock {
 public:
  TToolSourceLock(TToolDataSource* source, bool forWrite) : source_(source) {
    granted_ = source_->LockAll(forWrite);
  }
  ~TToolSourceLock() { source_->Unlock(); }
  TToolSourceLock(const TToolSourceLock&) = delete;
  TToolSourceLock& operator=(const TToolSourceLock&) = delete;
  bool Granted() const { return granted_; }

 private:
  TToolDataSource* source_;
  bool granted_;
};

// Reads [start, start + count) of a source in blocks of at most blockSize
// bytes and hands only the readable bytes to `feed`, one readable run of a
// block at a time, so no consumer ever sees bytes the source could not read.
// After each block `progress` gets the offset reached; returning false stops
// the run. Returns false when stopped that way.
using TReadableFeed = std::function<void(const uint8_t* data, int32_t count, int64_t offset)>;
using TReadableProgress = std::function<bool(int64_t reached)>;
bool ReadReadableBlocks(TToolDataSource* source, int64_t start, int64_t count, int32_t blockSize,
                        const TReadableFeed& feed, const TReadableProgress& progress);
