/*
 * Converts between raw time stamps, bit patterns and GUID bytes on one side and text on the other.
 * Dates pass through TDateTimeFields: a decoder fills year to millisecond, and an encoder turns
 * them into an OLE double, a FILETIME or DOS words. The time_t conversions go through FILETIME, so
 * they share its 1601 base and its millisecond precision. Failures travel back as false through
 * chains of &&, so a later step runs only on fields that an earlier one has filled.
 */
#include "inspector/DataTypeConversion.h"

#include <cmath>
#include <limits>

#include "rtl/DateTimeText.h"
#include "rtl/NumberText.h"

namespace DataTypeConversion {

namespace {

constexpr int64_t kMsPerDay = 86400000;
// FILETIME counts in units of 100 ns, so 10,000 of them make a millisecond.
constexpr uint64_t kTicksPerMs = 10000;
constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ULL;
// Both epochs are in the day count of DaysFromCivil, so subtracting one rebases a day number:
// 1601-01-01 becomes OLE day -109205.
const int64_t kDay1899 = DaysFromCivil(1899, 12, 30);
const int64_t kDay1601 = DaysFromCivil(1601, 1, 1);

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  // Callers must test for -1 before shifting the digit into a byte.
  return -1;
}

// Calendar fields of a valid OLE date, the time rounded to milliseconds.
bool DecodeDateTime(TDateTime value, TDateTimeFields& f) {
  // Checked first, because a NaN or a huge value could not be cast to int64_t below.
  if (!IsValidOleDate(value)) return false;
  double whole = std::trunc(value);
  int64_t day = static_cast<int64_t>(whole);
  // The fraction counts forward from midnight whatever the sign, hence fabs: -1.25 gives day -1
  // and 21,600,000 ms, which is 06:00.
  int64_t ms = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
  // Rounding can reach a full 24 hours. The surplus moves to the next day, so that the hour cannot
  // become 24.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    ++day;
  }
  CivilFromDays(day + kDay1899, f.Year, f.Month, f.Day);
  // That carry can also push the last instant of 9999-12-31 into the year 10000.
  if (f.Year < 1 || f.Year > 9999) return false;
  f.Hour = static_cast<int>(ms / 3600000);
  f.Minute = static_cast<int>(ms / 60000 % 60);
  f.Second = static_cast<int>(ms / 1000 % 60);
  f.Millisecond = static_cast<int>(ms % 1000);
  return true;
}

// Inverse of DecodeDateTime; value stays untouched when a field is out of range.
bool EncodeDateTime(const TDateTimeFields& f, TDateTime& value) {
  if (!IsValidDate(f.Year, f.Month, f.Day) || !IsValidTime(f.Hour, f.Minute, f.Second, f.Millisecond)) return false;
  double date = static_cast<double>(DaysFromCivil(f.Year, f.Month, f.Day) - kDay1899);
  double time = static_cast<double>(((f.Hour * 60 + f.Minute) * 60 + f.Second) * 1000 + f.Millisecond) /
                static_cast<double>(kMsPerDay);
  // Before day 0 the time is subtracted: 1899-12-29 06:00 is day -1 with 0.25, giving -1.25.
  // Adding it would give -0.75, which decodes as 18:00 on day 0.
  value = date >= 0 ? date + time : date - time;
  return true;
}

bool IsMidnight(const TDateTimeFields& f) {
  return f.Hour == 0 && f.Minute == 0 && f.Second == 0 && f.Millisecond == 0;
}

// The fields of a regional date-and-time text; a text without a date stands
// on day 0 (1899-12-30).
bool ParseFields(std::wstring_view text, TDateTimeFields& f) {
  bool hasDate, hasTime;
  if (!TryTextToDateTimeFields(text, f, hasDate, hasTime)) return false;
  if (!hasDate) {
    f.Year = 1899;
    f.Month = 12;
    f.Day = 30;
  }
  return true;
}

