/*
 * Keeps the hits and their excerpt positions in two vectors that grow and empty together, so one
 * checked index serves both. Adding and clearing report through Changed, which stays silent while
 * an update is open; SetPosInExcerpt reports nothing.
 */
#include "document/SearchResults.h"

#include "rtl/RtlStrings.h"

TSearchResults::~TSearchResults() { Clear(); }

bool TSearchResults::Add(int64_t offset, int64_t length) {
  if (Full()) return false;
  hits_.push_back({offset, length});
  posInExcerpt_.push_back(0);
  Changed();
  return true;
}

void TSearchResults::Clear() {
  hits_.clear();
  posInExcerpt_.clear();
  Changed();
}

void TSearchResults::EndUpdate() {
  // An unmatched call must not leave the count negative, after which every
  // later hit would refill the list.
  if (updateCount_ > 0) --updateCount_;
  // After two BeginUpdate calls the first EndUpdate leaves the count at 1 and stays silent; the
  // second reaches 0 and notifies.
  Changed();
}

void TSearchResults::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError(LoadStr(SListIndexError), {index});
}

TSearchResult TSearchResults::Items(int index) const {
  CheckIndex(index);
  return hits_[index];
}

int TSearchResults::PosInExcerpt(int index) const {
  CheckIndex(index);
  return posInExcerpt_[index];
}

void TSearchResults::SetPosInExcerpt(int index, int value) {
  CheckIndex(index);
  posInExcerpt_[index] = value;
}

void TSearchResults::Changed() {
  if (updateCount_ == 0 && OnChange) OnChange(this);
}
