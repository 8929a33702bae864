#pragma once
// Lockable streams for the tests: bytes in memory (or computed from the
// offset), with refusals, unreadable ranges and write faults on demand.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/XmSearch.h"
#include "data/XmStreams.h"
#include "foundation/XmProgress.h"

// A lockable stream over a byte vector that it shares with the test.
class TTestBase : public TLockableStream {
 public:
  explicit TTestBase(std::shared_ptr<std::vector<uint8_t>> data, bool resizable = true)
      : TLockableStream(resizable), data_(std::move(data)) {}
  explicit TTestBase(std::vector<uint8_t> bytes, bool resizable = true)
      : TTestBase(std::make_shared<std::vector<uint8_t>>(std::move(bytes)), resizable) {}

  bool IsVirtual() const override { return false; }

  // What the test controls.
  bool RefuseRead = false;
  bool RefuseWrite = false;
  bool AbortSilently = false;
  String RefusalMessage = L"The resource is busy";
  // Ranges that can be neither read nor written while open.
  std::vector<TSection> Holes;
  // Throws on the write call with this number (1-based; 0: never).
  int FailAtWrite = 0;
  // The same for reads.
  int FailAtRead = 0;
  // The same for the size queries of the open resource.
  int FailAtGetSize = 0;
  // What WriteRefusal answers: the system will not let the program write it.
  String Refusal;
  // The write call that is refused before it writes a byte (no write
  // permission), 0 for none.
  int RefuseAtWrite = 0;
  int ReadCalls = 0;
  bool FailSetSize = false;
  // Flush raises this error (empty: it succeeds).
  String FlushError;
  // Writes come back as a change, the way a file watcher reports them.
  bool SignalChangeOnWrite = false;
  // While open, the bytes outside the holes can be read in place.
  bool OfferViews = false;

  // What the test observes.
  int DoLockCalls = 0;
  int GetSizeCalls = 0;
  int DoUnlockCalls = 0;
  int WriteCalls = 0;
  int64_t BytesWritten = 0;
  int FlushCalls = 0;
  // WriteCalls as the last Flush began.
  int WriteCallsAtFlush = -1;
  bool Open() const { return open_; }
  std::vector<uint8_t>& Bytes() { return *data_; }

  String WriteRefusal() const override { return Refusal; }

  void Flush() override {
    ++FlushCalls;
    WriteCallsAtFlush = WriteCalls;
    if (!open_) throw EStreamError(L"Flushed while closed");
    if (!FlushError.empty()) throw EWriteError(FlushError);
  }

  void DetermineUnAccessibleSections(bool needRead, bool needWrite, int64_t count) override {
    if (Holes.empty()) return TLockableStream::DetermineUnAccessibleSections(needRead, needWrite, count);
    CheckSectionRange(cachedPosition_, count);
    sections_.clear();
    TStreamLock lock(this, needWrite, loInternal);
    count = std::min(count, cachedSize_ - cachedPosition_);
    if (count <= 0) return;
    if (!lock.Granted()) {
      AddSection(cachedPosition_, count);
    } else {
      for (const TSection& h : Holes) {
        int64_t a = std::max(h.Start, cachedPosition_), b = std::min(h.Start + h.Length, cachedPosition_ + count);
        if (a < b) AddSection(a, b - a);
      }
    }
    cachedPosition_ += count;
  }

  int64_t SkipUnAccessibleForward(bool needRead, bool needWrite) override {
    TStreamLock lock(this, needWrite, loInternal);
    int64_t pos = cachedPosition_;
    if (!lock.Granted()) {
      cachedPosition_ = cachedSize_;
      return cachedSize_ - pos;
    }
    for (;;) {
      bool moved = false;
      for (const TSection& h : Holes)
        if (cachedPosition_ >= h.Start && cachedPosition_ < h.Start + h.Length) {
          cachedPosition_ = std::min(h.Start + h.Length, cachedSize_);
          moved = true;
        }
      if (!moved) break;
    }
    return cachedPosition_ - pos;
  }

  TByteView ViewBytes(int64_t start, int64_t end, bool) override {
    end = std::min(end, static_cast<int64_t>(data_->size()));
    if (!OfferViews || !open_ || start < 0 || start >= end) return {};
    for (const TSection& h : Holes)
      if (h.Start < end && start < h.Start + h.Length) return {};
    return {data_->data() + start, end - start};
  }

  int64_t SkipUnAccessibleBackward(bool needRead, bool needWrite) override {
    TStreamLock lock(this, needWrite, loInternal);
    int64_t pos = cachedPosition_;
    if (!lock.Granted()) {
      cachedPosition_ = 0;
      return pos;
    }
    for (;;) {
      bool moved = false;
      for (const TSection& h : Holes)
        if (cachedPosition_ > h.Start && cachedPosition_ <= h.Start + h.Length) {
          cachedPosition_ = h.Start;
          moved = true;
        }
      if (!moved) break;
    }
    return pos - cachedPosition_;
  }