bool FieldsToFileTime(const TDateTimeFields& f, uint64_t& fileTime) {
  // FILETIME is unsigned and starts in 1601, so an earlier year would produce a negative count
  // that wraps.
  if (f.Year < 1601 || !IsValidDate(f.Year, f.Month, f.Day)) return false;
  int64_t days = DaysFromCivil(f.Year, f.Month, f.Day) - kDay1601;
  int64_t ms = days * kMsPerDay + ((f.Hour * 60 + f.Minute) * 60 + f.Second) * 1000 + f.Millisecond;
  fileTime = static_cast<uint64_t>(ms) * kTicksPerMs;
  return true;
}

// The year has seven bits, 1980 to 2107. For 2024-03-15 the date word is 44 << 9 | 3 << 5 | 15 =
// 0x586F. Seconds are halved, so 59 is stored as 29 and reads back as 58; milliseconds are
// dropped.
bool DosWordsFromFields(const TDateTimeFields& f, uint16_t& time, uint16_t& date) {
  if (f.Year < 1980 || f.Year > 2107) return false;
  date = static_cast<uint16_t>((f.Year - 1980) << 9 | f.Month << 5 | f.Day);
  time = static_cast<uint16_t>(f.Hour << 11 | f.Minute << 5 | f.Second / 2);
  return true;
}

// The bit fields can hold more than a calendar allows, such as month 15 or day 0, so the result
// counts only after the validity check.
bool DosDateFields(uint16_t date, TDateTimeFields& f) {
  f.Day = date & 31;
  f.Month = date >> 5 & 15;
  f.Year = 1980 + (date >> 9);
  return IsValidDate(f.Year, f.Month, f.Day);
}

// Five bits of doubled seconds reach 62, six bits of minutes 63 and five bits of hours 31, hence
// the check at the end.
bool DosTimeFields(uint16_t time, TDateTimeFields& f) {
  f.Second = (time & 31) * 2;
  f.Minute = time >> 5 & 63;
  f.Hour = time >> 11;
  f.Millisecond = 0;
  return IsValidTime(f.Hour, f.Minute, f.Second, 0);
}

}  // namespace

bool TryStrToUInt64(std::wstring_view s, uint64_t& value) { return TryTextToUInt64(s, value); }

// The upper bound is 10000-01-01 and excluded, which admits each time of day on 9999-12-31.
bool IsValidOleDate(double value) { return std::isfinite(value) && value >= -657434.0 && value < 2958466.0; }

bool TryDateTimeToStr(TDateTime value, String& text) {
  TDateTimeFields f;
  if (!DecodeDateTime(value, f)) return false;
  text = FormatDateTimeFields(DateFormatSettings.ShortDateFormat, f);
  // Midnight is judged on the rounded fields, so a value less than half a millisecond away from it
  // also shows the date alone.
  if (!IsMidnight(f)) text += L' ' + FormatDateTimeFields(DateFormatSettings.LongTimeFormat, f);
  return true;
}

bool TryDateToStr(TDateTime value, String& text) {
  TDateTimeFields f;
  if (!DecodeDateTime(value, f)) return false;
  text = FormatDateTimeFields(DateFormatSettings.ShortDateFormat, f);
  return true;
}

// Unlike TryDateTimeToStr this writes midnight out too. The day part is not shown but must still
// be in range.
bool TryTimeToStr(TDateTime value, String& text) {
  TDateTimeFields f;
  if (!DecodeDateTime(value, f)) return false;
  text = FormatDateTimeFields(DateFormatSettings.LongTimeFormat, f);
  return true;
}

bool TryStrToDateTime(std::wstring_view text, TDateTime& value) {
  TDateTimeFields f;
  // Only dates the OLE range shows: a year below 100 typed in full is refused.
  return ParseFields(text, f) && EncodeDateTime(f, value) && IsValidOleDate(value);
}

bool TryDateTimeToFileTime(TDateTime value, uint64_t& fileTime) {
  TDateTimeFields f;
  return DecodeDateTime(value, f) && FieldsToFileTime(f, fileTime);
}

