/*
 * Splits the data into an ordered list of sections, each shown either as full rows of bytes or
 * collapsed to a single row, and converts between byte offsets, rows and columns. Lookups are
 * binary searches over start offsets or first rows, so both must be kept ascending by every edit
 * of the list. The cached row count marks the end of the row range and has to be refreshed after a
 * change. When a section collapses or expands, it reports the row difference through its callback,
 * the list shifts the later sections, and then the host is told.
 */
#include "hexedit/XmHexEditSections.h"

#include <algorithm>

#include "rtl/RtlStrings.h"

// The callback is copied too, so a copy reports its row changes to the same receiver as its
// source.
void TRAWSection::Assign(const TRAWSection& source) {
  hexEdit_ = source.hexEdit_;
  startOffset_ = source.startOffset_;
  size_ = source.size_;
  firstRow_ = source.firstRow_;
  collapsed_ = source.collapsed_;
  onRowCountChange_ = source.onRowCountChange_;
}

// A section without a host counts as one row, since there is no row width to divide by. Otherwise
// the division rounds up: at 16 bytes per row, 32 bytes give 31 / 16 + 1 = 2 rows and 33 bytes
// give 3.
int64_t TRAWSection::GetRowCount() const {
  if (collapsed_ || !hexEdit_) return 1;
  return (size_ - 1) / hexEdit_->SectionBytesPerRow() + 1;
}

// The rows are counted on both sides of the flag change because the callback needs the difference.
// It runs before the host is notified, so the host finds the rows of later sections already moved.
// A section that fits one row either way skips the callback but still notifies the host.
void TRAWSection::SetCollapsed(bool value) {
  int64_t oldRows = GetRowCount();
  collapsed_ = value;
  int64_t newRows = GetRowCount();
  if (onRowCountChange_ && newRows != oldRows) onRowCountChange_(this, newRows - oldRows);
  if (hexEdit_) hexEdit_->SectionsChanged();
}

// ---------------------------------------------------------------------------

TStreamSections::TStreamSections(TSectionHost* hexEdit) : hexEdit_(hexEdit) { StreamChanged(); }

// The handler captures this list by address, so the list must stay in place for as long as a
// section can call it.
TSectionRowCountChangeEvent TStreamSections::Handler() {
  return [this](TVisualSection* sender, int64_t delta) { SectionRowCountChanged(sender, delta); };
}

// The size is read first because erasing the item destroys the section. Later sections then move
// down by that many bytes, which closes the gap in the offsets.
void TStreamSections::DeleteSection(int index) {
  TVisualSection* removed = GetItem(index);
  int64_t size = removed->GetSize();
  items_.erase(items_.begin() + index);
  for (size_t i = static_cast<size_t>(index); i < items_.size(); ++i)
    items_[i]->SetStartOffset(items_[i]->GetStartOffset() - size);
  CountRows();
}

void TStreamSections::Clear() {
  items_.clear();
  rowCount_ = 0;
}

// The list keeps ownership of the returned section; an index out of range throws.
TVisualSection* TStreamSections::GetItem(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(LoadStr(SListIndexError), {index}));
  return items_[static_cast<size_t>(index)].get();
}

// Empty means one section of zero bytes, not a list without sections.
bool TStreamSections::IsEmpty() const { return items_.size() == 1 && items_[0]->GetSize() == 0; }

// Shared search for offsets and rows; start and length pick which range of a section is compared.
// Ranges are half open, so a value on a boundary belongs to the section that begins there. On
// failure index is -1.
template <class End, class Start, class Length>
bool TStreamSections::FindSection(int64_t value, End end, int& index, Start start, Length length) const {
  index = -1;
  if (items_.empty()) return false;
  // A section of length zero contains no value in a half-open range, so this case is answered
  // before the search.
  if (IsEmpty() && value == 0) {
    index = 0;
    return true;
  }
  // The end (the data size, the row count) belongs to the last section.
  if (value == end()) {
    index = Count() - 1;
    return true;
  }
  int low = 0, high = Count() - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    const TVisualSection* s = items_[static_cast<size_t>(middle)].get();
    if (value < start(s)) high = middle - 1;
    else if (value >= start(s) + length(s)) low = middle + 1;
    else {
      index = middle;
      return true;
    }
  }
  return false;
}

