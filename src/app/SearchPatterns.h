#pragma once
// The find and replace dialogs' typed texts as byte patterns: text in the
// document's character set or UTF-16, hex values, integers of a chosen width
// and byte order, and floats in four formats; and the pattern histories of
// their combo boxes.
#include <cstdint>
#include <vector>

#include "data/XmEncodings.h"
#include "rtl/SysUtils.h"

// A typed text that cannot become the bytes it asks for.
KOV_DECLARE_EXCEPTION(EPatternError, Exception);

// Text in the document's character set (one byte per character) or as
// UTF-16 little endian. A character the set lacks is refused, naming the set.
std::vector<uint8_t> TextPattern(const String& text, bool unicode, const TXmEncoding& encoding);

// Hex digits; blanks and control characters are skipped and an odd last
// digit is a high nibble. Refused (EHexConversionError) for other characters,
// and without any digit unless allowEmpty.
std::vector<uint8_t> HexPattern(const String& text, bool allowEmpty);

// Widths of the integer frame, in the order of its list.
enum class TIntegerWidth : uint8_t { Any, Bits8, Bits16, Bits32, Bits64 };
// A signed 64-bit integer in 1, 2, 4 or 8 bytes. A chosen width of w bits
// takes -2^(w-1) .. 2^w - 1; "any" takes the smallest width whose signed or
// unsigned range holds the value. Big endian puts the most significant byte
// first. An empty text gives no bytes when allowEmpty.
std::vector<uint8_t> IntegerPattern(const String& text, TIntegerWidth width, bool bigEndian, bool allowEmpty);

// Formats of the float frame, in the order of its radio buttons.
enum class TFloatFormat : uint8_t { Single, Real48, Double, Extended };
// A number in the locale's format as IEEE single or double, the 6-byte real
// or the x87 80-bit extended form (read at extended precision), least
// significant byte first. Values beyond the format's range are refused.
std::vector<uint8_t> FloatPattern(const String& text, TFloatFormat format, bool allowEmpty,
                                  const TFormatSettings& fs = FormatSettings);

// A combo box's history after using `text`: the entry that matches it in any
// letter case becomes the text as typed and moves to the front; a new text is
// put in front; at most ten entries stay.
void AddToHistory(std::vector<String>& items, const String& text);
