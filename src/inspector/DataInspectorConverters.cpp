/*
 * Turns the bytes at the caret into display text and edited text back into bytes, for integers,
 * floats, characters, dates and times, binary digits and GUIDs. Conversions work on little-endian
 * bytes, so for big-endian data ChangeByteOrder has to run before BytesToStr and again after
 * StrToBytes. Shared base methods check lengths and raise the errors, while the Try and Parse
 * helpers below them only report success or failure. BytesToStr zeroes byteCount before anything
 * can raise, so a caller that catches the error still reads a defined count. The factory list at
 * the end creates a fresh converter per call.
 */
#include "inspector/DataInspectorConverters.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "data/XmEncodings.h"
#include "inspector/DataTypeConversion.h"
#include "inspector/InspectorStrings.h"
#include "inspector/X86AssemblyConverter.h"
#include "inspector/XmUnicodeMisc.h"
#include "rtl/NumberText.h"
#include "rtl/Utf8.h"

using namespace DataTypeConversion;

namespace {

// Starts at the highest byte so that bytes[0] ends up lowest: 34 12 gives 0x1234. The length is
// not checked here; the caller must have count readable bytes, at most 8.
uint64_t ReadLE(const uint8_t* bytes, int count) {
  uint64_t v = 0;
  for (int i = count - 1; i >= 0; --i) v = v << 8 | bytes[i];
  return v;
}

// Writes the low count bytes and drops higher bits, so a 64-bit value can be passed for a narrower
// type.
void WriteLE(uint64_t v, uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i, v >>= 8) bytes[i] = static_cast<uint8_t>(v);
}

TBytes LE(uint64_t v, int count) {
  TBytes b(static_cast<size_t>(count));
  WriteLE(v, b.data(), count);
  return b;
}

// All ones in the low size bytes: size 3 gives 0xFFFFFF. Size 8 is handled apart because shifting
// a 64-bit value by 64 is undefined.
uint64_t WidthMask(int size) { return size >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * size)) - 1; }

}  // namespace

// ---------------------------------------------------------------------------
void TIntegerConverter::ChangeByteOrder(TBytes& bytes, int32_t byteOrder) const {
  // The base call comes first so that an unsupported order raises before any byte has moved.
  TFixedWidthDataTypeConverter::ChangeByteOrder(bytes, byteOrder);
  // Reverses the whole vector, not just TypeSize bytes, so the caller must pass exactly one item:
  // 12 34 becomes 34 12. With extra bytes the value would land at the far end. Reversal undoes
  // itself, which lets one method serve both reading and writing.
  if (byteOrder == boBigEndian) std::reverse(bytes.begin(), bytes.end());
}

// The common length check for integer reads. InvalidBytes does not return, so ReadLE never runs
// past a short window; surplus bytes are ignored.
uint64_t TIntegerConverter::RawBits(const TBytes& bytes) const {
  if (bytes.size() < static_cast<size_t>(TypeSize())) InvalidBytes(bytes);
  return ReadLE(bytes.data(), TypeSize());
}

void TIntegerConverter::BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay display,
                                   int32_t& byteCount) const {
  byteCount = 0;
  const uint64_t bits = RawBits(bytes);
  if (display == idDecimal) {
    if (IsSigned()) {
      // Moves the type's sign bit up to bit 63, then shifts back arithmetically to copy it
      // downwards. For one byte the shift is 56, and FF comes out as -1 instead of 255.
      const int shift = 64 - 8 * TypeSize();
      str = IntToStr(static_cast<int64_t>(bits << shift) >> shift);
    } else {
      str = UIntToStr(bits);
    }
  } else {
    // Hex shows the raw bits without sign extension, so a one-byte -1 reads FF, not sixteen
    // digits.
    str = IntToHexBits(bits, 1);
    if (display == idHexLowerCase) str = LowerCase(str);
  }
  // Set only once the text exists; a raise in RawBits leaves the count at 0.
  byteCount = TypeSize();
}

// Parsing and range checks are left to ParseBits of the signed or unsigned subclass. The bytes are
// assigned last, so refused text leaves the caller's vector as it was.
void TIntegerConverter::StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay display) const {
  String text = Trim(str);
  // The hex displays show no prefix, so the $ that marks hex for the number parser is added here.
  // Trimming comes first, or a leading blank would separate the prefix from its digits.
  if (display == idHexUpperCase || display == idHexLowerCase) text.insert(0, 1, L'$');
  uint64_t bits;
  if (!ParseBits(text, bits)) InvalidText(str);
  bytes = LE(bits, TypeSize());
}

