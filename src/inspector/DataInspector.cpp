/*
 * Shows the bytes at a position as one text per registered data type and turns an edited text back
 * into bytes. The inspector keeps a list of converters and a parallel list of cached results under
 * the same indexes. New data, byte order or integer display replace the cache with stale entries,
 * and an entry is converted when one of its results is first asked for. An edit runs the other
 * way, from the converter through the data window to OnWriteData, whose answer decides whether the
 * new bytes stay. The converter base classes add the item arithmetic, most of which works only for
 * fixed-width types.
 */
#include "inspector/DataInspector.h"

#include <algorithm>
#include <limits>

#include "inspector/DataInspectorConverters.h"
#include "inspector/InspectorStrings.h"
#include "rtl/RtlStrings.h"

// Two upper-case digits per byte with single spaces between: the bytes 10 and 255 give "0A FF",
// and no bytes give an empty string.
String HexPairs(const TBytes& bytes) {
  static const wchar_t digits[] = L"0123456789ABCDEF";
  String s;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) s += L' ';
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

void RaiseInvalidBytes(const TBytes& bytes, const String& typeName) {
  throw EDTCInvalidConversion(LoadStr(SDTCInvalidBytes), {HexPairs(bytes), typeName});
}

void RaiseInvalidText(const String& text, const String& typeName) {
  throw EDTCInvalidConversion(LoadStr(SDTCInvalidText), {text, typeName});
}

String ByteOrderName(int32_t order) {
  if (order == boLittleEndian) return LoadStr(SByteOrderLittleEndian);
  if (order == boBigEndian) return LoadStr(SByteOrderBigEndian);
  return String();
}

// ---------------------------------------------------------------------------
std::unique_ptr<TDataTypeConverter> TDataTypeConverter::Clone() const {
  // The new instance is owned before Assign runs, so it is freed if Assign throws.
  std::unique_ptr<TDataTypeConverter> c(NewInstance());
  c->Assign(*this);
  return c;
}

void TDataTypeConverter::Assign(const TDataTypeConverter& source) {
  TypeName = source.TypeName;
  ItemCount = source.ItemCount;
}

// This base version never touches the bytes: it accepts a supported order silently and throws for
// any other. A converter whose bytes need swapping has to override it.
void TDataTypeConverter::ChangeByteOrder(TBytes&, int32_t byteOrder) const {
  // The range test comes first so that only 0 or 1 is cast to TByteOrder.
  if (byteOrder >= 0 && byteOrder <= 1 && HasByteOrder(SupportedByteOrders(), static_cast<TByteOrder>(byteOrder)))
    return;
  throw EDTCInvalidCall(LoadStr(SDTCByteOrderNotSupported), {TypeName, ByteOrderName(byteOrder)});
}

// Puts the name of the refused operation into the error. The item helpers call it before they use
// TypeSize.
void TDataTypeConverter::CheckFixedWidth(const wchar_t* operation) const {
  // A plug-in may claim a fixed width of no bytes; the arithmetic would divide by it.
  if (IsVariableWidth() || TypeSize() <= 0) throw EDTCInvalidCall(LoadStr(SDTCFixedWidthOnly), {operation});
}

int64_t TDataTypeConverter::GetItemOffset(int64_t baseOffset, int32_t itemIndex) const {
  CheckFixedWidth(L"GetItemOffset");
  int64_t step, result;
  // Multiplication and addition are checked separately because signed overflow is undefined in
  // C++. Item 3 of a 4-byte type from base 16 starts at 28. A negative index is not refused here.
  if (__builtin_mul_overflow(static_cast<int64_t>(TypeSize()), static_cast<int64_t>(itemIndex), &step) ||
      __builtin_add_overflow(baseOffset, step, &result))
    throw ERangeError();
  return result;
}

void TDataTypeConverter::GetItemIndexRange(int64_t byteCount, int32_t& first, int32_t& last) const {
  CheckFixedWidth(L"GetItemIndexRange");
  first = 0;
  // The last index is inclusive and a partial item at the end does not count: 10 bytes of a 4-byte
  // type give 1. Fewer bytes than one item give -1, an empty range with last below first.
  int64_t l = byteCount / TypeSize() - 1;
  if (l > std::numeric_limits<int32_t>::max()) throw ERangeError();
  last = static_cast<int32_t>(l);
}

bool TDataTypeConverter::IsItemIndexInRange(int64_t byteCount, int32_t itemIndex) const {
  CheckFixedWidth(L"IsItemIndexInRange");
  int32_t first, last;
  GetItemIndexRange(byteCount, first, last);
  return itemIndex >= first && itemIndex <= last;
}

