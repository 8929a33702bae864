/*
 * Checks the conversions between text and numbers, and between text and calendar dates, mostly by
 * running tables of inputs against exact results. Many tests loop over a local array and stream
 * the input text into the failure message, so that a failing row names itself. The readers report
 * success by their return value and hand the result back through a reference, so a table's
 * expected value counts only where its flag is true. Separators and date layouts come from a
 * settings object passed with the call, and the tests share no state.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "rtl/DateTimeText.h"
#include "rtl/NumberText.h"

namespace {

// At most 15 significant digits are written, and the size of the number picks the notation.
// 123456789012345 still fits in 15 digits and stays plain, while 1e15 needs 16 and becomes 1E15.
// On the small side 0.0001 stays plain and 0.00001 becomes 1E-5. The exponent carries neither a
// plus sign nor leading zeros.
TEST(FloatToStr, GeneralFormatWith15Digits) {
  struct Case {
    double value;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {0.0, L"0"},
      {-0.0, L"-0"},
      {1.0, L"1"},
      {-2.5, L"-2.5"},
      {0.1, L"0.1"},
      {1.0 / 3, L"0.333333333333333"},
      {2.0 / 3, L"0.666666666666667"},
      {123456789012345.0, L"123456789012345"},
      {1234567890123456.0, L"1.23456789012346E15"},
      {1e15, L"1E15"},
      {0.0001, L"0.0001"},
      {0.00012345, L"0.00012345"},
      {0.00001, L"1E-5"},
      {-1.5e-7, L"-1.5E-7"},
      {1e39, L"1E39"},
      {1.7976931348623157e308, L"1.79769313486232E308"},
      {4.9406564584124654e-324, L"4.94065645841247E-324"},
      {static_cast<double>(0.1f), L"0.100000001490116"},
      {std::numeric_limits<double>::infinity(), L"INF"},
      {-std::numeric_limits<double>::infinity(), L"-INF"},
      {std::numeric_limits<double>::quiet_NaN(), L"NAN"},
  };
  // Comparing text also covers what comparing doubles would miss: NaN is unequal to itself, and
  // -0.0 equals 0.0.
  for (const Case& t : cases) EXPECT_EQ(FloatToStr(t.value), t.expected) << t.value;
  TFormatSettings comma;
  comma.DecimalSeparator = L',';
  EXPECT_EQ(FloatToStr(-1234.5, comma), L"-1234,5");
  EXPECT_EQ(FloatToStr(2.5e-9, comma), L"2,5E-9");
}

// Blanks around the number are accepted, blanks inside it are not. Digits may be missing on one
// side of the point but not on both, and an exponent needs at least one digit. The two ends of the
// range differ: a number too large fails, while one too small succeeds as zero, so 1e309 is
// refused and 1e-400 gives 0.
TEST(TryStrToFloat, Cases) {
  struct Case {
    const wchar_t* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {L"1", true, 1.0},
      {L"  -2.5  ", true, -2.5},
      {L"+.5", true, 0.5},
      {L"5.", true, 5.0},
      {L"1E39", true, 1e39},
      {L"1e-7", true, 1e-7},
      {L"2.5E+3", true, 2500.0},
      {L"0.1", true, 0.1},
      {L"1.7976931348623157e308", true, 1.7976931348623157e308},
      {L"1.797693134862316e308", false, 0},
      {L"1e309", false, 0},
      {L"-1e400", false, 0},
      {L"1e-400", true, 0.0},
      {L"0e999999", true, 0.0},
      {L"4.9406564584124654e-324", true, 4.9406564584124654e-324},
      {L"inf", true, std::numeric_limits<double>::infinity()},
      {L"-INF", true, -std::numeric_limits<double>::infinity()},
      {L"", false, 0},
      {L" ", false, 0},
      {L".", false, 0},
      {L"-", false, 0},
      {L"1e", false, 0},
      {L"1e+", false, 0},
      {L"1,5", false, 0},
      {L"1.5.2", false, 0},
      {L"0x10", false, 0},
      {L"1 5", false, 0},
      {L"e5", false, 0},
  };
  for (const Case& t : cases) {
    // No row expects -77, so a reader that reports success without storing a value is caught.
    double v = -77;
    EXPECT_EQ(TryStrToFloat(t.text, v), t.ok) << StringToUtf8(t.text);
    if (t.ok) {
      // Comparing the bits demands the nearest double exactly and tells 0.0 from -0.0, which ==
      // would not.
      EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(t.value)) << StringToUtf8(t.text);
    }
  }
  double v = 0;
  EXPECT_TRUE(TryStrToFloat(L"-0", v));
  EXPECT_TRUE(std::signbit(v));
  EXPECT_TRUE(TryStrToFloat(L"nan", v));
  EXPECT_TRUE(std::isnan(v));
  TFormatSettings comma;
  comma.DecimalSeparator = L',';
  EXPECT_TRUE(TryStrToFloat(L"1,5", v, comma));
  EXPECT_EQ(v, 1.5);
  // The chosen separator replaces the point; it is not accepted beside it.
  EXPECT_FALSE(TryStrToFloat(L"1.5", v, comma));
}

// 2^53 + 1 lies halfway between two doubles: it rounds to the even one
// (2^53) unless a later digit is not zero, however far on. Lengths around the
// 64 characters a typed number gets on the stack, and far beyond.
TEST(TryStrToFloat, LongTextsKeepEveryDigit) {
  // The digits and the point take 17 characters, so these counts give texts of 62, 63, 64, 65 and
  // 317 characters, and one more with the digit added below.
  for (const size_t zeros : {45u, 46u, 47u, 48u, 300u}) {
    const std::wstring halfway = L"9007199254740993." + std::wstring(zeros, L'0');
    double v = 0;
    ASSERT_TRUE(TryStrToFloat(halfway, v)) << halfway.size();
    EXPECT_EQ(v, 9007199254740992.0) << halfway.size();
    // The last digit lifts the number just above halfway, so it must round up to 2^53 + 2. A
    // reader that dropped the tail would still answer 2^53.
    ASSERT_TRUE(TryStrToFloat(halfway + L"1", v)) << halfway.size();
    EXPECT_EQ(v, 9007199254740994.0) << halfway.size();
    // A bad character at the very end must be noticed too, which shows that a long text is not
    // simply cut off.
    EXPECT_FALSE(TryStrToFloat(halfway + L"1x", v)) << halfway.size();
  }
}

// Extended precision reads what lies beyond the largest double.
TEST(TryStrToExtended, ReachesBeyondTheDoubleRange) {
  long double v = 0;
  // This is the text FloatToStr gives for the largest double. Rounding to 15 digits moved it
  // upwards, so it no longer fits a double.
  ASSERT_TRUE(TryStrToExtended(L"1.79769313486232E308", v));
  EXPECT_GT(v, static_cast<long double>(std::numeric_limits<double>::max()));
  // Together with the lower bound this rules out both a value clamped to the largest double and
  // infinity.
  EXPECT_LT(v, 1.797693134862321E308L);
  ASSERT_TRUE(TryStrToExtended(L" -2,5E400 ", v, [] {
    TFormatSettings comma;
    comma.DecimalSeparator = L',';
    return comma;
  }()));
  // Where long double is no wider than double, it cannot hold this value, so only the success of
  // the call is checked.
  if (sizeof(long double) > sizeof(double)) {
    EXPECT_EQ(v, -2.5E400L);
  }
  ASSERT_TRUE(TryStrToExtended(L"0.1", v));
  // The extended value nearest to 0.1 is not the double nearest to 0.1, so it is narrowed before
  // the comparison.
  EXPECT_EQ(static_cast<double>(v), 0.1);
  ASSERT_TRUE(TryStrToExtended(L"-inf", v));
  EXPECT_TRUE(std::isinf(v) && v < 0);
  for (const wchar_t* bad : {L"", L"1e", L"1.5x", L"--1"}) EXPECT_FALSE(TryStrToExtended(bad, v)) << StringToUtf8(bad);
}

// Leading blanks are skipped but trailing ones are refused, and a sign must come before the
// hexadecimal prefix. Without a sign, hexadecimal digits fill the bits of the target: $FFFFFFFF is
// -1 in 32 bits and 4294967295 in 64. After a minus they are a magnitude that must fit the signed
// range, so -$80000000 is the lowest 32-bit value and -$FFFFFFFF fails there.
TEST(TryTextToInt, WidthsSignsAndHexadecimal) {
  struct Case {
    const wchar_t* text;
    bool ok32;
    int32_t v32;
    bool ok64;
    int64_t v64;
  };
  const Case cases[] = {
      {L"0", true, 0, true, 0},
      {L"  42", true, 42, true, 42},
      {L"+42", true, 42, true, 42},
      {L"-2147483648", true, INT32_MIN, true, -2147483648LL},
      {L"2147483648", false, 0, true, 2147483648LL},
      {L"$80000000", true, INT32_MIN, true, 0x80000000LL},
      {L"$FFFFFFFF", true, -1, true, 0xFFFFFFFFLL},
      {L"x7f", true, 127, true, 127},
      {L"X7F", true, 127, true, 127},
      {L"0x7f", true, 127, true, 127},
      {L"0X7F", true, 127, true, 127},
      {L"-$10", true, -16, true, -16},
      {L"$100000000", false, 0, true, 0x100000000LL},
      {L"$8000000000000000", false, 0, true, INT64_MIN},
      {L"$10000000000000000", false, 0, false, 0},
      {L"9223372036854775807", false, 0, true, INT64_MAX},
      {L"9223372036854775808", false, 0, false, 0},
      {L"-9223372036854775808", false, 0, true, INT64_MIN},
      {L"-$80000000", true, INT32_MIN, true, -2147483648LL},
      {L"-0x80000001", false, 0, true, -2147483649LL},
      {L"-$FFFFFFFF", false, 0, true, -4294967295LL},
      {L"-$8000000000000000", false, 0, true, INT64_MIN},
      {L"-$8000000000000001", false, 0, false, 0},
      {L"-$FFFFFFFFFFFFFFFF", false, 0, false, 0},
      {L"$-1", false, 0, false, 0},
      {L"", false, 0, false, 0},
      {L"-", false, 0, false, 0},
      {L"$", false, 0, false, 0},
      {L"12 ", false, 0, false, 0},
      {L"1e3", false, 0, false, 0},
      {L"$1g", false, 0, false, 0},
  };
  for (const Case& t : cases) {
    int32_t v32 = 99;
    int64_t v64 = 99;
    // Each text goes through both widths with separate expectations, since 2147483648 overflows 32
    // bits but fits 64.
    EXPECT_EQ(TryTextToInt32(t.text, v32), t.ok32) << StringToUtf8(t.text);
    EXPECT_EQ(TryTextToInt64(t.text, v64), t.ok64) << StringToUtf8(t.text);
    if (t.ok32) {
      EXPECT_EQ(v32, t.v32) << StringToUtf8(t.text);
    }
    if (t.ok64) {
      EXPECT_EQ(v64, t.v64) << StringToUtf8(t.text);
    }
  }
}

// Days are counted from 1970-01-01 as day 0, with negative numbers before it. For 2000-03-01 that
// is 30 * 365 days, 7 leap days from 1972 to 1996, then 31 + 29 days of the year itself: 11017.
TEST(Calendar, DaysAndLeapYears) {
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);
  EXPECT_EQ(DaysFromCivil(1899, 12, 30), -25569);
  EXPECT_EQ(DaysFromCivil(1601, 1, 1), -134774);
  EXPECT_EQ(DaysFromCivil(1, 1, 1), -719162);
  int y, m, d;
  CivilFromDays(-719162, y, m, d);
  // Packing the three parts into one number checks them in a single comparison; year 1, month 1,
  // day 1 gives 10101.
  EXPECT_EQ(y * 10000 + m * 100 + d, 10101);
  // One day before the 11017 above, which must be the leap day and not February 28.
  CivilFromDays(11016, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20000229);
  CivilFromDays(2932896, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 99991231);
  // Century years are leap years only when 400 divides them.
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsValidDate(2100, 2, 29));
  EXPECT_TRUE(IsValidDate(2400, 2, 29));
  // Years 1 to 9999 are valid; the two checks here sit just outside each end.
  EXPECT_FALSE(IsValidDate(0, 1, 1));
  EXPECT_FALSE(IsValidDate(10000, 1, 1));
  EXPECT_FALSE(IsValidDate(2000, 4, 31));
}

TEST(DateTimeText, Pictures) {
  TDateFormatSettings fs;
  TDateTimeFields f;
  f.Year = 2024;
  f.Month = 2;
  f.Day = 9;
  f.Hour = 0;
  f.Minute = 5;
  f.Second = 7;
  f.Millisecond = 42;
  EXPECT_EQ(FormatDateTimeFields(L"M/d/yyyy", f, fs), L"2/9/2024");
  // With an AM/PM marker in the picture, hour 0 is shown as 12. The marker comes after the h, so
  // the whole picture matters before the hour can be written.
  EXPECT_EQ(FormatDateTimeFields(L"h:nn:ss AMPM", f, fs), L"12:05:07 AM");
  // After the hours, mm means minutes and gives 05. In the next picture it follows the year and
  // gives the month, 02. Without a marker, hour 0 stays 00.
  EXPECT_EQ(FormatDateTimeFields(L"dd.MM.yy hh:mm:ss.zzz", f, fs), L"09.02.24 00:05:07.042");
  EXPECT_EQ(FormatDateTimeFields(L"yyyy'/'mm h am/pm", f, fs), L"2024/02 12 am");
  f.Hour = 13;
  EXPECT_EQ(FormatDateTimeFields(L"h:nn AMPM", f, fs), L"1:05 PM");
  // Single letters write no leading zero, so minute 5 is a bare 5.
  EXPECT_EQ(FormatDateTimeFields(L"H:N", f, fs), L"13:5");
  fs.DateSeparator = L'-';
  fs.TimeSeparator = L'.';
  // An unquoted slash or colon in a picture stands for the separator in the settings. The quoted
  // slash further up is copied as it is.
  EXPECT_EQ(FormatDateTimeFields(L"yyyy/mm/dd hh:nn", f, fs), L"2024-02-09 13.05");
}

// The order of day, month and year follows ShortDateFormat, and the text must use the
// DateSeparator of the same settings. Text with only a time leaves the date at 1/1/1, and hasDate
// tells that apart from a date really given.
TEST(DateTimeText, Reading) {
  TDateFormatSettings us;
  TDateFormatSettings de;
  de.DateSeparator = L'.';
  de.ShortDateFormat = L"dd.MM.yyyy";
  de.LongTimeFormat = L"hh:nn:ss";
  TDateFormatSettings iso;
  iso.DateSeparator = L'-';
  iso.ShortDateFormat = L"yyyy-mm-dd";
  struct Case {
    const TDateFormatSettings* fs;
    const wchar_t* text;
    bool ok;
    int y, mo, d, h, mi, s, ms;
    bool hasDate, hasTime;
  };
  // 12 AM is hour 0 and 12 PM is hour 12, and the marker may stand before the time. Digits after
  // the seconds are a decimal fraction, so .5 means 500 milliseconds.
  const Case cases[] = {
      {&us, L"2/29/2000", true, 2000, 2, 29, 0, 0, 0, 0, true, false},
      {&us, L" 12/31/9999 11:59:59 PM ", true, 9999, 12, 31, 23, 59, 59, 0, true, true},
      {&us, L"1/1/2000 12:00 AM", true, 2000, 1, 1, 0, 0, 0, 0, true, true},
      {&us, L"1/1/2000 12:00 pm", true, 2000, 1, 1, 12, 0, 0, 0, true, true},
      {&us, L"1/1/2000 PM 1:30", true, 2000, 1, 1, 13, 30, 0, 0, true, true},
      {&us, L"1/1/2000 13:30:15.5", true, 2000, 1, 1, 13, 30, 15, 500, true, true},
      {&us, L"6 PM", true, 1, 1, 1, 18, 0, 0, 0, false, true},
      {&us, L"23:59", true, 1, 1, 1, 23, 59, 0, 0, false, true},
      {&de, L"29.02.2000 18:00:00", true, 2000, 2, 29, 18, 0, 0, 0, true, true},
      {&iso, L"2000-02-29 18:00", true, 2000, 2, 29, 18, 0, 0, 0, true, true},
  };
  for (const Case& t : cases) {
    TDateTimeFields f;
    bool hasDate = false, hasTime = false;
    bool ok = TryTextToDateTimeFields(t.text, f, hasDate, hasTime, *t.fs);
    EXPECT_EQ(ok, t.ok) << StringToUtf8(t.text);
    if (!ok) continue;
    EXPECT_EQ(f.Year, t.y) << StringToUtf8(t.text);
    EXPECT_EQ(f.Month, t.mo) << StringToUtf8(t.text);
    EXPECT_EQ(f.Day, t.d) << StringToUtf8(t.text);
    EXPECT_EQ(f.Hour, t.h) << StringToUtf8(t.text);
    EXPECT_EQ(f.Minute, t.mi) << StringToUtf8(t.text);
    EXPECT_EQ(f.Second, t.s) << StringToUtf8(t.text);
    EXPECT_EQ(f.Millisecond, t.ms) << StringToUtf8(t.text);
    EXPECT_EQ(hasDate, t.hasDate) << StringToUtf8(t.text);
    EXPECT_EQ(hasTime, t.hasTime) << StringToUtf8(t.text);
  }
  struct Bad {
    const TDateFormatSettings* fs;
    const wchar_t* text;
  };
  // A lone 6 is neither a date nor a time, although "6 PM" is read thanks to its marker. With a
  // marker hour 0 is refused, and a date needs all three parts.
  const Bad bad[] = {
      {&us, L"2/29/2001"},
      {&us, L"0/1/2000"},
      {&us, L"1/1/2000 24:00"},
      {&us, L"1/1/2000 0:00 AM"},
      {&us, L"1/1/2000 1:60"},
      {&us, L"1/1/2000 1:00:60"},
      {&us, L"1/1/2000x"},
      {&us, L"1/1/2000 1:00 XM"},
      {&us, L"1/1"},
      {&us, L"6"},
      {&us, L""},
      {&us, L"1/1/12345"},
      {&de, L"1/1/2000"},
  };
  for (const Bad& t : bad) {
    TDateTimeFields f;
    bool hasDate, hasTime;
    EXPECT_FALSE(TryTextToDateTimeFields(t.text, f, hasDate, hasTime, *t.fs)) << StringToUtf8(t.text);
  }
}

TEST(DateTimeText, TwoDigitYearsFollowTheWindow) {
  TDateFormatSettings fs;
  TDateTimeFields now;
  bool hasDate, hasTime;
  // Whatever the current year, a two-digit year lands within the window.
  ASSERT_TRUE(TryTextToDateTimeFields(L"1/1/00", now, hasDate, hasTime, fs));
  EXPECT_EQ(now.Year % 100, 0);
  TDateTimeFields f;
  for (int yy : {0, 25, 49, 50, 99}) {
    wchar_t text[16];
    // The padding matters: the reader must see two digits, 00 and not 0.
    swprintf(text, 16, L"1/1/%02d", yy);
    ASSERT_TRUE(TryTextToDateTimeFields(text, f, hasDate, hasTime, fs));
    // The century depends on the current date, so only the last two digits are exact and the
    // bounds below are wide.
    EXPECT_EQ(f.Year % 100, yy);
    EXPECT_GE(f.Year, 1900);
    EXPECT_LE(f.Year, 2200);
  }
  // Four digits are taken as written.
  ASSERT_TRUE(TryTextToDateTimeFields(L"1/1/0099", f, hasDate, hasTime, fs));
  // The number of digits decides, not the value: 99 would be moved into the window, 0099 is the
  // year 99.
  EXPECT_EQ(f.Year, 99);
}

}  // namespace