// The numeric counterpart of BytesToStr, with the same sign extension: FE FF in a two-byte type
// gives -2.
int64_t TSIntegerConverter::BytesToValue(const TBytes& bytes, int32_t& byteCount) const {
  byteCount = 0;
  const int shift = 64 - 8 * TypeSize();
  int64_t v = static_cast<int64_t>(RawBits(bytes) << shift) >> shift;
  byteCount = TypeSize();
  return v;
}

// Parses at 32 or 64 bits and then narrows to the type's own range. On failure bits is not
// written.
bool TSIntegerConverter::ParseBits(const String& text, uint64_t& bits) const {
  int64_t v;
  if (TypeSize() <= 4) {
    int32_t v32;
    if (!TryTextToInt32(text, v32)) return false;
    v = v32;
  } else if (!TryTextToInt64(text, v)) {
    return false;
  }
  const int width = 8 * TypeSize();
  if (width < 64) {
    // For one byte max is 127 and the accepted range is -128 to 127. Eight-byte types skip this,
    // since the parser has already limited them to 64 bits.
    const int64_t max = (int64_t(1) << (width - 1)) - 1;
    if (v < -max - 1 || v > max) return false;
  }
  // Clears the sign bits above the type's width: -1 in three bytes becomes 0xFFFFFF.
  bits = static_cast<uint64_t>(v) & WidthMask(TypeSize());
  return true;
}

uint64_t TUIntegerConverter::BytesToValue(const TBytes& bytes, int32_t& byteCount) const {
  byteCount = 0;
  uint64_t v = RawBits(bytes);
  byteCount = TypeSize();
  return v;
}

// Picks a parser wide enough for the type: 32 bits hold every value below four bytes, but
// 4294967295 needs the 64-bit one, and eight-byte types need an unsigned parser.
bool TUIntegerConverter::ParseBits(const String& text, uint64_t& bits) const {
  if (TypeSize() >= 8) return DataTypeConversion::TryStrToUInt64(text, bits);
  int64_t v;
  if (TypeSize() < 4) {
    int32_t v32;
    if (!TryTextToInt32(text, v32)) return false;
    v = v32;
  } else if (!TryTextToInt64(text, v)) {
    return false;
  }
  // The negative test must come first, because the cast would turn -1 into a huge positive number.
  // One byte accepts 0 to 255.
  if (v < 0 || static_cast<uint64_t>(v) > WidthMask(TypeSize())) return false;
  bits = static_cast<uint64_t>(v);
  return true;
}

// ---------------------------------------------------------------------------
void TFloatConverter::ChangeByteOrder(TBytes& bytes, int32_t byteOrder) const {
  TFixedWidthDataTypeConverter::ChangeByteOrder(bytes, byteOrder);
  if (byteOrder == boBigEndian) std::reverse(bytes.begin(), bytes.end());
}

// Anything but a four-byte type is read as an eight-byte double. A float is widened to double, so
// both share the formatting below.
void TFloatConverter::BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay, int32_t& byteCount) const {
  byteCount = 0;
  if (bytes.size() < static_cast<size_t>(TypeSize())) InvalidBytes(bytes);
  double v;
  if (TypeSize() == 4) v = std::bit_cast<float>(static_cast<uint32_t>(ReadLE(bytes.data(), 4)));
  else v = std::bit_cast<double>(ReadLE(bytes.data(), 8));
  // NaN and the infinities get fixed texts here and never reach FloatToStr.
  if (std::isnan(v)) str = L"NaN";
  else if (std::isinf(v)) str = v > 0 ? L"+Inf" : L"-Inf";
  else str = FloatToStr(v);
  byteCount = TypeSize();
}

