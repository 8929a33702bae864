#pragma once
// Text conversions of the data inspector's types. The functions report
// failure by their result and never raise for bad input.
#include <cstdint>
#include <string_view>
#include <vector>

#include "rtl/SysUtils.h"

namespace DataTypeConversion {

// OLE automation dates: days since 1899-12-30 00:00, the fraction being the
// time of day (for days before that date the fraction counts the other way:
// -1.25 is 1899-12-29 06:00).
using TDateTime = double;

// Unsigned decimal, or hexadecimal after "$", "x", "X", "0x" or "0X"; leading
// blanks and one "+" allowed; nothing may follow the digits.
bool TryStrToUInt64(std::wstring_view text, uint64_t& value);

// Finite and from 0100-01-01 to the end of 9999-12-31.
bool IsValidOleDate(double value);
// The date in the short date format and, unless it is exactly midnight, a
// blank and the time in the long time format.
bool TryDateTimeToStr(TDateTime value, String& text);
bool TryDateToStr(TDateTime value, String& text);
bool TryTimeToStr(TDateTime value, String& text);
// The regional date-and-time text, date only or time only (which stands on
// day 0); false for a date outside the range above.
bool TryStrToDateTime(std::wstring_view text, TDateTime& value);

// FILETIME: 100-ns intervals since 1601-01-01 00:00.
bool TryDateTimeToFileTime(TDateTime value, uint64_t& fileTime);
bool TryFileTimeToDateTime(uint64_t fileTime, TDateTime& value);
// time_t: seconds since 1970-01-01 00:00; negative values are refused.
bool TryTime32ToDateTime(int32_t seconds, TDateTime& value);
bool TryTime64ToDateTime(int64_t seconds, TDateTime& value);
bool DateTimeToTime32(TDateTime value, int32_t& seconds);
bool DateTimeToTime64(TDateTime value, int64_t& seconds);
// MS-DOS date (day, month, year - 1980) and time (seconds / 2, minutes,
// hours) words.
bool TryDosDateToDateTime(uint16_t date, TDateTime& value);
bool TryDosTimeToDateTime(uint16_t time, TDateTime& value);
bool TryDosTimeDateToDateTime(uint16_t time, uint16_t date, TDateTime& value);

bool TryStrToDosDate(std::wstring_view text, uint16_t& date);
bool TryStrToDosTime(std::wstring_view text, uint16_t& time);
bool TryStrToDosTimeDate(std::wstring_view text, uint16_t& time, uint16_t& date);
bool TryStrToFileTime(std::wstring_view text, uint64_t& fileTime);
bool TryStrToTime32(std::wstring_view text, int32_t& seconds);
bool TryStrToTime64(std::wstring_view text, int64_t& seconds);

// Eight "0"/"1" per byte, most significant bit first, bytes joined by one
// blank.
String BytesToBinaryText(const uint8_t* bytes, size_t count);
// Characters 1 to 32 are skipped; anything but "0" and "1" fails, and so do
// bits that do not fill whole bytes.
bool TryBinaryTextToBytes(std::wstring_view text, std::vector<uint8_t>& bytes);
// "{8-4-4-4-12}" or the same without braces, blanks and control characters
// ignored; the 16 bytes with Data1 to Data3 little endian.
bool TryStrToGUIDBytes(std::wstring_view text, std::vector<uint8_t>& guid);

}  // namespace DataTypeConversion
