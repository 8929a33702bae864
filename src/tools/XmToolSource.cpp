/*
 * Walks a byte range in blocks and feeds a consumer the bytes the source does not list as
 * unreadable. For each block it asks for the unreadable sections, reads the gaps between them
 * through one shared buffer and then reports the offset reached. It takes no lock, so that is left
 * to the caller.
 */
#include "tools/XmToolSource.h"

#include <algorithm>

bool ReadReadableBlocks(TToolDataSource* source, int64_t start, int64_t count, int32_t blockSize,
                        const TReadableFeed& feed, const TReadableProgress& progress) {
  if (count <= 0) return true;
  TStream* stream = source->Stream();
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, blockSize)));
  int64_t pos = start;
  const int64_t end = start + count;
  while (pos < end) {
    const int64_t blockEnd = pos + std::min<int64_t>(end - pos, blockSize);
    int64_t runStart = pos;
    // Each readable run between the unreadable sections of the block is read
    // and fed on its own.
    auto readRun = [&](int64_t from, int64_t to) {
      if (to <= from) return;
      const int32_t n = static_cast<int32_t>(to - from);
      stream->SetPosition(from);
      stream->ReadBuffer(buffer.data(), n);
      feed(buffer.data(), n, from);
    };
    for (const TSection& s : source->UnreadableSections(pos, blockEnd - pos)) {
      const int64_t sStart = std::clamp(s.Start, pos, blockEnd);
      const int64_t sEnd = std::clamp(s.Start + s.Length, pos, blockEnd);
      if (sEnd <= sStart) continue;
      readRun(runStart, sStart);
      // The maximum keeps overlapping sections from moving the run back: 10 to 30 followed by 15
      // to 20 leaves it at 30.
      runStart = std::max(runStart, sEnd);
    }
    readRun(runStart, blockEnd);
    pos = blockEnd;
    if (progress && !progress(pos)) return false;
  }
  // A completed run ends here even if its last bytes were unreadable and never read.
  stream->SetPosition(end);
  return true;
}