void TFloatConverter::StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay) const {
  if (TypeSize() == 4) {
    // The text as a double, range-checked, then rounded to binary32.
    constexpr double kLimit = 3.40282346638529E38;
    // The finite test is needed besides the limit, because a NaN compares false with everything
    // and would slip through. So NaN and infinity can be displayed but not entered.
    double v;
    if (!TryStrToFloat(str, v) || !std::isfinite(v) || std::fabs(v) > kLimit) InvalidText(str);
    // Between the largest binary32 and the limit: that largest value.
    constexpr float kMax = std::numeric_limits<float>::max();
    // The limit lies slightly above the largest float, since it is that value rounded to 15
    // digits. Text in the gap is clamped, keeping its sign, rather than cast out of range.
    const float f = std::fabs(v) > kMax ? (v > 0 ? kMax : -kMax) : static_cast<float>(v);
    bytes = LE(std::bit_cast<uint32_t>(f), 4);
  } else {
    // The range is checked in extended precision: the largest double is
    // shown as "1.79769313486232E308", which lies beyond it and must type
    // back to it (the nearest double would be infinite).
    constexpr long double kLimit = 1.79769313486232E308L;
    long double x;
    if (!TryStrToExtended(str, x) || !std::isfinite(x) || std::fabs(x) > kLimit) InvalidText(str);
    constexpr double kMax = std::numeric_limits<double>::max();
    double v;
    // Here x has already passed the limit, so an infinite or failed double means the text sits
    // just above the largest double. It becomes that largest value with the sign of x.
    if (!TryStrToFloat(str, v) || !std::isfinite(v)) v = x > 0 ? kMax : -kMax;
    bytes = LE(std::bit_cast<uint64_t>(v), 8);
  }
}

// ---------------------------------------------------------------------------
void TAnsiCharConverter::Assign(const TDataTypeConverter& source) {
  // Copies the common settings first. A source of another class then leaves Encoding untouched;
  // one of this class makes both converters use the same encoding object.
  TFixedWidthDataTypeConverter::Assign(source);
  if (auto* ansi = dynamic_cast<const TAnsiCharConverter*>(&source)) Encoding = ansi->Encoding;
}

void TAnsiCharConverter::BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay, int32_t& byteCount) const {
  byteCount = 0;
  // Without an encoding no byte can be shown, so the row is invalid rather than guessed.
  if (bytes.empty() || !Encoding) InvalidBytes(bytes);
  String chars = Encoding->GetString(TBytes(1, bytes[0]));
  // Only the first byte was decoded, so the error names that byte alone and not the rest of the
  // window. A byte that yields no character, or several, is invalid.
  if (chars.size() != 1) InvalidBytes(TBytes(1, bytes[0]));
  // A zero byte is shown as empty text, and StrToBytes turns empty text back into a zero byte.
  str = chars[0] == 0 ? String() : chars;
  byteCount = 1;
}

void TAnsiCharConverter::StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay) const {
  // Handled before the encoding check, so a zero byte can be entered even when no encoding is set.
  if (str.empty()) {
    bytes = TBytes(1, 0);
    return;
  }
  if (str.size() != 1 || !Encoding) InvalidText(str);
  TBytes b = Encoding->GetBytes(str);
  // Characters the set lacks give no byte, so the size test catches them.
  if (b.size() != 1) InvalidText(str);
  bytes = b;
}

void TWideCharConverter::ChangeByteOrder(TBytes& bytes, int32_t byteOrder) const {
  TFixedWidthDataTypeConverter::ChangeByteOrder(bytes, byteOrder);
  // Swaps only the first two bytes, so unlike the integer types a longer vector keeps its tail in
  // place.
  if (byteOrder == boBigEndian && bytes.size() >= 2) std::swap(bytes[0], bytes[1]);
}

void TWideCharConverter::BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay, int32_t& byteCount) const {
  byteCount = 0;
  if (bytes.size() < 2) InvalidBytes(bytes);
  // Takes one UTF-16 unit as it is, with no surrogate check: 41 00 gives "A". Zero becomes empty
  // text, as StrToBytes expects.
  const wchar_t unit = static_cast<wchar_t>(bytes[0] | bytes[1] << 8);
  str = unit == 0 ? String() : String(1, unit);
  byteCount = 2;
}

void TWideCharConverter::StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay) const {
  if (str.size() > 1) InvalidText(str);
  const uint16_t unit = str.empty() ? 0 : static_cast<uint16_t>(str[0]);
  bytes = LE(unit, 2);
}

TUTF8CodePointConverter::TUTF8CodePointConverter() { TypeName = LoadStr(STypeNameUtf8CodePoint); }

