#pragma once
// Coloured byte ranges of the hex edit control: a list of ranges in offset
// order, without gaps or overlaps, covering the data, each with the colours
// and font style its bytes are painted in. The list is kept in step with the
// data by InsertFormat after an insertion and DeleteRange before a deletion.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rtl/Classes.h"

// Same values as the GUI's TColor / clNone / clRed / TFontStyles, so the
// portable core does not depend on GDI.
using TRangeColor = int32_t;
using TRangeFontStyles = uint32_t;
constexpr TRangeColor RangeColorNone = 0x1FFFFFFF;
constexpr TRangeColor RangeColorRed = 0x0000FF;

class TAttributes : public TObject {
 public:
  TAttributes() = default;
  TAttributes(TRangeColor backColor, TRangeColor foreColor, TRangeFontStyles style)
      : backColor_(backColor), foreColor_(foreColor), style_(style) {}

  TRangeColor BackColor() const { return backColor_; }
  TRangeColor ForeColor() const { return foreColor_; }
  TRangeFontStyles Style() const { return style_; }
  const TNotifyEvent& OnChange() const { return onChange_; }
  // Each setter tells OnChange only when the value really changes.
  virtual void SetBackColor(TRangeColor value);
  virtual void SetForeColor(TRangeColor value);
  virtual void SetStyle(TRangeFontStyles value);
  void SetOnChange(TNotifyEvent value) { onChange_ = std::move(value); }

  // Copies the three values (not the event) and tells OnChange once.
  void Assign(const TAttributes& source);
  bool SameAs(const TAttributes* other) const;
  // Attributes compare by their values (SameAs), anything else by identity.
  virtual bool Equals(const TObject* other) const;
  bool IsDefault() const;
  virtual bool IsBackColorStored() const { return backColor_ != RangeColorNone; }
  virtual bool IsForeColorStored() const { return foreColor_ != RangeColorNone; }
  virtual bool IsStyleStored() const { return style_ != 0; }

 protected:
  virtual void Changed();

  TRangeColor backColor_ = RangeColorNone;
  TRangeColor foreColor_ = RangeColorNone;
  TRangeFontStyles style_ = 0;
  TNotifyEvent onChange_;
};

// The attributes of modified bytes: red text by default.
class TModifiedAttributes : public TAttributes {
 public:
  TModifiedAttributes() : TAttributes(RangeColorNone, RangeColorRed, 0) {}
  bool IsBackColorStored() const override { return backColor_ != RangeColorNone; }
  bool IsForeColorStored() const override { return foreColor_ != RangeColorRed; }
  bool IsStyleStored() const override { return style_ != 0; }
};

// One coloured range. It either owns its attributes or shares an object that
// outlives it (the control's ModifiedAttributes).
class TFormat : public TObject {
  friend class TFormats;

 public:
  TFormat();
  // Shares attributes; with nullptr the format makes its own default ones.
  TFormat(int64_t startOffset, int64_t length, TAttributes* attributes);
  TFormat(const TFormat&) = delete;
  TFormat& operator=(const TFormat&) = delete;

  int64_t GetStartOffset() const { return startOffset_ + (shift_ ? *shift_ : 0); }
  int64_t GetLength() const { return length_; }
  TAttributes* GetAttributes() const { return attributes_; }
  bool OwnsAttributes() const { return owned_ != nullptr; }
  void SetStartOffset(int64_t value) { startOffset_ = value - (shift_ ? *shift_ : 0); }
  void SetLength(int64_t value) { length_ = value; }
  // Copies the range and the attribute values into this format's own
  // attributes object; the object itself is never shared by Assign.
  void Assign(const TFormat& source);

 private:
  // Keeps the absolute start while the format moves to or from a list's
  // moved part (nullptr: not moved).
  void Rebase(const int64_t* shift);

  // Relative to *shift_ while the format lies in a list's moved part, so that
  // moving every later format is one addition there.
  int64_t startOffset_ = 0;
  const int64_t* shift_ = nullptr;
  int64_t length_ = 0;
  std::unique_ptr<TAttributes> owned_;
  TAttributes* attributes_ = nullptr;
};

// The list is split at its last edit point into a head, held in order, and a
// tail held in reverse order (the format next to the edit point last). The
// tail's start offsets are kept relative to one shift, so an insertion or
// deletion moves every later format in one step and edits that follow each
// other closely (typing, replacing every hit, undoing that) cost only the
// distance between them rather than the length of the list.
class TFormats : public TObject {
 public:
  using TDataSize = std::function<int64_t()>;
  // One format over [0, data size) with its own default attributes.
  explicit TFormats(TDataSize dataSize);
  // The formats of the tail point at this list's shift.
  TFormats(const TFormats&) = delete;
  TFormats& operator=(const TFormats&) = delete;

  int Count() const { return static_cast<int>(head_.size() + tail_.size()); }
  // Raises EListError outside the list.
  TFormat* GetItem(int index) const;
  bool IsEmpty() const { return Count() == 1 && Item(0)->GetLength() == 0; }

  // Puts Format over its range, replacing what was there. Takes ownership and
  // answers its index, or answers -1 and leaves Format to the caller when the
  // range lies outside the data or is empty (an empty range only for empty data).
  int SetFormat(std::unique_ptr<TFormat>& format);
  // Frees every format and adds one over [0, data size); answers its index.
  int Reset();
  // Call after Length bytes were inserted at Format's StartOffset: inserts
  // Format there and moves the later formats. Ownership as for SetFormat; an
  // empty range, or one starting past the end of the covered bytes (which
  // would leave a gap), is refused.
  int InsertFormat(std::unique_ptr<TFormat>& format);
  // Call before the bytes First..Last are deleted.
  void DeleteRange(int64_t first, int64_t last);
  bool FindFormatByOffset(int64_t offset, int& index) const;
  // Makes Offset the start of a format when it lies strictly inside one.
  void SplitAt(int64_t offset);

 private:
  using TItems = std::vector<std::unique_ptr<TFormat>>;
  TFormat* Item(int index) const {
    const size_t i = static_cast<size_t>(index);
    return i < head_.size() ? head_[i].get() : tail_[tail_.size() - 1 - (i - head_.size())].get();
  }
  void AddWhole();
  void Clear();
  // Makes the head hold exactly Index formats.
  void MoveEditPoint(size_t index);
  // Frees the Count formats that follow the edit point.
  void DropAfterEditPoint(size_t count);
  // Puts Format at the edit point, the new last format of the head.
  void PutAtEditPoint(std::unique_ptr<TFormat> format);

  TDataSize dataSize_;
  TItems head_;
  TItems tail_;
  int64_t tailShift_ = 0;
};
