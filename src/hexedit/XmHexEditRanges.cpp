/*
 * Keeps the colour formats of the data as an ordered list held in two vectors that meet at an edit
 * point. A change first splits the formats at the borders of its range, then brings the edit point
 * there, and then drops or adds formats at that point. Starts in tail_ are stored relative to
 * tailShift_, which InsertFormat and DeleteRange adjust to move everything behind the change.
 * Lookups depend on the formats following each other without gaps, so each change has to keep
 * that.
 */
#include "hexedit/XmHexEditRanges.h"

#include <algorithm>

#include "rtl/RtlStrings.h"

void TAttributes::Changed() {
  if (onChange_) onChange_(this);
}

void TAttributes::SetBackColor(TRangeColor value) {
  if (value == backColor_) return;
  backColor_ = value;
  Changed();
}

void TAttributes::SetForeColor(TRangeColor value) {
  if (value == foreColor_) return;
  foreColor_ = value;
  Changed();
}

void TAttributes::SetStyle(TRangeFontStyles value) {
  if (value == style_) return;
  style_ = value;
  Changed();
}

void TAttributes::Assign(const TAttributes& source) {
  backColor_ = source.backColor_;
  foreColor_ = source.foreColor_;
  style_ = source.style_;
  Changed();
}

bool TAttributes::SameAs(const TAttributes* other) const {
  return other && other->backColor_ == backColor_ && other->foreColor_ == foreColor_ && other->style_ == style_;
}

bool TAttributes::Equals(const TObject* other) const {
  if (auto attributes = dynamic_cast<const TAttributes*>(other)) return SameAs(attributes);
  return other == this;
}

bool TAttributes::IsDefault() const {
  return backColor_ == RangeColorNone && foreColor_ == RangeColorNone && style_ == 0;
}

TFormat::TFormat() : owned_(std::make_unique<TAttributes>()), attributes_(owned_.get()) {}

TFormat::TFormat(int64_t startOffset, int64_t length, TAttributes* attributes)
    : startOffset_(startOffset), length_(length) {
  if (!attributes) owned_ = std::make_unique<TAttributes>();
  attributes_ = attributes ? attributes : owned_.get();
}

void TFormat::Assign(const TFormat& source) {
  SetStartOffset(source.GetStartOffset());
  length_ = source.length_;
  // A format that shares its attributes gets its own object first; otherwise the copy would write
  // into the shared one and recolour its other users.
  if (!owned_) {
    owned_ = std::make_unique<TAttributes>();
    attributes_ = owned_.get();
  }
  attributes_->Assign(*source.attributes_);
}

void TFormat::Rebase(const int64_t* shift) {
  // The absolute start is read before the shift is exchanged and stored again after it. A start of
  // 100 entering a tail whose shift is 10 is stored as 90.
  const int64_t start = GetStartOffset();
  shift_ = shift;
  SetStartOffset(start);
}

TFormats::TFormats(TDataSize dataSize) : dataSize_(std::move(dataSize)) { AddWhole(); }

void TFormats::AddWhole() { PutAtEditPoint(std::make_unique<TFormat>(0, dataSize_(), nullptr)); }

void TFormats::Clear() {
  head_.clear();
  tail_.clear();
  // No format refers to the shift any more, so it can restart at zero.
  tailShift_ = 0;
}

void TFormats::MoveEditPoint(size_t index) {
  // Each format is pushed before it is popped: a failed allocation loses none.
  while (head_.size() > index) {
    tail_.push_back(std::move(head_.back()));
    head_.pop_back();
    tail_.back()->Rebase(&tailShift_);
  }
  // An index beyond the list just empties the tail into the head.
  while (head_.size() < index && !tail_.empty()) {
    head_.push_back(std::move(tail_.back()));
    tail_.pop_back();
    head_.back()->Rebase(nullptr);
  }
}

void TFormats::DropAfterEditPoint(size_t count) {
  // The tail is in reverse order, so cutting its end removes the formats right after the edit
  // point.
  tail_.resize(tail_.size() - std::min(count, tail_.size()));
}

void TFormats::PutAtEditPoint(std::unique_ptr<TFormat> format) {
  // Formats in the head hold absolute starts.
  format->Rebase(nullptr);
  head_.push_back(std::move(format));
}

TFormat* TFormats::GetItem(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(LoadStr(SListIndexError), {index}));
  return Item(index);
}

int TFormats::Reset() {
  Clear();
  AddWhole();
  return 0;
}

bool TFormats::FindFormatByOffset(int64_t offset, int& index) const {
  index = -1;
  if (Count() == 0) return false;
  // A format of length 0 contains no offset, so the search below would miss it; any offset finds
  // it here.
  if (IsEmpty()) {
    index = 0;
    return true;
  }
  // The end of the data lies in no half-open range. It answers the last format, so that callers
  // can look up the end of a range as well.
  if (offset == dataSize_()) {
    index = Count() - 1;
    return true;
  }
  int low = 0, high = Count() - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    const TFormat& f = *Item(middle);
    if (offset < f.GetStartOffset()) {
      high = middle - 1;
    } else if (offset >= f.GetStartOffset() + f.GetLength()) {
      low = middle + 1;
    } else {
      index = middle;
      return true;
    }
  }
  return false;
}

