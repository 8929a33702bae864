#pragma once
// The character filter: which byte values the text column shows as "."
// instead of their character. The user chooses it per character set; a set
// without a choice hides its control characters. Copying text and the
// decoded-text export follow the choice.
#include <array>
#include <cstdint>
#include <string_view>

#include "data/XmStreams.h"

// Byte values typed as hexadecimal values and ranges, "00-1F, 7F" (commas,
// semicolons or blanks between the items, either end of a range first).
// Raises EConvertError naming the first item that is neither.
TControlChars ParseByteRanges(std::wstring_view text);
// The values of a set in that notation: ascending, upper case, ", " between.
String FormatByteRanges(const TControlChars& values);

enum class TCharFilterPreset { PrintableAscii, AllButControlChars, All };
// The values a preset hides in a character set with this map and control
// table: "Printable ASCII" shows the bytes whose character is U+0020 to
// U+007E, "All but control characters" hides the set's control characters,
// "All" hides nothing.
TControlChars CharFilterPreset(TCharFilterPreset preset, const TCharMap& map, const TControlChars& controls);

// The four character sets by the index a document stores.
constexpr int CharFilterSets = 4;
// The user's filter of a set for this process (the main window loads it
// from and keeps it in the settings); false when the set has none.
bool UserCharFilter(int charset, TControlChars& hidden);
void SetUserCharFilter(int charset, const TControlChars& hidden);
void ClearUserCharFilter(int charset);

// A filter as stored: bit b % 8 of byte b / 8 is set when value b is hidden.
using TPackedCharFilter = std::array<uint8_t, 32>;
TPackedCharFilter PackCharFilter(const TControlChars& hidden);
TControlChars UnpackCharFilter(const TPackedCharFilter& packed);
