#pragma once
// The arithmetic of the go-to, select-block, bytes-per-row and insert-bytes
// dialogs, apart from their windows. Offsets and counts are 64-bit; every
// sum is checked, so a value typed near the top of the range can neither
// wrap round nor land somewhere the user did not ask for.
#include <cstdint>

#include "hexedit/XmHexEditTypes.h"
#include "rtl/SysUtils.h"

// ---------------------------------------------------------------------------
// Go to

enum TGotoRelation : uint8_t { grBegin = 0, grCurrent = 1, grEnd = 2 };

enum TGotoTargetKind : uint8_t {
  gtInside,       // 0 .. size: Offset is where the caret goes
  gtBeforeStart,  // negative: the caret stays where it is
  gtPastEnd       // above the size: Requested names it, perhaps beyond Int64
};

struct TGotoTarget {
  TGotoTargetKind Kind = gtInside;
  int64_t Offset = 0;
  uint64_t Requested = 0;
};

// value >= 0 from the offset edit; "begin" is value, "current offset"
// selStart + value, "end (backwards)" size - value - 1.
TGotoTarget GotoOffsetTarget(int64_t value, TGotoRelation relation, int64_t selStart, int64_t size);

// An unsigned value in the base's digits without minimum count (the target
// of "The file doesn't contain the offset %s.", which may exceed Int64).
String FormatUnsignedTarget(uint64_t value, TOffsetBase base, bool lowerCase);

// ---------------------------------------------------------------------------
// Select block

struct TBlockValues {
  int64_t Start = 0;
  int64_t End = 0;
  int64_t Length = 1;
  bool operator==(const TBlockValues&) const = default;
};

// What the dialog proposes for the hex edit's selection: the selected bytes,
// or without a selection the byte at the caret.
TBlockValues ProposeBlock(int64_t selStart, int64_t selLength);
// Leaving the end edit: End - Start + 1, 1 when End is below Start, at most
// Int64's maximum (the length edit's range).
int64_t BlockLengthFromEnd(int64_t start, int64_t end);
// Leaving the length edit, or OK while the length is the chosen value:
// Start + Length - 1, at least 0, at most Int64's maximum (the end edit's range).
int64_t BlockEndFromLength(int64_t start, int64_t length);

enum TBlockCheck : uint8_t { bcSelect, bcStartPastEnd, bcEmpty };

// OK's decision over Start and End in data of `size` bytes; with bcSelect,
// `selLength` is the selection to set, clamped to the data's end.
TBlockCheck CheckBlock(int64_t start, int64_t end, int64_t size, int64_t& selLength);

// ---------------------------------------------------------------------------
// Insert bytes and bytes per row

// Refuses a count below 1 and one that would grow data of `size` bytes past
// Int64's maximum (so First + Count - 1 and the new size stay exact); the
// message names the largest count in the base given.
void CheckInsertByteCount(int64_t count, int64_t size, TOffsetBase base, bool lowerCase);

// The bytes-per-row box of the View toolbar: true with the value for a text
// that is an integer from 1 to 4096.
bool ParseBytesPerRowText(std::wstring_view text, int& value);
