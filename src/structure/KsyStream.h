#pragma once
// The streams a description reads: a byte source (the document, or bytes in
// memory), and the interpreter's streams over it: windows for sized
// substreams, memory for processed ones, each with its position and the
// state of a bit-field read.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtl/SysUtils.h"

class TLockableStream;

// Where the interpreter reads bytes. Read raises when the bytes cannot be
// read (a failed lock, a read error).
class TKsyByteSource {
 public:
  virtual ~TKsyByteSource() = default;
  virtual int64_t Size() = 0;
  virtual void Read(int64_t position, uint8_t* buffer, size_t count) = 0;
};

class TKsyMemorySource : public TKsyByteSource {
 public:
  explicit TKsyMemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  void Read(int64_t position, uint8_t* buffer, size_t count) override;
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// A document's stream, read in cached blocks under the stream's own lock
// (each block read takes and releases one read lock).
class TKsyLockedStreamSource : public TKsyByteSource {
 public:
  explicit TKsyLockedStreamSource(TLockableStream* stream);
  int64_t Size() override;
  void Read(int64_t position, uint8_t* buffer, size_t count) override;
  // Forgets the cached bytes (after the document changed).
  void Invalidate();

 private:
  static constexpr int64_t kBlock = 64 * 1024;
  static constexpr size_t kBlocks = 16;
  struct TBlock {
    int64_t Start = -1;
    int64_t Length = 0;
    uint64_t Used = 0;
    std::vector<uint8_t> Bytes;
  };
  const TBlock& Fetch(int64_t blockStart);
  TLockableStream* stream_;
  int64_t size_ = -1;
  uint64_t clock_ = 0;
  std::vector<TBlock> blocks_;
};

// A stream as a description sees it: `_io`.
class TKsyIo {
 public:
  // A window [start, start + size) of a source; `absolute` is the window's
  // start in the document, or -1 when its bytes are not the document's.
  TKsyIo(std::shared_ptr<TKsyByteSource> source, int64_t start, int64_t size, int64_t absolute);

  struct TState {
    int64_t Pos = 0;
    uint64_t Bits = 0;
    int BitsLeft = 0;
  };
  TState State() const { return state_; }
  void SetState(const TState& s) { state_ = s; }

  int64_t Size() const { return size_; }
  int64_t Pos() const { return state_.Pos; }
  bool Eof() const { return Eof(state_); }
  bool Eof(const TState& s) const { return s.Pos >= size_ && s.BitsLeft == 0; }

  // The stream as `_io` shows it: the position of the read under way, or,
  // when none is, where the parse the stream belongs to left it (it is read
  // lazily, and each read puts the position back afterwards). Finding that
  // may read the rest of that parse.
  TState VisibleState() { return readers_ > 0 || !rest_ ? state_ : rest_(); }
  // A positioned read begins or ends (the interpreter's reads of a struct's
  // fields, an array's elements, an instance).
  void BeginRead() { ++readers_; }
  void EndRead() { --readers_; }
  // Where the stream rests when no read is under way.
  void SetRest(std::function<TState()> rest) { rest_ = std::move(rest); }
  void Seek(int64_t pos);
  // The document offset of a position, or -1.
  int64_t Absolute(int64_t pos) const { return absolute_ < 0 ? -1 : absolute_ + pos; }
  int64_t AbsoluteStart() const { return absolute_; }
  const std::shared_ptr<TKsyByteSource>& Source() const { return source_; }
  int64_t SourceStart() const { return start_; }

  void AlignToByte() {
    state_.Bits = 0;
    state_.BitsLeft = 0;
  }
  // Raises EKsyEof (caught by the interpreter, which names the field).
  void Need(int64_t count) const;
  uint64_t ReadUnsigned(int width, bool littleEndian);
  double ReadFloat(int width, bool littleEndian);
  uint64_t ReadBitsBe(int n);
  uint64_t ReadBitsLe(int n);
  std::string ReadBytes(int64_t count);
  std::string ReadBytesFull();
  // Up to and maybe including the terminator; eosError false: the rest when
  // it is missing.
  std::string ReadBytesTerm(uint8_t term, bool include, bool consume, bool eosError);
  // Reads bytes at a position without moving.
  void ReadAt(int64_t pos, uint8_t* buffer, size_t count) const;

 private:
  std::shared_ptr<TKsyByteSource> source_;
  int64_t start_;
  int64_t size_;
  int64_t absolute_;
  TState state_;
  int readers_ = 0;
  std::function<TState()> rest_;
};

// Reading past the end of a stream: the interpreter adds the field's path.
struct EKsyEof {
  int64_t Pos;
  int64_t Wanted;
  int64_t Left;
};
