/*
 * Picks panning picture and cursor names from the scrollable directions and mouse distance, and
 * splits pixel rows into opaque runs.
 */
#include "tree/LazyTreesPanning.h"

const wchar_t* PanningImageName(bool horizontal, bool vertical) {
  if (horizontal && vertical) return L"LT_MOVEALL";
  return horizontal ? L"LT_MOVEEW" : L"LT_MOVENS";
}

const wchar_t* PanningCursorName(bool horizontal, bool vertical, int dx, int dy) {
  // Close to the origin nothing scrolls yet: the resting picture.
  constexpr int Rest = 7, Band = 8;
  if (dx >= -Rest && dx <= Rest && dy >= -Rest && dy <= Rest) return PanningImageName(horizontal, vertical);
  if (!horizontal) return dy < 0 ? L"LT_MOVEN" : L"LT_MOVES";
  if (!vertical) return dx < 0 ? L"LT_MOVEW" : L"LT_MOVEE";
  if (dx < -Band) return dy < -Band ? L"LT_MOVENW" : dy > Band ? L"LT_MOVESW" : L"LT_MOVEW";
  if (dx > Band) return dy < -Band ? L"LT_MOVENE" : dy > Band ? L"LT_MOVESE" : L"LT_MOVEE";
  return dy < 0 ? L"LT_MOVEN" : L"LT_MOVES";
}

// The top byte of each pixel is ignored, so `transparent` must have a zero top byte to match. With
// T transparent, the row T A A T B gives (1, 3) and (4, 5), and a fully transparent row gives
// nothing.
std::vector<std::pair<int, int>> OpaqueRuns(const uint32_t* row, int width, uint32_t transparent) {
  std::vector<std::pair<int, int>> runs;
  int x = 0;
  while (x < width) {
    while (x < width && (row[x] & 0xFFFFFF) == transparent) ++x;
    const int start = x;
    while (x < width && (row[x] & 0xFFFFFF) != transparent) ++x;
    if (x > start) runs.emplace_back(start, x);
  }
  return runs;
}
