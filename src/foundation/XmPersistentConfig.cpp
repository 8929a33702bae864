/*
 * Turns settings into text and back in forms that do not depend on the user's locale, checks the
 * paths and names they are stored under, and picks where they are stored. Dates count days from
 * 1899-12-30, with the time of day as a fraction. The date and time parsers walk a string view
 * that their helpers shorten from the front, and raise if anything is left over. CheckAccess runs
 * the tests for one access in a fixed order, and ChooseStorageCandidate prefers existing storage
 * to new.
 */
#include "foundation/XmPersistentConfig.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>

#include "foundation/FoundationStrings.h"
#include "rtl/FloatText.h"
#include "rtl/RtlStrings.h"

namespace {

// Fixed separators let text written under one regional setting be read under another.
const TFormatSettings& Invariant() {
  static const TFormatSettings fs = [] {
    TFormatSettings f;
    f.DecimalSeparator = L'.';
    f.ThousandSeparator = L',';
    return f;
  }();
  return fs;
}

[[noreturn]] void FloatError(std::wstring_view text) { throw EConvertError(LoadStr(SInvalidFloat), {text}); }

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t ConfigDaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last. 1970-01-01 thus becomes year 1969, day 306, and the result is 0.
  y -= m <= 2;
  // Division truncates toward zero; taking off 399 first makes it round down for negative years,
  // which keeps yoe within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The term with 153 gives the days before a month counted from March: 31 for April, 61 for May.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of ConfigDaysFromCivil, using the same eras of 146097 days and years starting in March.
void ConfigCivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take the leap days out before dividing by 365. The last one keeps day 146096,
  // the end of an era, in year 399 instead of 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the calendar year that follows their March-based year.
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// Day 0 of the date-time values, which is -25569 when counted from 1970-01-01.
const int64_t kDelphiEpoch = ConfigDaysFromCivil(1899, 12, 30);
const int64_t kMsPerDay = 86400000;

bool DaysInMonthOk(int y, int m, int d) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1) return false;
  int limit = days[m - 1] + (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 1 : 0);
  return d <= limit;
}

// Splits a date-time value into whole days and milliseconds of the day.
void SplitDateTime(double dt, int64_t& days, int64_t& ms) {
  // Truncation goes toward zero and the fraction counts forward by its size, so -1.25 is day -1 at
  // 06:00.
  double whole = std::trunc(dt);
  int64_t total = std::llround(std::fabs(dt - whole) * kMsPerDay);
  days = static_cast<int64_t>(whole);
  if (total >= kMsPerDay) {
    total -= kMsPerDay;
    days += dt < 0 ? -1 : 1;
  }
  ms = total;
}

String Pad(int64_t v, int width) {
  String s = IntToStr(v < 0 ? -v : v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), L'0');
  // The sign is not part of the width: -5 at width 4 gives -0005.
  return v < 0 ? L"-" + s : s;
}

// Takes at most maxDigits digits and leaves further ones in the view, where the caller's next test
// meets them. The view moves only on success, and the small limits passed by the callers keep
// value from overflowing.
bool ParseDigits(std::wstring_view& t, int minDigits, int maxDigits, int& value) {
  int n = 0;
  value = 0;
  while (n < maxDigits && n < static_cast<int>(t.size()) && t[n] >= L'0' && t[n] <= L'9') value = value * 10 + (t[n++] - L'0');
  if (n < minDigits) return false;
  t.remove_prefix(static_cast<size_t>(n));
  return true;
}

bool Expect(std::wstring_view& t, wchar_t c) {
  if (t.empty() || t.front() != c) return false;
  t.remove_prefix(1);
  return true;
}

// On failure the view may already have moved and days is not set, so callers must test the result
// first.
bool ParseDatePart(std::wstring_view& t, double& days) {
  int y, m, d;
  if (!ParseDigits(t, 1, 4, y) || !Expect(t, L'-') || !ParseDigits(t, 1, 2, m) || !Expect(t, L'-') ||
      !ParseDigits(t, 1, 2, d) || !DaysInMonthOk(y, m, d))
    return false;
  // For example, 1900-01-01 gives 2.
  days = static_cast<double>(ConfigDaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - kDelphiEpoch);
  return true;
}

