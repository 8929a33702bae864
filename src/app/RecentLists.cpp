/*
 * Keeps short histories with the newest entry first and opens recent documents from them. Add puts
 * an entry at the head, while Append adds at the tail so that a stored list can be loaded in its
 * order. TRecentDocuments works on lists it only references, and promotes an entry after its
 * opener has returned without an exception.
 */
#include "app/RecentLists.h"

#include <algorithm>

int TTextHistory::IndexOf(std::wstring_view text) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i], text)) return static_cast<int>(i);
  return -1;
}

void TTextHistory::Add(const String& text) {
  if (text.empty()) return;
  int i = IndexOf(text);
  // Erasing the old entry first keeps the text unique and stores it in its newest spelling. `text`
  // must not refer to an element of items_, since the erase would change it before the insert.
  if (i >= 0) items_.erase(items_.begin() + i);
  items_.insert(items_.begin(), text);
  if (items_.size() > Capacity) items_.resize(Capacity);
}

bool TTextHistory::Remove(std::wstring_view text) {
  const int i = IndexOf(text);
  if (i < 0) return false;
  items_.erase(items_.begin() + i);
  return true;
}

bool TTextHistory::Append(const String& text) {
  if (text.empty() || Count() >= Capacity || IndexOf(text) >= 0) return false;
  items_.push_back(text);
  return true;
}

int TRecentDiskImages::IndexOf(std::wstring_view fileName) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].FileName == fileName) return static_cast<int>(i);
  return -1;
}

void TRecentDiskImages::Add(const String& fileName, int32_t sectorSize) {
  if (fileName.empty()) return;
  int i = IndexOf(fileName);
  TDiskImageHistoryEntry entry{fileName, sectorSize};
  if (i >= 0) {
    // The stored entry wins over the argument: an image listed with 2048 and added again with 512
    // stays at 2048.
    entry = items_[i];
    items_.erase(items_.begin() + i);
  }
  items_.insert(items_.begin(), entry);
  if (items_.size() > Capacity) items_.resize(Capacity);
}

bool TRecentDiskImages::Append(const TDiskImageHistoryEntry& entry) {
  if (entry.FileName.empty() || entry.SectorSize <= 0 || Count() >= Capacity || IndexOf(entry.FileName) >= 0)
    return false;
  items_.push_back(entry);
  return true;
}


TRecentDocuments::TRecentDocuments(TRecentFiles& files, TRecentDiskImages& diskImages, TOpeners open)
    : files_(files), diskImages_(diskImages), open_(std::move(open)) {}

std::vector<String> TRecentDocuments::Names(bool files) const {
  if (files) return files_.Items();
  std::vector<String> names;
  for (const TDiskImageHistoryEntry& e : diskImages_.Items()) names.push_back(e.FileName);
  return names;
}

void TRecentDocuments::OpenFile(int index) {
  if (index < 0 || index >= files_.Count()) return;
  // A copy is needed, because Add shifts the elements of the list this name comes from.
  const String name = files_.Items()[static_cast<size_t>(index)];
  open_.File(name);
  files_.Add(name);
}

void TRecentDocuments::OpenDiskImage(int index) {
  if (index < 0 || index >= diskImages_.Count()) return;
  const TDiskImageHistoryEntry entry = diskImages_.Items()[static_cast<size_t>(index)];
  open_.DiskImage(entry.FileName, entry.SectorSize);
  diskImages_.Add(entry.FileName, entry.SectorSize);
}
