#pragma once
// Byte-by-byte comparison of two documents: the next difference forward or
// backward from where each document stands, the texts that tell what a
// search found, and the rectangles of two documents tiled side by side.
#include <cstdint>
#include <functional>

#include "rtl/Classes.h"
#include "tools/XmToolSource.h"

KOV_DECLARE_EXCEPTION(ECompareError, Exception);

constexpr int32_t CompareChunkSize = 131072;

// Told the length of every chunk compared without a difference; it stops
// the comparison by raising (the silent abort when the user cancelled).
using TCompareProgress = std::function<void(int64_t chunk)>;

// Compares at most maxCount bytes of both streams from their positions on.
// At the first difference returns true with its offset in each stream.
// A short read raises the stream's read error.
bool CompareForward(TStream* stream1, TStream* stream2, int64_t maxCount, int64_t& pos1, int64_t& pos2,
                    const TCompareProgress& progress);
// The same towards the start: the bytes before the positions, last first.
bool CompareBackward(TStream* stream1, TStream* stream2, int64_t maxCount, int64_t& pos1, int64_t& pos2,
                     const TCompareProgress& progress);

// One of the two compared documents as the comparison sees it: its data,
// its selection, and its caret, which shows what was found.
class TCompareSide {
 public:
  virtual ~TCompareSide() = default;
  // The side's data as it is now (null while it has none); asked at each
  // use, since a document may replace its data between searches.
  virtual TToolDataSource* Source() = 0;
  virtual int64_t SelStart() = 0;
  virtual int64_t SelLength() = 0;
  // Caret to start, then `length` bytes selected from there (0: none).
  virtual void SetSelection(int64_t start, int64_t length) = 0;
  virtual void ScrollToCaretCentered() = 0;
};

// A comparison of two documents, searched step by step.
class TCompareSession {
 public:
  TCompareSide* First = nullptr;
  TCompareSide* Second = nullptr;
  // The next search is the first of a comparison: it starts at offset 0.
  bool StartPending = false;
  int64_t ProgressPosition = 0;

  bool CanFindDifference();
  // Searches from the selections (forward: from their ends; backward: before
  // their starts) and shows the difference by selecting its byte in both
  // documents; without one both carets go to the end of the compared range.
  // A refused lock or a cancel raise the silent abort (carets unchanged).
  bool FindDifference(bool backward);
  bool SizesEqual();
  // What the first search of a comparison tells when it found nothing.
  String NothingFoundAtStartMessage();
  // What a later search tells when it found nothing.
  String NoFurtherDifferencesMessage();
};

struct TTileRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TTileRect&) const = default;
};
// Two windows sharing a client area of width w and height h: one above the
// other (horizontally) or side by side; the second gets the odd pixel.
void TileTwoRects(int w, int h, bool horizontally, TTileRect& first, TTileRect& second);
