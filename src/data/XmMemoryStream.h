#pragma once
// A plain memory stream with a 64-bit size that holds exactly as many bytes
// as its size: the clipboard store keeps copied selections of any length in
// it, and callers that know the final size set it once before writing.
#include <cstdint>

#include "rtl/Classes.h"

class TXmMemoryStream : public TStream {
 public:
  ~TXmMemoryStream() override;

  // A negative position or count, or a position at or past the end, reads 0.
  int32_t Read(void* buffer, int32_t count) override;
  // Grows the stream to position + count when it is shorter; a negative
  // position or count, or an empty write at position 0, writes nothing.
  int32_t Write(const void* buffer, int32_t count) override;
  // The result is clamped to 0..size: a seek past the end stops at the end.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  void Clear() { SetSize(0); }
  // Writes the whole content to `stream` and keeps this stream's position,
  // also when writing fails.
  virtual void SaveToStream(TStream* stream);

  uint8_t* Memory() const { return memory_; }

 protected:
  // Returns a block of exactly newSize bytes (the current one when the size
  // is unchanged, nullptr for 0); raises EStreamError when memory runs out.
  virtual uint8_t* Realloc(int64_t newSize);
  // Takes the block and size without touching the position.
  void SetPointer(uint8_t* memory, int64_t size);

 private:
  uint8_t* memory_ = nullptr;
  int64_t size_ = 0;
  int64_t position_ = 0;
};
