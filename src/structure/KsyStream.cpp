/*
 * Copies bytes out of a string in memory or a locked document stream, and turns them into numbers,
 * bit groups and byte strings. A read on the stream window checks its own bounds, then goes
 * through ReadAt, which shifts the position by the window's start and asks the source. The
 * document source serves that from a small cache of blocks. Position and leftover bits sit
 * together in state_, so byte reads drop a half-used byte first while bit reads carry on from it.
 */
#include "structure/KsyStream.h"

#include <algorithm>
#include <cstring>

#include "data/XmStreams.h"

// The count is compared with what is left rather than added to the position, so a huge count
// cannot overflow the sum.
void TKsyMemorySource::Read(int64_t position, uint8_t* buffer, size_t count) {
  if (position < 0 || position > Size() || static_cast<int64_t>(count) > Size() - position)
    throw EReadError(L"Read past the end of the bytes");
  if (count) std::memcpy(buffer, bytes_.data() + position, count);
}

TKsyLockedStreamSource::TKsyLockedStreamSource(TLockableStream* stream) : stream_(stream), blocks_(kBlocks) {}

int64_t TKsyLockedStreamSource::Size() {
  if (size_ < 0) {
    TStreamLock lock(stream_, false, loInternal);
    if (!lock.Granted()) throw EReadError(L"The document cannot be read");
    size_ = stream_->GetSize();
  }
  return size_;
}

// Block starts are never negative, so -1 matches no lookup, and the next Size asks the stream
// again.
void TKsyLockedStreamSource::Invalidate() {
  size_ = -1;
  for (auto& b : blocks_) b.Start = -1;
}

// Returns the cached block or refills the least recently used one; unfilled blocks have Used 0 and
// go first. The reference holds only until a later Fetch reuses the block.
const TKsyLockedStreamSource::TBlock& TKsyLockedStreamSource::Fetch(int64_t blockStart) {
  TBlock* victim = &blocks_[0];
  for (auto& b : blocks_) {
    if (b.Start == blockStart) {
      b.Used = ++clock_;
      return b;
    }
    if (b.Used < victim->Used) victim = &b;
  }
  // The last block may be short: with 100000 bytes, the block at 65536 gets 34464.
  const int64_t length = std::min(kBlock, Size() - blockStart);
  // Unmarked until the read succeeds, so an exception cannot leave a block that claims bytes it
  // lacks.
  victim->Start = -1;
  victim->Bytes.resize(static_cast<size_t>(length));
  {
    TStreamLock lock(stream_, false, loInternal);
    if (!lock.Granted()) throw EReadError(L"The document cannot be read");
    stream_->Seek(blockStart, soBeginning);
    stream_->ReadBuffer(victim->Bytes.data(), static_cast<int32_t>(length));
  }
  victim->Start = blockStart;
  victim->Length = length;
  victim->Used = ++clock_;
  return *victim;
}

void TKsyLockedStreamSource::Read(int64_t position, uint8_t* buffer, size_t count) {
  if (position < 0 || static_cast<int64_t>(count) > Size() - position)
    throw EReadError(L"Read past the end of the document");
  while (count > 0) {
    const int64_t blockStart = position / kBlock * kBlock;
    const TBlock& b = Fetch(blockStart);
    const int64_t in = position - blockStart;
    // A read across blocks is split: 100 bytes at 65500 take 36 from the first block and 64 from
    // the next.
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), b.Length - in));
    std::memcpy(buffer, b.Bytes.data() + in, n);
    buffer += n;
    position += static_cast<int64_t>(n);
    count -= n;
  }
}

TKsyIo::TKsyIo(std::shared_ptr<TKsyByteSource> source, int64_t start, int64_t size, int64_t absolute)
    : source_(std::move(source)), start_(start), size_(size), absolute_(absolute) {}

void TKsyIo::Seek(int64_t pos) {
  // Seeking past the end is allowed; the next read fails.
  state_.Pos = pos;
  AlignToByte();
}

// A position past the end fails even for a count of 0.
void TKsyIo::Need(int64_t count) const {
  if (count < 0 || state_.Pos < 0 || state_.Pos > size_ || count > size_ - state_.Pos)
    throw EKsyEof{state_.Pos, count, std::max<int64_t>(0, size_ - state_.Pos)};
}

// Checks nothing against the window's size; callers do that first.
void TKsyIo::ReadAt(int64_t pos, uint8_t* buffer, size_t count) const {
  source_->Read(start_ + pos, buffer, count);
}

