#pragma once
// The main window's history lists: recently used files and disk images, the
// sector sizes the user added, and the search and replace patterns.
#include <cstdint>
#include <functional>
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

class TTBCustomItem;

// The main window's recent files and disk images as its menus offer them:
// an entry chosen opens its file (an open one comes to the front) and then
// goes to the head of its list.
class TRecentDocuments {
 public:
  struct TOpeners {
    std::function<void(const String& fileName)> File;
    std::function<void(const String& fileName, int32_t sectorSize)> DiskImage;
  };
  // The lists are the main window's settings, kept with this part, so they
  // outlive it.
  TRecentDocuments(TRecentFiles& files, TRecentDiskImages& diskImages, TOpeners open);

  // The file names of the recent files' or disk images' list, newest first.
  std::vector<String> Names(bool files) const;
  // Opens entry `index` (nothing for an index out of the list), which then
  // goes to the head. Errors pass on and leave the list as it was.
  void OpenFile(int index);
  void OpenDiskImage(int index);
  // The file (in any letter case) is no longer offered.
  void RemoveFile(const String& fileName) { files_.Remove(fileName); }

#ifdef _WIN32
  // The menu's captions, numbered from 0, long paths shortened in the middle.
  std::vector<String> MenuCaptions(bool files) const;
  // The submenu holds one item per entry (made with the submenu's owner); a
  // click opens it, an error shown.
  void FillMenu(TTBCustomItem& menu, bool files);
#endif

 private:
  TRecentFiles& files_;
  TRecentDiskImages& diskImages_;
  TOpeners open_;
};