bool TStreamSections::FindSectionByOffset(int64_t offset, int& index) const {
  return FindSection(
      offset, [this] { return DataSize(); }, index, [](const TVisualSection* s) { return s->GetStartOffset(); },
      [](const TVisualSection* s) { return s->GetSize(); });
}

bool TStreamSections::FindSectionByRow(int64_t row, int& index) const {
  return FindSection(
      row, [this] { return rowCount_; }, index, [](const TVisualSection* s) { return s->GetFirstRow(); },
      [](const TVisualSection* s) { return s->GetRowCount(); });
}

// Makes offset a section boundary, and does nothing if it already is one or lies at or past the
// end. Both halves keep the collapsed state, as the tail is a clone.
void TStreamSections::SplitAt(int64_t offset) {
  if (offset >= DataSize()) return;
  int index;
  if (!FindSectionByOffset(offset, index)) return;
  TVisualSection* s = items_[static_cast<size_t>(index)].get();
  if (offset == s->GetStartOffset()) return;
  int64_t oldRows = s->GetRowCount();
  int64_t oldSize = s->GetSize();
  std::unique_ptr<TVisualSection> tail = s->Clone();
  s->SetSize(offset - s->GetStartOffset());
  tail->SetStartOffset(offset);
  tail->SetSize(oldSize - s->GetSize());
  tail->SetFirstRow(s->GetFirstRow() + s->GetRowCount());
  // Two halves can need more rows than the whole. At 16 bytes per row, 100 bytes take 7 rows, but
  // split at 50 they take 4 + 4, so later sections move down by 1.
  int64_t delta = s->GetRowCount() + tail->GetRowCount() - oldRows;
  items_.insert(items_.begin() + index + 1, std::move(tail));
  for (size_t i = static_cast<size_t>(index) + 2; i < items_.size(); ++i)
    items_[i]->SetFirstRow(items_[i]->GetFirstRow() + delta);
  CountRows();
}

// Replaces whatever covers the new section's range and returns its index, or -1 if refused.
// Ownership moves only on success; after a refusal the caller still holds the section.
int TStreamSections::InsertSection(std::unique_ptr<TVisualSection>& section) {
  if (!section) return -1;
  const int64_t start = section->GetStartOffset(), size = section->GetSize(), dataSize = DataSize();
  if (start < 0 || size < 0 || size > dataSize - start) return -1;
  // A section without bytes inside non-empty data would leave its bytes to
  // no section at all.
  if (size == 0 && dataSize != 0) return -1;
  section->SetOnRowCountChange(Handler());
  // Cutting at both ends first means that only whole sections have to be replaced. With one
  // section of 100 bytes, inserting 20 to 59 leaves sections at 0, 20 and 60, and the middle one
  // is swapped out.
  SplitAt(start);
  SplitAt(start + size);
  int first, end;
  if (!FindSectionByOffset(start, first)) return -1;
  if (!FindSectionByOffset(start + size, end)) return -1;
  // The end index is exclusive, but a lookup of the data size returns the last section itself,
  // which must be replaced as well.
  if (start + size == dataSize) ++end;
  TVisualSection* replaced = items_[static_cast<size_t>(first)].get();
  // Collects the row change for the sections behind. If 40 expanded bytes at 16 per row become one
  // collapsed row, delta is 1 - 3 = -2.
  int64_t delta = section->GetRowCount() - replaced->GetRowCount();
  section->SetFirstRow(replaced->GetFirstRow());
  items_[static_cast<size_t>(first)] = std::move(section);
  // Going backwards keeps the lower indexes valid while items are erased.
  for (int i = end - 1; i > first; --i) {
    delta -= items_[static_cast<size_t>(i)]->GetRowCount();
    items_.erase(items_.begin() + i);
  }
  for (size_t i = static_cast<size_t>(first) + 1; i < items_.size(); ++i)
    items_[i]->SetFirstRow(items_[i]->GetFirstRow() + delta);
  CountRows();
  return first;
}

