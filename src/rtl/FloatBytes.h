#pragma once
// Floating-point formats beside binary32 and binary64, as bytes in
// little-endian order.
#include <cstdint>

// The 6-byte real: byte 0 the binary exponent plus 129 (0 for zero), bytes
// 1 to 5 the 39 fraction bits below the implicit leading 1, sign in the top
// bit of byte 5. The fraction is rounded to nearest with a remainder of one
// half rounding up; values below the format's range become zero. False for
// NaN, infinities and values beyond the range.
bool TryDoubleToReal48(double value, uint8_t bytes[6]);
// Exact: every 6-byte real is a double.
double Real48ToDouble(const uint8_t bytes[6]);

// The x87 80-bit extended format: 64-bit significand with an explicit
// integer bit, 15-bit exponent biased by 16383, sign. Exact for every double.
void DoubleToExtended(double value, uint8_t bytes[10]);
// Rounded to the nearest double (ties to even). False for the encodings the
// x87 rejects (unnormals, pseudo-infinities and pseudo-NaNs) and for finite
// values beyond the double's range or so small that they would become zero.
bool TryExtendedToDouble(const uint8_t bytes[10], double& value);