uint64_t TKsyIo::ReadUnsigned(int width, bool littleEndian) {
  AlignToByte();
  Need(width);
  uint8_t b[8];
  ReadAt(state_.Pos, b, static_cast<size_t>(width));
  state_.Pos += width;
  uint64_t v = 0;
  // Bytes 12 34 (hex) give 0x1234 big-endian and 0x3412 little-endian.
  for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(b[littleEndian ? i : width - 1 - i]) << (8 * i);
  return v;
}

double TKsyIo::ReadFloat(int width, bool littleEndian) {
  uint64_t v = ReadUnsigned(width, littleEndian);
  if (width == 4) {
    uint32_t u = static_cast<uint32_t>(v);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

uint64_t TKsyIo::ReadBitsBe(int n) {
  // Bits come from the most significant end of each byte.
  uint64_t result = 0;
  while (n > 0) {
    if (state_.BitsLeft == 0) {
      Need(1);
      uint8_t b;
      ReadAt(state_.Pos, &b, 1);
      ++state_.Pos;
      state_.Bits = b;
      state_.BitsLeft = 8;
    }
    const int take = std::min(n, state_.BitsLeft);
    // From 0xB4 (10110100), 3 bits give 101 = 5, and the next 5 give 10100 = 20.
    const uint64_t chunk = (state_.Bits >> (state_.BitsLeft - take)) & ((1ULL << take) - 1);
    result = take == 64 ? chunk : (result << take) | chunk;
    state_.BitsLeft -= take;
    n -= take;
  }
  return result;
}

uint64_t TKsyIo::ReadBitsLe(int n) {
  // Bits come from the least significant end of each byte, the first bits
  // read being the lowest of the result.
  uint64_t result = 0;
  int got = 0;
  while (got < n) {
    if (state_.BitsLeft == 0) {
      Need(1);
      uint8_t b;
      ReadAt(state_.Pos, &b, 1);
      ++state_.Pos;
      state_.Bits = b;
      state_.BitsLeft = 8;
    }
    const int take = std::min(n - got, state_.BitsLeft);
    const int used = 8 - state_.BitsLeft;
    const uint64_t chunk = (state_.Bits >> used) & ((1ULL << take) - 1);
    // Later bytes land higher: 12 bits from B4 0F (hex) give 0xFB4.
    result |= chunk << got;
    got += take;
    state_.BitsLeft -= take;
  }
  return result;
}

std::string TKsyIo::ReadBytes(int64_t count) {
  AlignToByte();
  // Checked before the string is allocated, so an oversized or negative count raises EKsyEof
  // instead.
  Need(count);
  std::string out(static_cast<size_t>(count), '\0');
  if (count) ReadAt(state_.Pos, reinterpret_cast<uint8_t*>(out.data()), out.size());
  state_.Pos += count;
  return out;
}

std::string TKsyIo::ReadBytesFull() {
  AlignToByte();
  return ReadBytes(std::max<int64_t>(0, size_ - state_.Pos));
}

std::string TKsyIo::ReadBytesTerm(uint8_t term, bool include, bool consume, bool eosError) {
  AlignToByte();
  std::string out;
  uint8_t chunk[4096];
  int64_t p = state_.Pos;
  for (;;) {
    if (p >= size_) {
      // state_.Pos has not moved yet, so a missing terminator leaves the stream at the field's
      // start.
      if (eosError) throw EKsyEof{p, 1, 0};
      state_.Pos = p;
      return out;
    }
    const size_t n = static_cast<size_t>(std::min<int64_t>(sizeof chunk, size_ - p));
    ReadAt(p, chunk, n);
    const uint8_t* hit = static_cast<const uint8_t*>(std::memchr(chunk, term, n));
    if (!hit) {
      out.append(reinterpret_cast<const char*>(chunk), n);
      p += static_cast<int64_t>(n);
      continue;
    }
    const size_t before = static_cast<size_t>(hit - chunk);
    out.append(reinterpret_cast<const char*>(chunk), before);
    if (include) out += static_cast<char>(term);
    // Without consume the stream rests on the terminator, whether or not it was included: for
    // "ab;c" read from 0 up to ';', at 2 instead of 3.
    state_.Pos = p + static_cast<int64_t>(before) + (consume ? 1 : 0);
    return out;
  }
}
