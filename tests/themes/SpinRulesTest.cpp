// The spin edit item's number rules: parsing typed text, formatting with
// prefix and postfix, clamping, stepping.
#include <gtest/gtest.h>

#include <cmath>

#include "themes/TBTEditSpinRules.h"

namespace {

// One row of the parsing table. The value is compared only where ok is true, so the 0 in a refused
// row is filler.
struct TParse {
  const wchar_t* text;
  TSEValueType type;
  bool ok;
  double value;
};

// Fixes the decimal separator to a point, so the rows read the same under any locale. The result
// says whether the text was accepted, and v receives the number.
bool Parse(const wchar_t* text, TSEValueType type, double& v, const TSpinConvert& convert = nullptr) {
  return SpinTextToValue(text, type, L'.', convert, v);
}

}  // namespace

TEST(SpinRules, ParsingTypedText) {
  const TParse cases[] = {
      {L"12", evtInteger, true, 12},
      {L"2*3", evtInteger, true, 6},
      {L" - 4", evtInteger, true, -4},
      {L"+7", evtInteger, true, 7},
      {L"10 - 3", evtInteger, true, 7},
      {L"-10/4", evtInteger, true, -2.5},
      {L"7/0", evtInteger, false, 0},
      {L"1+2+3", evtInteger, false, 0},
      {L"12.5", evtInteger, false, 0},
      {L"", evtInteger, false, 0},
      {L"abc", evtInteger, false, 0},
      {L"3x", evtInteger, true, 3},         // a postfix
      {L"Sector: 9 of", evtInteger, true, 9},
      {L"2*-3", evtInteger, false, 0},      // the second number has no sign
      {L"1.5e2", evtFloat, true, 150},
      {L".5", evtFloat, true, 0.5},
      {L"5.", evtFloat, true, 5},
      {L".", evtFloat, false, 0},
      {L"2e-3", evtFloat, true, 0.002},
      {L"3em", evtFloat, true, 3},          // an "e" not starting an exponent is postfix
      {L"1e5000", evtFloat, false, 0},
      {L"1e-5000", evtFloat, false, 0},
      {L"1e400", evtFloat, false, 0},       // beyond the double range: refused
      {L"FF", evtHex, true, 255},
      {L"ff", evtHex, false, 0},
      {L"FFFFFFFF", evtHex, true, -1},
      {L"1FFFFFFFF", evtHex, true, -1},     // higher digits wrap in 32 bits
      {L"$FF", evtHex, true, 255},
      {L"$10*2", evtHex, true, 32},
  };
  for (const TParse& c : cases) {
    // No row expects 99, so a parse that reports success without writing v fails the comparison
    // below.
    double v = 99;
    // The pointer difference is the row's index in the table, printed when a check fails.
    EXPECT_EQ(Parse(c.text, c.type, v), c.ok) << &c - cases;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << &c - cases;
    }
  }
}

TEST(SpinRules, EachNumberPassesTheConverterWithItsAffixes) {
  std::vector<std::pair<String, String>> seen;
  // Called once per operand, before the arithmetic. For "2k+ $5" the first call gets 2 with
  // postfix "k" and makes it 2000, the second gets 5 with prefix "$" and leaves it, and the sum is
  // 2005. Answering false, as for the prefix "no", refuses the whole text.
  auto convert = [&](const String& prefix, const String& postfix, double& v) {
    seen.emplace_back(prefix, postfix);
    if (postfix == L"k") v *= 1000;
    return prefix != L"no";
  };
  double v = 0;
  EXPECT_TRUE(Parse(L"2k+ $5", evtInteger, v, convert));
  EXPECT_DOUBLE_EQ(v, 2005);
  // An assertion rather than an expectation, since the next lines index both entries.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<String, String>{L"", L"k"}));
  EXPECT_EQ(seen[1], (std::pair<String, String>{L"$", L""}));
  EXPECT_FALSE(Parse(L"no 5", evtInteger, v, convert));
}