bool ParseTimePart(std::wstring_view& t, double& fraction) {
  int h, mi, s = 0, ms = 0;
  if (!ParseDigits(t, 1, 2, h) || !Expect(t, L':') || !ParseDigits(t, 1, 2, mi)) return false;
  // Seconds are optional, and milliseconds are accepted only after seconds; what is left out
  // counts as 0.
  if (!t.empty() && t.front() == L':') {
    t.remove_prefix(1);
    if (!ParseDigits(t, 1, 2, s)) return false;
    if (!t.empty() && t.front() == L'.') {
      t.remove_prefix(1);
      if (!ParseDigits(t, 1, 3, ms)) return false;
    }
  }
  if (h > 23 || mi > 59 || s > 59) return false;
  // The factor 1000.0 makes this a floating-point division: 06:00 gives 21600000 / 86400000 =
  // 0.25.
  fraction = (((h * 60 + mi) * 60 + s) * 1000.0 + ms) / kMsPerDay;
  return true;
}

// Before day 0 the fraction is subtracted, as SplitDateTime expects: day -1 at 06:00 is -1.25, not
// -0.75.
double Combine(double days, double fraction) { return days >= 0 ? days + fraction : days - fraction; }

}  // namespace

String StorageLocationName(TStorageLocation location) {
  switch (location) {
    case slCurrentUserSettings: return L"slCurrentUserSettings";
    case slAllUsersSettings: return L"slAllUsersSettings";
    case slPortableSingleUserSettings: return L"slPortableSingleUserSettings";
  }
  return IntToStr(location);
}

String NormalizePath(std::wstring_view path) {
  String p = Trim(path);
  // An empty path becomes a single backslash, the root, which also serves as its closing one.
  if (p.empty() || p.front() != L'\\') p.insert(p.begin(), L'\\');
  if (p.back() != L'\\') p += L'\\';
  return p;
}

bool IsSafePath(std::wstring_view path, const std::function<String(std::wstring_view)>& safePart) {
  if (path.empty() || path.front() != L'\\' || path.back() != L'\\') return false;
  size_t start = 1;
  while (start < path.size()) {
    // The closing backslash required above means this search succeeds for every part; without it,
    // end + 1 would wrap to 0 and the loop would start over.
    size_t end = path.find(L'\\', start);
    std::wstring_view part = path.substr(start, end - start);
    // A part passes only if safePart leaves it unchanged. Empty parts, as between doubled
    // backslashes, are skipped.
    if (!part.empty() && safePart(part) != part) return false;
    start = end + 1;
  }
  return true;
}

// Plain text stays bare. Once a control character or an apostrophe occurs, runs of text go into
// single quotes and the special characters become # and their code: it's is stored as
// "'it'#39's'".
String EncodeString(std::wstring_view s) {
  if (s.empty()) return L"\"\"";
  auto special = [](wchar_t c) { return c < 32 || c == L'\''; };
  String r;
  bool quoted = false;
  size_t i = 0;
  while (i < s.size()) {
    if (special(s[i])) {
      if (!quoted) {
        // This also runs when r is still empty, and the '' it then puts in front is needed:
        // DecodeString looks for # codes only in text that starts with an apostrophe.
        r = L"'" + r + L"'";
        quoted = true;
      }
      r += L"#" + IntToStr(s[i]);
      ++i;
      continue;
    }
    size_t j = i;
    while (j < s.size() && !special(s[j])) ++j;
    r += quoted ? L"'" + String(s.substr(i, j - i)) + L"'" : String(s.substr(i, j - i));
    i = j;
  }
  // A bare value in double quotes would lose them when read: it gets an
  // extra pair, as do values with special characters or outer blanks.
  bool inQuotes = r.size() >= 2 && r.front() == L'"' && r.back() == L'"';
  if (quoted || r.front() == L' ' || r.back() == L' ' || inQuotes) r = L"\"" + r + L"\"";
  return r;
}

