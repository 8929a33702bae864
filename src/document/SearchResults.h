#pragma once
// The hits of a document's last search for all occurrences, for the main
// window's result list: each hit's offset and length, and where the hit
// stands in the excerpt the list shows for it.
#include <cstdint>
#include <vector>

#include "rtl/Classes.h"

struct TSearchResult {
  int64_t Offset = 0;
  int64_t Length = 0;
  bool operator==(const TSearchResult&) const = default;
};

class TSearchResults : public TObject {
 public:
  // Hits kept at most: each costs memory, and a search for one byte over a
  // disk would otherwise exhaust it.
  static constexpr int MaxCount = 1000000;

  TSearchResults() = default;
  // Clears the list, which tells OnChange once more.
  ~TSearchResults() override;
  // False, and nothing added, when the list holds MaxCount hits.
  bool Add(int64_t offset, int64_t length);
  bool Full() const { return Count() >= MaxCount; }
  bool Updating() const { return updateCount_ > 0; }
  void Clear();
  // Nested; OnChange is told at every EndUpdate that closes the outermost.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  int Count() const { return static_cast<int>(hits_.size()); }
  // EListError outside the list.
  TSearchResult Items(int index) const;
  int PosInExcerpt(int index) const;
  void SetPosInExcerpt(int index, int value);
  TNotifyEvent OnChange;

 protected:
  virtual void Changed();

 private:
  void CheckIndex(int index) const;
  std::vector<TSearchResult> hits_;
  std::vector<int32_t> posInExcerpt_;
  int updateCount_ = 0;
};
