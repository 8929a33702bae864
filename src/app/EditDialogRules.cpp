/*
 * Works out targets and ranges for the offset dialogs from plain numbers, without touching a
 * control or the data. Results that leave the range are either reported as a kind of their own, as
 * in GotoOffsetTarget and CheckBlock, or held at the limit, as in the two functions that keep a
 * block's end and length in step. Only CheckInsertByteCount raises an error. FormatUnsignedTarget
 * writes the numbers for messages, including those above Int64's maximum.
 */
#include "app/EditDialogRules.h"

#include <algorithm>
#include <limits>

#include "app/EditCommandsStrings.h"
#include "hexedit/XmHexEditText.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

}  // namespace

// With size 100, grEnd turns 0 into 99, the last byte, 99 into 0, and 100 into -1, which is
// gtBeforeStart. A target equal to the size is still inside: the caret may stand behind the last
// byte.
TGotoTarget GotoOffsetTarget(int64_t value, TGotoRelation relation, int64_t selStart, int64_t size) {
  KOV_ASSERT(value >= 0 && selStart >= 0 && size >= 0);
  TGotoTarget t;
  int64_t target = 0;
  switch (relation) {
    case grBegin:
      target = value;
      break;
    case grCurrent:
      // Both are below 2^63, so their sum fits an unsigned 64-bit value.
      if (__builtin_add_overflow(selStart, value, &target)) {
        t.Kind = gtPastEnd;
        t.Requested = static_cast<uint64_t>(selStart) + static_cast<uint64_t>(value);
        return t;
      }
      break;
    case grEnd:
      // size - value - 1 >= -2^63: no overflow.
      target = size - value - 1;
      break;
  }
  if (target < 0) {
    t.Kind = gtBeforeStart;
  } else if (target > size) {
    t.Kind = gtPastEnd;
    t.Requested = static_cast<uint64_t>(target);
  } else {
    t.Offset = target;
  }
  return t;
}

String FormatUnsignedTarget(uint64_t value, TOffsetBase base, bool lowerCase) {
  TXmHexTextFormats formats;
  formats.LowerCaseHexLetters = lowerCase;
  if (value <= static_cast<uint64_t>(kMax)) return formats.FormatUnsignedOffset(static_cast<int64_t>(value), base, 0);
  // Beyond Int64: the digits before the last, then the last one.
  const auto radix = static_cast<uint64_t>(OffsetBaseRadix(base));
  // Dividing by the radix brings any 64-bit value back into Int64's range. In decimal
  // 9223372036854775808 splits into 922337203685477580 and 8, and the two texts joined give the
  // number.
  return formats.FormatUnsignedOffset(static_cast<int64_t>(value / radix), base, 0) +
         formats.FormatUnsignedOffset(static_cast<int64_t>(value % radix), base, 0);
}

TBlockValues ProposeBlock(int64_t selStart, int64_t selLength) {
  TBlockValues v;
  v.Start = selStart;
  // End is inclusive: start 10 with length 4 ends at 13. Without a selection End equals Start,
  // which makes the length 1.
  v.End = selLength > 0 ? selStart + selLength - 1 : selStart;
  v.Length = v.End - v.Start + 1;
  return v;
}

int64_t BlockLengthFromEnd(int64_t start, int64_t end) {
  if (end < start) return 1;
  int64_t length;
  // end - start >= 0 cannot overflow; the + 1 can.
  if (__builtin_add_overflow(end - start, 1, &length)) return kMax;
  return length;
}

int64_t BlockEndFromLength(int64_t start, int64_t length) {
  int64_t end;
  if (__builtin_add_overflow(start, length - 1, &end)) return length > 0 ? kMax : 0;
  // Start 0 with length 0 gives -1, which becomes 0.
  return std::max<int64_t>(end, 0);
}

// `selLength` is written only for bcSelect. With size 100, start 90 and end 200 it becomes
// min(110, 9) + 1 = 10; start 100 gives min(..., -1) + 1 = 0, an empty selection at the end.
TBlockCheck CheckBlock(int64_t start, int64_t end, int64_t size, int64_t& selLength) {
  if (start > size) return bcStartPastEnd;
  if (end < start) return bcEmpty;
  // end - start + 1 may exceed Int64 only when it also exceeds the data.
  selLength = std::min(end - start, size - start - 1) + 1;
  selLength = std::max<int64_t>(selLength, 0);
  return bcSelect;
}

void CheckInsertByteCount(int64_t count, int64_t size, TOffsetBase base, bool lowerCase) {
  if (count < 1) throw ERangeError(LoadStr(SInsertCountTooSmall));
  // Compared by subtraction, since count + size could itself overflow.
  if (count > kMax - size)
    throw ERangeError(Format(LoadStr(SInsertCountTooLarge),
                             {FormatUnsignedTarget(static_cast<uint64_t>(kMax - size), base, lowerCase)}));
}

bool ParseBytesPerRowText(std::wstring_view text, int& value) {
  int32_t v;
  if (!TryStrToInt(Trim(text), v) || v < MinBytesPerRow || v > MaxBytesPerRow) return false;
  value = v;
  return true;
}
