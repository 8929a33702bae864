/*
 * Carries bytes between a document and the inspector and works out what go-to clicks and array
 * steps on a row lead to. A read locks the stream, cuts the window at inaccessible sections and
 * stores the bytes with the caret's index in them as the inspector's Data and Position. A write
 * takes Data from Position on, checks under a lock that the bytes to be replaced are accessible,
 * and passes the value to the document. The go-to, step and row-text functions use the stored
 * window and don't touch the stream, so the caret passed to them must be the one the window was
 * read for.
 */
#include "inspector/DataInspectorFeed.h"

#include <algorithm>

#include "inspector/DataInspectorConverters.h"
#include "inspector/InspectorStrings.h"

namespace {

// Brackets a document's BeginUpdate and EndUpdate for every way out.
class TDocumentUpdate {
 public:
  explicit TDocumentUpdate(TInspectedDocument* document) : document_(document) { document_->BeginUpdate(); }
  ~TDocumentUpdate() { document_->EndUpdate(); }
  // A copy would call EndUpdate a second time for one BeginUpdate.
  TDocumentUpdate(const TDocumentUpdate&) = delete;
  TDocumentUpdate& operator=(const TDocumentUpdate&) = delete;

 private:
  TInspectedDocument* document_;
};

String UnsignedText(uint64_t value, bool hex, bool lowerCase) {
  if (!hex) return std::to_wstring(value);
  const wchar_t* digits = lowerCase ? L"0123456789abcdef" : L"0123456789ABCDEF";
  String s;
  // Digits come out lowest first and are put in front: 1F yields F, then 1. Testing at the end
  // gives zero its one digit instead of an empty text.
  do {
    s.insert(s.begin(), digits[value & 15]);
    value >>= 4;
  } while (value);
  return s;
}

// The row's bytes at the caret in the order its conversions use.
TBytes RowBytes(const TDataInspector& inspector, const TDataTypeConverter& converter) {
  const TBytes& data = inspector.Data();
  const int32_t position = inspector.Position();
  TBytes bytes;
  // Position equals the size when no byte after the caret could be read; the result then stays
  // empty and an integer conversion raises.
  if (position >= 0 && static_cast<size_t>(position) < data.size()) {
    // Near the end the item is cut short: with 6 bytes, position 4 and a 4-byte type, 2 bytes are
    // returned.
    const size_t n = std::min(data.size() - static_cast<size_t>(position),
                              static_cast<size_t>(std::max(converter.TypeSize(), 0)));
    bytes.assign(data.begin() + position, data.begin() + position + static_cast<ptrdiff_t>(n));
  }
  // Swaps the local copy, so the inspector's Data keeps the stored order. Types that don't support
  // the chosen order are left as stored.
  if (HasByteOrder(converter.SupportedByteOrders(), inspector.GetByteOrder()))
    converter.ChangeByteOrder(bytes, inspector.GetByteOrder());
  return bytes;
}

bool RowInRange(const TDataInspector& inspector, int row) {
  return row >= 0 && row < inspector.GetDataTypeConverterCount();
}

}  // namespace

bool ReadInspectorWindow(TLockableStream& stream, int64_t caret, int64_t selLength, int32_t maxTypeSize,
                         TBytes& bytes, int32_t& position) {
  int64_t after = maxTypeSize, before = maxTypeSize;
  // A short selection limits what the rows see: with 2 bytes selected, a 4-byte type has too few.
  // No selection, or one of at least maxTypeSize, keeps the full window on both sides.
  if (selLength >= 1 && selLength < maxTypeSize) {
    after = selLength;
    before = 0;
  }
  // With size 100, caret 98 and a width of 16, after becomes 2. A caret beyond the end gives a
  // negative difference, which becomes 0.
  after = std::max<int64_t>(std::min(after, stream.GetSize() - caret), 0);
  before = std::max<int64_t>(std::min(before, caret), 0);
  int64_t start = caret - before;
  // Every lock call takes a level, granted or not: the guard gives it back
  // on every way out.
  TStreamLock lock(&stream, start, before + after, false, loInspectorRead);
  // The outputs are untouched at this point, which lets the caller keep its old window.
  if (!lock.Granted()) return false;
  TBytes buffer(static_cast<size_t>(before));
  if (before >= 1) {
    stream.SetPosition(start);
    // The query takes a length but no start, so the position is set before it and again before the
    // read.
    stream.DetermineUnAccessibleSections(true, false, before);
    const int count = stream.GetUnAccessibleSectionCount();
    if (count > 0) {
      // The last section is the one nearest the caret, and only bytes behind it join up with the
      // caret. With start 84, caret 100 and a section of 4 bytes at 90, start becomes 94 and
      // before drops from 16 to 6.
      const TSection last = stream.GetUnAccessibleSections(count - 1);
      // A section that reaches past the caret would push start beyond it; the minimum leaves
      // before at 0 instead.
      const int64_t newStart = std::min(last.Start + last.Length, caret);
      before -= newStart - start;
      start = newStart;
      buffer.resize(static_cast<size_t>(before));
    }
    if (before >= 1) {
      stream.SetPosition(start);
      stream.ReadBuffer(buffer.data(), static_cast<int32_t>(before));
    }
  }
  // Trimming moves start and before by the same amount, so before remains the caret's index in the
  // buffer.
  KOV_ASSERT(start + before == caret);
  if (after >= 1) {
    stream.SetPosition(caret);
    // Behind the caret the first section counts: one at 103 with the caret at 100 leaves 3 bytes,
    // and one covering the caret leaves none.
    stream.DetermineUnAccessibleSections(true, false, after);
    if (stream.GetUnAccessibleSectionCount() > 0)
      after = std::max<int64_t>(stream.GetUnAccessibleSections(0).Start - caret, 0);
    if (after >= 1) {
      // Growing the buffer keeps the bytes already read before the caret; the new ones go right
      // behind them.
      buffer.resize(static_cast<size_t>(before + after));
      stream.SetPosition(caret);
      stream.ReadBuffer(buffer.data() + before, static_cast<int32_t>(after));
    }
  }
  // Set only after both reads, so an exception from the stream leaves the caller's values as they
  // were.
  bytes = std::move(buffer);
  position = static_cast<int32_t>(before);
  return true;
}

