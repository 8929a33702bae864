/*
 * Parses, orders, merges and searches the sector sizes offered to the user. ParseSectorSize is the
 * one check of a size text and serves the presets as well. ForShowing builds the dialog's list
 * from Presets and the stored entries, relying on LastIndexOfSize to drop repeated sizes and on
 * Compare for the order.
 */
#include "app/SectorSizeHistory.h"

#include <algorithm>

#include "app/EditCommandsStrings.h"
#include "document/DocumentStrings.h"

namespace {

// "512 abc" gives "abc"; "512" alone gives an empty text, which sorts before any description of
// the same size.
std::wstring_view AfterFirstBlank(std::wstring_view text) {
  size_t blank = text.find(L' ');
  return blank == std::wstring_view::npos ? std::wstring_view() : text.substr(blank + 1);
}

}  // namespace

int32_t ParseSectorSize(std::wstring_view text) {
  String t = Trim(text);
  std::wstring_view word(t);
  // Without a blank, find returns npos, and the minimum then takes the whole text.
  word = word.substr(0, std::min(word.find(L' '), word.size()));
  int32_t size = 0;
  // TryStrToInt refuses what does not fit 32 bits: "3000000000" never wraps.
  if (word.empty() || !TryStrToInt(word, size) || size <= 0) throw ERangeError(LoadStr(SSectorSizeRange));
  return size;
}

int TSectorSizeHistory::Compare(const TSectorSizeHistoryEntry& a, const TSectorSizeHistoryEntry& b) {
  if (a.SectorSize != b.SectorSize) return a.SectorSize < b.SectorSize ? -1 : 1;
  return AfterFirstBlank(a.Text).compare(AfterFirstBlank(b.Text));
}

void TSectorSizeHistory::Sort() {
  // Stable, so entries that compare equal keep the order they had.
  std::stable_sort(Items.begin(), Items.end(),
                   [](const auto& a, const auto& b) { return Compare(a, b) < 0; });
}

TSectorSizeHistory TSectorSizeHistory::Presets() {
  TSectorSizeHistory h;
  for (int id : {SSectorSizePreset256, SSectorSizePreset512, SSectorSizePreset2048, SSectorSizePreset2352,
                 SSectorSizePreset4096}) {
    String text = LoadStr(id);
    h.Items.push_back({text, ParseSectorSize(text), false});
  }
  return h;
}

// The size test runs against the growing list, so a stored entry gives way to a preset of its size
// and also to an earlier stored one.
TSectorSizeHistory TSectorSizeHistory::ForShowing(const TSectorSizeHistory& stored) {
  TSectorSizeHistory h = Presets();
  for (const TSectorSizeHistoryEntry& e : stored.Items)
    if (h.LastIndexOfSize(e.SectorSize) < 0) h.Items.push_back(e);
  h.Sort();
  return h;
}

int TSectorSizeHistory::LastIndexOfSize(int32_t size) const {
  // Tests i before lowering it, so the unsigned index ends after 0 and an empty list goes straight
  // to -1.
  for (size_t i = Items.size(); i-- > 0;)
    if (Items[i].SectorSize == size) return static_cast<int>(i);
  return -1;
}

int TSectorSizeHistory::IndexOfText(std::wstring_view text) const {
  for (size_t i = 0; i < Items.size(); ++i)
    if (SameText(Items[i].Text, text)) return static_cast<int>(i);
  return -1;
}
