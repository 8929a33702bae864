/*
 * Exercises helpers that turn numbers, bytes and durations into text and back, together with
 * rounding division, byte swaps, text splitting and colour gradients. Most tests run a table
 * through one function and name the input of a failing row. The rows lean towards the edges: the
 * int64 limits, empty text, negative values and positions past the end. Several expected texts
 * contain a comma or a point, so they rely on separators set that way.
 */
#include "foundation/XmFormatting.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The unit changes at each power of 1024, and digits sets the decimals except for plain bytes. The
// number is first held to three significant digits: 103168 / 1024 = 100.75 becomes 101, shown as
// 101.00. Just below 1 MiB, 1023.999 needs four digits before the point and so turns into
// 1.02E+003. Negative counts stay in bytes.
TEST(XmFormatting, FormatByteSizeRows) {
  struct Row {
    int64_t count;
    int digits;
    const wchar_t* text;
  } rows[] = {
      {0, 2, L"0 bytes"},
      {-5, 2, L"-5 bytes"},
      {512, 2, L"512 bytes"},
      {1023, 2, L"1023 bytes"},
      {1024, 2, L"1.00 KiB"},
      {1536, 2, L"1.50 KiB"},
      {103168, 2, L"101.00 KiB"},  // 100.75 KiB: three significant digits
      {1048575, 2, L"1.02E+003 KiB"},
      {1048576, 2, L"1.00 MiB"},
      {1048576 * 3 / 2, 0, L"2 MiB"},
      {int64_t(1) << 30, 1, L"1.0 GiB"},
      {int64_t(1) << 40, 2, L"1.00 TiB"},
      {int64_t(1) << 50, 2, L"1.00 PiB"},
      {int64_t(1) << 60, 2, L"1.00 EiB"},
      {std::numeric_limits<int64_t>::max(), 3, L"8.000 EiB"},
  };
  for (const auto& r : rows) EXPECT_EQ(FormatByteSize(r.count, r.digits), r.text) << r.count;
}

TEST(XmFormatting, FormatWithThousandsGroupsDigits) {
  EXPECT_EQ(FormatWithThousands(L"%t", {999}), L"999");
  EXPECT_EQ(FormatWithThousands(L"%t", {1000}), L"1,000");
  EXPECT_EQ(FormatWithThousands(L"%t", {-1000}), L"-1,000");
  // Six digits behind a sign are the critical length: a grouping that counted the sign as a digit
  // would print "-,100,000".
  EXPECT_EQ(FormatWithThousands(L"%t", {-100000}), L"-100,000");
  EXPECT_EQ(FormatWithThousands(L"%t bytes", {int64_t(1234567)}), L"1,234,567 bytes");
  EXPECT_EQ(FormatWithThousands(L"%k", {uint64_t(18446744073709551615ull)}), L"18,446,744,073,709,551,615");
  // The index before the colon counts from zero and picks the argument, so the order in the text
  // can differ from the order in the list.
  EXPECT_EQ(FormatWithThousands(L"%1:t of %0:t", {1000, 20000}), L"20,000 of 1,000");
  EXPECT_EQ(FormatWithThousands(L"%s has %t, %d", {L"x", 4096, 5}), L"x has 4,096, 5");
  EXPECT_EQ(FormatWithThousands(L"100%% %t", {1234}), L"100% 1,234");
  EXPECT_EQ(FormatWithThousands(L"tail %", {1}), L"tail %");
}

TEST(XmFormatting, FormatWithThousandsErrors) {
  EXPECT_THROW(FormatWithThousands(L"%t %t", {1}), EConvertError);
  EXPECT_THROW(FormatWithThousands(L"%-:t", {1}), EConvertError);
  try {
    // Index 5 lies past the single argument. The message names the specifier without its index.
    FormatWithThousands(L"%5:d", {1});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, L"No argument for format '%d'");
  }
}

// This works on text, not on a number, so leading zeros count as digits and stay: 000123 becomes
// 000,123.
TEST(XmFormatting, ThousandsSeparatorInsertion) {
  struct Row {
    const wchar_t* in;
    const wchar_t* out;
  } rows[] = {{L"000123", L"000,123"}, {L"1234", L"1,234"}, {L"-123456", L"-123,456"},
              {L"123", L"123"},         {L"0", L"0"},          {L"-1000", L"-1,000"}};
  for (const auto& r : rows) EXPECT_EQ(InsertThousandsSeparators(r.in, L','), r.out) << r.in;
}