void TDataTypeConverter::BytesToStr(String& str, const TBytes& bytes, int32_t itemIndex, TIntegerDisplay display,
                                    int32_t& byteCount) const {
  // Set before anything can throw, so the caller finds 0 and not a stale count after an error.
  byteCount = 0;
  CheckFixedWidth(L"BytesToStr(ItemIndex)");
  int32_t first, last;
  GetItemIndexRange(static_cast<int64_t>(bytes.size()), first, last);
  if (itemIndex < first || itemIndex > last)
    throw EDTCArgumentOutOfRange(LoadStr(SDTCItemNotContained), {itemIndex, TypeName, first, last});
  // The index check above guarantees that the whole item lies inside bytes: item 2 of a 4-byte
  // type takes bytes 8 to 11. The copy then goes through the overload that converts a single
  // value.
  const size_t start = static_cast<size_t>(GetItemOffset(0, itemIndex));
  TBytes item(bytes.begin() + static_cast<ptrdiff_t>(start),
              bytes.begin() + static_cast<ptrdiff_t>(start + static_cast<size_t>(TypeSize())));
  BytesToStr(str, item, display, byteCount);
}

int32_t TDataTypeConverter::StaticSize() const {
  CheckFixedWidth(L"StaticSize");
  // Multiplied in 64 bits so that the product can be checked before it is narrowed.
  int64_t size = static_cast<int64_t>(TypeSize()) * ItemCount;
  if (size > std::numeric_limits<int32_t>::max() || size < std::numeric_limits<int32_t>::min()) throw ERangeError();
  return static_cast<int32_t>(size);
}

// ---------------------------------------------------------------------------
bool TFixedWidthDataTypeConverter::ItemInStream(int64_t offset, int64_t streamSize) const {
  // Subtracting from the stream size avoids an overflow of offset plus width. A stream shorter
  // than one item gives a negative limit, which no valid offset meets.
  return offset >= 0 && offset <= streamSize - TypeSize();
}

// Keeps the navigation methods from dividing by a zero width; they then report no move, with the
// caret's own offset as the result.
bool TFixedWidthDataTypeConverter::HasNoWidth(int64_t caretOffset, int64_t& newOffset) const {
  if (TypeSize() > 0) return false;
  newOffset = caretOffset;
  return true;
}

bool TFixedWidthDataTypeConverter::GetFirstItemOffset(const TBytes&, int32_t, int64_t caretOffset, int64_t streamSize,
                                                      int64_t& newOffset) const {
  if (HasNoWidth(caretOffset, newOffset)) return false;
  // Keeps the caret's alignment and does not go to offset 0: caret 10 with a 4-byte type leads to
  // 2.
  newOffset = caretOffset % TypeSize();
  return ItemInStream(newOffset, streamSize);
}

bool TFixedWidthDataTypeConverter::GetPreviousItemOffset(const TBytes&, int32_t, int64_t caretOffset,
                                                         int64_t streamSize, int64_t& newOffset) const {
  if (HasNoWidth(caretOffset, newOffset)) return false;
  // newOffset is written even when the answer is false, as with caret 2 and width 4, which give
  // -2. Callers must check the result before using it.
  newOffset = caretOffset - TypeSize();
  return ItemInStream(newOffset, streamSize);
}

bool TFixedWidthDataTypeConverter::GetNextItemOffset(const TBytes&, int32_t, int64_t caretOffset, int64_t streamSize,
                                                     int64_t& newOffset) const {
  if (HasNoWidth(caretOffset, newOffset)) return false;
  // The whole next item has to fit: in a 12-byte stream with width 4, caret 4 can move to 8, but
  // caret 8 cannot move to 12.
  newOffset = caretOffset + TypeSize();
  return ItemInStream(newOffset, streamSize);
}

bool TFixedWidthDataTypeConverter::GetLastItemOffset(const TBytes&, int32_t, int64_t caretOffset, int64_t streamSize,
                                                     int64_t& newOffset) const {
  if (HasNoWidth(caretOffset, newOffset)) return false;
  // Takes off the remainder behind the last whole item counted from the caret, then one item.
  // Stream size 15, caret 6 and width 4 give 15 - 1 - 4 = 10, which is one step from 6.
  newOffset = streamSize - ((streamSize - caretOffset) % TypeSize()) - TypeSize();
  return ItemInStream(newOffset, streamSize);
}

// ---------------------------------------------------------------------------
bool TVariableWidthDataTypeConverter::GetFirstItemOffset(const TBytes&, int32_t, int64_t caretOffset, int64_t,
                                                         int64_t& newOffset) const {
  // Without a fixed width there is no step to calculate with, so first, previous and last report
  // no move and hand back the caret.
  newOffset = caretOffset;
  return false;
}

