#pragma once
// Calendar dates and times of day as text, in the user's regional forms.
// The calendar is the proleptic Gregorian one throughout.
#include <cstdint>
#include <string_view>

#include "rtl/SysUtils.h"

// Pictures use "d", "dd" (day), "m", "mm" (month; right after an hour it
// means minutes), "yy", "yyyy", "h", "hh", "n",
// "nn", "s", "ss", "z", "zzz", "AMPM" / "am/pm" (12-hour clock with the
// AM/PM strings), "/" (the date separator), ":" (the time separator), and
// literal text in single or double quotes; anything else stands for itself.
struct TDateFormatSettings {
  wchar_t DateSeparator = L'/';
  wchar_t TimeSeparator = L':';
  String ShortDateFormat = L"M/d/yyyy";
  String LongTimeFormat = L"h:nn:ss AMPM";
  String TimeAMString = L"AM";
  String TimePMString = L"PM";
  // Two-digit years read as within this many years before the current year
  // and (100 - window) after it.
  int TwoDigitYearCenturyWindow = 50;
};
// The program's date forms; fixed (United States) unless a caller changes it.
extern TDateFormatSettings DateFormatSettings;

struct TDateTimeFields {
  int Year = 1, Month = 1, Day = 1;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// Year 1 to 9999, a real month and day.
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int millisecond);
// Days from 1970-01-01 (negative before), and back.
int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);

// The fields through a picture.
String FormatDateTimeFields(std::wstring_view picture, const TDateTimeFields& f,
                            const TDateFormatSettings& fs = DateFormatSettings);

// Reads a date in the order of the short date format (three numbers joined by
// the date separator), a time (hour and minutes, optional seconds and
// milliseconds, joined by the time separator, with an optional AM/PM string
// before or after it), or a date followed by a time. What is absent is zero
// (a missing date stays at its defaults and `hasDate` is false).
bool TryTextToDateTimeFields(std::wstring_view text, TDateTimeFields& f, bool& hasDate, bool& hasTime,
                             const TDateFormatSettings& fs = DateFormatSettings);

// Windows locale pictures ("dd.MM.yyyy", "h:mm:ss tt") in the form above.
// Day and month names have no counterpart and come out as numbers; an era
// is left out.
String DatePictureFromLocale(std::wstring_view picture);
String TimePictureFromLocale(std::wstring_view picture);
// The first separator character of a locale picture, or `fallback`.
wchar_t LocalePictureSeparator(std::wstring_view picture, wchar_t fallback);