void TUTF8CodePointConverter::BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay,
                                         int32_t& byteCount) const {
  byteCount = 0;
  if (bytes.empty()) InvalidBytes(bytes);
  int32_t index = 0;
  uint32_t codePoint;
  TUtf8DecodingError error = DecodeUtf8CodePoint(bytes, index, codePoint);
  // Copied before the error test, so an invalid sequence still reports the decoder's index as its
  // byte count, where the other types here leave 0.
  byteCount = index;
  if (error != udeValid)
    throw EDTCInvalidConversion(LoadStr(SDTCInvalidBytes), Utf8DecodingErrorToStr(error, codePoint),
                                {HexPairs(bytes), TypeName});
  // U+0000 gives a text that begins with the NUL character itself; the grid
  // decides how to show it.
  String chars;
  // Code points above U+FFFF need two UTF-16 units. For U+1F600 the remainder is 0xF600, whose
  // upper bits give D83D and lower ten bits DE00.
  if (codePoint > 0xFFFF) {
    chars += static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
    chars += static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
  } else {
    chars += static_cast<wchar_t>(codePoint);
  }
  // The character is followed by its number in at least four digits, as in "A (U+0041)".
  str = chars + L" (U+" + IntToHexBits(codePoint, 4) + L")";
}

// Takes a single bare character, not the display form with its number. A character that needs two
// UTF-16 units is refused by the length test; empty text means a zero byte.
void TUTF8CodePointConverter::StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay) const {
  if (str.size() > 1) InvalidText(str);
  if (str.empty()) {
    bytes = TBytes(1, 0);
    return;
  }
  const uint32_t c = static_cast<uint16_t>(str[0]);
  // A lone surrogate half has no UTF-8 form: the encoding's error, whose
  // message tells the user why.
  if (c >= 0xD800 && c <= 0xDFFF)
    throw EEncodingError(Format(LoadStr(c <= 0xDBFF ? SHighSurrogateAlone : SLowSurrogateAlone), {0}));
  std::string utf8;
  AppendUtf8(utf8, c);
  bytes.assign(utf8.begin(), utf8.end());
}

bool TUTF8CodePointConverter::GetPreviousItemOffset(const TBytes& data, int32_t position, int64_t caretOffset,
                                                    int64_t streamSize, int64_t& newOffset) const {
  int32_t index = position;
  bool ok = FindPreviousUtf8CodePoint(data, index);
  // Carries the move within the window over to the stream: with the caret at offset 1000 and index
  // 16, a code point found at index 13 gives 997. The offset is written even on failure, so
  // callers must check the result first.
  newOffset = caretOffset + (static_cast<int64_t>(index) - position);
  return ok && newOffset >= 0 && newOffset < streamSize;
}

bool TUTF8CodePointConverter::GetNextItemOffset(const TBytes& data, int32_t position, int64_t caretOffset,
                                                int64_t streamSize, int64_t& newOffset) const {
  int32_t index = position;
  bool ok = FindNextUtf8CodePoint(data, index);
  newOffset = caretOffset + (static_cast<int64_t>(index) - position);
  // An offset equal to streamSize is refused, since no item starts at the end of the stream.
  return ok && newOffset >= 0 && newOffset < streamSize;
}

// ---------------------------------------------------------------------------
void TDateTimeConverterBase::ChangeByteOrder(TBytes& bytes, int32_t byteOrder) const {
  TFixedWidthDataTypeConverter::ChangeByteOrder(bytes, byteOrder);
  // Bytes too short for one item stay unchanged, which also keeps the group loop inside the
  // vector.
  if (byteOrder != boBigEndian || bytes.size() < static_cast<size_t>(TypeSize())) return;
  auto at = bytes.begin();
  // Each group is an independent field reversed in place: groups of 2 and 2 turn 01 02 03 04 into
  // 02 01 04 03. The sizes must not add up to more than TypeSize, the only length checked above.
  for (int group : ReversedGroups()) {
    std::reverse(at, at + group);
    at += group;
  }
}

void TDateTimeConverterBase::BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay,
                                        int32_t& byteCount) const {
  byteCount = 0;
  String text;
  // The length test runs first, so each TryToText may read TypeSize bytes without checking. A
  // subclass that reads more must raise its TypeSize too.
  if (bytes.size() < static_cast<size_t>(TypeSize()) || !TryToText(bytes.data(), text)) InvalidBytes(bytes);
  str = text;
  byteCount = TypeSize();
}

void TDateTimeConverterBase::StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay) const {
  // The subclass fills a local buffer of TypeSize bytes, so a failed parse cannot leave the
  // caller's vector half written.
  TBytes b(static_cast<size_t>(TypeSize()));
  if (!TryFromText(str, b.data())) InvalidText(str);
  bytes = b;
}

TOLETIMEConverter::TOLETIMEConverter() { TypeName = L"OLETIME"; }

bool TOLETIMEConverter::TryToText(const uint8_t* bytes, String& text) const {
  // The eight bytes are the bits of a double used directly as the date value; no epoch or unit is
  // converted.
  return TryDateTimeToStr(std::bit_cast<double>(ReadLE(bytes, 8)), text);
}

