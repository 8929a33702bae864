/*
 * Keeps hits and their excerpt positions in two parallel vectors, so one checked index serves
 * both.
 */
#include "hexedit/SearchResults.h"

#include "rtl/RtlStrings.h"

// Clearing can still fire OnChange here, so its handler must outlive the list.
TSearchResults::~TSearchResults() { Clear(); }

void TSearchResults::Add(int64_t offset, int64_t length) {
  hits_.push_back({offset, length});
  posInExcerpt_.push_back(0);
  Changed();
}

void TSearchResults::Clear() {
  hits_.clear();
  posInExcerpt_.clear();
  Changed();
}

// Reports once, when the count returns to zero, even if nothing changed.
void TSearchResults::EndUpdate() {
  --updateCount_;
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

// Raises no OnChange, unlike Add and Clear.
void TSearchResults::SetPosInExcerpt(int index, int value) {
  CheckIndex(index);
  posInExcerpt_[index] = value;
}

void TSearchResults::Changed() {
  if (updateCount_ == 0 && OnChange) OnChange(this);
}