void UpdateDataInspector(TDataInspector& inspector, TInspectedDocument* document, bool updateEncoding) {
  if (!document || !document->DataStream()) {
    inspector.SetData({}, 0);
    // Cleared whatever updateEncoding says, so that no pointer to a closed document's character
    // set stays behind.
    inspector.SetAnsiCharEncoding(nullptr);
    return;
  }
  // The document's encoding is taken even when the read is refused: the one
  // the rows hold may be gone with the document's old character set.
  if (updateEncoding) inspector.SetAnsiCharEncoding(document->Encoding());
  TBytes bytes;
  int32_t position = 0;
  // A refused lock leaves the inspector showing its old window.
  if (!ReadInspectorWindow(*document->DataStream(), document->SelStart(), document->SelLength(),
                           inspector.MaxTypeSize(), bytes, position))
    return;
  inspector.SetData(bytes, position);
}

int64_t InspectorOldCount(bool insertMode, int64_t selLength, int64_t newCount, int64_t documentSize,
                          int64_t caret) {
  // Without a selection this is 0, a pure insertion. When overwriting, 4 new bytes at caret 98 of
  // 100 replace 2, and the other 2 lengthen the document.
  if (insertMode) return selLength;
  return std::max<int64_t>(std::min(newCount, documentSize - caret), 0);
}

bool WriteDataInspectorValue(const TDataInspector& inspector, TInspectedDocument* document) {
  if (!document || !document->DataStream()) return false;
  TLockableStream& stream = *document->DataStream();
  // Held until the function returns, so the access check and the change happen under the same
  // lock.
  TStreamLock lock(&stream, true, loInspectorWrite);
  if (!lock.Granted()) return false;
  const TBytes& data = inspector.Data();
  // Clamped to 0 through the size, which keeps the iterators in range; a position at the end gives
  // an empty value.
  const size_t from = std::min(static_cast<size_t>(std::max(inspector.Position(), 0)), data.size());
  const TBytes value(data.begin() + static_cast<ptrdiff_t>(from), data.end());
  const int64_t newCount = static_cast<int64_t>(value.size());
  const int64_t caret = document->SelStart();
  const int64_t oldCount =
      InspectorOldCount(document->InsertMode(), document->SelLength(), newCount, stream.GetSize(), caret);
  stream.SetPosition(caret);
  stream.DetermineUnAccessibleSections(false, true, oldCount);
  if (stream.GetUnAccessibleSectionCount() > 0) return false;
  // Opened only after the early refusals. Being declared after the lock, it is destroyed first, so
  // EndUpdate runs while the lock is still held.
  TDocumentUpdate update(document);
  // The selection length has already gone into oldCount; cleared earlier, insert mode would find
  // nothing to replace.
  document->SetSelLength(0);
  if (newCount >= 1) return document->WriteBytes(caret, oldCount, value);
  // An empty value deletes the selection in insert mode. When overwriting, oldCount follows
  // newCount and is 0 here.
  document->DeleteBytes(caret, oldCount);
  return true;
}

bool IsGotoRow(const TDataInspector& inspector, int row) {
  return RowInRange(inspector, row) &&
         dynamic_cast<const TIntegerConverter*>(inspector.GetDataTypeConverters(row)) != nullptr;
}

