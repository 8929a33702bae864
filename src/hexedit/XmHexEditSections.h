#pragma once
// Sections of the hex edit control: contiguous runs of bytes shown row by row
// or folded into one header row, and the mapping between display rows and
// data offsets through them. A process-memory document has one section per
// memory region; every other document has one section covering its data.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "hexedit/XmHexEditTypes.h"

// What the sections need of their control. TXmHexEdit implements it.
class TSectionHost {
 public:
  virtual int64_t SectionDataSize() const = 0;
  virtual int SectionBytesPerRow() const = 0;
  // First visible row and number of (partly) visible rows, for clipping to the view.
  virtual int64_t SectionTopRow() const = 0;
  virtual int64_t SectionVisibleRows() const = 0;
  // Pixel width of a folded section's range label.
  virtual int SectionHeaderWidth() const = 0;
  // A section was folded, unfolded or added: relayout and repaint.
  virtual void SectionsChanged() = 0;

 protected:
  ~TSectionHost() = default;
};

class TVisualSection;
using TSectionRowCountChangeEvent = std::function<void(TVisualSection* Sender, int64_t Delta)>;

class TVisualSection {
 public:
  virtual ~TVisualSection() = default;
  virtual int64_t GetStartOffset() const = 0;
  virtual int64_t GetSize() const = 0;
  virtual int64_t GetFirstRow() const = 0;
  virtual int64_t GetRowCount() const = 0;
  virtual bool GetCollapsed() const = 0;
  virtual int GetHeaderWidth() const = 0;
  virtual const TSectionRowCountChangeEvent& GetOnRowCountChange() const = 0;
  virtual void SetStartOffset(int64_t value) = 0;
  virtual void SetSize(int64_t value) = 0;
  virtual void SetFirstRow(int64_t value) = 0;
  virtual void SetCollapsed(bool value) = 0;
  virtual void SetOnRowCountChange(TSectionRowCountChangeEvent value) = 0;
  virtual std::unique_ptr<TVisualSection> Clone() const = 0;
};

// A section of raw bytes, the only kind there is.
class TRAWSection : public TVisualSection {
 public:
  TRAWSection() = default;
  TRAWSection(TSectionHost* hexEdit, int64_t startOffset, int64_t size, int64_t firstRow, bool collapsed)
      : hexEdit_(hexEdit), startOffset_(startOffset), size_(size), firstRow_(firstRow), collapsed_(collapsed) {}
  // Copies all fields, the event included.
  void Assign(const TRAWSection& source);

  int64_t GetStartOffset() const override { return startOffset_; }
  int64_t GetSize() const override { return size_; }
  int64_t GetFirstRow() const override { return firstRow_; }
  // 1 when collapsed, else (Size - 1) div BytesPerRow + 1: a section of size
  // 0 still has its row.
  int64_t GetRowCount() const override;
  bool GetCollapsed() const override { return collapsed_; }
  int GetHeaderWidth() const override { return hexEdit_ ? hexEdit_->SectionHeaderWidth() : 0; }
  const TSectionRowCountChangeEvent& GetOnRowCountChange() const override { return onRowCountChange_; }
  void SetStartOffset(int64_t value) override { startOffset_ = value; }
  void SetSize(int64_t value) override { size_ = value; }
  void SetFirstRow(int64_t value) override { firstRow_ = value; }
  // Tells the row-count change and asks the control to relayout and repaint.
  void SetCollapsed(bool value) override;
  void SetOnRowCountChange(TSectionRowCountChangeEvent value) override { onRowCountChange_ = std::move(value); }
  std::unique_ptr<TVisualSection> Clone() const override { return std::make_unique<TRAWSection>(*this); }

 private:
  TSectionHost* hexEdit_ = nullptr;
  int64_t startOffset_ = 0;
  int64_t size_ = 0;
  int64_t firstRow_ = 0;
  bool collapsed_ = false;
  TSectionRowCountChangeEvent onRowCountChange_;
};

