/*
 * Converts doubles to six-byte Real48 and ten-byte extended values and back, both stored lowest
 * byte first. Fixed tables pin the exact bytes at range ends, at rounding ties and for special
 * values, while loops over seeded random numbers check that a value survives the way out and back.
 * Small helpers turn each result into hex text or a bit pattern, so a mismatch shows which bits
 * differ.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "InspectorTestUtil.h"
#include "rtl/FloatBytes.h"

namespace {

std::string Real48(double v, bool* ok = nullptr) {
  // The EE fill makes a byte that the conversion leaves unwritten show up in the hex text.
  uint8_t b[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  bool r = TryDoubleToReal48(v, b);
  if (ok) *ok = r;
  return r ? ToHex(TBytes(b, b + 6)) : "refused";
}

// There is no refusal to report here: extended has a wider exponent and a longer fraction than
// double, so each double fits exactly.
std::string Extended(double v) {
  uint8_t b[10];
  DoubleToExtended(v, b);
  return ToHex(TBytes(b, b + 10));
}

// The double of extended bytes, or NaN's bit pattern 1 for a refusal.
uint64_t FromExtended(const char* hex) {
  TBytes b = Hex(hex);
  double v;
  if (!TryExtendedToDouble(b.data(), v)) return 1;
  return std::bit_cast<uint64_t>(v);
}

// Comparing bits tells -0.0 from 0.0, which are equal when compared as doubles.
uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

TEST(Real48, FromDouble) {
  struct Case {
    double value;
    const char* expected;
  };
  // The first byte is the exponent plus 129, the top bit of the last byte is the sign, and the 39
  // bits between are the fraction. 3.0 is 1.5 * 2^1, so the exponent byte is 130 = 82 and the
  // fraction of one half sets 40 in the last byte.
  const Case cases[] = {
      {1.0, "81 00 00 00 00 00"},
      {-1.0, "81 00 00 00 00 80"},
      {0.5, "80 00 00 00 00 00"},
      {1.5, "81 00 00 00 00 40"},
      {3.0, "82 00 00 00 00 40"},
      {0.1, "7D CD CC CC CC 4C"},
      {0.0, "00 00 00 00 00 00"},
      {-0.0, "00 00 00 00 00 00"},
      {std::ldexp(1.0, -128), "01 00 00 00 00 00"},                      // smallest
      {std::ldexp(1.0, -129), "00 00 00 00 00 00"},                      // below the range: zero
      {std::numeric_limits<double>::denorm_min(), "00 00 00 00 00 00"},
      {std::ldexp(2.0 - std::ldexp(1.0, -39), 126), "FF FF FF FF FF 7F"},  // largest
      {1.0 + std::ldexp(1.0, -40), "81 01 00 00 00 00"},   // exactly half a step rounds up
      {3.0 + std::ldexp(1.0, -39), "82 01 00 00 00 40"},   // half a step on an even fraction: up too
      {1.0 + std::ldexp(1.0, -41), "81 00 00 00 00 00"},   // below half: down
      {2.0 - std::ldexp(1.0, -52), "82 00 00 00 00 00"},   // carry into the exponent
  };
  for (const Case& t : cases) EXPECT_EQ(Real48(t.value), t.expected) << t.value;
  // 2^126 already takes exponent byte FF, so 2^127 has no code left. Infinity and NaN have no
  // Real48 form either.
  const double refused[] = {std::ldexp(1.0, 127), 1e39, -1e300, std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                            std::ldexp(2.0 - std::ldexp(1.0, -40), 126)};  // rounds up beyond the largest
  for (double v : refused) EXPECT_EQ(Real48(v), "refused") << v;
}

TEST(Real48, ToDoubleAndRoundTrips) {
  EXPECT_EQ(Real48ToDouble(Hex("81 00 00 00 00 00").data()), 1.0);
  // (2^39 + fraction) * 2^(exponent - 129 - 39)
  EXPECT_EQ(Real48ToDouble(Hex("7D CD CC CC CC 4C").data()), std::ldexp(double(0x8000000000 + 0x4CCCCCCCCD), -4 - 39));
  // C0 joins the sign bit 80 and the fraction bit 40.
  EXPECT_EQ(Real48ToDouble(Hex("82 00 00 00 00 C0").data()), -3.0);
  EXPECT_EQ(Real48ToDouble(Hex("00 FF FF FF FF FF").data()), 0.0);  // exponent 0 is zero whatever follows
  EXPECT_EQ(Real48ToDouble(Hex("FF FF FF FF FF 7F").data()), std::ldexp(2.0 - std::ldexp(1.0, -39), 126));
  std::mt19937_64 rng(48);
  for (int i = 0; i < 1000; ++i) {
    uint8_t b[6];
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    // Any bytes with exponent 0 read as zero, and zero is written back as six zero bytes, so such
    // a pattern could not come back unchanged.
    if (b[0] == 0) continue;
    uint8_t back[6];
    // The 39 fraction bits fit into the 52 of a double, so nothing is rounded and the very same
    // bytes must return.
    ASSERT_TRUE(TryDoubleToReal48(Real48ToDouble(b), back));
    EXPECT_EQ(ToHex(TBytes(back, back + 6)), ToHex(TBytes(b, b + 6)));
  }
}

TEST(Extended, FromDouble) {
  struct Case {
    double value;
    const char* expected;
  };
  // Eight significand bytes come first, with the integer bit stored as the top bit 80, then sign
  // and exponent plus 16383. For -2.0 the exponent is 16384 = 4000, and the sign makes it C000.
  // The smallest subnormal double, 2^-1074, becomes a normal number here with exponent 15309 =
  // 3BCD.
  const Case cases[] = {
      {1.0, "00 00 00 00 00 00 00 80 FF 3F"},
      {-2.0, "00 00 00 00 00 00 00 80 00 C0"},
      {0.0, "00 00 00 00 00 00 00 00 00 00"},
      {-0.0, "00 00 00 00 00 00 00 00 00 80"},
      {std::numeric_limits<double>::infinity(), "00 00 00 00 00 00 00 80 FF 7F"},
      {-std::numeric_limits<double>::infinity(), "00 00 00 00 00 00 00 80 FF FF"},
      {std::bit_cast<double>(uint64_t(0x7FF8000000000000)), "00 00 00 00 00 00 00 C0 FF 7F"},
      {std::numeric_limits<double>::denorm_min(), "00 00 00 00 00 00 00 80 CD 3B"},
      {std::numeric_limits<double>::max(), "00 F8 FF FF FF FF FF FF FE 43"},
      {std::numeric_limits<double>::min(), "00 00 00 00 00 00 00 80 01 3C"},
  };
  for (const Case& t : cases) EXPECT_EQ(Extended(t.value), t.expected) << t.value;
}

TEST(Extended, ToDouble) {
  struct Case {
    const char* bytes;
    uint64_t expected;  // 1 for a refusal
  };
  // A double drops the lowest 11 bits of the significand, so one step is 0800 and a tie is 0400 in
  // the two lowest bytes. 0C00 is one and a half steps and goes to the even neighbour, two steps
  // above 1.0.
  const Case cases[] = {
      {"00 00 00 00 00 00 00 80 FF 3F", Bits(1.0)},
      {"35 C2 68 21 A2 DA 0F C9 00 40", 0x400921FB54442D18ULL},  // pi rounds to the double pi
      {"00 04 00 00 00 00 00 80 FF 3F", Bits(1.0)},              // a tie on an even fraction stays
      {"00 0C 00 00 00 00 00 80 FF 3F", Bits(1.0) + 2},          // a tie on an odd one goes up
      {"00 00 00 00 00 00 00 80 CD 3B", Bits(std::numeric_limits<double>::denorm_min())},
      {"00 00 00 00 00 00 00 00 00 80", Bits(-0.0)},
      {"00 00 00 00 00 00 00 80 FF FF", Bits(-std::numeric_limits<double>::infinity())},
      {"00 F8 FF FF FF FF FF FF FE 43", Bits(std::numeric_limits<double>::max())},
      {"00 FC FF FF FF FF FF FF FE 43", 1},                      // rounds beyond the largest double
      {"00 00 00 00 00 00 00 80 FF 43", 1},                      // 2^1024
      {"00 00 00 00 00 00 00 80 00 70", 1},                      // about 10^4000
      {"00 00 00 00 00 00 00 80 01 00", 1},                      // about 10^-4932
      {"00 00 00 00 00 00 00 80 CC 3B", 1},                      // 2^-1075: a tie that rounds to zero
      {"00 00 00 00 00 00 00 C0 CC 3B", Bits(std::numeric_limits<double>::denorm_min())},
      {"00 00 00 00 00 00 00 40 FF 3F", 1},                      // unnormal: no integer bit
      {"00 00 00 00 00 00 00 00 FF 7F", 1},                      // pseudo-infinity
      {"00 00 00 00 00 00 00 00 FF 3F", 1},                      // unnormal zero
      {"01 00 00 00 00 00 00 00 00 00", 1},                      // extended subnormal
  };
  for (const Case& t : cases) {
    EXPECT_EQ(FromExtended(t.bytes), t.expected) << t.bytes;
  }
  double nan;
  // The only payload bit lies below those a double keeps. Cutting it off without setting another
  // fraction bit would turn the NaN into infinity.
  ASSERT_TRUE(TryExtendedToDouble(Hex("01 00 00 00 00 00 00 80 FF 7F").data(), nan));  // signalling, low payload
  EXPECT_TRUE(std::isnan(nan));
}

TEST(Extended, EveryDoubleRoundTrips) {
  std::mt19937_64 rng(80);
  for (int i = 0; i < 5000; ++i) {
    uint64_t bits = rng();
    // The mask clears the exponent and keeps sign and fraction. Plain random bits would give a
    // zero exponent only about once in 2048 values.
    if (i % 5 == 0) bits &= 0x800FFFFFFFFFFFFFULL;  // subnormals too
    double v = std::bit_cast<double>(bits);
    uint8_t b[10];
    DoubleToExtended(v, b);
    double back;
    ASSERT_TRUE(TryExtendedToDouble(b, back));
    // For a NaN the payload is not compared, only that it is still a NaN.
    if (std::isnan(v)) {
      EXPECT_TRUE(std::isnan(back));
    } else {
      EXPECT_EQ(Bits(back), bits);
    }
  }
}

}  // namespace