bool TVariableWidthDataTypeConverter::GetPreviousItemOffset(const TBytes&, int32_t, int64_t caretOffset, int64_t,
                                                            int64_t& newOffset) const {
  newOffset = caretOffset;
  return false;
}

bool TVariableWidthDataTypeConverter::GetLastItemOffset(const TBytes&, int32_t, int64_t caretOffset, int64_t,
                                                        int64_t& newOffset) const {
  newOffset = caretOffset;
  return false;
}

// Learns the current item's width by converting from position on; the text is discarded and only
// the byte count matters.
bool TVariableWidthDataTypeConverter::GetNextItemOffset(const TBytes& data, int32_t position, int64_t caretOffset,
                                                        int64_t streamSize, int64_t& newOffset) const {
  newOffset = caretOffset;
  TBytes rest;
  if (position >= 0 && static_cast<size_t>(position) < data.size())
    rest.assign(data.begin() + position, data.end());
  String text;
  int32_t byteCount = 0;
  try {
    BytesToStr(text, rest, idDecimal, byteCount);
  } catch (const EDTCInvalidConversion&) {
    // Bytes that form no valid item give no next position. Other exceptions pass through to the
    // caller.
    return false;
  }
  // A count of 0 would leave the caret in place, and one beyond the available bytes cannot be
  // relied on.
  if (byteCount <= 0 || static_cast<size_t>(byteCount) > rest.size()) return false;
  newOffset = caretOffset + byteCount;
  // An item that ends exactly at the end of the stream has no successor, although newOffset
  // already points there.
  return newOffset < streamSize;
}

// ---------------------------------------------------------------------------
TDataInspector::TDataInspector() { converters_.OwnsObjects = true; }

TDataInspector::~TDataInspector() {
  converted_.clear();
  // The list owns its objects, so clearing it frees the cloned converters.
  converters_.Clear();
}

void TDataInspector::Changed() {
  if (OnChange) OnChange(this);
}

void TDataInspector::AddDataTypeConverter(const TDataTypeConverter& converter) {
  // Rows are addressed by index, so two converters may share a type name.
  std::unique_ptr<TDataTypeConverter> clone = converter.Clone();
  // A converter that brings its own encoding keeps it when added; a later SetAnsiCharEncoding
  // replaces it all the same.
  if (auto* ansi = dynamic_cast<TAnsiCharConverter*>(clone.get()); ansi && !ansi->Encoding)
    ansi->Encoding = encoding_;
  // Ownership is released only after the list has taken the pointer, so a throwing AddObject does
  // not leak the clone.
  converters_.AddObject(converter.TypeName, clone.get());
  clone.release();
  if (converter.TypeSize() > maxTypeSize_) maxTypeSize_ = converter.TypeSize();
  // Rebuilds the whole cache, which keeps its length equal to the number of converters.
  ResetConvertedData();
  Changed();
}

void TDataInspector::ClearDataTypeConverters() {
  converted_.clear();
  converters_.Clear();
  maxTypeSize_ = 0;
  Changed();
}

void TDataInspector::SetByteOrder(TByteOrder value) {
  // Setting the same value again neither discards finished conversions nor notifies.
  if (value == byteOrder_) return;
  byteOrder_ = value;
  ResetConvertedData();
  Changed();
}

void TDataInspector::SetIntegerDisplay(TIntegerDisplay value) {
  if (value == integerDisplay_) return;
  integerDisplay_ = value;
  ResetConvertedData();
  Changed();
}

// The position is stored unchecked. One outside the bytes is allowed, and the converters then
// receive no bytes.
void TDataInspector::SetData(const TBytes& bytes, int32_t position) {
  data_ = bytes;
  position_ = position;
  ResetConvertedData();
  Changed();
}

void TDataInspector::SetAnsiCharEncoding(const TSingleByteEncoding* encoding) {
  // Only the pointer is kept, here and in the converters, so the encoding must outlive their use
  // of it.
  encoding_ = encoding;
  for (int i = 0; i < converters_.Count(); ++i)
    if (auto* ansi = dynamic_cast<TAnsiCharConverter*>(converters_.GetObject(i))) ansi->Encoding = encoding;
}

// Creates one stale entry per converter without converting anything. It must follow each change
// that affects results, or the getters would go on returning the old ones.
void TDataInspector::ResetConvertedData() {
  converted_.clear();
  for (int i = 0; i < converters_.Count(); ++i)
    converted_.push_back(std::make_unique<TConvertedData>(true, false, String(), String(), 0));
}

TConvertedData& TDataInspector::Entry(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= converted_.size())
    throw EListError(LoadStr(SListIndexError), {index});
  return *converted_[static_cast<size_t>(index)];
}

