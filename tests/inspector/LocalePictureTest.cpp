/*
 * Turns locale date and time pictures into the program's own format pictures and checks which
 * separator is read out of each. One table drives all three functions, with a flag in each row
 * choosing the date or the time conversion.
 */
#include <gtest/gtest.h>

#include "rtl/DateTimeText.h"

namespace {

TEST(LocalePictures, Conversion) {
  struct Case {
    bool time;
    const wchar_t* picture;
    const wchar_t* expected;
    // The separator found, or the L'\0' passed in as default when there is none, as in dd MMM
    // yyyy, whose fields stand apart by spaces.
    wchar_t separator;
  };
  const Case cases[] = {
      {false, L"M/d/yyyy", L"m/d/yyyy", L'/'},
      {false, L"dd.MM.yyyy", L"dd.mm.yyyy", L'.'},
      {false, L"yyyy-MM-dd", L"yyyy-mm-dd", L'-'},
      {false, L"d/M/yy", L"d/m/yy", L'/'},
      {false, L"dd MMM yyyy", L"dd mm yyyy", L'\0'},
      {false, L"gg yyyy/M/d", L" yyyy/m/d", L'/'},
      {false, L"yyyy'年'M'月'd'日'", L"yyyy\"年\"m\"月\"d\"日\"", L'\0'},
      {false, L"d.M.yyyy 'r.'", L"d.m.yyyy \"r.\"", L'.'},
      {true, L"h:mm:ss tt", L"h:nn:ss AMPM", L':'},
      {true, L"HH:mm:ss", L"hh:nn:ss", L':'},
      {true, L"tt h:mm:ss", L"AMPM h:nn:ss", L':'},
      {true, L"H.mm", L"h.nn", L'.'},
      {true, L"HH 'h' mm", L"hh \"h\" nn", L'\0'},
      {true, L"HH'o''clock'", L"hh\"o'clock\"", L'\0'},
  };
  for (const Case& t : cases) {
    String got = t.time ? TimePictureFromLocale(t.picture) : DatePictureFromLocale(t.picture);
    EXPECT_EQ(got, t.expected) << StringToUtf8(t.picture);
    EXPECT_EQ(LocalePictureSeparator(t.picture, L'\0'), t.separator) << StringToUtf8(t.picture);
  }
}

}  // namespace
