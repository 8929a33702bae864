/*
 * Turns offsets and bytes into display text and parses hex digits back into bytes. Offsets are
 * reduced to a sign and a magnitude, which Digits writes from the right into a zero-filled string.
 * Byte texts are made in two passes: the digits or characters first, then question marks over the
 * unreadable ranges, so both passes must agree on where a byte stands. The lookup tables for
 * characters derive from the plain map and the flags, and have to be rebuilt whenever either
 * changes.
 */
#include "hexedit/XmHexEditText.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "hexedit/HexEditStrings.h"

namespace {

// Upper-case digits first, lower-case after, selected by LowerCaseHexLetters.
constexpr wchar_t DigitTable[] = L"0123456789ABCDEF0123456789abcdef";

// Counts digits of a base 2^bits by shifting until nothing is left: 0x1FF with 4 bits goes to
// 0x1F, 1 and 0, which makes 3. Zero is refused because the loop would report no digits for it.
int CountByShift(uint64_t value, int bits) {
  if (value == 0) throw EInvalidArgument(LoadStr(SLogOfZero));
  int n = 0;
  while (value != 0) {
    value >>= bits;
    ++n;
  }
  return n;
}

// Digits of a magnitude, right-aligned in at least minDigits characters.
String Digits(uint64_t magnitude, int radix, int minDigits, bool lower) {
  int digits = minDigits;
  // The digit counters throw on 0, so a zero magnitude skips them and takes its width from
  // minDigits alone.
  if (magnitude > 0) {
    int n = radix == 16 ? DigitCountHex(magnitude)
            : radix == 10 ? DigitCountDec(magnitude)
            : radix == 8  ? DigitCountOct(magnitude)
                          : DigitCount(radix, static_cast<int64_t>(magnitude));
    digits = std::max(digits, n);
  }
  // Even with minDigits at 0 or below, the value 0 is written as one digit.
  digits = std::max(digits, 1);
  String text(static_cast<size_t>(digits), L'0');
  const wchar_t* table = DigitTable + (lower ? 16 : 0);
  // Stops once the magnitude is used up; the zeros already in the string are the padding. 255 in
  // base 16 with four digits gives 00FF.
  for (int i = digits - 1; i >= 0 && magnitude != 0; --i) {
    text[static_cast<size_t>(i)] = table[magnitude % static_cast<uint64_t>(radix)];
    magnitude /= static_cast<uint64_t>(radix);
  }
  return text;
}

// For a positive b the result lies in 0 .. b - 1 even when a is negative: FloorMod(-1, 4) is 3,
// where the % operator would give -1.
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// The part [first, last) of a text of count bytes that a range of length
// bytes from rel (relative to the text's first byte) covers; never forms
// rel + length, which a section reaching to the end of a 64-bit space would
// overflow.
bool ClipRange(int64_t rel, int64_t length, int64_t count, int64_t& first, int64_t& last) {
  if (length <= 0 || rel >= count) return false;
  if (rel < 0) {
    // The range ends at or before the text's first byte.
    if (length <= -rel) return false;
    // Drops the part in front of the text: rel -4 with length 6 becomes rel 0 with length 2.
    length -= -rel;
    rel = 0;
  }
  first = rel;
  // count - rel is positive here, so the comparison cannot overflow, and the sum is formed only
  // when it stays below count.
  last = length >= count - rel ? count : rel + length;
  return true;
}

}  // namespace

int64_t RoundHalfEven(double value) {
  double r = std::nearbyint(value);  // the default rounding mode: to nearest, ties to even
  // Written as a negated condition so that NaN, which fails every comparison, is refused too. The
  // upper bound is exclusive because 2^63 itself does not fit into int64_t.
  if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)) throw ERangeError();
  return static_cast<int64_t>(r);
}

int DigitCountOct(uint64_t value) { return CountByShift(value, 3); }
int DigitCountHex(uint64_t value) { return CountByShift(value, 4); }

int DigitCountDec(uint64_t value) {
  if (value == 0) throw EInvalidArgument(LoadStr(SLogOfZero));
  int n = 0;
  while (value != 0) {
    value /= 10;
    ++n;
  }
  return n;
}

int DigitCount(int base, int64_t value) {
  if (value == 0) throw EInvalidArgument(LoadStr(SLogOfZero));
  // A base below 2 would never reach 0.
  if (value < 0 || base < 2) throw ERangeError();
  int n = 0;
  while (value != 0) {
    value /= base;
    ++n;
  }
  return n;
}