// The part of one section that lies in a range of rows.
struct TSectionDetail {
  TVisualSection* Section = nullptr;
  int64_t FirstRow = 0;
  int64_t LastRow = 0;
  int64_t FirstOffset = 0;
  int64_t LastOffset = 0;
  bool IsSectionStart = false;
};
using TSectionDetails = std::vector<TSectionDetail>;

// The ordered sections of a control. Invariants: in offset order without
// gaps or overlaps, together covering [0, data size); the first FirstRow is
// 0 and each further one follows its predecessor's rows; empty data has one
// section of size 0 with one row.
class TStreamSections {
 public:
  // One expanded section over the whole data.
  explicit TStreamSections(TSectionHost* hexEdit);
  TStreamSections(const TStreamSections&) = delete;
  TStreamSections& operator=(const TStreamSections&) = delete;

  void DeleteSection(int index);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  // Takes the section when it lies inside the data (returns its index);
  // otherwise returns -1 and leaves it with the caller.
  int InsertSection(std::unique_ptr<TVisualSection>& section);
  bool FindSectionByOffset(int64_t offset, int& index) const;
  bool FindSectionByRow(int64_t row, int& index) const;
  TVisualSection* GetItem(int index) const;
  bool IsEmpty() const;
  // Makes Offset the start of a section.
  void SplitAt(int64_t offset);

  // Layout-change listener: a changed row width (flag 1) recomputes every FirstRow.
  void LayoutChanged(uint8_t changes);
  // Before the edit stream changes its size.
  void BeforeAppend(int64_t position, int64_t count);
  void BeforeInsert(int64_t position, int64_t count);
  void BeforeDelete(int64_t position, int64_t count) { RemoveRangeFromSections(position, position + count - 1); }
  // After any change: an emptied list gets one section over the new data.
  void StreamChanged();

  // The control's row model.
  int64_t CountRows();
  int64_t RowCount() const { return rowCount_; }
  int64_t RowToOffset(int64_t row) const;
  int64_t OffsetToRow(int64_t offset) const;
  int64_t OffsetToColumn(int64_t offset) const;
  int64_t LastColumnInRow(int64_t row) const;
  TVisualSection* SectionAtOffset(int64_t offset, int64_t& sectionStart, int& index) const;
  TVisualSection* GetRowSectionInfo(int64_t row, int64_t& lastRow, int64_t& rowOffset, int64_t& lastOffset,
                                    bool& isSectionStart, bool clipToView) const;
  bool ExpandSectionAt(int64_t offset);
  bool IsSectionFirstRow(int64_t row) const;
  bool IsRowCollapsed(int64_t row, int* headerWidth = nullptr) const;
  bool SectionsEmpty() const { return IsEmpty(); }
  TVisualSection* AddRawSection(int64_t first, int64_t last, bool collapsed);
  void RemoveRangeFromSections(int64_t first, int64_t last);
  TSectionDetails BuildSectionDetails(int64_t firstRow, int64_t lastRow) const;
  static TSectionDetails MergeSectionDetails(const TSectionDetails& details);

 private:
  // The binary search of both finds: the section whose [start(s),
  // start(s) + length(s)) holds value; end() belongs to the last one.
  template <class End, class Start, class Length>
  bool FindSection(int64_t value, End end, int& index, Start start, Length length) const;
  void SectionRowCountChanged(TVisualSection* sender, int64_t delta);
  TSectionRowCountChangeEvent Handler();
  void RecomputeFirstRows();
  int64_t DataSize() const { return hexEdit_->SectionDataSize(); }
  int64_t BytesPerRow() const { return hexEdit_->SectionBytesPerRow(); }

  TSectionHost* hexEdit_;
  std::vector<std::unique_ptr<TVisualSection>> items_;
  int64_t rowCount_ = 1;
};