bool TryFileTimeToDateTime(uint64_t fileTime, TDateTime& value) {
  // Values with the top bit set are refused; the rest give a day count that fits easily in
  // int64_t.
  if (fileTime >= (uint64_t(1) << 63)) return false;
  const uint64_t ticksPerDay = static_cast<uint64_t>(kMsPerDay) * kTicksPerMs;
  int64_t days = static_cast<int64_t>(fileTime / ticksPerDay);
  // Ticks below a millisecond are cut off, not rounded.
  int64_t ms = static_cast<int64_t>(fileTime % ticksPerDay / kTicksPerMs);
  TDateTimeFields f;
  CivilFromDays(days + kDay1601, f.Year, f.Month, f.Day);
  if (f.Year > 9999) return false;
  f.Hour = static_cast<int>(ms / 3600000);
  f.Minute = static_cast<int>(ms / 60000 % 60);
  f.Second = static_cast<int>(ms / 1000 % 60);
  f.Millisecond = static_cast<int>(ms % 1000);
  return EncodeDateTime(f, value);
}

bool TryTime32ToDateTime(int32_t seconds, TDateTime& value) {
  if (seconds < 0) return false;
  // Even the largest input, 2147483647, makes a product of about 1.4e17, so no overflow check is
  // needed here.
  return TryFileTimeToDateTime((static_cast<uint64_t>(seconds) + kSecondsFrom1601To1970) * kTicksPerSecond, value);
}

bool TryTime64ToDateTime(int64_t seconds, TDateTime& value) {
  // Negative values go first, because the casts to unsigned below would turn them into huge
  // counts.
  if (seconds < 0) return false;
  // Beyond this the product would not fit 64 bits.
  if (static_cast<uint64_t>(seconds) + kSecondsFrom1601To1970 > 1844674407370ULL) return false;
  return TryFileTimeToDateTime((static_cast<uint64_t>(seconds) + kSecondsFrom1601To1970) * kTicksPerSecond, value);
}

bool DateTimeToTime32(TDateTime value, int32_t& seconds) {
  uint64_t ft;
  if (!TryDateTimeToFileTime(value, ft)) return false;
  uint64_t s = ft / kTicksPerSecond;
  // The upper limit is 11644473600 + 2147483647, the last second that fits int32_t (2038-01-19
  // 03:14:07). The lower one keeps the subtraction from wrapping.
  if (s < kSecondsFrom1601To1970 || s > 13791957247ULL) return false;
  seconds = static_cast<int32_t>(s - kSecondsFrom1601To1970);
  return true;
}

bool DateTimeToTime64(TDateTime value, int64_t& seconds) {
  uint64_t ft;
  if (!TryDateTimeToFileTime(value, ft)) return false;
  uint64_t s = ft / kTicksPerSecond;
  if (s < kSecondsFrom1601To1970) return false;
  seconds = static_cast<int64_t>(s - kSecondsFrom1601To1970);
  return true;
}

bool TryDosDateToDateTime(uint16_t date, TDateTime& value) {
  TDateTimeFields f;
  return DosDateFields(date, f) && EncodeDateTime(f, value);
}

bool TryDosTimeToDateTime(uint16_t time, TDateTime& value) {
  TDateTimeFields f;
  if (!DosTimeFields(time, f)) return false;
  // The time of day alone, on day 0.
  f.Year = 1899;
  f.Month = 12;
  f.Day = 30;
  return EncodeDateTime(f, value);
}

bool TryDosTimeDateToDateTime(uint16_t time, uint16_t date, TDateTime& value) {
  TDateTimeFields f;
  return DosDateFields(date, f) && DosTimeFields(time, f) && EncodeDateTime(f, value);
}

// The time word is computed too and discarded. A text with only a time stands in 1899 and so fails
// the 1980 limit.
bool TryStrToDosDate(std::wstring_view text, uint16_t& date) {
  TDateTimeFields f;
  uint16_t time;
  return ParseFields(text, f) && DosWordsFromFields(f, time, date);
}

