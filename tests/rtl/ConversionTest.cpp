/*
 * Checks how integers turn into text and back, along with the trimming, case and comparison
 * helpers. The Int64 table sends each row through TryStrToInt64 and StrToInt64, and the rejected
 * rows through StrToInt64Def too, so these forms must agree on what counts as a number. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "rtl/SysUtils.h"

namespace {

TEST(IntToStr, Limits) {
  EXPECT_EQ(IntToStr(0), L"0");
  EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), L"-9223372036854775808");
  EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::max()), L"9223372036854775807");
  EXPECT_EQ(UIntToStr(std::numeric_limits<uint64_t>::max()), L"18446744073709551615");
}

TEST(IntToHex, WidthOfTheType) {
  EXPECT_EQ(IntToHex(255, 4), L"00FF");
  // The digit count is a minimum: four digits stay four though two were asked for.
  EXPECT_EQ(IntToHex(0x1234, 2), L"1234");
  // A negative value prints as the two's complement of its own type, so -1 gives eight digits as
  // an int and two as an int8_t.
  EXPECT_EQ(IntToHex(-1, 1), L"FFFFFFFF");
  EXPECT_EQ(IntToHex(int64_t(-2), 1), L"FFFFFFFFFFFFFFFE");
  EXPECT_EQ(IntToHex(int8_t(-1), 1), L"FF");
  EXPECT_EQ(IntToHex(uint16_t(0xBEEF)), L"BEEF");
}

struct IntCase {
  const wchar_t* text;
  std::optional<int64_t> value;  // nullopt: not a valid Int64
};

TEST(StrToInt64, Cases) {
  // Blanks may lead but not trail, and a sign goes before the hex prefix. The magnitude of the
  // smallest Int64 is one above the largest, so it can't be parsed as a positive int64_t and then
  // negated.
  const IntCase cases[] = {
      {L"0", 0},
      {L"123", 123},
      {L"-123", -123},
      {L"+7", 7},
      {L"  42", 42},
      {L"$FF", 255},
      {L"$ff", 255},
      {L"0x10", 16},
      {L"0X10", 16},
      {L"-$10", -16},
      {L"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {L"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {L"$7FFFFFFFFFFFFFFF", std::numeric_limits<int64_t>::max()},
      {L"9223372036854775808", std::nullopt},     // one past the largest
      {L"-9223372036854775809", std::nullopt},
      {L"$10000000000000000", std::nullopt},      // wraps in 64 bits
      {L"99999999999999999999999", std::nullopt},
      {L"", std::nullopt},
      {L"-", std::nullopt},
      {L"$", std::nullopt},
      {L"0x", std::nullopt},
      {L"12a", std::nullopt},
      {L"12 ", std::nullopt},
      {L"1.5", std::nullopt},
      {L"$G", std::nullopt},
  };
  for (const auto& c : cases) {
    // No row holds -99, so a success that stores nothing shows up below.
    int64_t v = -99;
    bool ok = TryStrToInt64(c.text, v);
    EXPECT_EQ(ok, c.value.has_value()) << StringToUtf8(c.text);
    if (c.value) {
      EXPECT_EQ(v, *c.value) << StringToUtf8(c.text);
      EXPECT_EQ(StrToInt64(c.text), *c.value);
    } else {
      EXPECT_THROW(StrToInt64(c.text), EConvertError) << StringToUtf8(c.text);
      EXPECT_EQ(StrToInt64Def(c.text, 5), 5);
    }
  }
}

TEST(StrToInt, ThirtyTwoBitLimits) {
  EXPECT_EQ(StrToInt(L"2147483647"), 2147483647);
  EXPECT_EQ(StrToInt(L"-2147483648"), std::numeric_limits<int32_t>::min());
  EXPECT_THROW(StrToInt(L"2147483648"), EConvertError);
  // This is 2 to the power 32: its low 32 bits are zero, so plain truncation would return 0
  // instead of raising.
  EXPECT_THROW(StrToInt(L"$100000000"), EConvertError);
  EXPECT_EQ(StrToIntDef(L"x", -3), -3);
  try {
    StrToInt(L"abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, L"'abc' is not a valid integer value");
  }
}

TEST(StrToUInt64, FullRange) {
  uint64_t v = 0;
  EXPECT_TRUE(TryStrToUInt64(L"18446744073709551615", v));
  EXPECT_EQ(v, std::numeric_limits<uint64_t>::max());
  // One past the largest value, which would wrap to 0 in 64 bits.
  EXPECT_FALSE(TryStrToUInt64(L"18446744073709551616", v));
  EXPECT_FALSE(TryStrToUInt64(L"-1", v));
}

TEST(TextHelpers, CaseAndTrim) {
  EXPECT_EQ(Trim(L"  a b \t"), L"a b");
  EXPECT_EQ(UpperCase(L"abcXYZ1"), L"ABCXYZ1");
  EXPECT_EQ(LowerCase(L"ABCxyz1"), L"abcxyz1");
  // Case is folded before comparing: by raw codes 'a' (97) would sort after 'A' (65) and the sign
  // would flip.
  EXPECT_EQ(CompareText(L"abc", L"ABD"), -1);
  EXPECT_EQ(CompareText(L"ABC", L"abc"), 0);
  EXPECT_EQ(CompareText(L"ab", L"abc"), -1);
  EXPECT_TRUE(SameText(L"Kov", L"kOV"));
}

}  // namespace
