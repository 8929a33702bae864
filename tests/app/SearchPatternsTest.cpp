/*
 * Checks the functions that turn what is typed into a search pattern into the bytes to look for,
 * and the list that remembers earlier patterns. The tests call them directly, without a window or
 * a document, and compare either the bytes or the refusal. For integers, floats and hex digits a
 * final flag tells whether blank input gives an empty pattern or is refused. Refusals arrive as
 * exceptions, compared by message where the wording matters and by type elsewhere.
 */
#include "app/SearchPatterns.h"

#include <gtest/gtest.h>

#include "hexedit/XmHexEditTypes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Turns a thrown Exception into its text so that it can be compared like a value. A call that
// throws nothing gives "(no error)", which matches no expected message, so a missing refusal fails
// the test.
String Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message;
  }
  return L"(no error)";
}

// With width Any the smallest of 1, 2, 4 or 8 bytes that holds the value is taken. Positive values
// are measured unsigned and negative ones as two's complement: 255 fits one byte but 256 needs
// two, -128 fits one but -129 (0xFF7F) needs two and is stored as 7F FF in little-endian order. So
// 255 and -1 give the same byte.
TEST(IntegerPattern, WidthsAndByteOrders) {
  struct Row {
    const wchar_t* text;
    TIntegerWidth width;
    bool big;
    Bytes bytes;
  } rows[] = {
      {L"255", TIntegerWidth::Any, false, {0xFF}},
      {L"256", TIntegerWidth::Any, false, {0x00, 0x01}},
      {L"256", TIntegerWidth::Any, true, {0x01, 0x00}},
      {L"65536", TIntegerWidth::Any, false, {0x00, 0x00, 0x01, 0x00}},
      {L"4294967296", TIntegerWidth::Any, false, {0, 0, 0, 0, 1, 0, 0, 0}},
      {L"-1", TIntegerWidth::Any, false, {0xFF}},
      {L"-128", TIntegerWidth::Any, false, {0x80}},
      {L"-129", TIntegerWidth::Any, false, {0x7F, 0xFF}},
      {L"-32769", TIntegerWidth::Any, true, {0xFF, 0xFF, 0x7F, 0xFF}},
      {L"-2147483649", TIntegerWidth::Any, false, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}},
      {L"255", TIntegerWidth::Bits8, false, {0xFF}},
      {L"-128", TIntegerWidth::Bits8, false, {0x80}},
      {L"1", TIntegerWidth::Bits16, true, {0x00, 0x01}},
      {L"-1", TIntegerWidth::Bits32, false, {0xFF, 0xFF, 0xFF, 0xFF}},
      {L"4294967295", TIntegerWidth::Bits32, true, {0xFF, 0xFF, 0xFF, 0xFF}},
      {L"1", TIntegerWidth::Bits64, true, {0, 0, 0, 0, 0, 0, 0, 1}},
      {L"-9223372036854775808", TIntegerWidth::Bits64, false, {0, 0, 0, 0, 0, 0, 0, 0x80}},
      {L" 42 ", TIntegerWidth::Bits8, false, {42}},
  };
  for (const auto& r : rows)
    EXPECT_EQ(IntegerPattern(r.text, r.width, r.big, false), r.bytes) << r.text << " width " << int(r.width);
}

