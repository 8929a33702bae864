/*
 * Keeps a byte stream in one heap block that is reallocated to the exact size on each size change.
 * Write grows it through SetSize, which asks Realloc for the block and hands the result to
 * SetPointer; Realloc is virtual, so a derived class can supply its own block. Seek keeps the
 * position within 0..size.
 */
#include "data/XmMemoryStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "rtl/RtlStrings.h"

TXmMemoryStream::~TXmMemoryStream() { Clear(); }

int32_t TXmMemoryStream::Read(void* buffer, int32_t count) {
  if (position_ < 0 || count < 0 || position_ >= size_) return 0;
  int64_t n = std::min<int64_t>(count, size_ - position_);
  std::memcpy(buffer, memory_ + position_, static_cast<size_t>(n));
  position_ += n;
  return static_cast<int32_t>(n);
}

int32_t TXmMemoryStream::Write(const void* buffer, int32_t count) {
  if (position_ < 0 || count < 0) return 0;
  const int64_t end = position_ + count;
  if (end <= 0) return 0;
  // With size 10 and position 8, writing 5 bytes gives end 13: the block grows to 13 and bytes 8
  // to 12 are filled.
  if (end > size_) SetSize(end);
  std::memcpy(memory_ + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

int64_t TXmMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base;
  switch (origin) {
    case soBeginning: base = 0; break;
    case soCurrent: base = position_; break;
    case soEnd: base = size_; break;
    default: base = position_; offset = 0; break;
  }
  // Saturate instead of overflowing on extreme offsets.
  int64_t pos;
  if (__builtin_add_overflow(base, offset, &pos)) pos = offset < 0 ? 0 : size_;
  position_ = std::clamp<int64_t>(pos, 0, size_);
  return position_;
}

void TXmMemoryStream::SetSize(int64_t newSize) {
  const int64_t oldPosition = position_;
  uint8_t* memory = Realloc(newSize);
  SetPointer(memory, newSize < 0 ? 0 : newSize);
  // Shrinking may leave the position past the new end, so it is pulled back; otherwise it stays.
  if (oldPosition > size_) Seek(0, soEnd);
}

uint8_t* TXmMemoryStream::Realloc(int64_t newSize) {
  if (newSize == size_) return memory_;
  // A negative size leaves the block alone: nothing is lost on a bad call.
  if (newSize < 0) throw EStreamError(LoadStr(SMemoryStreamError));
  if (newSize == 0) {
    std::free(memory_);
    memory_ = nullptr;
    size_ = 0;
    return nullptr;
  }
  void* block = nullptr;
  if (static_cast<uint64_t>(newSize) <= std::numeric_limits<size_t>::max()) {
    block = memory_ == nullptr ? std::malloc(static_cast<size_t>(newSize))
                               : std::realloc(memory_, static_cast<size_t>(newSize));
  }
  // A failed realloc leaves the old block valid, and no field has changed yet, so the stream keeps
  // its content.
  if (block == nullptr) throw EStreamError(LoadStr(SMemoryStreamError));
  return static_cast<uint8_t*>(block);
}

void TXmMemoryStream::SetPointer(uint8_t* memory, int64_t size) {
  memory_ = memory;
  size_ = size;
}

void TXmMemoryStream::SaveToStream(TStream* stream) {
  const int64_t position = position_;
  try {
    if (size_ > 0) stream->CopyFrom(this, 0);
  } catch (...) {
    position_ = position;
    throw;
  }
  position_ = position;
}