int OffsetBaseRadix(TOffsetBase base) {
  switch (base) {
    case obHex: return 16;
    case obDec: return 10;
    case obOct: return 8;
  }
  return 1;
}

const wchar_t* OffsetBaseLetter(TOffsetBase base) {
  // The enumeration's underlying type is unsigned, so the upper bound is the only check the index
  // needs.
  return base <= obOct ? OffsetBaseLetters[base] : L"";
}

// ---------------------------------------------------------------------------

TXmHexTextFormats::TXmHexTextFormats() {
  std::array<wchar_t, 256> identity;
  for (int i = 0; i < 256; ++i) identity[static_cast<size_t>(i)] = static_cast<wchar_t>(i);
  SetCharMap(identity);
}

// False means either a refused value or one equal to the current size; in both cases nothing has
// changed.
bool TXmHexTextFormats::SetByteGroupSize(int value) {
  if (value < MinByteGroupSize || value > MaxByteGroupSize || value == groupSize_) return false;
  groupSize_ = value;
  return true;
}

String TXmHexTextFormats::FormatOffset(int64_t value, TOffsetBase base, int minDigits) const {
  // The magnitude of this one value does not fit into int64_t, so the negation below would
  // overflow.
  KOV_ASSERT(value != std::numeric_limits<int64_t>::min());
  int radix = OffsetBaseRadix(base);
  // Digits looks at the radix only for a nonzero magnitude, so without this check 0 would be
  // formatted even for an unknown base.
  if (radix < 2) throw ERangeError();
  bool negative = value < 0;
  uint64_t magnitude = negative ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
  String text = Digits(magnitude, radix, minDigits, LowerCaseHexLetters);
  return negative ? L"-" + text : text;
}

String TXmHexTextFormats::FormatUnsignedOffset(int64_t value, TOffsetBase base, int minDigits) const {
  if (value < 0) throw ERangeError();
  int radix = OffsetBaseRadix(base);
  if (radix < 2) throw ERangeError();
  return Digits(static_cast<uint64_t>(value), radix, minDigits, LowerCaseHexLetters);
}

String TXmHexTextFormats::BytesToGroupedHexText(const uint8_t* data, int64_t offset, int count,
                                                uint8_t flags) const {
  if (count <= 0) return String();
  const int64_t g = groupSize_;
  // Number of bytes of the first group that lie before the data. With groups of 4, offset 6 and
  // count 4 the phase is 2, one group ends inside, and the text has 2 * 4 + 1 = 9 characters.
  const int64_t phase = FloorMod(offset, g);
  // Two digits per byte, a space after every byte that ends a group.
  const int64_t groupEnds = (count + phase) / g;
  int64_t length = 2 * static_cast<int64_t>(count) + groupEnds;
  const bool endsAtGroupEnd = (count + phase) % g == 0;
  if (endsAtGroupEnd && !(flags & htKeepTrailingSeparator)) --length;
  String text(static_cast<size_t>(length), L' ');
  if (flags & htBlankTemplate) return text;
  const wchar_t* table = DigitTable + (LowerCaseHexLetters ? 16 : 0);
  for (int64_t i = 0; i < count; ++i) {
    // Byte i follows i digit pairs and one space for each group ended before it. In a group size
    // of 4 with phase 2, byte 2 starts at 4 + 1 = 5.
    size_t pos = static_cast<size_t>(2 * i + (i + phase) / g);
    text[pos] = table[data[i] >> 4];
    text[pos + 1] = table[data[i] & 0x0F];
  }
  return text;
}

void TXmHexTextFormats::MarkUnreadableHex(String& text, int64_t offset, int count, int64_t start,
                                          int64_t length) const {
  if (length <= 0 || count <= 0) return;
  const int64_t g = groupSize_;
  const int64_t phase = FloorMod(offset, g);
  int64_t first, last;
  if (!ClipRange(start - offset, length, count, first, last)) return;
  for (int64_t i = first; i < last; ++i) {
    // Must stay the same formula as in BytesToGroupedHexText, or the marks would land on
    // separators or on other bytes.
    size_t pos = static_cast<size_t>(2 * i + (i + phase) / g);
    text[pos] = L'?';
    text[pos + 1] = L'?';
  }
}

