#pragma once
// The main window's history lists: recently used files and disk images, the
// sector sizes the user added, and the search and replace patterns.
#include <cstdint>
#include <vector>

#include "app/SectorSizeHistory.h"
#include "rtl/SysUtils.h"

// Texts, newest first, at most Capacity; a text is one entry whatever its
// letter case. The recent files and the search and replace patterns.
class TTextHistory {
 public:
  static constexpr int Capacity = 10;
  const std::vector<String>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // Moves the text to the head, or inserts it there and drops the oldest
  // beyond the capacity. An empty text is ignored.
  void Add(const String& text);
  // Appends while loading (oldest last); false when the text cannot be an
  // entry (empty, already listed) or the list is full.
  bool Append(const String& text);
  int IndexOf(std::wstring_view text) const;
  // Takes the entry out (in any letter case); false when it was not listed.
  bool Remove(std::wstring_view text);
  void Clear() { items_.clear(); }

 private:
  std::vector<String> items_;
};

struct TDiskImageHistoryEntry {
  String FileName;
  int32_t SectorSize = 512;
  bool operator==(const TDiskImageHistoryEntry&) const = default;
};

// Disk images with the sector size they were opened with, newest first, at
// most Capacity; file names compare exactly.
class TRecentDiskImages {
 public:
  static constexpr int Capacity = 10;
  const std::vector<TDiskImageHistoryEntry>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // An entry of that name moves to the head keeping its stored sector size;
  // otherwise a new entry is inserted there and the oldest dropped.
  void Add(const String& fileName, int32_t sectorSize);
  bool Append(const TDiskImageHistoryEntry& entry);
  int IndexOf(std::wstring_view fileName) const;
  void Clear() { items_.clear(); }

 private:
  std::vector<TDiskImageHistoryEntry> items_;
};

using TRecentFiles = TTextHistory;
using TPatternHistory = TTextHistory;
