#include "hexedit/XmHexEditRanges.h"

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
  startOffset_ = source.startOffset_;
  length_ = source.length_;
  if (!owned_) {
    owned_ = std::make_unique<TAttributes>();
    attributes_ = owned_.get();
  }
  attributes_->Assign(*source.attributes_);
}

TFormats::TFormats(TDataSize dataSize) : dataSize_(std::move(dataSize)) { AddWhole(); }

void TFormats::AddWhole() { items_.push_back(std::make_unique<TFormat>(0, dataSize_(), nullptr)); }

TFormat* TFormats::GetItem(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(LoadStr(SListIndexError), {index}));
  return items_[static_cast<size_t>(index)].get();
}

int TFormats::Reset() {
  items_.clear();
  AddWhole();
  return 0;
}

bool TFormats::FindFormatByOffset(int64_t offset, int& index) const {
  index = -1;
  if (items_.empty()) return false;
  if (IsEmpty()) {
    index = 0;
    return true;
  }
  if (offset == dataSize_()) {
    index = Count() - 1;
    return true;
  }
  int low = 0, high = Count() - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    const TFormat& f = *items_[static_cast<size_t>(middle)];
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
  TFormat& old = *items_[static_cast<size_t>(index)];
  if (offset <= old.GetStartOffset() || offset >= old.GetStartOffset() + old.GetLength()) return;
  auto tail = std::make_unique<TFormat>();
  tail->Assign(old);
  old.SetLength(offset - old.GetStartOffset());
  tail->SetStartOffset(offset);
  tail->SetLength(tail->GetLength() - old.GetLength());
  items_.insert(items_.begin() + index + 1, std::move(tail));
}

int TFormats::SetFormat(std::unique_ptr<TFormat>& format) {
  const int64_t size = dataSize_();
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
  if (end == size) ++last;
  items_[static_cast<size_t>(first)] = std::move(format);
  if (last - 1 > first) items_.erase(items_.begin() + first + 1, items_.begin() + last);
  return first;
}

int TFormats::InsertFormat(std::unique_ptr<TFormat>& format) {
  if (!format || format->GetStartOffset() < 0 || format->GetLength() <= 0 ||
      format->GetLength() > dataSize_() - format->GetStartOffset())
    return -1;
  const int64_t start = format->GetStartOffset(), length = format->GetLength();
  if (items_.empty()) return -1;
  const TFormat& lastItem = *items_.back();
  const int64_t coveredEnd = lastItem.GetStartOffset() + lastItem.GetLength();
  if (start > coveredEnd) return -1;
  int index;
  if (start == coveredEnd) {
    // An append; an empty list's zero-length format covers nothing and goes.
    if (IsEmpty()) items_.clear();
    index = Count();
  } else {
    SplitAt(start);
    if (!FindFormatByOffset(start, index)) return -1;
  }
  items_.insert(items_.begin() + index, std::move(format));
  for (size_t i = static_cast<size_t>(index) + 1; i < items_.size(); ++i)
    items_[i]->SetStartOffset(items_[i]->GetStartOffset() + length);
  return index;
}

void TFormats::DeleteRange(int64_t first, int64_t last) {
  if (first < 0 || last < first || last >= dataSize_()) return;
  SplitAt(first);
  SplitAt(last + 1);
  int firstIndex;
  if (!FindFormatByOffset(first, firstIndex)) return;
  const int64_t count = last - first + 1;
  for (int i = Count() - 1; i >= firstIndex; --i) {
    TFormat& f = *items_[static_cast<size_t>(i)];
    if (f.GetStartOffset() >= first && f.GetStartOffset() + f.GetLength() - 1 <= last)
      items_.erase(items_.begin() + i);
    else
      f.SetStartOffset(f.GetStartOffset() - count);
  }
  // Deleting every byte leaves empty data, which holds one empty format.
  if (items_.empty()) items_.push_back(std::make_unique<TFormat>(0, 0, nullptr));
}
