#pragma once
// The byte filling engine of the fill, insert and wipe commands: passes of a
// repeated hex pattern or of random bytes written over a range of a stream
// in blocks of 128 KiB, with progress after every block.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rtl/Classes.h"

// One pass over the range.
struct TPass {
  String Pattern;  // hex text of the byte pattern; empty for a random pass
  bool IsRandom = false;
  int RandomMin = 0;  // smallest random byte value (0 for a pattern pass)
  int RandomMax = 255;  // largest random byte value (255 for a pattern pass)
  bool operator==(const TPass&) const = default;
};
using TPasses = std::vector<TPass>;

// Validates the values and fills the pass. A random range with Max below Min
// (or outside 0..255) raises ERangeError; a pattern without a hex digit, or
// with another character, raises EHexConversionError. The pass is untouched
// when it raises.
void MakePass(TPass& pass, const String& text, bool isRandom, int min, int max);

// Bytes uniform in [Min, Max] from the operating system's cryptographic
// generator (BCryptGenRandom on Windows, getrandom elsewhere). Values come by
// rejection, never by a modulo that would favour the low ones. One object is
// one source: a fill run opens it once and draws from it per block.
class TRandomByteSource {
 public:
  TRandomByteSource();
  ~TRandomByteSource();
  TRandomByteSource(const TRandomByteSource&) = delete;
  TRandomByteSource& operator=(const TRandomByteSource&) = delete;

  // 0 <= min <= max <= 255.
  void Fill(uint8_t* out, size_t count, int min, int max);

 private:
  // Raw bytes of the system's generator; raises when it fails.
  void Draw(uint8_t* buffer, size_t count);
  std::vector<uint8_t> pool_;
  void* provider_ = nullptr;
};

using TFillProgressEvent = std::function<void(int64_t written)>;

constexpr int64_t FillBlockSize = 131072;
// The write size of a pattern pass: 128 KiB rounded up to whole copies, so
// that the pattern runs on unbroken from one block into the next.
int64_t PatternBlockSize(int64_t patternLength);

// Writes every pass over First..Last (inclusive offsets within the stream),
// each pass from First to Last, in blocks. OnProgress (may be empty) gets the
// bytes written over all passes so far after every block; it cancels by
// raising, which ends the fill where it is. After each pass a handle-based
// file stream's buffers are flushed to the device. A range outside the
// stream is a programming error (EAssertionFailed).
void FillStreamRange(TStream* stream, int64_t first, int64_t last, const TPasses& passes,
                     const TFillProgressEvent& onProgress);

// Pushes a handle-based file stream's written data to its device; other
// streams have nothing to flush. Raises when the system reports a failure.
void FlushStreamBuffers(TStream* stream);