 protected:
  int64_t DoGetSize() override {
    ++GetSizeCalls;
    if (FailAtGetSize && GetSizeCalls == FailAtGetSize) throw EReadError(L"The size could not be read");
    return static_cast<int64_t>(data_->size());
  }
  void DoSetSize(int64_t n) override {
    if (FailSetSize) throw EStreamError(L"The disk is full");
    data_->resize(static_cast<size_t>(n));
  }
  int32_t DoRead(void* buffer, int32_t count) override {
    ++ReadCalls;
    if (FailAtRead && ReadCalls == FailAtRead) throw EReadError(L"A sector could not be read");
    int64_t n = std::min<int64_t>(count, static_cast<int64_t>(data_->size()) - pos_);
    if (n <= 0) return 0;
    if (Holes.empty()) {
      std::memcpy(buffer, data_->data() + pos_, static_cast<size_t>(n));
      pos_ += n;
      return static_cast<int32_t>(n);
    }
    // Holes are reported, and their bytes left untouched.
    for (int64_t i = 0; i < n; ++i)
      if (!InHole(pos_ + i)) static_cast<uint8_t*>(buffer)[i] = (*data_)[static_cast<size_t>(pos_ + i)];
    for (const TSection& h : Holes) {
      int64_t a = std::max(h.Start, pos_), b = std::min(h.Start + h.Length, pos_ + n);
      if (a < b) AddSection(a, b - a);
    }
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t DoWrite(const void* buffer, int32_t count) override {
    ++WriteCalls;
    if (FailAtWrite && WriteCalls == FailAtWrite) throw EWriteError(L"The device is not ready");
    if (RefuseAtWrite && WriteCalls == RefuseAtWrite) throw EWriteRefused(L"Access is denied.");
    if (pos_ + count > static_cast<int64_t>(data_->size())) data_->resize(static_cast<size_t>(pos_ + count));
    std::memcpy(data_->data() + pos_, buffer, static_cast<size_t>(count));
    pos_ += count;
    BytesWritten += count;
    if (SignalChangeOnWrite) Changed();
    return count;
  }
  int64_t DoSeek(int64_t offset, TSeekOrigin origin) override {
    int64_t size = static_cast<int64_t>(data_->size());
    int64_t p = origin == soBeginning ? offset : origin == soCurrent ? pos_ + offset : size + offset;
    pos_ = std::clamp<int64_t>(p, 0, size);
    return pos_;
  }
  void DoLock(int64_t, int64_t, bool forWrite, TLockOptions, const TErrorMessageHandler&) override {
    ++DoLockCalls;
    if (AbortSilently) Abort();
    if (forWrite ? RefuseWrite : RefuseRead) throw ELockableStreamError(RefusalMessage);
    open_ = true;
  }
  void DoUnlock() override {
    ++DoUnlockCalls;
    open_ = false;
  }

 private:
  bool InHole(int64_t p) const {
    for (const TSection& h : Holes)
      if (p >= h.Start && p < h.Start + h.Length) return true;
    return false;
  }
  std::shared_ptr<std::vector<uint8_t>> data_;
  int64_t pos_ = 0;
  bool open_ = false;
};

// A base of any size whose bytes are computed from their offset.
class TSyntheticBase : public TStream {
 public:
  explicit TSyntheticBase(int64_t size) : size_(size) {}
  static uint8_t ByteAt(int64_t p) {
    uint64_t x = static_cast<uint64_t>(p) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint8_t>(x >> 56);
  }
  int32_t Read(void* buffer, int32_t count) override {
    int64_t n = std::min<int64_t>(count, size_ - pos_);
    if (n <= 0) return 0;
    auto* b = static_cast<uint8_t*>(buffer);
    for (int64_t i = 0; i < n; ++i) b[i] = ByteAt(pos_ + i);
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void*, int32_t) override { throw EWriteError(L"read only"); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    int64_t p = origin == soBeginning ? offset : origin == soCurrent ? pos_ + offset : size_ + offset;
    pos_ = std::clamp<int64_t>(p, 0, size_);
    return pos_;
  }
  int64_t GetSize() override { return size_; }

 private:
  int64_t size_;
  int64_t pos_ = 0;
};

// A progress handler that records the runs and cancels at a chosen update.
class TScriptedProgress : public TProgressHandler {
 public:
  int CancelAtUpdate = 0;  // 1-based; 0: never
  int Inits = 0, Closes = 0, Updates = 0;
  bool LastAllowCancel = true;
  bool AnyUpdateAllowedCancel = false;
  String LastCaption;
  int64_t LastMax = 0;

  TScriptedProgress() { previous_ = SetProgressHandler(this); }
  ~TScriptedProgress() override { SetProgressHandler(previous_); }

  void InitProgressUI(const String& caption, const String&, int64_t, int64_t max, bool allowCancel) override {
    ++Inits;
    LastCaption = caption;
    LastMax = max;
    LastAllowCancel = allowCancel;
  }
  int UpdateProgressUI(const String& caption, const String& text, int64_t position, int64_t, int64_t,
                       bool allowCancel) override {
    return UpdateProgressUI(caption, text, position, allowCancel);
  }
  int UpdateProgressUI(const String& caption, const String&, int64_t, bool allowCancel) override {
    ++Updates;
    LastCaption = caption;
    if (allowCancel) AnyUpdateAllowedCancel = true;
    // Like the window: a cancel is possible only while it is offered.
    return CancelAtUpdate && Updates >= CancelAtUpdate && allowCancel ? prCancelled : prContinue;
  }
  void CloseProgressUI() override { ++Closes; }

 private:
  TProgressHandler* previous_;
};

inline std::vector<uint8_t> ReadAll(TStream* s) {
  std::vector<uint8_t> out(static_cast<size_t>(s->GetSize()));
  s->SetPosition(0);
  if (!out.empty()) s->ReadBuffer(out.data(), static_cast<int64_t>(out.size()));
  return out;
}

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
