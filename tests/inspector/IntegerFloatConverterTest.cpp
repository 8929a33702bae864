/*
 * Checks the integer and floating-point rows of the data inspector in both directions: bytes to
 * text through Show, and text to bytes through Store. Tables fix the borderline cases, and loops
 * with seeded random bytes confirm that a shown text can be stored again. Show reorders the bytes
 * before converting and Store after it, so a converter itself works on little-endian bytes. For
 * limits and roundings the expected bytes come from 128-bit integers, exact decimal arithmetic or
 * the standard library, so a mistake in a converter cannot hide in its own expectation. One test
 * changes the global FormatSettings and puts it back before it compares its results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "InspectorTestUtil.h"
#include "inspector/DataInspectorConverters.h"

namespace {

// Lays a 32-bit pattern out low byte first, whatever the host's order: 0x3F800000 becomes 00 00 80
// 3F, the form in which Store returns a little-endian Single.
TBytes LE32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// Makes the built-in converters one after the other and returns the first whose TypeName equals
// the name exactly, so the tables must spell a row as the panel does, for example "Single
// (float32)". A name without a converter records a test failure and gives null.
std::unique_ptr<TDataTypeConverter> ByName(const String& name) {
  for (auto make : BuiltInDataTypeConverters()) {
    auto c = make();
    if (c->TypeName == name) return c;
  }
  ADD_FAILURE() << "no converter " << Narrow(name);
  return nullptr;
}

// One conversion from bytes to text, used by the integer and the float table. The bytes are
// written in the order they have in the data, so a big-endian case lists the high byte first.
struct ShowCase {
  const wchar_t* type;
  const char* bytes;  // as stored
  TByteOrder order;
  TIntegerDisplay display;
  const wchar_t* expected;
};

// The same two bytes show what order and display do: "01 80" is 0x8001 in little-endian order,
// 32769 - 65536 = -32767 as an Int16, but 0x0180 = 384 in big-endian order. Hexadecimal display
// shows the bit pattern without a sign and without leading zeros, so an Int8 of -1 is FF and a
// zero byte is a single 0.
TEST(IntegerConverters, BytesToText) {
  const ShowCase cases[] = {
      {L"Int16", "01 80", boLittleEndian, idDecimal, L"-32767"},
      {L"Int16", "01 80", boBigEndian, idDecimal, L"384"},
      {L"Int16", "01 80", boLittleEndian, idHexUpperCase, L"8001"},
      {L"Int24", "FF FF 7F", boLittleEndian, idDecimal, L"8388607"},
      {L"Int24", "FF FF FF", boLittleEndian, idDecimal, L"-1"},
      {L"Int24", "00 00 80", boLittleEndian, idDecimal, L"-8388608"},
      {L"Int24", "00 00 FF", boLittleEndian, idHexUpperCase, L"FF0000"},
      {L"UInt24", "FF FF FF", boLittleEndian, idDecimal, L"16777215"},
      {L"UInt24", "12 34 56", boBigEndian, idHexLowerCase, L"123456"},
      {L"Int8", "FF", boLittleEndian, idDecimal, L"-1"},
      {L"Int8", "FF", boBigEndian, idHexUpperCase, L"FF"},
      {L"Int8", "80", boLittleEndian, idDecimal, L"-128"},
      {L"UInt8", "80", boLittleEndian, idDecimal, L"128"},
      {L"UInt8", "00", boLittleEndian, idHexUpperCase, L"0"},
      {L"UInt16", "FF FF", boLittleEndian, idDecimal, L"65535"},
      {L"Int32", "00 00 00 80", boLittleEndian, idDecimal, L"-2147483648"},
      {L"Int32", "80 00 00 00", boBigEndian, idHexUpperCase, L"80000000"},
      {L"UInt32", "FF FF FF FF", boLittleEndian, idDecimal, L"4294967295"},
      {L"Int64", "00 00 00 00 00 00 00 FF", boLittleEndian, idDecimal, L"-72057594037927936"},
      {L"Int64", "00 00 00 00 00 00 00 FF", boLittleEndian, idHexUpperCase, L"FF00000000000000"},
      {L"Int64", "00 00 00 00 00 00 00 80", boLittleEndian, idDecimal, L"-9223372036854775808"},
      {L"Int64", "7F FF FF FF FF FF FF FF", boBigEndian, idDecimal, L"9223372036854775807"},
      {L"UInt64", "FF FF FF FF FF FF FF FF", boLittleEndian, idDecimal, L"18446744073709551615"},
      {L"UInt64", "AB 00 00 00 00 00 00 00", boLittleEndian, idHexLowerCase, L"ab"},
  };
  for (const ShowCase& t : cases) {
    auto c = ByName(t.type);
    int32_t n = 0;
    EXPECT_EQ(Show(*c, Hex(t.bytes), t.order, t.display, &n), t.expected) << Narrow(t.type) << " " << t.bytes;
    // The converter must report how many bytes it used, which for these rows is the full width, 3
    // for an Int24. Show starts its counter at -1, so a converter that left it alone would fail
    // here.
    EXPECT_EQ(n, c->TypeSize());
  }
}

TEST(IntegerConverters, TooFewBytes) {
  const wchar_t* types[] = {L"Int8", L"UInt16", L"Int24", L"UInt32", L"Int64", L"UInt64"};
  for (const wchar_t* type : types) {
    auto c = ByName(type);
    // One byte less than the row needs. For Int8 this leaves an empty buffer, so the refusal must
    // also cope with no bytes at all and quote an empty string.
    TBytes b(static_cast<size_t>(c->TypeSize() - 1), 0x11);
    String s;
    // Starts at -1 so that the 0 expected below can only come from the converter, which has to set
    // the count even though it throws.
    int32_t n = -1;
    EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { c->BytesToStr(s, b, idDecimal, n); }),
              "The bytes \"" + ToHex(b) + "\" cannot be converted into a valid value of type \"" + Narrow(type) +
                  "\"")
        << Narrow(type);
    EXPECT_EQ(n, 0);
  }
}

// BytesToValue is called without Show, so no order is applied and the bytes are read low byte
// first. 00 00 80 is 0x800000, whose top bit is the sign of a 24-bit number, hence -8388608 and
// not 8388608.
TEST(IntegerConverters, BytesToValue) {
  TInt24Converter i24;
  TUInt64Converter u64;
  int32_t n = -1;
  EXPECT_EQ(i24.BytesToValue(Hex("00 00 80"), n), -8388608);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(u64.BytesToValue(Hex("FF FF FF FF FF FF FF FF"), n), 18446744073709551615ULL);
  // The count still holds the result of an earlier success here, and the failing call must bring
  // it back to 0.
  EXPECT_THROW(i24.BytesToValue(Hex("00 00"), n), EDTCInvalidConversion);
  EXPECT_EQ(n, 0);
}

// One typed text for a row. The display matters for input too: bare digits are read as hexadecimal
// in the hexadecimal displays, so "FF" is 255 for a UInt8 there.
struct ParseCase {
  const wchar_t* type;
  const wchar_t* text;
  TIntegerDisplay display;
  const char* expected;  // little-endian bytes, or nullptr for a refusal
};

// Accepted texts are compared as bytes and refused ones by the whole exception message. Blanks
// around a number are ignored, as in "  42 ", while blanks inside it, as in "1 2", make it
// invalid. Several pairs sit directly on both sides of a limit, such as 127 and 128 for Int8.
TEST(IntegerConverters, TextToBytes) {
  const ParseCase cases[] = {
      {L"Int8", L"  42 ", idDecimal, "2A"},
      {L"Int8", L"-128", idDecimal, "80"},
      {L"Int8", L"127", idDecimal, "7F"},
      {L"Int8", L"128", idDecimal, nullptr},
      {L"Int8", L"-129", idDecimal, nullptr},
      {L"Int8", L"FF", idHexUpperCase, nullptr},   // the displayed form of -1 is refused
      {L"Int8", L"7f", idHexLowerCase, "7F"},
      {L"Int8", L"-1", idHexUpperCase, nullptr},   // "$-1" is no number
      {L"UInt8", L"FF", idHexUpperCase, "FF"},
      {L"UInt8", L"256", idDecimal, nullptr},
      {L"UInt8", L"-1", idDecimal, nullptr},
      {L"UInt8", L"$10", idDecimal, "10"},        // hexadecimal even in decimal display
      {L"UInt8", L"0x10", idDecimal, "10"},
      {L"UInt8", L"x10", idDecimal, "10"},
      {L"Int16", L"-32768", idDecimal, "00 80"},
      {L"Int16", L"32768", idDecimal, nullptr},
      {L"Int16", L"7FFF", idHexUpperCase, "FF 7F"},
      {L"Int16", L"8000", idHexUpperCase, nullptr},
      {L"UInt16", L"65535", idDecimal, "FF FF"},
      {L"UInt16", L"65536", idDecimal, nullptr},
      {L"Int24", L"-8388608", idDecimal, "00 00 80"},
      {L"Int24", L"8388608", idDecimal, nullptr},
      {L"Int24", L"FF0000", idHexUpperCase, nullptr},
      {L"UInt24", L"16777215", idDecimal, "FF FF FF"},
      {L"UInt24", L"16777216", idDecimal, nullptr},
      {L"Int32", L"80000000", idHexUpperCase, "00 00 00 80"},  // the displayed form of INT32_MIN
      {L"Int32", L"$80000000", idDecimal, "00 00 00 80"},
      {L"Int32", L"-2147483648", idDecimal, "00 00 00 80"},
      {L"Int32", L"2147483648", idDecimal, nullptr},
      {L"Int32", L"100000000", idHexUpperCase, nullptr},
      {L"UInt32", L"4294967295", idDecimal, "FF FF FF FF"},
      {L"UInt32", L"4294967296", idDecimal, nullptr},
      {L"UInt32", L"FFFFFFFF", idHexUpperCase, "FF FF FF FF"},
      {L"Int64", L"-9223372036854775808", idDecimal, "00 00 00 00 00 00 00 80"},
      {L"Int64", L"9223372036854775808", idDecimal, nullptr},
      {L"Int64", L"8000000000000000", idHexUpperCase, "00 00 00 00 00 00 00 80"},
      {L"UInt64", L"18446744073709551615", idDecimal, "FF FF FF FF FF FF FF FF"},
      {L"UInt64", L"18446744073709551616", idDecimal, nullptr},
      {L"UInt64", L"0x1F", idDecimal, "1F 00 00 00 00 00 00 00"},
      {L"UInt64", L"+7", idDecimal, "07 00 00 00 00 00 00 00"},
      {L"UInt64", L"-1", idDecimal, nullptr},
      {L"UInt64", L"FFFFFFFFFFFFFFFF", idHexUpperCase, "FF FF FF FF FF FF FF FF"},
      {L"UInt64", L"1FFFFFFFFFFFFFFFF", idHexUpperCase, nullptr},
      {L"Int32", L"", idDecimal, nullptr},
      {L"Int32", L"12a", idDecimal, nullptr},
      {L"Int32", L"1 2", idDecimal, nullptr},
      {L"Int32", L"$", idDecimal, nullptr},
  };
  for (const ParseCase& t : cases) {
    auto c = ByName(t.type);
    if (t.expected) {
      EXPECT_EQ(ToHex(Store(*c, t.text, boLittleEndian, t.display)), t.expected) << Narrow(t.type) << " "
                                                                                  << Narrow(t.text);
    } else {
      // The message quotes the text as it was typed and names the row, for example "128" and
      // "Int8", so neither may be trimmed or normalised on the way to the exception.
      EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Store(*c, t.text, boLittleEndian, t.display); }),
                InvalidValueMessage(t.text, t.type))
          << Narrow(t.text);
    }
  }
  TInt16Converter i16;
  // -32767 is 0x8001. Store converts to 01 80 first and then reverses it, which puts the high byte
  // in front.
  EXPECT_EQ(ToHex(Store(i16, L"-32767", boBigEndian)), "80 01");
}

// Every integer row at and beyond its limits, typed in decimal, as
// "$"-hexadecimal and as "-$"-hexadecimal in decimal display, and in both
// hexadecimal displays. The expected bytes come from the row's width and
// signedness, not from the parsers.
std::string Decimal(__int128 v) {
  if (v == 0) return "0";
  const bool negative = v < 0;
  // Negating the smallest __int128 would overflow, so one is added before the negation and again
  // after it in unsigned arithmetic. For -128 this is -(-127) = 127, then 127 + 1 = 128.
  unsigned __int128 m = negative ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v);
  std::string s;
  for (; m; m /= 10) s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
  return negative ? "-" + s : s;
}

// Writes the magnitude without leading zeros, as the hexadecimal displays do. Zero needs its own
// return because the loop would leave the string empty.
std::string HexDigits(unsigned __int128 m, bool lower) {
  const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  if (m == 0) return "0";
  std::string s;
  for (; m; m >>= 4) s.insert(s.begin(), digits[static_cast<int>(m & 15)]);
  return s;
}

// Widens character by character, which is enough for the digits, signs and prefixes built here, as
// they are plain ASCII.
String Wide(const std::string& s) { return String(s.begin(), s.end()); }

TEST(IntegerConverters, LimitsOfEveryRowInBothDisplays) {
  struct Row {
    const wchar_t* type;
    int size;
    bool isSigned;
  };
  const Row rows[] = {{L"Int8", 1, true},   {L"UInt8", 1, false},  {L"Int16", 2, true},  {L"UInt16", 2, false},
                      {L"Int24", 3, true},  {L"UInt24", 3, false}, {L"Int32", 4, true},  {L"UInt32", 4, false},
                      {L"Int64", 8, true},  {L"UInt64", 8, false}};
  // When accepted is false the value is not looked at, so the refused cases below just carry 0.
  struct Case {
    String text;
    TIntegerDisplay display;
    bool accepted;
    __int128 value;
  };
  for (const Row& row : rows) {
    // The limits follow from width and sign alone. An Int24 has 24 bits, so min is -2^23 =
    // -8388608 and max is 8388607; a UInt24 runs from 0 to 2^24 - 1 = 16777215. The 128-bit type
    // leaves room for the UInt64 maximum and for the values one step outside each range.
    const int bits = 8 * row.size;
    const __int128 min = row.isSigned ? -(__int128(1) << (bits - 1)) : 0;
    const __int128 max = row.isSigned ? (__int128(1) << (bits - 1)) - 1 : (__int128(1) << bits) - 1;
    const auto magnitude = [](__int128 v) { return static_cast<unsigned __int128>(v < 0 ? -v : v); };
    // max + 1 in hexadecimal is the interesting case. For Int32 it is 80000000, the bit pattern of
    // the minimum, and is accepted as such. For Int16 it is 8000, which counts as 32768 and is
    // refused, and for UInt8 it is 100, which does not fit the width.
    std::vector<Case> cases = {
        {Wide(Decimal(min)), idDecimal, true, min},
        {Wide(Decimal(max)), idDecimal, true, max},
        {Wide(Decimal(min - 1)), idDecimal, false, 0},
        {Wide(Decimal(max + 1)), idDecimal, false, 0},
        {Wide("$" + HexDigits(static_cast<unsigned __int128>(max), false)), idDecimal, true, max},
        {Wide("0x" + HexDigits(static_cast<unsigned __int128>(max) + 1, true)), idDecimal, row.size >= 4 && row.isSigned,
         min},
        {Wide(HexDigits(static_cast<unsigned __int128>(max), false)), idHexUpperCase, true, max},
        {Wide(HexDigits(static_cast<unsigned __int128>(max), true)), idHexLowerCase, true, max},
        // One past the largest value: the displayed form of the smallest for
        // signed rows, which only the 32- and 64-bit rows take.
        {Wide(HexDigits(static_cast<unsigned __int128>(max) + 1, false)), idHexUpperCase,
         row.size >= 4 && row.isSigned, min},
        {L"0", idHexLowerCase, true, 0},
        {L"-1", idHexUpperCase, false, 0},  // "$-1" is no number
    };
    if (row.isSigned) {
      // A minus sign before hexadecimal digits negates their magnitude.
      cases.push_back({Wide("-$" + HexDigits(magnitude(min), false)), idDecimal, true, min});
      // One past the smallest value: for Int8 the magnitude is 128 + 1 = 0x81, so the text means
      // -129 and has to be refused.
      cases.push_back({Wide("-0X" + HexDigits(magnitude(min) + 1, false)), idDecimal, false, 0});
      cases.push_back({L"-x1", idDecimal, true, -1});
    } else {
      // An unsigned row refuses a negative number however it is written, so the hexadecimal prefix
      // must not open a way round the check for the sign.
      cases.push_back({L"-$1", idDecimal, false, 0});
    }
    for (const Case& c : cases) {
      auto conv = ByName(row.type);
      const std::string where = Narrow(row.type) + " \"" + Narrow(c.text) + "\" display " + std::to_string(c.display);
      if (c.accepted) {
        // The conversion to unsigned keeps the two's complement bits, and the loop takes only the
        // low bytes the row has. For an Int24 of -8388608 the low bytes of FFFFFFFFFF800000 give
        // 00 00 80.
        const auto bitsOf = static_cast<uint64_t>(static_cast<unsigned __int128>(c.value));
        TBytes expected(static_cast<size_t>(row.size));
        for (int i = 0; i < row.size; ++i) expected[static_cast<size_t>(i)] = static_cast<uint8_t>(bitsOf >> (8 * i));
        EXPECT_EQ(ToHex(Store(*conv, c.text, boLittleEndian, c.display)), ToHex(expected)) << where;
      } else {
        EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Store(*conv, c.text, boLittleEndian, c.display); }),
                  InvalidValueMessage(c.text, row.type))
            << where;
      }
    }
  }
}

// A minus sign before a hexadecimal number that does not fit the parser's
// range must fail, not wrap around to a positive value.
TEST(IntegerConverters, NegatedHexadecimalBeyondTheParserFails) {
  // A text together with the rows for which its wrapped result would look like a good value.
  struct Case {
    const wchar_t* text;
    std::vector<const wchar_t*> types;
  };
  // If the negation wrapped, -$80000001 would become 2147483647 in 32 bits, and -$FFFFFFFF would
  // become 1, a value that fits every row listed with it. In 64 bits -$FFFFFFFFFFFFFFFF becomes 1
  // in the same way, which would also fit a UInt32.
  const Case cases[] = {
      {L"-$80000001", {L"Int32"}},
      {L"-$8000000000000001", {L"Int64"}},
      {L"-$FFFFFFFF", {L"Int8", L"UInt8", L"Int16", L"UInt16", L"Int24", L"UInt24", L"Int32"}},
      {L"-$FFFFFFFFFFFFFFFF", {L"UInt32", L"Int64"}},
  };
  for (const Case& c : cases) {
    for (const wchar_t* type : c.types) {
      auto conv = ByName(type);
      EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Store(*conv, c.text); }),
                InvalidValueMessage(c.text, type))
          << Narrow(type) << " " << Narrow(c.text);
    }
  }
  // In range they stay what they say.
  TInt64Converter i64;
  // In 64 bits the magnitude 4294967295 has room, so the result is the true negative number,
  // FFFFFFFF00000001, stored low byte first.
  EXPECT_EQ(ToHex(Store(i64, L"-$FFFFFFFF")), "01 00 00 00 FF FF FF FF");
  EXPECT_EQ(ToHex(Store(i64, L"-$8000000000000000")), "00 00 00 00 00 00 00 80");
  TInt32Converter i32;
  // The magnitude 2^31 has no positive Int32, yet its negation is exactly the smallest one. A
  // check that refused magnitudes above 2147483647 before looking at the sign would break this.
  EXPECT_EQ(ToHex(Store(i32, L"-$80000000")), "00 00 00 80");
  EXPECT_EQ(ToHex(Store(i32, L"-$10")), "F0 FF FF FF");
}

// The fixed seed makes a failure repeatable. Each random pattern is read in both byte orders, and
// storing the shown text in the same order must give back the very same bytes.
TEST(IntegerConverters, RandomRoundTrips) {
  std::mt19937_64 rng(20261212);
  const wchar_t* types[] = {L"Int8",  L"UInt8",  L"Int16", L"UInt16", L"Int24",
                            L"UInt24", L"Int32", L"UInt32", L"Int64", L"UInt64"};
  for (const wchar_t* type : types) {
    auto c = ByName(type);
    for (int i = 0; i < 200; ++i) {
      TBytes b(static_cast<size_t>(c->TypeSize()));
      for (auto& x : b) x = static_cast<uint8_t>(rng());
      for (TByteOrder order : {boLittleEndian, boBigEndian}) {
        // Hexadecimal text of negative small signed values is refused by
        // design, so those round-trip in decimal only.
        for (TIntegerDisplay display : {idDecimal, idHexUpperCase, idHexLowerCase}) {
          String text = Show(*c, b, order, display);
          // Picks out texts whose sign bit is set: all digits of the width are present and the
          // first is 8 or higher. An Int16 shown as "8001" is refused, while "7FFF" and the
          // shorter "FF", which is 255 there, are accepted. Rows of 4 and 8 bytes take such
          // patterns back, so they are left out.
          bool refusedHex = display != idDecimal && (text.size() == 2u * c->TypeSize()) &&
                            c->TypeSize() < 4 && dynamic_cast<TSIntegerConverter*>(c.get()) &&
                            std::wstring(L"89ABCDEFabcdef").find(text[0]) != std::wstring::npos;
          if (refusedHex) {
            EXPECT_THROW(Store(*c, text, order, display), EDTCInvalidConversion);
            continue;
          }
          EXPECT_EQ(Store(*c, text, order, display), b) << Narrow(type) << " " << Narrow(text);
        }
      }
    }
  }
}

TEST(FloatConverters, BytesToText) {
  const ShowCase cases[] = {
      {L"Single (float32)", "00 00 80 7F", boLittleEndian, idDecimal, L"+Inf"},
      {L"Single (float32)", "00 00 80 FF", boLittleEndian, idDecimal, L"-Inf"},
      {L"Single (float32)", "00 00 C0 7F", boLittleEndian, idDecimal, L"NaN"},
      {L"Single (float32)", "01 00 80 FF", boLittleEndian, idDecimal, L"NaN"},
      {L"Single (float32)", "00 00 00 80", boLittleEndian, idDecimal, L"-0"},
      {L"Single (float32)", "00 00 00 00", boLittleEndian, idDecimal, L"0"},
      {L"Single (float32)", "CD CC CC 3D", boLittleEndian, idDecimal, L"0.100000001490116"},
      {L"Single (float32)", "3F 80 00 00", boBigEndian, idDecimal, L"1"},
      {L"Single (float32)", "FF FF 7F 7F", boLittleEndian, idDecimal, L"3.40282346638529E38"},
      {L"Single (float32)", "FF FF 7F FF", boLittleEndian, idHexUpperCase, L"-3.40282346638529E38"},
      {L"Single (float32)", "01 00 00 00", boLittleEndian, idDecimal, L"1.40129846432482E-45"},  // smallest denormal
      {L"Single (float32)", "00 00 80 00", boLittleEndian, idDecimal, L"1.17549435082229E-38"},  // smallest normal
      {L"Double (float64)", "00 00 00 00 00 00 F0 7F", boLittleEndian, idDecimal, L"+Inf"},
      {L"Double (float64)", "FF F0 00 00 00 00 00 00", boBigEndian, idDecimal, L"-Inf"},
      {L"Double (float64)", "00 00 00 00 00 00 F8 7F", boLittleEndian, idDecimal, L"NaN"},
      {L"Double (float64)", "00 00 00 00 00 00 00 80", boLittleEndian, idDecimal, L"-0"},
      {L"Double (float64)", "FF FF FF FF FF FF EF 7F", boLittleEndian, idDecimal, L"1.79769313486232E308"},
      {L"Double (float64)", "01 00 00 00 00 00 00 00", boLittleEndian, idDecimal, L"4.94065645841247E-324"},
      {L"Double (float64)", "1D 4A 9C F4 87 82 07 48", boLittleEndian, idDecimal, L"1E39"},
      {L"Double (float64)", "3F F8 00 00 00 00 00 00", boBigEndian, idDecimal, L"1.5"},
      {L"Double (float64)", "00 00 00 00 00 00 F8 BF", boLittleEndian, idDecimal, L"-1.5"},
      {L"Double (float64)", "9A 99 99 99 99 99 B9 3F", boLittleEndian, idDecimal, L"0.1"},
      {L"Double (float64)", "2D 43 1C EB E2 36 1A 3F", boLittleEndian, idDecimal, L"0.0001"},
      {L"Double (float64)", "F1 68 E3 88 B5 F8 E4 3E", boLittleEndian, idDecimal, L"1E-5"},
      {L"Double (float64)", "00 80 E0 37 79 C3 41 43", boLittleEndian, idDecimal, L"1E16"},
  };
  for (const ShowCase& t : cases) {
    auto c = ByName(t.type);
    int32_t n = 0;
    EXPECT_EQ(Show(*c, Hex(t.bytes), t.order, t.display, &n), t.expected) << Narrow(t.type) << " " << t.bytes;
    EXPECT_EQ(n, c->TypeSize());
  }
}

// The limits are not symmetrical: a number too large is refused, as 1e309 is, but one too small,
// such as 1e-400, quietly becomes zero. The texts shown for infinities and NaN are not accepted as
// input. 1e39 is refused for a Single, whose largest value is about 3.4E38, and is an ordinary
// Double.
TEST(FloatConverters, TextToBytes) {
  struct Case {
    const wchar_t* type;
    const wchar_t* text;
    const char* expected;  // little endian, nullptr for a refusal
  };
  const Case cases[] = {
      {L"Single (float32)", L"1e39", nullptr},
      {L"Double (float64)", L"1e39", "1D 4A 9C F4 87 82 07 48"},
      {L"Single (float32)", L"3.40282346638529E38", "FF FF 7F 7F"},  // the displayed largest value
      {L"Single (float32)", L"-3.4028235e38", nullptr},     // beyond the range, though it rounds to the largest
      {L"Single (float32)", L"3.4028235678e38", nullptr},  // rounds beyond the largest binary32
      {L"Single (float32)", L"1.40129846432482E-45", "01 00 00 00"},
      {L"Single (float32)", L"0.1", "CD CC CC 3D"},
      {L"Single (float32)", L"-0", "00 00 00 80"},
      {L"Single (float32)", L"+Inf", nullptr},
      {L"Single (float32)", L"-Inf", nullptr},
      {L"Single (float32)", L"NaN", nullptr},
      {L"Double (float64)", L"1.7976931348623157E308", "FF FF FF FF FF FF EF 7F"},
      {L"Double (float64)", L"-1.7976931348623158e308", "FF FF FF FF FF FF EF FF"},  // rounds to the largest
      // Up to the largest value's 15-digit text, which lies above the largest
      // double and types back to it.
      {L"Double (float64)", L"1.797693134862316E308", "FF FF FF FF FF FF EF 7F"},
      {L"Double (float64)", L"1.79769313486232E308", "FF FF FF FF FF FF EF 7F"},
      {L"Double (float64)", L"-1.79769313486232E308", "FF FF FF FF FF FF EF FF"},
      {L"Double (float64)", L"1.797693134862321E308", nullptr},
      {L"Double (float64)", L"1e309", nullptr},
      {L"Double (float64)", L"4.94065645841247E-324", "01 00 00 00 00 00 00 00"},
      {L"Double (float64)", L"1e-400", "00 00 00 00 00 00 00 00"},
      {L"Double (float64)", L"  -1.5 ", "00 00 00 00 00 00 F8 BF"},
      {L"Double (float64)", L"1E+2", "00 00 00 00 00 00 59 40"},
      {L"Double (float64)", L".5", "00 00 00 00 00 00 E0 3F"},
      {L"Double (float64)", L"1,5", nullptr},
      {L"Double (float64)", L"", nullptr},
      {L"Double (float64)", L"1e", nullptr},
      {L"Double (float64)", L"1.5x", nullptr},
      {L"Double (float64)", L"$10", nullptr},
      {L"Double (float64)", L"1e99999999999", nullptr},
  };
  for (const Case& t : cases) {
    auto c = ByName(t.type);
    if (t.expected) {
      EXPECT_EQ(ToHex(Store(*c, t.text)), t.expected) << Narrow(t.text);
    } else {
      EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { Store(*c, t.text); }),
                InvalidValueMessage(t.text, t.type))
          << Narrow(t.text);
    }
  }
  TDoubleConverter d;
  EXPECT_EQ(ToHex(Store(d, L"1.5", boBigEndian)), "3F F8 00 00 00 00 00 00");
}

// A decimal number as digits D and exponent X (D x 10^X), built exactly
// with base-10^9 limbs, so the expected roundings do not depend on the
// floating-point conversions under test.
struct TDecimal {
  std::vector<uint32_t> limbs;  // least significant first, each below 10^9
  int exponent = 0;

  // Splits the value into limbs, lowest first. The loop runs at least once, so zero still gets one
  // limb and Digits can rely on a last element.
  explicit TDecimal(uint64_t v) {
    do {
      limbs.push_back(static_cast<uint32_t>(v % 1000000000));
      v /= 1000000000;
    } while (v);
  }
  // Schoolbook multiplication with a carry. The callers multiply by 2 or 5, so a limb gives at
  // most 999999999 x 5 + 4 = 4999999999, the carry stays at 4 or below, and one new limb is enough
  // for it.
  void MulSmall(uint32_t k) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs) {
      const uint64_t t = uint64_t(limb) * k + carry;
      limb = static_cast<uint32_t>(t % 1000000000);
      carry = t / 1000000000;
    }
    if (carry) limbs.push_back(static_cast<uint32_t>(carry));
  }
  std::string Digits() const {
    std::string s = std::to_string(limbs.back());
    // Each limb below the top one stands for exactly nine digits and needs its zeros back: the
    // limbs 5 and 1 are 1000000005, not 15.
    for (size_t i = limbs.size() - 1; i-- > 0;) {
      std::string part = std::to_string(limbs[i]);
      s += std::string(9 - part.size(), '0') + part;
    }
    return s;
  }
};

// Decimal digit strings counted up or down by one in the last place.
std::string Increment(std::string d) {
  // Turns trailing nines into zeros until a digit can take the one: "199" becomes "200". If all
  // digits were nines, as in "999", the number grows by a digit to "1000".
  for (size_t i = d.size(); i-- > 0;) {
    if (d[i] != '9') {
      ++d[i];
      return d;
    }
    d[i] = '0';
  }
  return "1" + d;
}

// Borrows through trailing zeros, so "200" becomes "199", and drops the leading zero that "100"
// would leave in "099". The number must be above zero; the digits from HalfwayAbove are, since
// they come from an odd factor times powers of 2 or 5.
std::string Decrement(std::string d) {
  for (size_t i = d.size(); i-- > 0;) {
    if (d[i] != '0') {
      --d[i];
      break;
    }
    d[i] = '9';
  }
  const size_t first = d.find_first_not_of('0');
  return first == std::string::npos ? "0" : d.substr(first);
}

// The point halfway between the binary32 `bits` (finite, non-negative) and
// the next one up, exactly.
void HalfwayAbove(uint32_t bits, std::string& digits, int& exponent) {
  // The value is m x 2^q. Normal numbers get their implicit top bit back, while denormals have
  // none and share the exponent -149 with the smallest normals. For 0x3F800000, which is 1.0, m is
  // 8388608 and q is 127 - 150 = -23.
  const uint32_t biased = bits >> 23, fraction = bits & 0x7FFFFF;
  const uint64_t m = biased ? (fraction | 0x800000u) : fraction;
  const int q = biased ? static_cast<int>(biased) - 150 : -149;
  // (2m + 1) x 2^(q - 1)
  TDecimal h(2 * m + 1);
  // A power of two with a negative exponent is made decimal by 2^-k = 5^k x 10^-k, which keeps the
  // number exact. For 1.0 that gives 16777217 x 5^24 with exponent -24, or
  // 1.000000059604644775390625.
  if (q - 1 >= 0) {
    for (int i = 0; i < q - 1; ++i) h.MulSmall(2);
    exponent = 0;
  } else {
    for (int i = 0; i < 1 - q; ++i) h.MulSmall(5);
    exponent = q - 1;
  }
  digits = h.Digits();
}

// A Single's text is read as a double, checked against the range
// [-3.40282346638529E38, 3.40282346638529E38] and then rounded to binary32.
TEST(FloatConverters, SingleTextIsReadAsADoubleThenRoundedToBinary32) {
  TSingleConverter single;
  struct Case {
    const wchar_t* Text;
    const char* Expected;  // little endian, nullptr for a refusal
  };
  const Case cases[] = {
      // Just above a halfway point of binary32, but within half a step of
      // the double that is that halfway point: ties to even.
      {L"7.0064923216240854e-46", "00 00 00 00"},
      {L"1.0000000596046447753906251", "00 00 80 3F"},
      // Far enough above it for the double to be above it too.
      {L"7.00649232162409e-46", "01 00 00 00"},
      {L"-7.00649232162409e-46", "01 00 00 80"},
      {L"1.000000178813934326171875", "02 00 80 3F"},  // exactly halfway: to even
      // The range ends at the largest value's 15-digit text.
      {L"3.40282346638529E38", "FF FF 7F 7F"},
      {L"-3.40282346638529E38", "FF FF 7F FF"},
      {L"3.4028234663852886E38", "FF FF 7F 7F"},
      {L"3.402823466385291E38", nullptr},
      {L"3.4028235e38", nullptr},  // would round to the largest binary32, but lies beyond the range
      {L"-3.4028235677973366e38", nullptr},
      {L"-1e-50", "00 00 00 80"},
  };
  for (const Case& c : cases) {
    if (c.Expected) {
      EXPECT_EQ(ToHex(Store(single, c.Text)), c.Expected) << Narrow(c.Text);
    } else {
      EXPECT_THROW(Store(single, c.Text), EDTCInvalidConversion) << Narrow(c.Text);
    }
  }
  EXPECT_EQ(ToHex(Store(single, L"3.40282346638529E38", boBigEndian)), "7F 7F FF FF");

  // Texts around the halfway points of many binary32 values, against the
  // standard library's nearest double and the processor's rounding of it.
  const double limit = 3.40282346638529E38;
  // Works out the expected bits, or returns false where a refusal is expected. It rounds twice on
  // purpose, first to a double and then to binary32, as the converter does; rounding once would
  // give other bits for texts just beside a halfway point. Doubles between the largest binary32
  // and the limit are pulled back to the largest with their sign.
  auto expectedBits = [&](const std::string& text, uint32_t& bits) {
    double d = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec != std::errc() && ec != std::errc::result_out_of_range) return false;
    if (!std::isfinite(d) || std::fabs(d) > limit) return false;
    const float f = std::fabs(d) > std::numeric_limits<float>::max()
                        ? std::copysign(std::numeric_limits<float>::max(), static_cast<float>(std::signbit(d) ? -1 : 1))
                        : static_cast<float>(d);
    bits = std::bit_cast<uint32_t>(f);
    return true;
  };
  // The fixed samples are the places where the format changes: zero and the first denormals, the
  // step from denormal to normal, the steps to 1.0 and to 2^24, and the two largest finite values.
  // Above the very largest, the halfway point lies outside the range, so refusals are covered too.
  std::vector<uint32_t> samples = {0, 1, 2, 0x007FFFFF, 0x00800000, 0x00800001, 0x3F7FFFFF, 0x3F800000,
                                   0x4B7FFFFF, 0x4B800000, 0x7F7FFFFE, 0x7F7FFFFF};
  std::mt19937 rng(271828);
  while (samples.size() < 300) {
    // The sign bit is cleared because HalfwayAbove takes non-negative values, and patterns from
    // 0x7F800000 up are infinities and NaN and are drawn again.
    const uint32_t bits = rng() & 0x7FFFFFFF;
    if (bits < 0x7F800000) samples.push_back(bits);
  }
  int checked = 0;
  for (uint32_t bits : samples) {
    std::string h;
    int x;
    HalfwayAbove(bits, h, x);
    struct Text {
      std::string digits;
      int exponent;
      int direction;  // -1 below the halfway point, 0 on it, 1 above
    };
    // An extra digit with the exponent lowered by one moves the number by a tenth of its last
    // place. If the point were 125, the three texts would mean 125, 125.1 and 124.9.
    std::vector<Text> texts = {{h, x, 0}, {h + "1", x - 1, 1}, {Decrement(h) + "9", x - 1, -1}};
    // The halfway point cut to 9 and to 17 significant digits, and one
    // more in the last of them.
    for (size_t keep : {size_t(9), size_t(17)}) {
      // If the point has no more digits than are kept, or only zeros follow, the cut would be the
      // point itself and not a number below it.
      if (h.size() <= keep || h.find_first_not_of('0', keep) == std::string::npos) continue;
      const std::string cut = h.substr(0, keep);
      // Every digit dropped raises the exponent by one, so 1234567895 cut to nine digits is
      // 123456789 with an exponent one higher.
      const int cutExponent = x + static_cast<int>(h.size() - keep);
      texts.push_back({cut, cutExponent, -1});
      texts.push_back({Increment(cut), cutExponent, 1});
    }
    for (const Text& t : texts) {
      for (bool negative : {false, true}) {
        const std::string text = (negative ? "-" : "") + t.digits + "e" + std::to_string(t.exponent);
        const String wide(text.begin(), text.end());
        uint32_t want = 0;
        if (!expectedBits(text, want)) {
          EXPECT_THROW(Store(single, wide), EDTCInvalidConversion) << text;
        } else {
          EXPECT_EQ(ToHex(Store(single, wide)), ToHex(LE32(want))) << text;
        }
        ++checked;
      }
    }
  }
  // Three texts in two signs for 300 samples make 1800, so the count passes 2000 only if the
  // shortened texts were tried as well.
  EXPECT_GT(checked, 2000);
}

TEST(FloatConverters, DecimalSeparatorOfTheSettings) {
  // The settings are global and would reach the tests that run later. All results are therefore
  // collected first, the refusal as a flag, and compared after the old settings are back.
  const TFormatSettings saved = FormatSettings;
  FormatSettings.DecimalSeparator = L',';
  TDoubleConverter d;
  String shown = Show(d, Hex("00 00 00 00 00 00 F8 BF"));
  TBytes stored = Store(d, L"2,25");
  bool dotRefused = false;
  try {
    Store(d, L"2.25");
  } catch (const EDTCInvalidConversion&) {
    dotRefused = true;
  }
  FormatSettings = saved;
  EXPECT_EQ(shown, L"-1,5");
  EXPECT_EQ(ToHex(stored), "00 00 00 00 00 00 02 40");
  // With a comma as separator the dot is no second choice but an invalid character.
  EXPECT_TRUE(dotRefused);
}

TEST(FloatConverters, RandomRoundTrips) {
  std::mt19937_64 rng(7);
  TSingleConverter s;
  TDoubleConverter d;
  for (int i = 0; i < 2000; ++i) {
    // Singles: 15 digits identify every binary32, so the bytes come back.
    uint32_t bits = static_cast<uint32_t>(rng());
    float f = std::bit_cast<float>(bits);
    // Infinities and NaN are skipped because their texts are refused as input and cannot make the
    // trip back.
    if (std::isfinite(f)) {
      TBytes b = Hex("00 00 00 00");
      for (int k = 0; k < 4; ++k) b[static_cast<size_t>(k)] = static_cast<uint8_t>(bits >> (8 * k));
      for (TByteOrder order : {boLittleEndian, boBigEndian}) {
        TBytes stored = b;
        if (order == boBigEndian) std::reverse(stored.begin(), stored.end());
        String text = Show(s, stored, order);
        EXPECT_EQ(Store(s, text, order), stored) << Narrow(text);
      }
    }
    // Doubles: the text is stable after one trip and the value within 15
    // digits of the original (also where the text lies above the largest
    // double).
    uint64_t dbits = i % 100 == 0 ? std::bit_cast<uint64_t>(std::numeric_limits<double>::max()) - rng() % 1000 : rng();
    // Every hundredth round takes a pattern at most 999 steps below the largest double, a region
    // that purely random bits would hardly reach.
    double v = std::bit_cast<double>(dbits);
    if (std::isfinite(v)) {
      TBytes b(8);
      for (int k = 0; k < 8; ++k) b[static_cast<size_t>(k)] = static_cast<uint8_t>(dbits >> (8 * k));
      String text = Show(d, b);
      TBytes back = Store(d, text);
      // The texts are compared and not the bytes, since 15 digits do not tell every pair of
      // neighbouring doubles apart; that would take 17.
      EXPECT_EQ(Show(d, back), text);
      double w = std::bit_cast<double>(back[0] | uint64_t(back[1]) << 8 | uint64_t(back[2]) << 16 |
                                       uint64_t(back[3]) << 24 | uint64_t(back[4]) << 32 | uint64_t(back[5]) << 40 |
                                       uint64_t(back[6]) << 48 | uint64_t(back[7]) << 56);
      // Near the denormals a double holds fewer than 15 digits and the relative bound stops making
      // sense, so tiny values are checked by their text alone. Elsewhere rounding to 15 digits
      // moves a value by at most 5e-15 of itself, which 1e-14 covers with room for the rounding
      // back to a double.
      if (std::fabs(v) > 1e-300) {
        EXPECT_LE(std::fabs(w - v), std::fabs(v) * 1e-14) << Narrow(text);
      }
    }
  }
}

}  // namespace
