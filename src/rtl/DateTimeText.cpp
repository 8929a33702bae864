/*
 * Turns date and time fields into text and back, guided by picture strings, on top of plain
 * day-count arithmetic for the calendar. Formatting is one left-to-right pass over the picture,
 * while reading takes only the field order and the separator characters from the pictures. The
 * reading steps share one scanner and move its position forward. A date is tried first, and if
 * that fails the scanner is rewound and the text is read as a time alone. Locale pictures have to
 * be converted first, since they tell months from minutes by letter case, which the formatter
 * ignores.
 */
#include "rtl/DateTimeText.h"

#include <chrono>

TDateFormatSettings DateFormatSettings;

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// A month outside 1 to 12 gives 0, a length that no day number can satisfy.
int DaysInMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int millisecond) {
  // Second 60 is refused, so a leap second such as 23:59:60 does not count as valid.
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && millisecond >= 0 &&
         millisecond < 1000;
}

// Counting in 400-year eras of 146097 days keeps the arithmetic exact for
// every year, before and after the epoch.
int64_t DaysFromCivil(int year, int month, int day) {
  // The year is taken to start in March, which puts the leap day at its very end; January and
  // February therefore belong to the year before.
  int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  // Division truncates toward zero, so negative years are shifted first to round down: year -1
  // lands in era -1 with yoe 399.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t mp = (month + 9) % 12;
  // Months from March on follow a 153-days-per-five-months pattern, and this yields the days
  // before each: April (mp 1) gives 155 / 5 = 31.
  int64_t doy = (153 * mp + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day number of 1970-01-01 counted from 0000-03-01: era 4, yoe 369 and doy 306
  // give 584388 + 135080, so the result is 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t doe = days - era * 146097;
  // Leap days are taken out before dividing by 365. The last term matters only on the final day of
  // an era: 146096 would otherwise give year 400 instead of 399.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverse of the month formula in DaysFromCivil: doy 306 gives 1532 / 153 = 10, which is
  // January.
  int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Uses the month just computed, so it must come after that assignment; January and February move
  // back to the next calendar year.
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

namespace {

// Folds ASCII letters only; other characters compare exactly.
wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// An empty word matches nothing. Without that, an empty AM string in the settings would make
// Scanner::AmPm report AM wherever it looked.
bool StartsWithNoCase(std::wstring_view s, size_t at, std::wstring_view word) {
  if (word.empty() || at + word.size() > s.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Lower(s[at + i]) != Lower(word[i])) return false;
  return true;
}

String Number(int v, int minDigits) {
  String s = IntToStr(v);
  if (static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<size_t>(minDigits) - s.size(), L'0');
  return s;
}

// The marker usually follows the hour, so the picture has to be searched before the first field is
// written.
bool UsesTwelveHours(std::wstring_view picture) {
  for (size_t i = 0; i < picture.size(); ++i)
    if (StartsWithNoCase(picture, i, L"ampm") || StartsWithNoCase(picture, i, L"am/pm")) return true;
  return false;
}

}  // namespace

String FormatDateTimeFields(std::wstring_view p, const TDateTimeFields& f, const TDateFormatSettings& fs) {
  String out;
  const bool twelve = UsesTwelveHours(p);
  // Literals, separators and the AM/PM marker leave this set, so "mm" in "h:mm" is minutes. The
  // other field letters clear it.
  bool afterHour = false;  // a following "m" means minutes
  size_t i = 0;
  while (i < p.size()) {
    wchar_t c = p[i];
    wchar_t lc = Lower(c);
    if (c == L'"' || c == L'\'') {
      size_t end = p.find(c, i + 1);
      // An unclosed quote makes the rest of the picture literal.
      if (end == std::wstring_view::npos) end = p.size();
      out.append(p.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    // Both markers must be tested before the single letters, or their "m" would be written as a
    // month or minute.
    if (StartsWithNoCase(p, i, L"ampm")) {
      out += f.Hour < 12 ? fs.TimeAMString : fs.TimePMString;
      i += 4;
      continue;
    }
    if (StartsWithNoCase(p, i, L"am/pm")) {
      // The case of the first letter decides the whole marker: "am/pm" gives "pm", "AM/PM" gives
      // "PM".
      bool lower = p[i] == L'a';
      String s = f.Hour < 12 ? L"am" : L"pm";
      out += lower ? s : UpperCase(s);
      i += 5;
      continue;
    }
    size_t run = 1;
    while (i + run < p.size() && Lower(p[i + run]) == lc) ++run;
    switch (lc) {
      case L'd':
        out += Number(f.Day, run >= 2 ? 2 : 1);
        afterHour = false;
        break;
      case L'm':
        if (afterHour) out += Number(f.Minute, run >= 2 ? 2 : 1);
        else out += Number(f.Month, run >= 2 ? 2 : 1);
        afterHour = false;
        break;
      case L'y':
        // One or two letters give two digits (2005 becomes "05"); three or more give at least four
        // (987 becomes "0987").
        out += run <= 2 ? Number(f.Year % 100, 2) : Number(f.Year, 4);
        afterHour = false;
        break;
      case L'h': {
        int h = f.Hour;
        if (twelve) {
          // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
          h %= 12;
          if (h == 0) h = 12;
        }
        out += Number(h, run >= 2 ? 2 : 1);
        afterHour = true;
        break;
      }
      case L'n':
        out += Number(f.Minute, run >= 2 ? 2 : 1);
        afterHour = false;
        break;
      case L's':
        out += Number(f.Second, run >= 2 ? 2 : 1);
        afterHour = false;
        break;
      case L'z':
        out += Number(f.Millisecond, run >= 3 ? 3 : 1);
        afterHour = false;
        break;
      case L'/':
        out.append(run, fs.DateSeparator);
        break;
      case L':':
        out.append(run, fs.TimeSeparator);
        break;
      default:
        // Copied from the picture, not from the lowered letter, so literal text keeps its case.
        out.append(p.substr(i, run));
        break;
    }
    i += run;
  }
  return out;
}

namespace {

// A cursor over text it does not own. A failed Number can leave `pos` behind the digits it took,
// so a caller that wants to try something else must reset it.
struct Scanner {
  std::wstring_view s;
  size_t pos = 0;

  void SkipBlanks() {
    while (pos < s.size() && s[pos] == L' ') ++pos;
  }
  bool Number(int& value, int& digits) {
    digits = 0;
    value = 0;
    while (pos < s.size() && s[pos] >= L'0' && s[pos] <= L'9') {
      // A fifth digit fails the read, which keeps the value small and refuses run-together dates
      // such as "20240131".
      if (digits == 4) return false;
      value = value * 10 + (s[pos] - L'0');
      ++digits;
      ++pos;
    }
    return digits > 0;
  }
  bool Separator(std::wstring_view allowed) {
    if (pos < s.size() && allowed.find(s[pos]) != std::wstring_view::npos) {
      ++pos;
      return true;
    }
    return false;
  }
  // 0 none, 1 AM, 2 PM.
  int AmPm(const TDateFormatSettings& fs) {
    // The settings' strings come first and plain AM and PM are the fallback, so even and odd
    // positions map to 1 and 2.
    const std::wstring_view words[4] = {fs.TimeAMString, fs.TimePMString, L"AM", L"PM"};
    for (int k = 0; k < 4; ++k) {
      if (StartsWithNoCase(s, pos, words[k])) {
        pos += words[k].size();
        return k % 2 + 1;
      }
    }
    return 0;
  }
};

// Separator characters of a picture: its literal punctuation and, for "/"
// and ":", the settings' separators.
String PictureSeparators(std::wstring_view p, wchar_t sepSlot, wchar_t sep) {
  // The settings' separator is accepted even if the picture never shows it: "dd-MM-yyyy" with "/"
  // as separator accepts both "/" and "-".
  String out(1, sep);
  bool quoted = false;
  for (wchar_t c : p) {
    if (c == L'"' || c == L'\'') quoted = !quoted;
    if (quoted || c == L'"' || c == L'\'' || c == L' ') continue;
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) continue;
    if (c == sepSlot) continue;
    // These two are placeholders, not literal separators: "d/M/yyyy" with "." as separator accepts
    // only ".".
    if (c == L'/' || c == L':') continue;
    out += c;
  }
  return out;
}

// The year of the current UTC date, not of the local one.
int CurrentYear() {
  auto now = std::chrono::system_clock::now();
  int64_t days = std::chrono::duration_cast<std::chrono::hours>(now.time_since_epoch()).count() / 24;
  int y, m, d;
  CivilFromDays(days, y, m, d);
  return y;
}

// Fills `f` only after the whole date has proved valid, but moves the scanner even on failure; the
// caller rewinds it.
bool ScanDate(Scanner& sc, TDateTimeFields& f, const TDateFormatSettings& fs) {
  // Field order from the picture's first d, m and y.
  String order;
  for (wchar_t c : fs.ShortDateFormat) {
    wchar_t lc = Lower(c);
    if ((lc == L'd' || lc == L'm' || lc == L'y') && order.find(lc) == String::npos) order += lc;
  }
  // A picture lacking one of the three fields falls back to month, day, year.
  if (order.size() != 3) order = L"mdy";
  const String seps = PictureSeparators(fs.ShortDateFormat, L'/', fs.DateSeparator);
  int values[3], digits[3];
  for (int k = 0; k < 3; ++k) {
    if (k > 0 && !sc.Separator(seps)) return false;
    if (!sc.Number(values[k], digits[k])) return false;
  }
  int year = 0, month = 0, day = 0, yearDigits = 0;
  for (int k = 0; k < 3; ++k) {
    if (order[k] == L'y') {
      year = values[k];
      yearDigits = digits[k];
    } else if (order[k] == L'm') {
      month = values[k];
    } else {
      day = values[k];
    }
  }
  // Only years typed with one or two digits are windowed. With current year 2024 and window 50,
  // base is 1974: 80 becomes 1980, while 24 becomes 1924 and then moves to 2024. A window of 0
  // keeps the current century.
  if (yearDigits <= 2) {
    int base = CurrentYear() - fs.TwoDigitYearCenturyWindow;
    year += base / 100 * 100;
    if (fs.TwoDigitYearCenturyWindow > 0 && year < base) year += 100;
  }
  if (!IsValidDate(year, month, day)) return false;
  f.Year = year;
  f.Month = month;
  f.Day = day;
  return true;
}

// Accepts the AM/PM marker on either side of the numbers, and reads seconds only after minutes and
// milliseconds only after seconds.
bool ScanTime(Scanner& sc, TDateTimeFields& f, const TDateFormatSettings& fs) {
  const String seps = PictureSeparators(fs.LongTimeFormat, L':', fs.TimeSeparator);
  int ampm = sc.AmPm(fs);
  if (ampm) sc.SkipBlanks();
  int hour, minute = 0, second = 0, ms = 0, digits;
  if (!sc.Number(hour, digits) || digits > 2) return false;
  bool haveMinute = false;
  if (sc.Separator(seps)) {
    if (!sc.Number(minute, digits) || digits > 2) return false;
    haveMinute = true;
    if (sc.Separator(seps)) {
      if (!sc.Number(second, digits) || digits > 2) return false;
      // The decimal separator comes from the number settings, not from the date settings passed
      // in.
      if (sc.pos < sc.s.size() && sc.s[sc.pos] == FormatSettings.DecimalSeparator) {
        ++sc.pos;
        if (!sc.Number(ms, digits) || digits > 3) return false;
        // The digits are a decimal fraction, so they are scaled to thousandths: ".5" is 500 and
        // ".05" is 50.
        for (; digits < 3; ++digits) ms *= 10;
      }
    }
  }
  if (!ampm) {
    // Blanks are consumed only together with a marker; otherwise the position goes back.
    size_t save = sc.pos;
    sc.SkipBlanks();
    ampm = sc.AmPm(fs);
    if (!ampm) sc.pos = save;
  }
  // A bare number is not a time: "5" is refused, "5 PM" is 17:00.
  if (!haveMinute && !ampm) return false;
  if (ampm) {
    if (hour < 1 || hour > 12) return false;
    // 12 becomes 0 before the afternoon shift, so 12 AM is 0, 12 PM is 12 and 3 PM is 15.
    hour %= 12;
    if (ampm == 2) hour += 12;
  }
  if (!IsValidTime(hour, minute, second, ms)) return false;
  f.Hour = hour;
  f.Minute = minute;
  f.Second = second;
  f.Millisecond = ms;
  return true;
}

}  // namespace

bool TryTextToDateTimeFields(std::wstring_view text, TDateTimeFields& f, bool& hasDate, bool& hasTime,
                             const TDateFormatSettings& fs) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] <= L' ') ++b;
  while (e > b && text[e - 1] <= L' ') --e;
  // Results gather here so that `f` keeps its old value on failure. `hasDate` and `hasTime` may
  // already have changed by then.
  TDateTimeFields r;
  Scanner sc{text.substr(b, e - b)};
  if (sc.s.empty()) return false;
  hasDate = ScanDate(sc, r, fs);
  hasTime = false;
  if (hasDate) {
    if (sc.pos < sc.s.size()) {
      size_t before = sc.pos;
      sc.SkipBlanks();
      // A blank must part date and time; anything else directly after the date is an error.
      if (sc.pos == before) return false;
      if (!ScanTime(sc, r, fs)) return false;
      hasTime = true;
    }
  } else {
    sc.pos = 0;
    r = TDateTimeFields();
    if (!ScanTime(sc, r, fs)) return false;
    hasTime = true;
  }
  // Unread text makes the whole input invalid.
  if (sc.pos != sc.s.size()) return false;
  f = r;
  return true;
}

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// Shared by both kinds: `map` turns a run of one pattern letter into our
// form, or returns false for a letter that is literal text.
template <class Map>
String ConvertLocalePicture(std::wstring_view p, Map map) {
  String out;
  size_t i = 0;
  while (i < p.size()) {
    wchar_t c = p[i];
    if (c == L'\'') {
      // Quoted literal; '' inside stands for one quote.
      String literal;
      ++i;
      while (i < p.size()) {
        if (p[i] == L'\'') {
          if (i + 1 < p.size() && p[i + 1] == L'\'') {
            literal += L'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        literal += p[i++];
      }
      // Our pictures have no escape for a quote inside a literal, so the other quote character
      // encloses it: 'o''clock' becomes "o'clock".
      if (literal.find(L'"') == String::npos) out += L'"' + literal + L'"';
      else out += L'\'' + literal + L'\'';
      continue;
    }
    // Runs are case-sensitive here, unlike in the formatter, because M and m differ in a locale
    // picture.
    size_t run = 1;
    while (i + run < p.size() && p[i + run] == c) ++run;
    String token;
    if (IsAsciiLetter(c)) {
      // Unmapped letters are quoted so that the formatter cannot take them for fields.
      if (!map(c, run, token)) token = L"\"" + String(run, c) + L"\"";
    } else if (c == L'"') {
      token = L"'\"'";
    } else {
      token = String(run, c);
    }
    out += token;
    i += run;
  }
  return out;
}

}  // namespace

String DatePictureFromLocale(std::wstring_view picture) {
  return ConvertLocalePicture(picture, [](wchar_t c, size_t run, String& token) {
    // Longer runs shrink to the two-digit form: "dddd, d MMMM yyyy" becomes "dd, d mm yyyy".
    if (c == L'd') token = run >= 2 ? L"dd" : L"d";
    else if (c == L'M') token = run >= 2 ? L"mm" : L"m";
    else if (c == L'y') token = run <= 2 ? L"yy" : L"yyyy";
    else if (c == L'g') token.clear();
    else return false;
    return true;
  });
}

String TimePictureFromLocale(std::wstring_view picture) {
  return ConvertLocalePicture(picture, [](wchar_t c, size_t run, String& token) {
    // Both cases become h, as the formatter picks the 12-hour clock from the presence of AMPM:
    // "H:mm" becomes "h:nn", "h:mm tt" becomes "h:nn AMPM".
    if (c == L'h' || c == L'H') token = run >= 2 ? L"hh" : L"h";
    else if (c == L'm') token = run >= 2 ? L"nn" : L"n";
    else if (c == L's') token = run >= 2 ? L"ss" : L"s";
    else if (c == L't') token = L"AMPM";
    else return false;
    return true;
  });
}

wchar_t LocalePictureSeparator(std::wstring_view picture, wchar_t fallback) {
  bool quoted = false;
  for (wchar_t c : picture) {
    // A doubled quote toggles twice and so leaves the state unchanged.
    if (c == L'\'') quoted = !quoted;
    if (quoted || c == L'\'' || c == L' ' || IsAsciiLetter(c)) continue;
    return c;
  }
  return fallback;
}