TEST(XmFormatting, IntToOctAndHexText) {
  EXPECT_EQ(IntToOct(8, 0), L"10");
  EXPECT_EQ(IntToOct(0, 0), L"0");
  EXPECT_EQ(IntToOct(7, 4), L"0007");
  // 63 bits make 21 octal digits of three bits each, all of them 7.
  EXPECT_EQ(IntToOct(std::numeric_limits<int64_t>::max(), 0), L"777777777777777777777");
  const uint8_t two[] = {0x0A, 0xFF}, one[] = {0xAB};
  EXPECT_EQ(BytesToHexText(two, false), L"0A FF");
  EXPECT_EQ(BytesToHexText(one, true), L"ab");
  EXPECT_EQ(BytesToHexText({}, false), L"");
}

TEST(XmFormatting, BaseParsing) {
  struct Row {
    const wchar_t* text;
    int base;
    bool stopAtBlank;
    int64_t value;
    // Zero means that the whole text was used. Otherwise it is the position, counted from 1, of
    // the first character not taken, and value holds what was read before it. Text that ends too
    // early reports one past its end: three blanks give 4.
    int errorPos;
  } rows[] = {
      {L"  -8000000000000000", 16, true, std::numeric_limits<int64_t>::min(), 0},
      {L"7fffffffffffffff", 16, true, std::numeric_limits<int64_t>::max(), 0},
      {L"8000000000000000", 16, true, 0x800000000000000, 16},  // overflow stops before the digit
      {L"1 2", 10, true, 1, 2},
      {L"1 2", 10, false, 12, 0},
      {L"+", 10, true, 0, 2},
      {L"", 10, true, 0, 1},
      {L"   ", 10, true, 0, 4},
      {L"9", 8, true, 0, 1},
      {L"777", 8, true, 511, 0},
      {L"12x", 10, true, 12, 3},
      {L"-12", 10, true, -12, 0},
      {L"fF", 16, true, 255, 0},
  };
  for (const auto& r : rows) {
    // No row expects -1, so a call that left the position unset would fail.
    int pos = -1;
    EXPECT_EQ(TryStrToInt64Base(r.text, r.base, pos, r.stopAtBlank), r.value) << r.text;
    EXPECT_EQ(pos, r.errorPos) << r.text;
  }
  EXPECT_EQ(OctStrToInt64(L"17"), 15);
  try {
    OctStrToInt64(L"18");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, L"'18' is not a valid integer value");
  }
}

// The quotient is rounded towards positive infinity: -7 / 2 = -3.5 gives -3. For the largest int64
// the usual trick of adding b - 1 before dividing would overflow.
TEST(XmFormatting, CeilDivForEverySign) {
  struct Row {
    int64_t a, b, q;
  } rows[] = {{7, 2, 4}, {6, 2, 3}, {-7, 2, -3}, {7, -2, -3}, {-7, -2, 4}, {0, 5, 0}, {1, 1, 1},
              {std::numeric_limits<int64_t>::max(), 2, int64_t(1) << 62},
              {std::numeric_limits<int64_t>::min(), 2, std::numeric_limits<int64_t>::min() / 2}};
  for (const auto& r : rows) EXPECT_EQ(CeilDiv(r.a, r.b), r.q) << r.a << "/" << r.b;
  EXPECT_THROW(CeilDiv(1, 0), ERangeError);
  // The quotient would be 2^63, one more than int64 can hold.
  EXPECT_THROW(CeilDiv(std::numeric_limits<int64_t>::min(), -1), ERangeError);
  EXPECT_EQ(CeilToInt64(1.2), 2);
  EXPECT_EQ(CeilToInt64(-1.2), -1);
  EXPECT_EQ(CeilToInt64(3.0), 3);
  EXPECT_EQ(FloorToInt64(-1.2), -2);
  EXPECT_EQ(FloorToInt64(1.8), 1);
  const int64_t values[] = {3, -9, 7};
  EXPECT_EQ(MaxOfInt64Array(values), 7);
  EXPECT_EQ(MinOfInt64Array(values), -9);
}

TEST(XmFormatting, ByteOrder) {
  EXPECT_EQ(SwapEndian16(0x1234), 0x3412);
  EXPECT_EQ(SwapEndian32(0x12345678u), 0x78563412u);
  EXPECT_EQ(SwapEndian64(0x0102030405060708ull), 0x0807060504030201ull);
  EXPECT_EQ(SwapEndianInt64(0x0102030405060708), 0x0807060504030201);
  // Swapped, 0x80 becomes 0x8000000000000000, which exceeds the largest int64.
  EXPECT_THROW(SwapEndianInt64(0x80), ERangeError);
  uint8_t odd[] = {1, 2, 3}, even[] = {1, 2};
  ReverseBytes(odd);
  ReverseBytes(even);
  EXPECT_EQ(odd[0], 3);
  EXPECT_EQ(odd[1], 2);
  EXPECT_EQ(odd[2], 1);
  EXPECT_EQ(even[0], 2);
}

