#pragma once
// The arithmetic of the search commands: where a run starts, which bytes a
// result row shows around its hit and which of its characters are the hit,
// and where the replace question stands beside a hit.
#include <cstdint>

#include "rtl/SysUtils.h"

// The direction choice of the find and replace dialogs, in the order of its items.
enum class TSearchDirection : uint8_t { All = 0, Forward = 1, Backward = 2 };

// A new search: 0 for "All", after the selection forward, at its start backward.
int64_t NewSearchStart(TSearchDirection direction, int64_t selStart, int64_t selLength);
// A continued search: from the caret when the user moved it away from the
// last hit (or nothing is selected); from the selection when asked to;
// otherwise -1, the searcher's own position after its last hit.
int64_t ContinuedSearchStart(int64_t selStart, int64_t selLength, int64_t lastFoundPosition,
                             bool positionFromSelection, bool backward);
// A replace run: 0 for "All", the caret otherwise.
int64_t ReplaceStart(TSearchDirection direction, int64_t selStart);

// The bytes a result row shows: up to 32 from 16 before the hit. Empty when
// the hit no longer lies within the data (bytes deleted since the search).
struct TExcerptWindow {
  int64_t Start = 0;
  int32_t Count = 0;
  int32_t HitPos = 0;  // bytes from Start to the hit
  bool Valid() const { return Count > 0; }
};
TExcerptWindow ExcerptWindow(int64_t hitOffset, int64_t dataSize);

// A cell's text in three runs: before the hit, the hit (drawn bold), after.
struct TExcerptSplit {
  String Before, Hit, After;
};
// The text column: one character per byte.
TExcerptSplit SplitTextExcerpt(const String& text, int64_t hitPos, int64_t hitLength);
// The hex column, whose groups of groupSize bytes are aligned to the stream
// offset of the excerpt's first byte: the hit run is exactly the hit's
// digits (separators inside it included), cut at the text's end.
TExcerptSplit SplitHexExcerpt(const String& text, int64_t excerptStart, int groupSize, int64_t hitPos,
                              int64_t hitLength);

// The replace question's top-left corner: below the hit's last row (at
// `belowHit`, the left edge of the cell after the hit one row down); above
// the hit when it would reach below the work area (`hitTop` is the top of
// the hit's first row). Kept inside the work area's left, right and top edges.
struct TScreenPoint {
  int X = 0, Y = 0;
  bool operator==(const TScreenPoint&) const = default;
};
struct TScreenRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
TScreenPoint PromptPosition(TScreenPoint hitTop, TScreenPoint belowHit, int boxWidth, int boxHeight,
                            const TScreenRect& workArea);
