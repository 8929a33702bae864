#pragma once
// Offset and byte texts of the hex edit control: offsets in hexadecimal,
// decimal or octal, bytes as grouped hex digits or as characters through the
// control's character maps, and hex text parsed back into bytes. The control,
// its painting, copying, printing and the main window all format through
// here so that they agree character for character.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "hexedit/XmHexEditTypes.h"

// Digit counts of a value; 0 raises EInvalidArgument.
int DigitCountOct(uint64_t value);
int DigitCountDec(uint64_t value);
int DigitCountHex(uint64_t value);
// Digits of Value (1 .. 2^63 - 1) in Base (at least 2); a negative value or
// base is a range error.
int DigitCount(int base, int64_t value);

// 16, 10 or 8; 1 for a value outside the enumeration.
int OffsetBaseRadix(TOffsetBase base);
// "h", "d" and "o", indexed by the base: the letter of the offset header
// "Offset(h)".
inline constexpr const wchar_t* OffsetBaseLetters[3] = {L"h", L"d", L"o"};
// The letter of Base; "" for a value outside the enumeration.
const wchar_t* OffsetBaseLetter(TOffsetBase base);

// The formatting state of one control: letter case, group size, offset base
// and the character maps. TXmHexEdit holds one and forwards its properties.
class TXmHexTextFormats {
 public:
  // Flags of BytesToGroupedHexText.
  static constexpr uint8_t htKeepTrailingSeparator = 1;
  static constexpr uint8_t htBlankTemplate = 2;
  // Maps of BytesToText and BytesToChars.
  static constexpr int cmPlain = 0;
  static constexpr int cmCopy = 1;
  static constexpr int cmDisplay = 2;
  // The display map with NUL characters replaced as the copy map does:
  // copied text that follows the character filter.
  static constexpr int cmCopyFiltered = 3;

  static constexpr wchar_t ReplacementChar = 0xFFFD;
  static constexpr wchar_t UnreadableChar = L'?';

  // Identity map, no control characters flagged.
  TXmHexTextFormats();

  bool LowerCaseHexLetters = false;
  TOffsetBase OffsetBase = obHex;

  int ByteGroupSize() const { return groupSize_; }
  // Values outside 1..16 are ignored; returns whether the size changed.
  bool SetByteGroupSize(int value);

  // Value in Base with at least MinDigits digits, zero-padded, "-" in front
  // of a negative value's padded magnitude. -2^63 is refused by an assertion.
  String FormatOffset(int64_t value, TOffsetBase base, int minDigits) const;
  String FormatOffset(int64_t value, int minDigits) const { return FormatOffset(value, OffsetBase, minDigits); }
  // As FormatOffset without a sign: a negative value is a range error.
  String FormatUnsignedOffset(int64_t value, TOffsetBase base, int minDigits) const;

  // Hex digits of Count bytes, in groups of ByteGroupSize aligned to the
  // stream offset of the first byte (not to the text's start), one space
  // between groups. Bytes inside one of the unaccessible sections, records
  // with Start and Length, show "??".
  String BytesToGroupedHexText(const uint8_t* data, int64_t offset, int count, uint8_t flags) const;
  template <class Sections>
  String BytesToGroupedHexText(const uint8_t* data, int64_t offset, int count, uint8_t flags,
                               const Sections& unaccessible) const {
    String text = BytesToGroupedHexText(data, offset, count, flags);
    if (!(flags & htBlankTemplate))
      for (const auto& section : unaccessible) MarkUnreadableHex(text, offset, count, section.Start, section.Length);
    return text;
  }

  // One character per byte through the plain, copy or display map. Filtered
  // tells whether the copy map replaced a NUL character (cmCopy and
  // cmCopyFiltered) or the display map hid a control character (cmDisplay).
  String BytesToChars(const uint8_t* data, int count, int map, bool* filtered = nullptr) const;
  // BytesToChars with every byte inside an unaccessible section shown as "?".
  template <class Sections>
  String BytesToText(const uint8_t* data, int64_t offset, int count, int map, const Sections& unaccessible,
                     bool* filtered = nullptr) const {
    String text = BytesToChars(data, count, map, filtered);
    for (const auto& section : unaccessible) MarkUnreadableChars(text, offset, section.Start, section.Length);
    return text;
  }

  // Hex digits to bytes; blanks and control characters are skipped anywhere,
  // a last odd digit is the high nibble of a final byte. Raises
  // EHexConversionError for any other character, or when no digit was found
  // and AllowEmpty is false.
  static std::vector<uint8_t> HexTextToBytes(std::wstring_view text, bool allowEmpty);
  // Position of byte Index's first digit in grouped hex text that starts at a
  // group boundary. A group size below 1 is a range error.
  static int64_t ByteIndexToHexTextPos(int64_t index, int groupSize);

  // The plain map; rebuilds the copy and display maps. The display map loses
  // its dots until SetCharFilter is called again. Characters become bytes
  // through the control's encoding, which refuses those the map lacks.
  void SetCharMap(std::span<const wchar_t, 256> map);
  // Flags of the characters the display map shows as ".".
  void SetCharFilter(std::span<const bool, 256> flags);
  void SetCharFilter(std::span<const uint8_t, 256> flags);

  const std::array<wchar_t, 256>& PlainMap() const { return plain_; }
  const std::array<wchar_t, 256>& CopyMap() const { return copy_; }
  const std::array<wchar_t, 256>& DisplayMap() const { return display_; }
  const std::array<uint8_t, 256>& ControlFlags() const { return flags_; }
  const std::array<wchar_t, 256>& CopyFilteredMap() const { return copyFiltered_; }

 private:
  void MarkUnreadableHex(String& text, int64_t offset, int count, int64_t start, int64_t length) const;
  static void MarkUnreadableChars(String& text, int64_t offset, int64_t start, int64_t length);
  void RebuildDisplayMap();

  int groupSize_ = 1;
  std::array<wchar_t, 256> plain_{};
  std::array<uint8_t, 256> flags_{};
  std::array<wchar_t, 256> copy_{};
  std::array<wchar_t, 256> display_{};
  std::array<wchar_t, 256> copyFiltered_{};
};
