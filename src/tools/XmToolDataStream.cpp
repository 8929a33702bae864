/*
 * Answers which parts of a byte range a section stream cannot read: it moves the stream to the
 * range, has it determine its unaccessible sections there and turns that list into clipped, sorted
 * ones.
 */
#include "tools/XmToolDataStream.h"

#include <algorithm>

std::vector<TSection> TSectionToolSource::UnreadableSections(int64_t start, int64_t count) {
  std::vector<TSection> result;
  const int64_t size = stream_->GetSize();
  start = std::clamp<int64_t>(start, 0, size);
  // The start is clamped first, so size - start cannot go negative: in a stream of 100 bytes,
  // start 90 with count 50 becomes 90 with 10.
  count = std::clamp<int64_t>(count, 0, size - start);
  if (count == 0) return result;
  const int64_t saved = stream_->GetPosition();
  stream_->SetPosition(start);
  try {
    stream_->DetermineUnAccessibleSections(true, false, count);
  } catch (...) {
    stream_->SetPosition(saved);
    throw;
  }
  stream_->SetPosition(saved);
  // Clipped again: a stream may list a section the way it found it.
  const int64_t end = start + count;
  for (const TSection& s : stream_->UnAccessibleSections()) {
    const int64_t a = std::max(s.Start, start), b = std::min(s.Start + s.Length, end);
    if (a < b) result.push_back({a, b - a});
  }
  std::sort(result.begin(), result.end(), [](const TSection& x, const TSection& y) { return x.Start < y.Start; });
  return result;
}