// Only sections behind the sender move; its own first row does not depend on its row count.
void TStreamSections::SectionRowCountChanged(TVisualSection* sender, int64_t delta) {
  int index;
  if (!FindSectionByOffset(sender->GetStartOffset(), index)) return;
  // The end offset finds the last section; a sender that is not there is not ours.
  if (items_[static_cast<size_t>(index)].get() != sender) {
    auto it = std::find_if(items_.begin(), items_.end(), [sender](const auto& p) { return p.get() == sender; });
    if (it == items_.end()) return;
    index = static_cast<int>(it - items_.begin());
  }
  for (size_t i = static_cast<size_t>(index) + 1; i < items_.size(); ++i)
    items_[i]->SetFirstRow(items_[i]->GetFirstRow() + delta);
  CountRows();
}

// Chains each first row to the end of the section before it. The first section's own first row is
// taken as it stands.
void TStreamSections::RecomputeFirstRows() {
  for (size_t i = 1; i < items_.size(); ++i)
    items_[i]->SetFirstRow(items_[i - 1]->GetFirstRow() + items_[i - 1]->GetRowCount());
  CountRows();
}

// Row counts depend on the row width, so the first rows are rebuilt when the lowest bit is set;
// other bits are ignored.
void TStreamSections::LayoutChanged(uint8_t changes) {
  if (changes & 1) RecomputeFirstRows();
}

// Looks up the byte before position, so that appended bytes extend the section they follow. The
// lower bound of 0 covers data that is still empty.
void TStreamSections::BeforeAppend(int64_t position, int64_t count) {
  int index;
  if (!FindSectionByOffset(std::max<int64_t>(position - 1, 0), index)) return;
  items_[static_cast<size_t>(index)]->SetSize(items_[static_cast<size_t>(index)]->GetSize() + count);
  // Only single-section data changes size today; later sections would move with it.
  for (size_t i = static_cast<size_t>(index) + 1; i < items_.size(); ++i)
    items_[i]->SetStartOffset(items_[i]->GetStartOffset() + count);
  RecomputeFirstRows();
}

// An insertion on a boundary goes to the section that starts there, unlike an append.
void TStreamSections::BeforeInsert(int64_t position, int64_t count) {
  int index;
  if (!FindSectionByOffset(position, index)) return;
  items_[static_cast<size_t>(index)]->SetSize(items_[static_cast<size_t>(index)]->GetSize() + count);
  for (size_t i = static_cast<size_t>(index) + 1; i < items_.size(); ++i)
    items_[i]->SetStartOffset(items_[i]->GetStartOffset() + count);
  RecomputeFirstRows();
}