TDataTypeConverter* TDataInspector::GetDataTypeConverters(int index) const {
  // The cast relies on AddDataTypeConverter putting nothing but TDataTypeConverter objects into
  // the list.
  return static_cast<TDataTypeConverter*>(converters_.GetObject(index));
}

String TDataInspector::GetTypeNames(int index) const { return converters_.Get(index); }

void TDataInspector::UpdateConvertedData(int index) {
  // Entry also checks the index, so a bad one raises EListError before the converter is looked up.
  TConvertedData& entry = Entry(index);
  if (!entry.NeedsUpdate) return;
  TDataTypeConverter* converter = GetDataTypeConverters(index);
  TBytes bytes;
  if (position_ >= 0 && static_cast<size_t>(position_) < data_.size()) {
    // Near the end of the data the converter gets fewer bytes than its width: 16 bytes, position
    // 14 and width 4 leave 2. A negative width counts as 0.
    size_t n = std::min(data_.size() - static_cast<size_t>(position_),
                        static_cast<size_t>(std::max(converter->TypeSize(), 0)));
    bytes.assign(data_.begin() + position_, data_.begin() + position_ + static_cast<ptrdiff_t>(n));
  }
  int32_t byteCount = 0;
  try {
    // The order is tested first because the base ChangeByteOrder throws for an unsupported one,
    // which would mark the entry invalid.
    if (converter->TypeSize() > 0 && HasByteOrder(converter->SupportedByteOrders(), byteOrder_))
      converter->ChangeByteOrder(bytes, byteOrder_);
    String text;
    converter->BytesToStr(text, bytes, integerDisplay_, byteCount);
    entry.DataAsStr = text;
    entry.IsValid = true;
    entry.InvalidityReason.clear();
    entry.ByteCount = byteCount;
  } catch (const Exception& e) {
    // A failed conversion becomes the entry's state and is not passed to the caller. Only
    // EDTCInvalidConversion supplies a reason; the count is whatever the converter had set by
    // then.
    entry.DataAsStr.clear();
    entry.IsValid = false;
    auto* conversion = dynamic_cast<const EDTCInvalidConversion*>(&e);
    entry.InvalidityReason = conversion ? conversion->InvalidityReason : String();
    entry.ByteCount = byteCount;
  }
  // Set after failure as well, so that bytes without a valid value are not converted again on each
  // query.
  entry.NeedsUpdate = false;
}

String TDataInspector::GetDataAsStr(int index) {
  UpdateConvertedData(index);
  return Entry(index).DataAsStr;
}

// Only looks at the flag and, unlike the other getters, does not trigger the conversion.
bool TDataInspector::GetDataAsStrNeedsUpdate(int index) const { return Entry(index).NeedsUpdate; }

int32_t TDataInspector::GetConvertedDataByteCount(int index) {
  UpdateConvertedData(index);
  return Entry(index).ByteCount;
}

bool TDataInspector::GetConvertedDataIsValid(int index) {
  UpdateConvertedData(index);
  return Entry(index).IsValid;
}

String TDataInspector::GetConvertedDataInvalidityReason(int index) {
  UpdateConvertedData(index);
  return Entry(index).InvalidityReason;
}

void TDataInspector::SetDataAsStr(int index, const String& text) {
  TDataTypeConverter* converter = GetDataTypeConverters(index);
  TBytes bytes;
  // Parsing and byte order come before any change to the window, so invalid text throws with data_
  // untouched.
  converter->StrToBytes(bytes, text, integerDisplay_);
  if (HasByteOrder(converter->SupportedByteOrders(), byteOrder_)) converter->ChangeByteOrder(bytes, byteOrder_);

  // A caret before the window has no place for the value.
  if (position_ < 0) throw ERangeError();
  TBytes kept = data_;
  const size_t position = static_cast<size_t>(position_);
  // Makes the window end with the new value, cutting or growing it: 16 bytes, position 4 and a
  // 2-byte value leave 6. A gap between the old end and the position is filled with zeros.
  data_.resize(position + bytes.size());
  std::copy(bytes.begin(), bytes.end(), data_.begin() + static_cast<ptrdiff_t>(position));
  // Without a handler the edit counts as accepted.
  bool consent = true;
  try {
    // The handler runs while data_ already holds the new value, so it can read it from the
    // inspector.
    if (OnWriteData) consent = OnWriteData(this);
  } catch (...) {
    // A failed write leaves the window showing the document's bytes.
    data_ = std::move(kept);
    throw;
  }
  if (consent) {
    ResetConvertedData();
    Changed();
  } else {
    // After a refusal the old bytes are back and the cached results still match them, so neither a
    // reset nor a notification is needed.
    data_ = std::move(kept);
  }
}