// A width of N bits accepts -2^(N-1) to 2^N - 1, for 8 bits -128 to 255. The rows sit just past
// either end, except -1000: its low byte is 0x18, so cutting it down would give a pattern that
// looks valid.
TEST(IntegerPattern, ValuesOutsideTheWidthAreRefusedNamingIt) {
  struct Row {
    const wchar_t* text;
    TIntegerWidth width;
    const wchar_t* message;
  } rows[] = {
      {L"256", TIntegerWidth::Bits8, L"\"256\" is out of range representable with 8 bits"},
      {L"-129", TIntegerWidth::Bits8, L"\"-129\" is out of range representable with 8 bits"},
      {L"-1000", TIntegerWidth::Bits8, L"\"-1000\" is out of range representable with 8 bits"},
      {L"65536", TIntegerWidth::Bits16, L"\"65536\" is out of range representable with 16 bits"},
      {L"-32769", TIntegerWidth::Bits16, L"\"-32769\" is out of range representable with 16 bits"},
      {L"4294967296", TIntegerWidth::Bits32, L"\"4294967296\" is out of range representable with 32 bits"},
      {L"-2147483649", TIntegerWidth::Bits32, L"\"-2147483649\" is out of range representable with 32 bits"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(Message([&] { IntegerPattern(r.text, r.width, false, false); }), r.message);
  // Text that is no number is a conversion error, distinct from the range message above.
  EXPECT_THROW(IntegerPattern(L"12x", TIntegerWidth::Any, false, false), EConvertError);
  EXPECT_THROW(IntegerPattern(L"", TIntegerWidth::Any, false, false), EConvertError);
  EXPECT_EQ(IntegerPattern(L"  ", TIntegerWidth::Bits8, false, true), Bytes{});
}

// Real48 keeps its exponent, biased by 129, in the first byte, and the sign in the top bit of the
// last, above 39 fraction bits. So 1 starts with 0x81, and -1.5 ends in 0xC0: the sign 0x80 plus
// the highest fraction bit 0x40.
TEST(FloatPattern, FourFormats) {
  struct Row {
    const wchar_t* text;
    TFloatFormat format;
    Bytes bytes;
  } rows[] = {
      {L"1", TFloatFormat::Single, {0x00, 0x00, 0x80, 0x3F}},
      {L"1", TFloatFormat::Double, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {L"-2.5", TFloatFormat::Double, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
      {L"1", TFloatFormat::Real48, {0x81, 0, 0, 0, 0, 0}},
      {L"-1.5", TFloatFormat::Real48, {0x81, 0, 0, 0, 0, 0xC0}},
      {L"0", TFloatFormat::Real48, {0, 0, 0, 0, 0, 0}},
      // 1 + 2^-39 + 2^-40: the dropped half rounds the fraction up.
      {L"1.0000000000027284841053187847", TFloatFormat::Real48, {0x81, 0x02, 0, 0, 0, 0}},
      // All 39 fraction bits set plus a dropped half: the carry raises the exponent.
      {L"1.99999999999909050529822707176", TFloatFormat::Real48, {0x82, 0, 0, 0, 0, 0}},
      // Far below 2^-128: exponent byte 0.
      {L"1E-300", TFloatFormat::Real48, {0, 0, 0, 0, 0, 0}},
      // The extended type of 64-bit Windows is the double: the same 8 bytes.
      {L"1", TFloatFormat::Extended, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {L"0.1", TFloatFormat::Extended, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}},
      {L"-2", TFloatFormat::Extended, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
  };
  for (const auto& r : rows)
    EXPECT_EQ(FloatPattern(r.text, r.format, false), r.bytes) << r.text << " format " << int(r.format);
}

TEST(FloatPattern, OverflowAndBadTextAreRefused) {
  // 1E39 is an ordinary double but too large for either format, so the overflow comes from the
  // narrowing.
  EXPECT_EQ(Message([] { FloatPattern(L"1E39", TFloatFormat::Real48, false); }), L"Floating point overflow");
  EXPECT_EQ(Message([] { FloatPattern(L"1E39", TFloatFormat::Single, false); }), L"Floating point overflow");
  // Beyond the double's range: refused as the double's pattern is.
  EXPECT_THROW(FloatPattern(L"1E400", TFloatFormat::Extended, false), Exception);
  EXPECT_THROW(FloatPattern(L"1E400", TFloatFormat::Double, false), Exception);
  EXPECT_THROW(FloatPattern(L"1.2.3", TFloatFormat::Double, false), EConvertError);
  EXPECT_THROW(FloatPattern(L"1.2.3", TFloatFormat::Extended, false), EConvertError);
  EXPECT_THROW(FloatPattern(L"E5", TFloatFormat::Extended, false), EConvertError);
  EXPECT_EQ(FloatPattern(L" ", TFloatFormat::Extended, true), Bytes{});
}

TEST(FloatPattern, TheLocaleDecimalSeparatorIsUsed) {
  TFormatSettings fs;
  fs.DecimalSeparator = L',';
  EXPECT_EQ(FloatPattern(L"-1,5", TFloatFormat::Real48, false, fs), (Bytes{0x81, 0, 0, 0, 0, 0xC0}));
  EXPECT_EQ(FloatPattern(L"0,1", TFloatFormat::Extended, false, fs),
            (Bytes{0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}));
  // Once the comma is the separator, the point is refused, not taken as a second choice.
  EXPECT_THROW(FloatPattern(L"0.1", TFloatFormat::Extended, false, fs), EConvertError);
}

TEST(HexPattern, DigitsBlanksAndRefusals) {
  // An odd last digit becomes the high half of its byte, with zero below it: C gives C0.
  EXPECT_EQ(HexPattern(L"ABC", false), (Bytes{0xAB, 0xC0}));
  EXPECT_EQ(HexPattern(L"de ad\tbe\r\nef", false), (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
  EXPECT_EQ(Message([] { HexPattern(L"xy", false); }), L"The pattern 'xy' contains invalid hex-values");
  EXPECT_EQ(Message([] { HexPattern(L"  ", false); }), L"The pattern has to contain at least one hex-value");
  // The flag excuses only blank input; a wrong digit is still refused.
  EXPECT_THROW(HexPattern(L"AB G", true), EHexConversionError);
  EXPECT_EQ(HexPattern(L"  ", true), Bytes{});
}

TEST(TextPattern, EditorEncodingAndUtf16) {
  TCharMap ebcdic;
  TControlChars controls;
  GetBuiltInEbcdicCharMap(ebcdic, controls);
  TXmEncoding encoding(ebcdic, L"EBCDIC");
  EXPECT_EQ(TextPattern(L"hello", false, encoding), (Bytes{0x88, 0x85, 0x93, 0x93, 0x96}));
  // UTF-16 is written low byte first and bypasses the editor's encoding, so the euro sign passes
  // here and is refused below.
  EXPECT_EQ(TextPattern(L"H\x20AC", true, encoding), (Bytes{0x48, 0x00, 0xAC, 0x20}));
  EXPECT_EQ(Message([&] { TextPattern(L"a\x20AC", false, encoding); }),
            L"The search- or replace-pattern contains characters that the selected text encoding (EBCDIC) cannot "
            L"represent");
  // The length is given explicitly because a null-terminated literal would arrive as an empty
  // string.
  EXPECT_THROW(TextPattern(String(1, L'\0'), false, encoding), EPatternError);
}

// Eleven additions push out p0, leaving p10 down to p1. P5 then replaces p5 and moves to the
// front, so the count stays ten.
TEST(AddToHistory, NewestFirstTenAtMostMatchedInAnyCase) {
  std::vector<String> items;
  for (int i = 0; i < 11; ++i) AddToHistory(items, L"p" + IntToStr(i));
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items.front(), L"p10");
  EXPECT_EQ(items.back(), L"p1");
  AddToHistory(items, L"P5");
  EXPECT_EQ(items.size(), 10u);
  EXPECT_EQ(items[0], L"P5");
  EXPECT_EQ(items[1], L"p10");
  // This comparison is case-sensitive, so it shows that the old spelling is gone.
  EXPECT_EQ(std::count(items.begin(), items.end(), L"p5"), 0);
  // An empty pattern is ignored: it neither takes a place nor pushes one out.
  AddToHistory(items, L"");
  EXPECT_EQ(items[0], L"P5");
  EXPECT_EQ(items.size(), 10u);
}

}  // namespace