// Both ends of the range are inclusive.
void TStreamSections::RemoveRangeFromSections(int64_t first, int64_t last) {
  if (first < 0 || last < first) return;
  // Takes the bytes out of every section they touch, so that a range that
  // spans sections cannot leave a section with a negative size.
  int64_t removed = 0;
  for (size_t i = 0; i < items_.size();) {
    TVisualSection* s = items_[i].get();
    int64_t start = s->GetStartOffset(), end = start + s->GetSize() - 1;
    int64_t overlap = std::max<int64_t>(0, std::min(end, last) - std::max(start, first) + 1);
    // Overlaps are measured with the old offsets, and the shift covers only bytes removed from
    // earlier sections. Taking 5 to 14 out of sections 0 to 9 and 10 to 19 leaves 5 bytes at 0 and
    // 5 bytes at 5.
    s->SetStartOffset(start - removed);
    if (overlap > 0) {
      s->SetSize(s->GetSize() - overlap);
      removed += overlap;
      if (s->GetSize() == 0) {
        // The next section slides into this index, so the loop continues without advancing.
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
    }
    ++i;
  }
  RecomputeFirstRows();
}

// Only fills a list that has no sections; existing ones are left alone. The constructor relies on
// this for the first section.
void TStreamSections::StreamChanged() {
  if (!items_.empty()) return;
  auto section = std::make_unique<TRAWSection>(hexEdit_, 0, DataSize(), 0, false);
  section->SetOnRowCountChange(Handler());
  items_.push_back(std::move(section));
  CountRows();
}

int64_t TStreamSections::CountRows() {
  int64_t rows = 0;
  for (const auto& s : items_) rows += s->GetRowCount();
  rowCount_ = rows;
  return rows;
}

// Gives the offset of the first byte in a row, and the data size for the row just past the last.
// Rows outside that range give -1.
int64_t TStreamSections::RowToOffset(int64_t row) const {
  if (row < 0 || row > rowCount_) return -1;
  if (row == rowCount_) return DataSize();
  int index;
  if (!FindSectionByRow(row, index)) return -1;
  const TVisualSection* s = items_[static_cast<size_t>(index)].get();
  if (s->GetCollapsed()) return s->GetStartOffset();
  // At 16 bytes per row, row 5 in a section that starts at offset 40 and row 3 gives 40 + 2 * 16 =
  // 72.
  return s->GetStartOffset() + (row - s->GetFirstRow()) * BytesPerRow();
}

// The data size maps to the row count, one past the last row, matching RowToOffset. Every offset
// in a collapsed section maps to its single row.
int64_t TStreamSections::OffsetToRow(int64_t offset) const {
  const int64_t size = DataSize();
  if (offset < 0 || offset > size) return -1;
  if (offset == size) return rowCount_;
  int index;
  if (!FindSectionByOffset(offset, index)) return -1;
  const TVisualSection* s = items_[static_cast<size_t>(index)].get();
  if (s->GetCollapsed()) return s->GetFirstRow();
  return s->GetFirstRow() + (offset - s->GetStartOffset()) / BytesPerRow();
}

int64_t TStreamSections::OffsetToColumn(int64_t offset) const {
  const int64_t size = DataSize();
  if (offset < 0 || offset > size) return -1;
  // The end of the data is the cell after the last byte, even when that byte fills its row.
  if (offset == size) return LastColumnInRow(rowCount_ - 1) + 1;
  int index;
  if (!FindSectionByOffset(offset, index)) return -1;
  const TVisualSection* s = items_[static_cast<size_t>(index)].get();
  if (s->GetCollapsed()) return 0;
  // Columns count from the section start, not from the start of the data: at 16 bytes per row,
  // offset 45 in a section starting at 40 is column 5.
  return (offset - s->GetStartOffset()) % BytesPerRow();
}

int64_t TStreamSections::LastColumnInRow(int64_t row) const {
  if (row < 0 || row >= rowCount_) return -1;
  if (SectionsEmpty()) return 0;
  int index;
  if (!FindSectionByRow(row, index)) return -1;
  const TVisualSection* s = items_[static_cast<size_t>(index)].get();
  if (s->GetCollapsed()) return 0;
  int64_t rowOffset = s->GetStartOffset() + (row - s->GetFirstRow()) * BytesPerRow();
  // A section's last row may be short. For 40 bytes at 16 per row, its third row starts at 32 and
  // min(8, 16) - 1 gives column 7.
  return std::min(s->GetStartOffset() + s->GetSize() - rowOffset, BytesPerRow()) - 1;
}

TVisualSection* TStreamSections::SectionAtOffset(int64_t offset, int64_t& sectionStart, int& index) const {
  sectionStart = -1;
  index = -1;
  if (offset < 0) return nullptr;
  int i;
  if (!FindSectionByOffset(offset, i)) return nullptr;
  index = i;
  sectionStart = items_[static_cast<size_t>(i)]->GetStartOffset();
  return items_[static_cast<size_t>(i)].get();
}

// Describes the stretch from row to the end of its section, with inclusive last row and offset.
TVisualSection* TStreamSections::GetRowSectionInfo(int64_t row, int64_t& lastRow, int64_t& rowOffset,
                                                   int64_t& lastOffset, bool& isSectionStart,
                                                   bool clipToView) const {
  lastRow = rowOffset = lastOffset = 0;
  isSectionStart = false;
  int index;
  if (!FindSectionByRow(row, index)) return nullptr;
  TVisualSection* s = items_[static_cast<size_t>(index)].get();
  const int64_t bpr = BytesPerRow();
  lastRow = s->GetFirstRow() + s->GetRowCount() - 1;
  rowOffset = s->GetStartOffset() + (row - s->GetFirstRow()) * bpr;
  lastOffset = s->GetStartOffset() + s->GetSize() - 1;
  isSectionStart = row == s->GetFirstRow();
  // A collapsed section is not clipped, because its one row stands for all its bytes.
  if (clipToView && !s->GetCollapsed()) {
    const int64_t top = hexEdit_->SectionTopRow(), visible = hexEdit_->SectionVisibleRows();
    lastRow = std::min({lastRow, top + visible - 1, rowCount_ - 1});
    // Cuts at the last byte of the bottom visible row. With top row 10, 20 visible rows, and a
    // section at offset 0 and row 5, 16 bytes per row give 25 * 16 - 1 = 399.
    lastOffset = std::min({lastOffset, s->GetStartOffset() + (top + visible - s->GetFirstRow()) * bpr - 1,
                           DataSize() - 1});
  }
  return s;
}

bool TStreamSections::ExpandSectionAt(int64_t offset) {
  int64_t start;
  int index;
  TVisualSection* s = SectionAtOffset(offset, start, index);
  if (!s || !s->GetCollapsed()) return false;
  // The first byte is excluded, so an offset at the very start of a collapsed section leaves it
  // collapsed.
  if (!(start < offset && offset < start + s->GetSize())) return false;
  s->SetCollapsed(false);
  return true;
}

bool TStreamSections::IsSectionFirstRow(int64_t row) const {
  int index;
  if (!FindSectionByRow(row, index)) return false;
  return items_[static_cast<size_t>(index)]->GetFirstRow() == row;
}

bool TStreamSections::IsRowCollapsed(int64_t row, int* headerWidth) const {
  if (headerWidth) *headerWidth = 0;
  int index;
  if (!FindSectionByRow(row, index)) return false;
  const TVisualSection* s = items_[static_cast<size_t>(index)].get();
  if (headerWidth) *headerWidth = s->GetHeaderWidth();
  return s->GetCollapsed();
}

// Takes an inclusive range. The returned pointer is for access only, as the list owns the section
// once it is inserted.
TVisualSection* TStreamSections::AddRawSection(int64_t first, int64_t last, bool collapsed) {
  int64_t count = last - first + 1;
  if (count < 0 || (count == 0 && !items_.empty())) return nullptr;
  std::unique_ptr<TVisualSection> section = std::make_unique<TRAWSection>(hexEdit_, first, count, 0, collapsed);
  TVisualSection* raw = section.get();
  if (InsertSection(section) < 0) return nullptr;  // the refused section is freed here
  hexEdit_->SectionsChanged();
  return raw;
}

// Walks the rows section by section. Each step resumes after the clipped last row, so it relies on
// lastRow lying within the view and below the row count.
TSectionDetails TStreamSections::BuildSectionDetails(int64_t firstRow, int64_t lastRow) const {
  TSectionDetails details;
  int64_t row = firstRow;
  while (row <= lastRow) {
    TSectionDetail d;
    d.Section = GetRowSectionInfo(row, d.LastRow, d.FirstOffset, d.LastOffset, d.IsSectionStart, true);
    if (!d.Section) break;
    d.FirstRow = row;
    details.push_back(d);
    row = d.LastRow + 1;
  }
  return details;
}

// Joins neighbouring expanded stretches into one; collapsed ones stay separate. A joined entry
// keeps the section and start of its first part and takes only the end from later parts.
TSectionDetails TStreamSections::MergeSectionDetails(const TSectionDetails& details) {
  TSectionDetails merged;
  for (size_t i = 0; i < details.size(); ++i) {
    if (i > 0 && !details[i].Section->GetCollapsed() && !details[i - 1].Section->GetCollapsed()) {
      merged.back().LastRow = details[i].LastRow;
      merged.back().LastOffset = details[i].LastOffset;
    } else {
      merged.push_back(details[i]);
    }
  }
  return merged;
}
