#pragma once
// The sector sizes offered before a disk image is opened: five presets and
// the sizes the user typed, kept by the main window between runs.
#include <cstdint>
#include <vector>

#include "rtl/SysUtils.h"

// The size a sector-size text names: the first blank-separated word of the
// trimmed text as an integer from 1 to 2147483647. Anything else (no
// integer, 0, negative, too large for 32 bits) raises ERangeError
// "SectorSize must be in the range of 1 to 2147483647.".
int32_t ParseSectorSize(std::wstring_view text);

struct TSectorSizeHistoryEntry {
  String Text;  // the size, optionally followed by a blank and a description
  int32_t SectorSize = 512;
  bool UserDefined = false;  // typed by the user, not a preset
  bool operator==(const TSectorSizeHistoryEntry&) const = default;
};

class TSectorSizeHistory {
 public:
  std::vector<TSectorSizeHistoryEntry> Items;

  // By size, then by the text after the first blank (ordinal, case-sensitive).
  static int Compare(const TSectorSizeHistoryEntry& a, const TSectorSizeHistoryEntry& b);
  void Sort();
  // The five presets, in their order.
  static TSectorSizeHistory Presets();
  // What the dialog lists: the presets, then every stored entry whose size
  // is not listed yet (the first of each size wins), sorted.
  static TSectorSizeHistory ForShowing(const TSectorSizeHistory& stored);
  // The last entry of that size, or -1.
  int LastIndexOfSize(int32_t size) const;
  // The entry with this text, letter case ignored, or -1.
  int IndexOfText(std::wstring_view text) const;
};