TEST(XmFormatting, StringHelpers) {
  EXPECT_EQ(DeleteWhitespace(L" a b\t"), L"ab");
  // A NUL is not whitespace. The explicit length is needed because a String built from the pointer
  // alone would end at the NUL.
  EXPECT_EQ(DeleteWhitespace(String(L"a\0b", 3)), String(L"a\0b", 3));
  String s = L"abcdef";
  OverwriteString(L"XY", s, 2);
  EXPECT_EQ(s, L"aXYdef");
  // Positions count from 1. The text replaces the f at position 6 and extends the string by two
  // characters.
  OverwriteString(L"ZZZ", s, 6);
  EXPECT_EQ(s, L"aXYdeZZZ");
  // The earliest match in the text counts, not the order of the delimiters: "::" stands at 3,
  // before "|" at 6.
  EXPECT_EQ(FirstDelimiterPos({L"|", L"::"}, L"ab::c|d"), 3);
  EXPECT_EQ(FirstDelimiterPos({L"|"}, L"abc"), 0);
  EXPECT_EQ(LastDelimiterPos(L"\\:", L"C:\\a\\b.txt"), 5);
  EXPECT_EQ(LastDelimiterPos(L"\\", L"abc"), 0);

  // Fields count from 1, and an empty field between two delimiters counts as well. Numbers below 1
  // or past the last field give empty text.
  struct Row {
    const wchar_t* text;
    int n;
    bool trim;
    const wchar_t* field;
  } rows[] = {{L"a|b", 3, false, L""},        {L"a|b", 2, false, L"b"},         {L"a|b", 1, false, L"a"},
              {L"Text files|*.txt", 2, false, L"*.txt"}, {L"a| b", 2, true, L"b"}, {L"a| b", 2, false, L" b"},
              {L"a||c", 2, false, L""},       {L"a||c", 3, false, L"c"},        {L"a|b", 0, false, L""}};
  for (const auto& r : rows) EXPECT_EQ(GetDelimitedField(r.text, r.n, {L"|"}, r.trim), r.field) << r.text << r.n;

  // A leading delimiter yields an empty first part, while a trailing one adds nothing. The next
  // line shows that parts are trimmed.
  EXPECT_EQ(SplitAtDelimiters(L"\\a\\b\\", {L"\\"}), (std::vector<String>{L"", L"a", L"b"}));
  EXPECT_EQ(SplitAtDelimiters(L"x; y;z", {L";"}), (std::vector<String>{L"x", L"y", L"z"}));
  EXPECT_TRUE(SplitAtDelimiters(L"", {L";"}).empty());
}

TEST(XmFormatting, DurationAndGradient) {
  TDateFormatSettings dots;
  dots.TimeSeparator = L'.';
  struct Row {
    int64_t Ms;
    const TDateFormatSettings* Fs;
    const wchar_t* Text;
  } rows[] = {
      {0, &DateFormatSettings, L"00:00:00"},
      {3723999, &DateFormatSettings, L"01:02:03"},  // milliseconds are not shown
      {90000000, &dots, L"01.00.00"},               // 25 hours: whole days are dropped
      {86399000, &DateFormatSettings, L"23:59:59"},
      {-61000, &DateFormatSettings, L"00:01:01"},
  };
  for (const Row& r : rows) EXPECT_EQ(FormatDurationOfDay(r.Ms, L"HH:mm:ss", *r.Fs), r.Text) << r.Ms;
  // A tick is 100 ns, so 10000 make a millisecond. The largest int64 gives 922337203685477.5807,
  // and the expected result has no fraction.
  EXPECT_DOUBLE_EQ(DurationTicksToMilliseconds(10000), 1.0);
  EXPECT_DOUBLE_EQ(DurationTicksToMilliseconds(std::numeric_limits<int64_t>::max()), 922337203685477.0);

  auto g = MakeColorGradient(0x000000, 0x0000FF, 3);
  EXPECT_EQ(g.ColorAt(0), 0x000000u);
  EXPECT_EQ(g.ColorAt(1), 0x000080u);  // 127.5 rounds to even 128
  EXPECT_EQ(g.ColorAt(2), 0x0000FFu);
  EXPECT_EQ(MakeColorGradient(0x102030, 0x302010, 2).ColorAt(1), 0x302010u);
  // Three colours have the indexes 0 to 2.
  EXPECT_THROW(g.ColorAt(3), ERangeError);
  EXPECT_THROW(MakeColorGradient(0x80000005u, 0, 3).ColorAt(0), ERangeError);
  EXPECT_THROW(MakeColorGradient(0, 0, 1).ColorAt(0), ERangeError);
}

}  // namespace