bool TryStrToDosTime(std::wstring_view text, uint16_t& time) {
  TDateTimeFields f;
  if (!ParseFields(text, f)) return false;
  // Any date in the text is replaced by one the DOS range accepts, so only the time decides.
  // 13:45:31 gives 13 << 11 | 45 << 5 | 15 = 0x6DAF.
  f.Year = 1980;
  f.Month = 1;
  f.Day = 1;
  uint16_t date;
  return DosWordsFromFields(f, time, date);
}

bool TryStrToDosTimeDate(std::wstring_view text, uint16_t& time, uint16_t& date) {
  TDateTimeFields f;
  return ParseFields(text, f) && DosWordsFromFields(f, time, date);
}

bool TryStrToFileTime(std::wstring_view text, uint64_t& fileTime) {
  TDateTime v;
  return TryStrToDateTime(text, v) && TryDateTimeToFileTime(v, fileTime);
}

// A text with only a time stands in 1899, before 1970, and is refused; TryStrToFileTime accepts
// it.
bool TryStrToTime32(std::wstring_view text, int32_t& seconds) {
  TDateTime v;
  return TryStrToDateTime(text, v) && DateTimeToTime32(v, seconds);
}

bool TryStrToTime64(std::wstring_view text, int64_t& seconds) {
  TDateTime v;
  return TryStrToDateTime(text, v) && DateTimeToTime64(v, seconds);
}

// 0xA5 becomes "10100101"; a count of 0 gives an empty text.
String BytesToBinaryText(const uint8_t* bytes, size_t count) {
  String s;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) s += L' ';
    for (int bit = 7; bit >= 0; --bit) s += (bytes[i] >> bit & 1) ? L'1' : L'0';
  }
  return s;
}

bool TryBinaryTextToBytes(std::wstring_view text, std::vector<uint8_t>& bytes) {
  // Collected apart, so that the caller's bytes survive a failure. Skipped characters may stand
  // inside a byte as well as between bytes, and an empty text succeeds with no bytes.
  std::vector<uint8_t> out;
  unsigned current = 0;
  int bits = 0;
  for (wchar_t c : text) {
    if (c >= 1 && c <= 32) continue;
    if (c != L'0' && c != L'1') return false;
    current = current << 1 | (c == L'1' ? 1u : 0u);
    if (++bits == 8) {
      out.push_back(static_cast<uint8_t>(current));
      current = 0;
      bits = 0;
    }
  }
  if (bits != 0) return false;
  bytes = std::move(out);
  return true;
}

bool TryStrToGUIDBytes(std::wstring_view text, std::vector<uint8_t>& guid) {
  String s;
  for (wchar_t c : text)
    if (!(c >= 1 && c <= 32)) s += c;
  std::wstring_view body;
  if (s.size() == 36) {
    // The view points into s, which must not change from here on.
    body = s;
  } else if (s.size() == 38 && s.front() == L'{' && s.back() == L'}') {
    body = std::wstring_view(s).substr(1, 36);
  } else {
    return false;
  }
  // Hex digits in text order, with the hyphens at their places.
  std::vector<uint8_t> seq;
  for (size_t i = 0; i < 36;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (body[i] != L'-') return false;
      ++i;
      continue;
    }
    // The hyphen places leave groups of even length, so a pair starts at 34 at the latest and
    // body[i + 1] stays inside the 36 characters. A misplaced hyphen fails as a non-digit.
    int hi = HexDigit(body[i]), lo = HexDigit(body[i + 1]);
    if (hi < 0 || lo < 0) return false;
    seq.push_back(static_cast<uint8_t>(hi << 4 | lo));
    i += 2;
  }
  // Data1, Data2 and Data3 little endian; Data4 as written.
  guid = {seq[3], seq[2], seq[1], seq[0], seq[5], seq[4], seq[7], seq[6],
          seq[8], seq[9], seq[10], seq[11], seq[12], seq[13], seq[14], seq[15]};
  // For example, 00112233-4455-6677-8899-AABBCCDDEEFF is now 33 22 11 00 55 44 77 66 88 99 AA BB
  // CC DD EE FF.
  return true;
}

}  // namespace DataTypeConversion