String TXmHexTextFormats::BytesToChars(const uint8_t* data, int count, int map, bool* filtered) const {
  if (filtered) *filtered = false;
  if (count <= 0) return String();
  // An unknown map value falls back to the plain map.
  const std::array<wchar_t, 256>& table = map == cmCopy            ? copy_
                                          : map == cmDisplay       ? display_
                                          : map == cmCopyFiltered ? copyFiltered_
                                                                   : plain_;
  String text(static_cast<size_t>(count), L'\0');
  bool any = false;
  for (int i = 0; i < count; ++i) {
    uint8_t b = data[i];
    text[static_cast<size_t>(i)] = table[b];
    // NULs are looked up in the plain map because the copy map has already replaced them. For
    // cmCopyFiltered a flagged NUL does not count, as it becomes a dot and not the replacement
    // character.
    if (map == cmCopy) any = any || plain_[b] == L'\0';
    else if (map == cmDisplay) any = any || flags_[b] != 0;
    else if (map == cmCopyFiltered) any = any || (plain_[b] == L'\0' && !flags_[b]);
  }
  if (filtered) *filtered = any;
  return text;
}

void TXmHexTextFormats::MarkUnreadableChars(String& text, int64_t offset, int64_t start, int64_t length) {
  if (length <= 0) return;
  const int64_t count = static_cast<int64_t>(text.size());
  int64_t first, last;
  if (!ClipRange(start - offset, length, count, first, last)) return;
  for (int64_t i = first; i < last; ++i) text[static_cast<size_t>(i)] = UnreadableChar;
}

std::vector<uint8_t> TXmHexTextFormats::HexTextToBytes(std::wstring_view text, bool allowEmpty) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  bool high = true;
  for (wchar_t c : text) {
    // U+0000 is not among the skipped characters and raises the conversion error below.
    if (c >= 0x0001 && c <= 0x0020) continue;
    int nibble;
    if (c >= L'0' && c <= L'9') nibble = c - L'0';
    else if (c >= L'A' && c <= L'F') nibble = c - L'A' + 10;
    else if (c >= L'a' && c <= L'f') nibble = c - L'a' + 10;
    else throw EHexConversionError(LoadStr(SInvalidHexDigits));
    // The state flips only on digits, so a pair may be split by blanks: "4 1 4" gives the bytes 41
    // and 40.
    if (high) bytes.push_back(static_cast<uint8_t>(nibble << 4));
    else bytes.back() = static_cast<uint8_t>(bytes.back() | nibble);
    high = !high;
  }
  if (bytes.empty() && !allowEmpty) throw EHexConversionError(LoadStr(SNoHexDigits));
  return bytes;
}

int64_t TXmHexTextFormats::ByteIndexToHexTextPos(int64_t index, int groupSize) {
  if (groupSize < 1) throw ERangeError();
  // Each full group takes its digits plus one space: index 5 in groups of 4 gives 1 * 9 + 1 * 2 =
  // 11.
  return (index / groupSize) * (2 * groupSize + 1) + (index % groupSize) * 2;
}

void TXmHexTextFormats::SetCharMap(std::span<const wchar_t, 256> map) {
  std::copy(map.begin(), map.end(), plain_.begin());
  // The replacement is made in the copy, so plain_ keeps its NULs and BytesToChars can still
  // recognize them.
  copy_ = plain_;
  for (wchar_t& c : copy_)
    if (c == L'\0') c = ReplacementChar;
  display_ = plain_;
  copyFiltered_ = copy_;
}

void TXmHexTextFormats::SetCharFilter(std::span<const bool, 256> flags) {
  for (size_t i = 0; i < 256; ++i) flags_[i] = flags[i] ? 1 : 0;
  RebuildDisplayMap();
}

void TXmHexTextFormats::SetCharFilter(std::span<const uint8_t, 256> flags) {
  std::copy(flags.begin(), flags.end(), flags_.begin());
  RebuildDisplayMap();
}

// Needs plain_ and copy_ to be current. The flag wins over the NUL replacement: in the filtered
// copy map a flagged NUL is a dot, an unflagged one U+FFFD.
void TXmHexTextFormats::RebuildDisplayMap() {
  for (size_t i = 0; i < 256; ++i) {
    display_[i] = flags_[i] ? L'.' : plain_[i];
    copyFiltered_[i] = flags_[i] ? L'.' : copy_[i];
  }
}
