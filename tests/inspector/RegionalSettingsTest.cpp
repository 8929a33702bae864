// The user's regional forms, checked against the system's own formatting.
#include <gtest/gtest.h>
#include <windows.h>

#include "rtl/WinRegionalSettings.h"

namespace {

// Compares the regional date and time code with Windows' own formatting functions, which supply
// the expected text. Each moment is a SYSTEMTIME that goes to the system as it is and, through
// Fields, to the code under test. One test uses fixed pictures under en-US; the other takes the
// current user's settings, so its texts vary by machine, and also reads them back into fields.
SYSTEMTIME Time(int y, int mo, int d, int h, int mi, int s) {
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(mo);
  st.wDay = static_cast<WORD>(d);
  st.wHour = static_cast<WORD>(h);
  st.wMinute = static_cast<WORD>(mi);
  st.wSecond = static_cast<WORD>(s);
  return st;
}

TDateTimeFields Fields(const SYSTEMTIME& st) {
  TDateTimeFields f;
  f.Year = st.wYear;
  f.Month = st.wMonth;
  f.Day = st.wDay;
  f.Hour = st.wHour;
  f.Minute = st.wMinute;
  f.Second = st.wSecond;
  return f;
}

String SystemDate(const wchar_t* locale, const SYSTEMTIME& st, const wchar_t* picture) {
  wchar_t buf[200];
  // A picture and DATE_SHORTDATE exclude each other in this call, so the flag is passed just when
  // picture is null. A result of 0 means failure.
  int n = GetDateFormatEx(locale, picture ? 0 : DATE_SHORTDATE, &st, picture, buf, 200, nullptr);
  EXPECT_GT(n, 0);
  return String(buf);
}

String SystemTime(const wchar_t* locale, const SYSTEMTIME& st, const wchar_t* picture) {
  wchar_t buf[200];
  // A null picture gives the locale's own time format.
  int n = GetTimeFormatEx(locale, 0, &st, picture, buf, 200);
  EXPECT_GT(n, 0);
  return String(buf);
}

// 1601 is the earliest year the system formats. Midnight and noon both show as 12 on a 12-hour
// clock, and 2000 is a leap year.
const SYSTEMTIME kMoments[] = {Time(2000, 2, 29, 0, 0, 0), Time(1601, 1, 1, 12, 0, 0), Time(9999, 12, 31, 23, 59, 59),
                               Time(2024, 11, 5, 13, 5, 7), Time(1980, 10, 10, 9, 30, 1)};

TEST(RegionalSettings, PicturesFormatLikeTheSystem) {
  const wchar_t* datePictures[] = {L"M/d/yyyy", L"dd.MM.yyyy", L"yyyy-MM-dd", L"d/M/yy", L"dd/MM/yyyy"};
  const wchar_t* timePictures[] = {L"h:mm:ss tt", L"HH:mm:ss", L"H:mm", L"hh.mm.ss tt", L"H:mm:ss"};
  TDateFormatSettings fs;
  for (const SYSTEMTIME& st : kMoments) {
    for (const wchar_t* p : datePictures) {
      // fs is shared by the pictures, so the separator is set anew for each: "dd.MM.yyyy" needs a
      // dot where the picture before it had a slash.
      fs.DateSeparator = LocalePictureSeparator(p, L'/');
      EXPECT_EQ(FormatDateTimeFields(DatePictureFromLocale(p), Fields(st), fs), SystemDate(L"en-US", st, p))
          << StringToUtf8(p);
    }
    for (const wchar_t* p : timePictures) {
      fs.TimeSeparator = LocalePictureSeparator(p, L':');
      EXPECT_EQ(FormatDateTimeFields(TimePictureFromLocale(p), Fields(st), fs), SystemTime(L"en-US", st, p))
          << StringToUtf8(p);
    }
  }
}

TEST(RegionalSettings, UserFormsShowAndReadLikeTheSystem) {
  const TDateFormatSettings fs = GetUserDateFormatSettings();
  for (const SYSTEMTIME& st : kMoments) {
    String date = SystemDate(LOCALE_NAME_USER_DEFAULT, st, nullptr);
    String time = SystemTime(LOCALE_NAME_USER_DEFAULT, st, nullptr);
    EXPECT_EQ(FormatDateTimeFields(fs.ShortDateFormat, Fields(st), fs), date);
    EXPECT_EQ(FormatDateTimeFields(fs.LongTimeFormat, Fields(st), fs), time);
    TDateTimeFields f;
    bool hasDate, hasTime;
    // Fatal on failure, because the fields compared below come from this read.
    ASSERT_TRUE(TryTextToDateTimeFields(date + L" " + time, f, hasDate, hasTime, fs)) << StringToUtf8(date + time);
    EXPECT_EQ(f.Year, st.wYear);
    EXPECT_EQ(f.Month, st.wMonth);
    EXPECT_EQ(f.Day, st.wDay);
    EXPECT_EQ(f.Hour, st.wHour);
    EXPECT_EQ(f.Minute, st.wMinute);
    EXPECT_EQ(f.Second, st.wSecond);
  }
  TFormatSettings numbers;
  GetUserNumberSeparators(numbers);
  wchar_t decimal[8];
  GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8);
  EXPECT_EQ(numbers.DecimalSeparator, decimal[0]);
}

}  // namespace
