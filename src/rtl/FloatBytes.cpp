/*
 * Converts doubles to and from two other binary layouts by moving sign, exponent and fraction bits
 * directly, without floating-point arithmetic. Each conversion assembles a 64-bit integer and
 * passes it through a pair of byte helpers, so the byte order does not depend on the host.
 * Widening directions are exact and cannot fail; narrowing ones round and report failure through
 * their result.
 */
#include "rtl/FloatBytes.h"

#include <bit>
#include <cmath>

namespace {

constexpr uint64_t kFrac52 = (uint64_t(1) << 52) - 1;
constexpr uint64_t kFrac39 = (uint64_t(1) << 39) - 1;

uint64_t ReadLE(const uint8_t* b, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | b[i];
  return v;
}

void WriteLE(uint64_t v, uint8_t* b, int n) {
  for (int i = 0; i < n; ++i, v >>= 8) b[i] = static_cast<uint8_t>(v);
}

}  // namespace

bool TryDoubleToReal48(double value, uint8_t bytes[6]) {
  if (!std::isfinite(value)) return false;
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const uint64_t sign = bits >> 63;
  const int exp = static_cast<int>(bits >> 52 & 0x7FF);
  // Cleared up front, so the early successful returns below leave a complete zero.
  for (int i = 0; i < 6; ++i) bytes[i] = 0;
  if (exp == 0) return true;  // zero, or a double far below the format's range
  int e = exp - 1023;
  uint64_t m = (bits & kFrac52) >> 13;
  // 13 bits are dropped and 0x1000 is half of their range, so a tie rounds up.
  if ((bits & 0x1FFF) >= 0x1000) ++m;
  // The carry ran out of the fraction: 1.11...1 became 10.0, stored as fraction 0 with the
  // exponent one higher.
  if (m > kFrac39) {
    m = 0;
    ++e;
  }
  const int stored = e + 129;
  if (stored < 1) return true;
  if (stored > 255) return false;
  bytes[0] = static_cast<uint8_t>(stored);
  // Bit 39 of the five bytes is the top bit of the last one: -1.0 gives 81 00 00 00 00 80 in
  // hexadecimal.
  WriteLE(m | sign << 39, bytes + 1, 5);
  return true;
}

double Real48ToDouble(const uint8_t bytes[6]) {
  if (bytes[0] == 0) return 0.0;
  const uint64_t m = ReadLE(bytes + 1, 5);
  const uint64_t sign = m >> 39 & 1;
  const uint64_t exp = static_cast<uint64_t>(bytes[0] - 129 + 1023);
  return std::bit_cast<double>(sign << 63 | exp << 52 | (m & kFrac39) << 13);
}

void DoubleToExtended(double value, uint8_t bytes[10]) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const uint64_t sign = bits >> 63;
  const int exp = static_cast<int>(bits >> 52 & 0x7FF);
  const uint64_t frac = bits & kFrac52;
  uint64_t significand;
  int e;
  if (exp == 0x7FF) {
    e = 0x7FFF;
    significand = uint64_t(1) << 63 | frac << 11;
  } else if (exp == 0) {
    if (frac == 0) {
      e = 0;
      significand = 0;
    } else {
      // A subnormal double is a normal extended.
      const int top = 63 - std::countl_zero(frac);
      // The smallest subnormal has top 0, so e is 15309 and its single bit moves up to the integer
      // bit.
      e = top - 1074 + 16383;
      significand = frac << (63 - top);
    }
  } else {
    e = exp - 1023 + 16383;
    significand = uint64_t(1) << 63 | frac << 11;
  }
  WriteLE(significand, bytes, 8);
  WriteLE(sign << 15 | static_cast<uint64_t>(e), bytes + 8, 2);
}

bool TryExtendedToDouble(const uint8_t bytes[10], double& value) {
  const uint64_t significand = ReadLE(bytes, 8);
  const uint64_t se = ReadLE(bytes + 8, 2);
  const uint64_t sign = se >> 15;
  const int e = static_cast<int>(se & 0x7FFF);
  const bool integerBit = significand >> 63 != 0;
  if (e == 0x7FFF) {
    if (!integerBit) return false;
    const uint64_t rest = significand << 1;
    if (rest == 0) {
      value = std::bit_cast<double>(sign << 63 | uint64_t(0x7FF) << 52);
    } else {
      uint64_t frac = rest >> 12;
      if (frac == 0) frac = uint64_t(1) << 51;  // keep it a NaN
      value = std::bit_cast<double>(sign << 63 | uint64_t(0x7FF) << 52 | frac);
    }
    return true;
  }
  if (significand == 0) {
    if (e != 0) return false;  // an unnormal zero
    value = std::bit_cast<double>(sign << 63);
    return true;
  }
  // Nonzero values with exponent 0 lie near 2^-16445, far below any double.
  if (e == 0 || !integerBit) return false;
  int unbiased = e - 16383;
  if (unbiased > 1023) return false;
  // Going from 64 to 53 significant bits drops 11; a subnormal result loses one more for each step
  // below exponent -1022.
  int shift = 11;
  if (unbiased < -1022) shift += -1022 - unbiased;
  // Below half the smallest subnormal, so it could only round to zero.
  if (shift > 64) return false;
  uint64_t m, rem, half;
  // Shifting a 64-bit value by 64 is undefined in C++, so this case is written out.
  if (shift == 64) {
    m = 0;
    rem = significand;
    half = uint64_t(1) << 63;
  } else {
    m = significand >> shift;
    rem = significand & ((uint64_t(1) << shift) - 1);
    half = uint64_t(1) << (shift - 1);
  }
  if (rem > half || (rem == half && (m & 1))) ++m;
  uint64_t bits;
  if (unbiased >= -1022) {
    // Rounding carried to 2^53: halve and raise the exponent, which can now overflow.
    if (m >> 53) {
      m >>= 1;
      ++unbiased;
      if (unbiased > 1023) return false;
    }
    bits = static_cast<uint64_t>(unbiased + 1023) << 52 | (m & kFrac52);
  } else {
    if (m == 0) return false;
    bits = m;  // a carry into bit 52 makes it the smallest normal
  }
  value = std::bit_cast<double>(sign << 63 | bits);
  return true;
}