String DecodeString(std::wstring_view t) {
  // Exactly one outer pair is removed, matching the one EncodeString adds, so a value with double
  // quotes of its own keeps them.
  if (t.size() >= 2 && t.front() == L'"' && t.back() == L'"') t = t.substr(1, t.size() - 2);
  if (t.empty()) return String();
  if (t.front() != L'\'') return String(t);
  String r;
  size_t i = 0;
  while (i < t.size()) {
    if (t[i] == L'\'') {
      size_t close = t.find(L'\'', i + 1);
      if (close == std::wstring_view::npos) throw EPersistentConfig(LoadStr(SConfigStringFaulty));
      r.append(t.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (t[i] == L'#') {
      ++i;
      uint32_t code = 0;
      while (i < t.size() && t[i] >= L'0' && t[i] <= L'9') {
        code = code * 10 + static_cast<uint32_t>(t[i++] - L'0');
        // Testing after each digit keeps code small enough that the next multiplication cannot
        // overflow 32 bits.
        if (code > 65535) throw ERangeError();
      }
      r += static_cast<wchar_t>(code);
    } else {
      throw EPersistentConfig(LoadStr(SConfigStringFaulty));
    }
  }
  return r;
}

String FormatConfigFloat(double v) { return FloatToTextExponent(v, 15, 4, Invariant()); }

double ParseConfigFloat(std::wstring_view text) {
  String t = Trim(text);
  if (t.empty()) FloatError(text);
  // This keeps out forms that strtod would accept, such as inf, nan and hexadecimal, and makes the
  // narrowing to char below lossless.
  for (wchar_t c : t)
    if (!((c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'+' || c == L'e' || c == L'E')) FloatError(text);
  std::string narrow(t.begin(), t.end());
  char* end = nullptr;
  double v = std::strtod(narrow.c_str(), &end);
  // The whole text must be used up, so 1e5e fails; 1e999 overflows to infinity and is refused too.
  if (!end || *end || !std::isfinite(v)) FloatError(text);
  return v;
}

int64_t ParseConfigInt64(std::wstring_view text) {
  // The prefix is swapped for the $ that StrToInt64 takes for hexadecimal: 0x1F becomes $1F, which
  // is 31. A bare 0x is refused below.
  if (text.size() >= 3 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
    return StrToInt64(L"$" + String(text.substr(2)));
  if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
    throw EConvertError(LoadStr(SInvalidInteger), {text});
  return StrToInt64(text);
}

String FormatConfigCurrency(int64_t scaled) {
  return FloatToTextGeneral(static_cast<double>(scaled), 15, 0, Invariant());
}

int64_t ParseConfigCurrency(std::wstring_view text) {
  double v = ParseConfigFloat(text);
  // The limit lies just under the largest int64_t, about 9.223e18, so llround cannot overflow.
  if (std::fabs(v) > 9.2e18) throw ERangeError();
  return std::llround(v);
}

// The parts are not checked here; the caller must pass a valid date and time.
double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms) {
  double days = static_cast<double>(ConfigDaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDelphiEpoch);
  return Combine(days, (((hour * 60 + minute) * 60 + second) * 1000.0 + ms) / kMsPerDay);
}

String FormatConfigDate(double dt) {
  int64_t days, ms;
  // Date and time both go through the same rounding to milliseconds, so they agree near midnight:
  // 1.9999999999 gives 1900-01-01 and 00:00:00.000.
  SplitDateTime(dt, days, ms);
  int y, m, d;
  ConfigCivilFromDays(days + kDelphiEpoch, y, m, d);
  return Pad(y, 4) + L"-" + Pad(m, 2) + L"-" + Pad(d, 2);
}

String FormatConfigTime(double dt) {
  int64_t days, ms;
  SplitDateTime(dt, days, ms);
  // Milliseconds need all three digits because ParseTimePart reads them as a whole number: 007 is
  // 7 ms.
  return Pad(ms / 3600000, 2) + L":" + Pad(ms / 60000 % 60, 2) + L":" + Pad(ms / 1000 % 60, 2) + L"." + Pad(ms % 1000, 3);
}

String FormatConfigDateTime(double dt) { return FormatConfigDate(dt) + L"T" + FormatConfigTime(dt); }

double ParseConfigDate(std::wstring_view text) {
  String trimmed = Trim(text);
  // The view points into trimmed, which must therefore outlive it.
  std::wstring_view t = trimmed;
  double days;
  if (!ParseDatePart(t, days) || !t.empty()) throw EConvertError(L"'%s' is not a valid date", {text});
  return days;
}

double ParseConfigTime(std::wstring_view text) {
  String trimmed = Trim(text);
  std::wstring_view t = trimmed;
  double f;
  if (!ParseTimePart(t, f) || !t.empty()) throw EConvertError(L"'%s' is not a valid time", {text});
  return f;
}

double ParseConfigDateTime(std::wstring_view text) {
  String s = Trim(text);
  size_t tpos = s.find(L'T');
  // With the T turned into a blank, both notations take the same route. A date alone is valid and
  // means midnight, but a T with no time after it is refused.
  if (tpos != String::npos) s[tpos] = L' ';
  std::wstring_view t = s;
  double days, f = 0;
  bool ok = ParseDatePart(t, days);
  if (ok && !t.empty()) {
    ok = Expect(t, L' ');
    while (ok && !t.empty() && t.front() == L' ') t.remove_prefix(1);
    ok = ok && ParseTimePart(t, f);
  }
  if (!ok || !t.empty()) throw EConvertError(L"'%s' is not a valid date and time", {text});
  return Combine(days, f);
}

String BinaryToConfigHex(const void* buffer, size_t size) {
  static const wchar_t hex[] = L"0123456789ABCDEF";
  const auto* p = static_cast<const uint8_t*>(buffer);
  String s;
  s.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    s += hex[p[i] >> 4];
    s += hex[p[i] & 15];
  }
  return s;
}

// Needs exactly two digits per byte, in either case. The bytes are collected aside first, so the
// buffer is unchanged when false is returned.
bool ConfigHexToBinary(std::wstring_view text, void* buffer, size_t size) {
  if (text.size() != size * 2) return false;
  auto nibble = [](wchar_t c) -> int {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
  };
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) {
    int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  // With size 0 the pointers may be null, which memcpy does not allow.
  if (size) std::memcpy(buffer, bytes.data(), size);
  return true;
}

// ---------------------------------------------------------------------------

TXmPersistentConfig::TXmPersistentConfig(String& company, String& product, bool probeOnly) : ProbeOnly(probeOnly) {
  // Both parameters are references, so the caller's own strings are trimmed as well.
  company = Trim(company);
  product = Trim(product);
  if (company.empty()) throw EPersistentConfig(LoadStr(SConfigCompanyEmpty));
  if (product.empty()) throw EPersistentConfig(LoadStr(SConfigProductEmpty));
}

// Names that would need changing are refused, not silently altered, so two different names cannot
// end up as one.
bool TXmPersistentConfig::IsSafeName(std::wstring_view path, std::wstring_view name) const {
  return IsSafePath(path, [this](std::wstring_view part) { return SafePathName(part); }) &&
         SafeValueName(name) == name;
}

// The order matters: ValueExists is asked only about a path and name that have passed IsSafeName.
void TXmPersistentConfig::CheckAccess(std::wstring_view path, std::wstring_view name, bool mustExist, bool forWriting) {
  if (forWriting && GetPersistenceType() == ptDiscard) throw EPersistentConfig(LoadStr(SConfigReadOnly));
  if (!IsSafeName(path, name)) throw EPersistentConfig(LoadStr(SConfigInvalidPath), {path, name});
  if (mustExist && !ValueExists(path, name))
    throw EPersistentConfig(LoadStr(SConfigKeyMissing), {String(path) + String(name)});
}

std::optional<TStorageChoice> ChooseStorageCandidate(bool portableCopy,
                                                     const std::function<bool(int, TStorageLocation)>& supports,
                                                     const std::function<bool(int, TStorageLocation)>& exists) {
  // A portable copy may use only the portable location, and any other copy only the remaining two.
  auto fits = [&](TStorageLocation l) { return (l == slPortableSingleUserSettings) == portableCopy; };
  static const TStorageLocation find[] = {slPortableSingleUserSettings, slCurrentUserSettings, slAllUsersSettings};
  static const TStorageLocation create[] = {slCurrentUserSettings, slPortableSingleUserSettings, slAllUsersSettings};
  // Both classes are searched for existing storage before anything new is proposed, so settings
  // found in class 1 win over an empty class 0. Within a class, the current user's come before
  // those for all users.
  for (int cls = 0; cls < 2; ++cls)
    for (auto loc : find)
      if (supports(cls, loc) && fits(loc) && exists(cls, loc)) return TStorageChoice{cls, loc, false};
  for (int cls = 0; cls < 2; ++cls)
    for (auto loc : create)
      if (supports(cls, loc) && fits(loc)) return TStorageChoice{cls, loc, true};
  // Reached when neither class supports a location that fits this copy.
  return std::nullopt;
}
