#pragma once
// Read-ahead of a stream that reads whole sectors (a raw disk). While the
// vertical scroll thumb of a view is dragged, the view asks for small reads,
// so that every row passed on the way does not cost a full buffer from the
// device.
#include <cstdint>

enum TSectorBufferMode : uint8_t { sbmNone = 0, sbmSmall = 1, sbmFull = 2 };

class TSectorBufferedStream {
 public:
  virtual ~TSectorBufferedStream() = default;
  // sbmSmall: at most four sectors per read; sbmFull: the whole buffer.
  virtual void SetSectorBufferMode(TSectorBufferMode mode) = 0;
};