TEST(SpinRules, FormattingWithTypeAffixesAndRange) {
  TSpinFormat f;
  EXPECT_EQ(SpinValueToText(12.5, f), L"12");  // halves to even
  EXPECT_EQ(SpinValueToText(13.5, f), L"14");
  EXPECT_EQ(SpinValueToText(-4, f), L"-4");
  EXPECT_EQ(SpinValueToText(3000000001.0, f), L"3000000001");
  f.ValueType = evtHex;
  // Formatting writes all 64 bits, sixteen digits for -1, while parsing wraps hex digits at 32
  // bits.
  EXPECT_EQ(SpinValueToText(-1, f), L"FFFFFFFFFFFFFFFF");
  f.Prefix = L"$";
  EXPECT_EQ(SpinValueToText(255, f), L"$FF");
  f.SpaceAfterPrefix = true;
  f.Postfix = L"h";
  f.SpaceBeforePostfix = true;
  EXPECT_EQ(SpinValueToText(255, f), L"$ FF h");
  // A fresh format, so that the hex type, affixes and spaces set above do not carry over.
  f = TSpinFormat();
  f.ValueType = evtFloat;
  f.Decimal = 3;
  f.DecimalSeparator = L',';
  EXPECT_EQ(SpinValueToText(1.5, f), L"1,500");
  f = TSpinFormat();
  // The lower bound stays at its default of 0, which is why -3 comes out as 0 and 150 as 100.
  f.MaxValue = 100;
  EXPECT_EQ(SpinValueToText(150, f), L"100");
  EXPECT_EQ(SpinValueToText(-3, f), L"0");
  f.MinValue = f.MaxValue = 5;  // equal bounds: no range
  EXPECT_EQ(SpinValueToText(150, f), L"150");
  // What is shown parses back.
  double v = 0;
  f = TSpinFormat();
  f.ValueType = evtHex;
  f.Prefix = L"$";
  // The text in between is "$FFF". The prefix has to be skipped and the digits read as hex to give
  // 4095 again.
  ASSERT_TRUE(SpinTextToValue(SpinValueToText(4095, f), evtHex, L'.', nullptr, v));
  EXPECT_DOUBLE_EQ(v, 4095);
}

TEST(SpinRules, PrefixesAndPostfixesMustNotLookLikeNumbers) {
  // Letters are accepted even where they are hex digits, as in "AB".
  for (const wchar_t* ok : {L"", L"$", L"Sector", L"of", L"[", L"AB"}) EXPECT_TRUE(IsValidSpinAffix(ok)) << ok;
  // A digit or a blank is refused anywhere in the affix, and both point and comma are refused
  // whichever one is the separator.
  for (const wchar_t* bad : {L"a b", L"x1", L"-", L".", L",", L"*", L"^", L"\t"}) EXPECT_FALSE(IsValidSpinAffix(bad));
}

TEST(SpinRules, Stepping) {
  // With snap the value goes to the neighbouring multiple of the increment: 12 by 5 gives 15 or
  // 10, and 15, already a multiple, moves a full step to 20 or 10. Without it the increment is
  // simply added or subtracted, 12 giving 17 or 7.
  struct Case {
    double value, increment;
    bool snap;
    int step;
    double expected;
  } cases[] = {
      {12, 5, true, +1, 15},
      {12, 5, true, -1, 10},
      {15, 5, true, +1, 20},
      {15, 5, true, -1, 10},
      {12, 5, false, +1, 17},
      {12, 5, false, -1, 7},
      {0, 1, true, -1, -1},
      {0.3, 0.1, true, +1, 0.4},
      // Past 2^31: sector numbers of disks over 1 TiB.
      {3000000000.0, 1, true, +1, 3000000001.0},
      {3000000000.0, 1, true, -1, 2999999999.0},
      {9e15, 1, true, +1, 9e15 + 1},
      // A large increment still moves one step from a multiple.
      {0, 10000, true, +1, 10000},
      {20000, 10000, true, -1, 10000},
  };
  // The tolerance is for fractions: 0.3 / 0.1 comes out just below 3 in binary, so merely rounding
  // the quotient down and adding one would stay at 0.3. Near 9e15 doubles lie 1 apart, so there
  // the same tolerance demands the exact value.
  for (const Case& c : cases)
    EXPECT_NEAR(SpinStep(c.value, c.increment, c.snap, c.step), c.expected, 1e-9) << &c - cases;
}

TEST(SpinRules, RoundingIsToEvenAndSaturates) {
  // Rounding halves away from zero would give 3 and -3 for the first and third of these.
  EXPECT_EQ(RoundSpinValue(2.5), 2);
  EXPECT_EQ(RoundSpinValue(3.5), 4);
  EXPECT_EQ(RoundSpinValue(-2.5), -2);
  // Converting a double outside the 64-bit range, or a NaN, is undefined in C++, so these cases
  // need answers of their own: the nearest limit, and 0 for NaN.
  EXPECT_EQ(RoundSpinValue(1e30), INT64_MAX);
  EXPECT_EQ(RoundSpinValue(-1e30), INT64_MIN);
  EXPECT_EQ(RoundSpinValue(std::nan("")), 0);
}