TInspectorGoto InspectorGotoTarget(const TDataInspector& inspector, int row, int64_t caret, int64_t documentSize,
                                   bool lowerCaseHex) {
  TInspectorGoto result;
  if (!RowInRange(inspector, row)) return result;
  const TDataTypeConverter* converter = inspector.GetDataTypeConverters(row);
  const bool hex = inspector.GetIntegerDisplay() != idDecimal;
  int32_t byteCount = 0;
  try {
    if (auto* s = dynamic_cast<const TSIntegerConverter*>(converter)) {
      const int64_t value = s->BytesToValue(RowBytes(inspector, *s), byteCount);
      // An Int16 of -2 at caret 10 leads to 8, but at caret 1 to -1 and so to a message. The
      // document size itself is a valid target, the place after the last byte.
      int64_t target = 0;
      // caret >= 0, so only a sum beyond the largest offset overflows; its
      // true value still fits 64 unsigned bits.
      if (!__builtin_add_overflow(caret, value, &target) && target >= 0 && target <= documentSize) {
        result.Kind = TInspectorGoto::gkJump;
        result.Offset = target;
        return result;
      }
      // After an overflow target holds a wrapped value, so the sum is redone unsigned:
      // 9223372036854775807 plus 1 shows as 9223372036854775808. A negative target shows as -1 in
      // decimal and as FFFFFFFFFFFFFFFF in hexadecimal.
      String text;
      if (__builtin_add_overflow(caret, value, &target))
        text = UnsignedText(static_cast<uint64_t>(caret) + static_cast<uint64_t>(value), hex, lowerCaseHex);
      else if (hex)
        text = UnsignedText(static_cast<uint64_t>(target), true, lowerCaseHex);
      else
        text = std::to_wstring(target);
      result.Kind = TInspectorGoto::gkMessage;
      result.Message = Format(LoadStr(SFileLacksRelativeOffset), {text});
    } else if (auto* u = dynamic_cast<const TUIntegerConverter*>(converter)) {
      const uint64_t value = u->BytesToValue(RowBytes(inspector, *u), byteCount);
      // Compared unsigned, so UInt64 values above the int64_t range count as too large and not as
      // negative. The sign test comes first because a negative size would turn into a huge limit.
      if (documentSize >= 0 && value <= static_cast<uint64_t>(documentSize)) {
        result.Kind = TInspectorGoto::gkJump;
        result.Offset = static_cast<int64_t>(value);
        return result;
      }
      result.Kind = TInspectorGoto::gkMessage;
      result.Message = Format(LoadStr(SFileLacksOffset), {UnsignedText(value, hex, lowerCaseHex)});
    }
  } catch (const EDTCInvalidConversion&) {
    // Too few bytes for a value: the click does nothing.
    return TInspectorGoto();
  }
  return result;
}

// Asks only whether the type has such a step; whether an item lies in that direction is told by
// the result of InspectorArrayStep.
bool CanStepArray(const TDataInspector& inspector, int row, TItemNavigation step) {
  return RowInRange(inspector, row) &&
         (inspector.GetDataTypeConverters(row)->SupportedNavigation() & NavigationSet(step)) != 0;
}

bool InspectorArrayStep(const TDataInspector& inspector, int row, TItemNavigation step, int64_t caret,
                        int64_t documentSize, int64_t& newOffset) {
  // Gives the caller a defined offset, the caret, even when the row is out of range.
  newOffset = caret;
  if (!RowInRange(inspector, row)) return false;
  const TDataTypeConverter* c = inspector.GetDataTypeConverters(row);
  const TBytes& data = inspector.Data();
  const int32_t p = inspector.Position();
  switch (step) {
    case inFirst: return c->GetFirstItemOffset(data, p, caret, documentSize, newOffset);
    case inPrevious: return c->GetPreviousItemOffset(data, p, caret, documentSize, newOffset);
    case inNext: return c->GetNextItemOffset(data, p, caret, documentSize, newOffset);
    case inLast: return c->GetLastItemOffset(data, p, caret, documentSize, newOffset);
  }
  return false;
}

TInspectorRowText InspectorRowText(TDataInspector& inspector, int row) {
  TInspectorRowText t;
  try {
    if (!RowInRange(inspector, row)) {
      t.Value = LoadStr(SInspectorInvalid);
      t.Invalid = true;
      return t;
    }
    // Name and link are filled in before the conversion, so a row whose conversion raises still
    // shows them.
    t.Name = inspector.GetTypeNames(row);
    if (IsGotoRow(inspector, row)) {
      t.Annotation = LoadStr(SInspectorGoTo);
      t.AnnotationIsLink = true;
    }
    t.Value = inspector.GetDataAsStr(row);
    // The reason takes the place of the converted text; the general text stands in for an empty
    // reason so that the cell isn't blank.
    if (!inspector.GetConvertedDataIsValid(row)) {
      t.Value = inspector.GetConvertedDataInvalidityReason(row);
      if (t.Value.empty()) t.Value = LoadStr(SInspectorInvalid);
      t.Invalid = true;
    }
  } catch (const Exception&) {
    t.Value = LoadStr(SInspectorInvalid);
    t.Invalid = true;
  }
  return t;
}
