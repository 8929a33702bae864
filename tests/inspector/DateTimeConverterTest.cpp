/*
 * Checks the converters between raw bytes and date texts in both directions, and the unsigned
 * number parser at the end. Show turns bytes into text and Store turns text into bytes, each with
 * an optional byte order. The tests go to the first and last value a format can hold and one step
 * beyond, where an EDTCInvalidConversion is expected. The texts depend on the regional date
 * settings, so the fixture sets those of the United States before each test, and the German tests
 * switch over themselves.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "InspectorTestUtil.h"
#include "inspector/DataInspectorConverters.h"
#include "inspector/DataTypeConversion.h"

namespace {

// Takes the bits of the number apart by shifting, lowest byte first, so the result is little
// endian whatever the machine's own order is.
TBytes DoubleBytes(double v) {
  uint64_t bits = std::bit_cast<uint64_t>(v);
  TBytes b(8);
  for (int i = 0; i < 8; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
  return b;
}

// Little endian like DoubleBytes, for the formats that count in whole units.
TBytes U64Bytes(uint64_t v) {
  TBytes b(8);
  for (int i = 0; i < 8; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  return b;
}

// The text shown, or "invalid" when the bytes form no value.
String ShowOrInvalid(const TDataTypeConverter& c, const TBytes& b, TByteOrder order = boLittleEndian) {
  try {
    return Show(c, b, order);
  } catch (const EDTCInvalidConversion& e) {
    // A search from the end limited to index 0 finds the text at the very beginning only. So a
    // failing conversion must also carry the right message, with the type's name, to count as
    // invalid.
    EXPECT_EQ(Narrow(e.Message).rfind("The bytes \"", 0), 0u);
    EXPECT_NE(Narrow(e.Message).find("\" cannot be converted into a valid value of type \"" + Narrow(c.TypeName)),
              std::string::npos);
    return L"invalid";
  }
}

class DateConverters : public ::testing::Test {
 protected:
  void SetUp() override { DateSettingsGuard::UnitedStates(); }
  DateSettingsGuard guard_;
};

// The whole part counts days from 12/30/1899, and the size of the fraction is the time of day,
// also for negative numbers: -1.25 is day -1, the 29th, plus a quarter of a day, 6 AM. The last
// day is 2958465, so 2958465.99999 is still valid and 2958466 is not.
TEST_F(DateConverters, OleDates) {
  TOLETIMEConverter c;
  struct Case {
    double value;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {0.0, L"12/30/1899"},                     // the epoch, midnight: the time is left out
      {1.25, L"12/31/1899 6:00:00 AM"},
      {-1.25, L"12/29/1899 6:00:00 AM"},        // before the epoch the fraction counts forwards in the day
      {-0.5, L"12/30/1899 12:00:00 PM"},
      {60.0, L"2/28/1900"},
      {61.0, L"3/1/1900"},                      // no 29 February 1900
      {36585.0, L"2/29/2000"},
      {36585.5, L"2/29/2000 12:00:00 PM"},
      {-657434.0, L"1/1/0100"},
      {2958465.0, L"12/31/9999"},
      {2958465.99999, L"12/31/9999 11:59:59 PM"},
      {1.0 / 86400 * 3661, L"12/30/1899 1:01:01 AM"},
      {-657434.5, L"invalid"},
      {-700000.0, L"invalid"},
      {2958466.0, L"invalid"},
      {std::numeric_limits<double>::quiet_NaN(), L"invalid"},
      {std::numeric_limits<double>::infinity(), L"invalid"},
  };
  for (const Case& t : cases) EXPECT_EQ(ShowOrInvalid(c, DoubleBytes(t.value)), t.expected) << t.value;
  TBytes be = DoubleBytes(36585.0);
  std::reverse(be.begin(), be.end());
  EXPECT_EQ(Show(c, be, boBigEndian), L"2/29/2000");
  // Seven bytes are one too few for a double.
  EXPECT_THROW(Show(c, Hex("00 00 00 00 00 00 00")), EDTCInvalidConversion);
}

TEST_F(DateConverters, OleDatesUnderGermanSettings) {
  DateSettingsGuard::Germany();
  TOLETIMEConverter c;
  EXPECT_EQ(Show(c, DoubleBytes(0.0)), L"30.12.1899");
  // The fraction 0.75 is 18 hours, shown in 24-hour form under these settings.
  EXPECT_EQ(Show(c, DoubleBytes(36585.75)), L"29.02.2000 18:00:00");
  EXPECT_EQ(ToHex(Store(c, L"29.02.2000 18:00:00")), ToHex(DoubleBytes(36585.75)));
  EXPECT_EQ(ToHex(Store(c, L"30.12.1899")), ToHex(DoubleBytes(0.0)));
  // Under the German order of day, month and year the 30 would be a month, so the American text is
  // refused and not reinterpreted.
  EXPECT_THROW(Store(c, L"12/30/1899"), EDTCInvalidConversion);
}

TEST_F(DateConverters, OleTextToBytes) {
  TOLETIMEConverter c;
  EXPECT_EQ(ToHex(Store(c, L"2/29/2000")), ToHex(DoubleBytes(36585.0)));
  // Storing has to follow the same rule for negative numbers: -1 for the day, then 0.25 further
  // away from zero, not -0.75.
  EXPECT_EQ(ToHex(Store(c, L"12/29/1899 6:00:00 AM")), ToHex(DoubleBytes(-1.25)));
  EXPECT_EQ(ToHex(Store(c, L"6:00 PM")), ToHex(DoubleBytes(0.75)));  // a time alone stands on day 0
  EXPECT_EQ(ToHex(Store(c, L"2/29/2000 12:00:00 PM", boBigEndian)), "40 E1 DD 30 00 00 00 00");
  const wchar_t* bad[] = {L"2/29/2001", L"13/1/2000", L"1/1/2000 25:00", L"1/1/2000 13:00 PM", L"x", L"",
                          L"1/1/10000", L"1/1/2000 1:00:00 AM junk", L"1/1/20001:00",
                          // before 1/1/0100: bytes the row could not show
                          L"12/31/099", L"2/29/0024 11:59 PM"};
  // Every refused text must be quoted unchanged in the message, the empty one included.
  for (const wchar_t* text : bad)
    EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Store(c, text); }),
              InvalidValueMessage(text, L"OLETIME"));
}

// The number counts steps of 100 nanoseconds from 1/1/1601, so 10000000 make a second. Fractions
// of a second are not shown, and the last value shown is the step just before the year 10000.
TEST_F(DateConverters, FileTimes) {
  TFILETIMEConverter c;
  struct Case {
    uint64_t value;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {0, L"1/1/1601"},
      {116444736000000000ULL, L"1/1/1970"},
      {133536836960000000ULL, L"2/29/2024 12:34:56 PM"},
      {133536836960000000ULL + 9999, L"2/29/2024 12:34:56 PM"},   // below a millisecond
      {2650467743999999999ULL, L"12/31/9999 11:59:59 PM"},
      {2650467744000000000ULL, L"invalid"},                       // the year 10000
      {0x7FFFFFFFFFFFFFFFULL, L"invalid"},
      {0x8000000000000000ULL, L"invalid"},
      {0xFFFFFFFFFFFFFFFFULL, L"invalid"},
  };
  for (const Case& t : cases) EXPECT_EQ(ShowOrInvalid(c, U64Bytes(t.value)), t.expected) << t.value;
  EXPECT_EQ(Show(c, Hex("00 80 3E D5 DE B1 9D 01")), L"1/1/1970");
  // A big-endian writer reverses each 32-bit half; the low half stays first.
  EXPECT_EQ(Show(c, Hex("D5 3E 80 00 01 9D B1 DE"), boBigEndian), L"1/1/1970");
  EXPECT_EQ(ToHex(Store(c, L"1/1/1970", boBigEndian)), "D5 3E 80 00 01 9D B1 DE");
  EXPECT_EQ(ToHex(Store(c, L"2/29/2024 12:34:56 PM")), "00 18 6E B3 0B 6B DA 01");
  EXPECT_EQ(ToHex(Store(c, L"1/1/1601")), "00 00 00 00 00 00 00 00");
  // One second before the first date the format can hold.
  EXPECT_THROW(Store(c, L"12/31/1600 11:59:59 PM"), EDTCInvalidConversion);
  // Too few bytes are left alone by the half-wise reversal and then refused.
  TBytes shortBytes = Hex("01 02 03 04 05");
  // Called directly to see that five bytes, which do not make two halves, are neither changed nor
  // read past their end.
  c.ChangeByteOrder(shortBytes, boBigEndian);
  EXPECT_EQ(ToHex(shortBytes), "01 02 03 04 05");
  EXPECT_THROW(Show(c, shortBytes), EDTCInvalidConversion);
}

TEST_F(DateConverters, UnixTimes) {
  TTime32_tConverter c32;
  TTime64_tConverter c64;
  EXPECT_EQ(Show(c32, Hex("00 00 00 00")), L"1/1/1970");
  EXPECT_EQ(Show(c32, Hex("FF FF FF 7F")), L"1/19/2038 3:14:07 AM");
  EXPECT_EQ(Show(c32, Hex("7F FF FF FF"), boBigEndian), L"1/19/2038 3:14:07 AM");
  EXPECT_EQ(Show(c32, Hex("00 0C BB 38")), L"2/29/2000");
  // The number is signed: 0x80000000 and FFFFFFFF are negative, and times before 1970 are refused
  // rather than shown.
  EXPECT_EQ(ShowOrInvalid(c32, Hex("00 00 00 80")), L"invalid");
  EXPECT_EQ(ShowOrInvalid(c32, Hex("FF FF FF FF")), L"invalid");
  EXPECT_EQ(ToHex(Store(c32, L"1/19/2038 3:14:07 AM")), "FF FF FF 7F");
  EXPECT_EQ(ToHex(Store(c32, L"2/29/2000")), "00 0C BB 38");
  EXPECT_EQ(ToHex(Store(c32, L"1/1/1970", boBigEndian)), "00 00 00 00");
  EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Store(c32, L"12/31/1969"); }),
            "\"12/31/1969\" is not a valid \"time_t (32 bit)\"-value");
  // One second more than 2^31 - 1, the largest value that fits.
  EXPECT_THROW(Store(c32, L"1/19/2038 3:14:08 AM"), EDTCInvalidConversion);

  EXPECT_EQ(Show(c64, Hex("00 00 00 00 00 00 00 00")), L"1/1/1970");
  // 0x3AFFF4417F is 253402300799, the last second of the year 9999; the first invalid value is one
  // higher.
  EXPECT_EQ(Show(c64, Hex("7F 41 F4 FF 3A 00 00 00")), L"12/31/9999 11:59:59 PM");
  EXPECT_EQ(Show(c64, Hex("00 00 00 3A FF F4 41 7F"), boBigEndian), L"12/31/9999 11:59:59 PM");
  EXPECT_EQ(ShowOrInvalid(c64, U64Bytes(253402300800ULL)), L"invalid");  // the year 10000
  EXPECT_EQ(ShowOrInvalid(c64, U64Bytes(~uint64_t(0))), L"invalid");     // -1
  EXPECT_EQ(ShowOrInvalid(c64, U64Bytes(0x7FFFFFFFFFFFFFFFULL)), L"invalid");
  EXPECT_EQ(Show(c64, U64Bytes(4294967296ULL)), L"2/7/2106 6:28:16 AM");  // beyond 32 bits
  EXPECT_EQ(ToHex(Store(c64, L"12/31/9999 11:59:59 PM")), "7F 41 F4 FF 3A 00 00 00");
  EXPECT_EQ(ToHex(Store(c64, L"2/7/2106 6:28:16 AM")), "00 00 00 00 01 00 00 00");
  EXPECT_THROW(Store(c64, L"12/31/1969 11:59:59 PM"), EDTCInvalidConversion);
}

TEST_F(DateConverters, DosDatesAndTimes) {
  TDOSDateConverter date;
  TDOSTimeConverter time;
  TDOSTimeDateConverter both;
  EXPECT_EQ(Show(date, Hex("21 00")), L"1/1/1980");
  EXPECT_EQ(Show(date, Hex("00 21"), boBigEndian), L"1/1/1980");
  // The word 0x285D holds the year since 1980 in its top 7 bits (20), the month in the next 4 (2)
  // and the day in the low 5 (29).
  EXPECT_EQ(Show(date, Hex("5D 28")), L"2/29/2000");
  EXPECT_EQ(Show(date, Hex("9F FF")), L"12/31/2107");
  EXPECT_EQ(ShowOrInvalid(date, Hex("00 00")), L"invalid");   // month 0
  EXPECT_EQ(ShowOrInvalid(date, Hex("20 00")), L"invalid");   // day 0
  EXPECT_EQ(ShowOrInvalid(date, Hex("5D 2A")), L"invalid");   // 29 February 2001
  EXPECT_EQ(ShowOrInvalid(date, Hex("A1 01")), L"invalid");   // month 13
  EXPECT_EQ(ToHex(Store(date, L"2/29/2000")), "5D 28");
  EXPECT_EQ(ToHex(Store(date, L"2/29/2000 1:02:03 PM")), "5D 28");  // the time is dropped
  EXPECT_EQ(ToHex(Store(date, L"12/31/2107", boBigEndian)), "FF 9F");
  EXPECT_THROW(Store(date, L"12/31/1979"), EDTCInvalidConversion);
  EXPECT_THROW(Store(date, L"1/1/2108"), EDTCInvalidConversion);

  EXPECT_EQ(Show(time, Hex("00 00")), L"12:00:00 AM");
  // The word 0xBF7D holds 23 hours in its top 5 bits, 59 minutes in the next 6 and 29 in the low
  // 5. The last field counts steps of two seconds, which gives 58.
  EXPECT_EQ(Show(time, Hex("7D BF")), L"11:59:58 PM");
  EXPECT_EQ(Show(time, Hex("BF 7D"), boBigEndian), L"11:59:58 PM");
  EXPECT_EQ(ShowOrInvalid(time, Hex("1E 00")), L"invalid");   // 60 seconds
  EXPECT_EQ(ShowOrInvalid(time, Hex("80 07")), L"invalid");   // 60 minutes
  EXPECT_EQ(ShowOrInvalid(time, Hex("00 C0")), L"invalid");   // hour 24
  // 31 seconds become 15 steps of two, so the bytes stand for 1:45:30 PM; odd seconds do not
  // survive the way back.
  EXPECT_EQ(ToHex(Store(time, L"1:45:31 PM")), "AF 6D");      // seconds rounded down to even
  EXPECT_EQ(ToHex(Store(time, L"2/29/2000 11:59:59 PM")), "7D BF");
  EXPECT_EQ(ToHex(Store(time, L"0:00")), "00 00");

  EXPECT_EQ(Show(both, Hex("00 00 21 00")), L"1/1/1980");
  // The time word comes first and the date word second in both byte orders; big endian only swaps
  // the two bytes within each word.
  EXPECT_EQ(Show(both, Hex("00 00 00 21"), boBigEndian), L"1/1/1980");
  EXPECT_EQ(Show(both, Hex("AE 6D 5D 28")), L"2/29/2000 1:45:28 PM");
  // Zero is a valid time (midnight) but not a valid date, since month and day start at 1, so the
  // pair is invalid.
  EXPECT_EQ(ShowOrInvalid(both, Hex("00 00 00 00")), L"invalid");
  EXPECT_EQ(ShowOrInvalid(both, Hex("00 C0 21 00")), L"invalid");
  EXPECT_EQ(ToHex(Store(both, L"2/29/2000 1:45:29 PM")), "AE 6D 5D 28");
  EXPECT_EQ(ToHex(Store(both, L"2/29/2000 1:45:29 PM", boBigEndian)), "6D AE 28 5D");
  // A time without a date falls on the day 0 of the OLE dates, which lies before 1980, the first
  // year this format can hold.
  EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Store(both, L"1:45:29 PM"); }),  // on 1899-12-30
            "\"1:45:29 PM\" is not a valid \"DOS time & date\"-value");
}

TEST_F(DateConverters, GermanDosTime) {
  DateSettingsGuard::Germany();
  TDOSTimeConverter time;
  TTime32_tConverter t32;
  // Midnight is shown here because a time is all this type has; types with a date leave it out.
  EXPECT_EQ(Show(time, Hex("00 00")), L"00:00:00");
  EXPECT_EQ(ToHex(Store(time, L"13:45:31")), "AF 6D");
  EXPECT_EQ(Show(t32, Hex("FF FF FF 7F")), L"19.01.2038 03:14:07");
  EXPECT_EQ(ToHex(Store(t32, L"19.01.2038 03:14:07")), "FF FF FF 7F");
}

TEST_F(DateConverters, RandomRoundTrips) {
  // Whole seconds survive text and back in every date type that holds them.
  TFILETIMEConverter ft;
  TTime32_tConverter t32;
  TTime64_tConverter t64;
  TDOSTimeDateConverter dos;
  // A fixed start value, so a failing run gives the same numbers again.
  uint64_t seed = 12345;
  auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // Drops the lowest 11 bits, which in a generator of this kind repeat after short periods and
    // would make the remainders below less random.
    return seed >> 11;
  };
  for (int i = 0; i < 300; ++i) {
    // Stays below 2^31, the range in which a 32-bit time is not negative.
    uint64_t seconds = next() % 2147483648ULL;
    TBytes b32 = {static_cast<uint8_t>(seconds), static_cast<uint8_t>(seconds >> 8),
                  static_cast<uint8_t>(seconds >> 16), static_cast<uint8_t>(seconds >> 24)};
    EXPECT_EQ(Store(t32, Show(t32, b32)), b32);
    uint64_t s64 = next() % 253402300800ULL;
    EXPECT_EQ(Store(t64, Show(t64, U64Bytes(s64))), U64Bytes(s64));
    // Whole seconds only, times 10000000 steps each, as the text shows no fractions. The limit is
    // the number of seconds from 1601 to the end of 9999.
    TBytes stored = U64Bytes((next() % 265046774400ULL) * 10000000ULL);
    // Turned to big endian first, so the round trip goes through the half-wise byte order as well.
    ft.ChangeByteOrder(stored, boBigEndian);
    EXPECT_EQ(Store(ft, Show(ft, stored, boBigEndian), boBigEndian), stored);
    // The month runs from 1 to 12 and the day stops at 28, which exists in every month, so each
    // random word is a real date.
    uint16_t dosDate = static_cast<uint16_t>((next() % 128) << 9 | (next() % 12 + 1) << 5 | (next() % 28 + 1));
    // The lowest field stays below 30, since 30 steps of two seconds would already be a full
    // minute.
    uint16_t dosTime = static_cast<uint16_t>((next() % 24) << 11 | (next() % 60) << 5 | (next() % 30));
    TBytes bd = {static_cast<uint8_t>(dosTime), static_cast<uint8_t>(dosTime >> 8), static_cast<uint8_t>(dosDate),
                 static_cast<uint8_t>(dosDate >> 8)};
    EXPECT_EQ(Store(dos, Show(dos, bd)), bd);
  }
}

// Spaces and a single plus sign may stand in front, and "$", "x" or "0x" in either case starts a
// hexadecimal number, which then needs at least one digit. A blank behind the digits or a tab in
// front is refused. Numbers from 2^64 on fail instead of wrapping around to small ones.
TEST(DataTypeConversion, UnsignedParser) {
  using DataTypeConversion::TryStrToUInt64;
  struct Case {
    const wchar_t* text;
    bool ok;
    uint64_t value;
  };
  const Case cases[] = {
      {L"0", true, 0},
      {L"  +18446744073709551615", true, 18446744073709551615ULL},
      {L"18446744073709551616", false, 0},
      {L"$FFFFFFFFFFFFFFFF", true, 18446744073709551615ULL},
      {L"x1f", true, 0x1F},
      {L"X1F", true, 0x1F},
      {L"0X1f", true, 0x1F},
      {L"$10000000000000000", false, 0},
      {L"-1", false, 0},
      {L"", false, 0},
      {L"  ", false, 0},
      {L"$", false, 0},
      {L"0x", false, 0},
      {L"12 ", false, 0},
      {L"\t12", false, 0},
      {L"++1", false, 0},
  };
  for (const Case& t : cases) {
    // A value no case expects, so a success that does not store a result is noticed.
    uint64_t v = 77;
    EXPECT_EQ(TryStrToUInt64(t.text, v), t.ok) << Narrow(t.text);
    // After a failure only the return value is checked; the tests promise nothing about the output
    // variable.
    if (t.ok) {
      EXPECT_EQ(v, t.value) << Narrow(t.text);
    }
  }
}

}  // namespace