bool TOLETIMEConverter::TryFromText(const String& text, uint8_t* bytes) const {
  TDateTime v;
  if (!TryStrToDateTime(text, v)) return false;
  WriteLE(std::bit_cast<uint64_t>(v), bytes, 8);
  return true;
}

TFILETIMEConverter::TFILETIMEConverter() { TypeName = L"FILETIME"; }

bool TFILETIMEConverter::TryToText(const uint8_t* bytes, String& text) const {
  TDateTime v;
  // Either step can refuse: the raw count may have no date, or the date no text. The && keeps an
  // unset v from being formatted.
  return TryFileTimeToDateTime(ReadLE(bytes, 8), v) && TryDateTimeToStr(v, text);
}

bool TFILETIMEConverter::TryFromText(const String& text, uint8_t* bytes) const {
  uint64_t ft;
  if (!TryStrToFileTime(text, ft)) return false;
  WriteLE(ft, bytes, 8);
  return true;
}

TDOSDateConverter::TDOSDateConverter() { TypeName = LoadStr(STypeNameDosDate); }

bool TDOSDateConverter::TryToText(const uint8_t* bytes, String& text) const {
  TDateTime v;
  return TryDosDateToDateTime(static_cast<uint16_t>(ReadLE(bytes, 2)), v) && TryDateToStr(v, text);
}

bool TDOSDateConverter::TryFromText(const String& text, uint8_t* bytes) const {
  uint16_t date;
  if (!TryStrToDosDate(text, date)) return false;
  WriteLE(date, bytes, 2);
  return true;
}

TDOSTimeConverter::TDOSTimeConverter() { TypeName = LoadStr(STypeNameDosTime); }

bool TDOSTimeConverter::TryToText(const uint8_t* bytes, String& text) const {
  TDateTime v;
  return TryDosTimeToDateTime(static_cast<uint16_t>(ReadLE(bytes, 2)), v) && TryTimeToStr(v, text);
}

bool TDOSTimeConverter::TryFromText(const String& text, uint8_t* bytes) const {
  uint16_t time;
  if (!TryStrToDosTime(text, time)) return false;
  WriteLE(time, bytes, 2);
  return true;
}

TDOSTimeDateConverter::TDOSTimeDateConverter() { TypeName = LoadStr(STypeNameDosTimeDate); }

bool TDOSTimeDateConverter::TryToText(const uint8_t* bytes, String& text) const {
  TDateTime v;
  // The time word comes first and the date word follows at offset 2. TryFromText must write them
  // in the same order.
  return TryDosTimeDateToDateTime(static_cast<uint16_t>(ReadLE(bytes, 2)),
                                  static_cast<uint16_t>(ReadLE(bytes + 2, 2)), v) &&
         TryDateTimeToStr(v, text);
}

bool TDOSTimeDateConverter::TryFromText(const String& text, uint8_t* bytes) const {
  uint16_t time, date;
  if (!TryStrToDosTimeDate(text, time, date)) return false;
  WriteLE(time, bytes, 2);
  WriteLE(date, bytes + 2, 2);
  return true;
}

TTime32_tConverter::TTime32_tConverter() { TypeName = LoadStr(STypeNameTime32); }

bool TTime32_tConverter::TryToText(const uint8_t* bytes, String& text) const {
  TDateTime v;
  // The cast to a signed 32-bit value makes FF FF FF FF mean -1 second, not 4294967295.
  return TryTime32ToDateTime(static_cast<int32_t>(static_cast<uint32_t>(ReadLE(bytes, 4))), v) &&
         TryDateTimeToStr(v, text);
}

bool TTime32_tConverter::TryFromText(const String& text, uint8_t* bytes) const {
  int32_t seconds;
  if (!TryStrToTime32(text, seconds)) return false;
  WriteLE(static_cast<uint32_t>(seconds), bytes, 4);
  return true;
}

TTime64_tConverter::TTime64_tConverter() { TypeName = LoadStr(STypeNameTime64); }

bool TTime64_tConverter::TryToText(const uint8_t* bytes, String& text) const {
  TDateTime v;
  return TryTime64ToDateTime(static_cast<int64_t>(ReadLE(bytes, 8)), v) && TryDateTimeToStr(v, text);
}

