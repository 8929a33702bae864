/*
 * Works out search positions from plain numbers, touching no document or window. The start
 * functions turn a selection into the offset where a run begins. ExcerptWindow picks the bytes
 * around a hit, and its HitPos is what the two split functions take to cut a cell's text, both
 * through SplitAt.
 */
#include "app/SearchGeometry.h"

#include <algorithm>

#include "hexedit/XmHexEditText.h"

int64_t NewSearchStart(TSearchDirection direction, int64_t selStart, int64_t selLength) {
  switch (direction) {
    case TSearchDirection::All: return 0;
    case TSearchDirection::Forward: return selStart + selLength;
    case TSearchDirection::Backward: return selStart;
  }
  return 0;
}

int64_t ContinuedSearchStart(int64_t selStart, int64_t selLength, int64_t lastFoundPosition,
                             bool positionFromSelection, bool backward) {
  // With the last hit at 10 still selected over 4 bytes, the result is -1, or with
  // positionFromSelection 14 forward and 10 backward. A selection moved to 50 gives 50.
  if (selStart != lastFoundPosition || selLength == 0) return selStart;
  if (positionFromSelection) return backward ? selStart : selStart + selLength;
  return -1;
}

int64_t ReplaceStart(TSearchDirection direction, int64_t selStart) {
  return direction == TSearchDirection::All ? 0 : selStart;
}

TExcerptWindow ExcerptWindow(int64_t hitOffset, int64_t dataSize) {
  TExcerptWindow w;
  if (hitOffset < 0 || hitOffset >= dataSize) return w;
  // In 100 bytes, a hit at 5 gives Start 0, Count 32, HitPos 5; a hit at 90 gives 74, 26 and 16.
  w.Start = std::max<int64_t>(0, hitOffset - 16);
  w.Count = static_cast<int32_t>(std::min<int64_t>(w.Start + 32, dataSize) - w.Start);
  w.HitPos = static_cast<int32_t>(hitOffset - w.Start);
  return w;
}

namespace {

TExcerptSplit SplitAt(const String& text, int64_t from, int64_t to) {
  const int64_t len = static_cast<int64_t>(text.size());
  from = std::clamp<int64_t>(from, 0, len);
  // Bounded below by the clamped start, so the three parts always join up to the whole text.
  to = std::clamp<int64_t>(to, from, len);
  return {text.substr(0, from), text.substr(from, to - from), text.substr(to)};
}

}  // namespace

TExcerptSplit SplitTextExcerpt(const String& text, int64_t hitPos, int64_t hitLength) {
  return SplitAt(text, hitPos, hitPos + std::max<int64_t>(hitLength, 0));
}

TExcerptSplit SplitHexExcerpt(const String& text, int64_t excerptStart, int groupSize, int64_t hitPos,
                              int64_t hitLength) {
  if (groupSize < 1 || hitLength <= 0 || hitPos < 0) return SplitAt(text, 0, 0);
  // The text starts inside a group when the excerpt does: positions count
  // from the first byte's place in a text that would start at the group.
  const int64_t phase = excerptStart % groupSize;
  // With groups of 4 and an excerpt from offset 5, phase is 1: byte 3 counts as index 4 and opens
  // the next group.
  auto pos = [&](int64_t index) {
    return TXmHexTextFormats::ByteIndexToHexTextPos(index + phase, groupSize) -
           TXmHexTextFormats::ByteIndexToHexTextPos(phase, groupSize);
  };
  const int64_t first = pos(hitPos);
  const int64_t last = pos(hitPos + hitLength - 1) + 2;  // after the last byte's two digits
  return SplitAt(text, first, last);
}

TScreenPoint PromptPosition(TScreenPoint hitTop, TScreenPoint belowHit, int boxWidth, int boxHeight,
                            const TScreenRect& workArea) {
  TScreenPoint p = belowHit;
  if (p.Y + boxHeight > workArea.Bottom) {
    const int hitHeight = belowHit.Y - hitTop.Y;
    p.Y = belowHit.Y - hitHeight - boxHeight;
  }
  // Left is applied last, so a box wider than the work area keeps its left edge visible.
  p.X = std::max(workArea.Left, std::min(p.X, workArea.Right - boxWidth));
  p.Y = std::max(p.Y, workArea.Top);
  return p;
}