void TFormats::SplitAt(int64_t offset) {
  int index;
  if (!FindFormatByOffset(offset, index)) return;
  TFormat& old = *Item(index);
  // Nothing to cut at a border. This also covers the end of the data, for which the last format
  // was found.
  if (offset <= old.GetStartOffset() || offset >= old.GetStartOffset() + old.GetLength()) return;
  auto tail = std::make_unique<TFormat>();
  tail->Assign(old);
  tail->SetStartOffset(offset);
  // Computed while old still has its full length: cutting 0..99 at 40 gives the new format 60
  // bytes from 40, and old is shortened to 40 below.
  tail->SetLength(old.GetStartOffset() + old.GetLength() - offset);
  MoveEditPoint(static_cast<size_t>(index) + 1);
  PutAtEditPoint(std::move(tail));
  // old is still valid here, because moving the edit point moves the pointers between the vectors
  // and not the formats themselves.
  old.SetLength(offset - old.GetStartOffset());
}

int TFormats::SetFormat(std::unique_ptr<TFormat>& format) {
  const int64_t size = dataSize_();
  // The length is compared with the room left after the start, since adding start and length could
  // overflow.
  if (!format || format->GetStartOffset() < 0 || format->GetLength() < 0 ||
      format->GetLength() > size - format->GetStartOffset())
    return -1;
  // An empty range would replace a non-empty format and leave its bytes
  // uncovered; only empty data has an empty format.
  if (format->GetLength() == 0 && size != 0) return -1;
  const int64_t start = format->GetStartOffset(), end = start + format->GetLength();
  SplitAt(start);
  SplitAt(end);
  int first, last;
  if (!FindFormatByOffset(start, first)) return -1;
  if (!FindFormatByOffset(end, last)) return -1;
  // last is exclusive: normally it is the format that begins at end. At the end of the data the
  // search gave the last format itself, which must go too, so the index moves one past it.
  if (end == size) ++last;
  // The format at First and every one up to End go.
  MoveEditPoint(static_cast<size_t>(first));
  DropAfterEditPoint(static_cast<size_t>(std::max(last - first, 1)));
  // Ownership passes only here; on each earlier return the caller still holds the format.
  PutAtEditPoint(std::move(format));
  return first;
}

int TFormats::InsertFormat(std::unique_ptr<TFormat>& format) {
  if (!format || format->GetStartOffset() < 0 || format->GetLength() <= 0 ||
      format->GetLength() > dataSize_() - format->GetStartOffset())
    return -1;
  const int64_t start = format->GetStartOffset(), length = format->GetLength();
  if (Count() == 0) return -1;
  const TFormat& lastItem = *Item(Count() - 1);
  // The data size already includes the inserted bytes but the list does not, so the covered end is
  // taken from the last format.
  const int64_t coveredEnd = lastItem.GetStartOffset() + lastItem.GetLength();
  if (start > coveredEnd) return -1;
  int index;
  if (start == coveredEnd) {
    // An append; an empty list's zero-length format covers nothing and goes.
    if (IsEmpty()) Clear();
    index = Count();
  } else {
    SplitAt(start);
    if (!FindFormatByOffset(start, index)) return -1;
  }
  MoveEditPoint(static_cast<size_t>(index));
  PutAtEditPoint(std::move(format));
  // The new format is already in the head, so only the later ones move. Inserting 4 bytes at 10
  // into 0..19 leaves 0..9, the new 10..13, and 14..23.
  tailShift_ += length;
  return index;
}

void TFormats::DeleteRange(int64_t first, int64_t last) {
  if (first < 0 || last < first || last >= dataSize_()) return;
  SplitAt(first);
  // The border is the first byte after the range, as last is inclusive.
  SplitAt(last + 1);
  int firstIndex;
  if (!FindFormatByOffset(first, firstIndex)) return;
  // After the splits the formats inside First..Last follow one another from
  // FirstIndex; every later one moves down.
  MoveEditPoint(static_cast<size_t>(firstIndex));
  size_t inside = 0;
  // Walking the tail backwards visits the formats in offset order, starting at the edit point.
  for (auto f = tail_.rbegin(); f != tail_.rend(); ++f) {
    if ((*f)->GetStartOffset() < first || (*f)->GetStartOffset() + (*f)->GetLength() - 1 > last) break;
    ++inside;
  }
  DropAfterEditPoint(inside);
  // Deleting 5..9 from 0..19 drops the middle piece and moves the one starting at 10 down to 5,
  // which closes the gap.
  tailShift_ -= last - first + 1;
  // Deleting every byte leaves empty data, which holds one empty format.
  if (Count() == 0) PutAtEditPoint(std::make_unique<TFormat>(0, 0, nullptr));
}