bool TTime64_tConverter::TryFromText(const String& text, uint8_t* bytes) const {
  int64_t seconds;
  if (!TryStrToTime64(text, seconds)) return false;
  WriteLE(static_cast<uint64_t>(seconds), bytes, 8);
  return true;
}

// ---------------------------------------------------------------------------
TBinaryConverter::TBinaryConverter() { TypeName = LoadStr(STypeNameBinary); }

void TBinaryConverter::BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay, int32_t& byteCount) const {
  byteCount = 0;
  if (bytes.empty()) InvalidBytes(bytes);
  // Shows the first byte alone, however long the window is.
  str = BytesToBinaryText(bytes.data(), 1);
  byteCount = 1;
}

void TBinaryConverter::StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay) const {
  TBytes b;
  // The text may parse and still be refused: sixteen digits make two bytes, and this row holds
  // exactly one.
  if (!TryBinaryTextToBytes(Trim(str), b) || b.size() != 1) throw EDTCInvalidConversion(LoadStr(SDTCExactly8Bits));
  bytes = b;
}

TGUIDConverter::TGUIDConverter() { TypeName = LoadStr(STypeNameGuid); }

void TGUIDConverter::ChangeByteOrder(TBytes& bytes, int32_t byteOrder) const {
  TFixedWidthDataTypeConverter::ChangeByteOrder(bytes, byteOrder);
  // Only the first three fields, of 4, 2 and 2 bytes, depend on byte order. The last eight are a
  // plain byte sequence and stay put.
  if (byteOrder != boBigEndian || bytes.size() < 16) return;
  std::reverse(bytes.begin(), bytes.begin() + 4);
  std::reverse(bytes.begin() + 4, bytes.begin() + 6);
  std::reverse(bytes.begin() + 6, bytes.begin() + 8);
}

void TGUIDConverter::BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay, int32_t& byteCount) const {
  byteCount = 0;
  if (bytes.size() < 16) InvalidBytes(bytes);
  // The first three fields are read as little-endian numbers, the rest byte by byte: 00 11 22 33
  // 44 55 66 77 88 99 AA BB CC DD EE FF gives {33221100-5544-7766-8899-AABBCCDDEEFF}. Fixed digit
  // counts keep leading zeros.
  String s = L"{" + IntToHexBits(ReadLE(bytes.data(), 4), 8) + L"-" + IntToHexBits(ReadLE(bytes.data() + 4, 2), 4) +
             L"-" + IntToHexBits(ReadLE(bytes.data() + 6, 2), 4) + L"-";
  for (int i = 8; i < 16; ++i) {
    // Puts the last dash after the two bytes at 8 and 9.
    if (i == 10) s += L'-';
    s += IntToHexBits(bytes[static_cast<size_t>(i)], 2);
  }
  str = s + L"}";
  byteCount = 16;
}

void TGUIDConverter::StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay) const {
  TBytes b;
  if (!TryStrToGUIDBytes(Trim(str), b)) InvalidText(str);
  bytes = b;
}

// ---------------------------------------------------------------------------
namespace {

// Gives every converter class the same function signature, so the table can hold plain factories.
// The caller owns the object returned.
template <class T>
std::unique_ptr<TDataTypeConverter> Make() {
  return std::make_unique<T>();
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. It holds factories, not converters: type names are loaded when a factory runs. A new
// built-in type has to be added here to be offered.
const std::vector<TDataTypeConverterFactory>& BuiltInDataTypeConverters() {
  static const std::vector<TDataTypeConverterFactory> list = {
      Make<TBinaryConverter>,   Make<TInt8Converter>,         Make<TUInt8Converter>,
      Make<TInt16Converter>,    Make<TUInt16Converter>,       Make<TInt24Converter>,
      Make<TUInt24Converter>,   Make<TInt32Converter>,        Make<TUInt32Converter>,
      Make<TInt64Converter>,    Make<TUInt64Converter>,       Make<TAnsiCharConverter>,
      Make<TWideCharConverter>, Make<TUTF8CodePointConverter>, Make<TSingleConverter>,
      Make<TDoubleConverter>,   Make<TOLETIMEConverter>,      Make<TFILETIMEConverter>,
      Make<TDOSDateConverter>,  Make<TDOSTimeConverter>,      Make<TDOSTimeDateConverter>,
      Make<TTime32_tConverter>, Make<TTime64_tConverter>,     Make<TGUIDConverter>,
      Make<Tx86_16AssemblyConverter>, Make<Tx86_32AssemblyConverter>, Make<Tx86_64AssemblyConverter>,
  };
  return list;
}
