#pragma once
// The block steps of the digests that have more than one implementation, and
// the round constants they share. Each step processes whole blocks (64 bytes,
// SHA-512: 128 bytes); the caller picks the step the processor can run.
#include <cstddef>
#include <cstdint>

// Fractional parts of the cube roots of the first primes.
extern const uint32_t kSha256RoundConstants[64];
extern const uint64_t kSha512RoundConstants[80];

// On the SHA instructions (XmShaAccel.cpp).
void SHA1BlocksAccel(uint32_t state[5], const uint8_t* data, size_t blocks);
void SHA256BlocksAccel(uint32_t state[8], const uint8_t* data, size_t blocks);
// With the message schedule on AVX2, two blocks at a time (XmSha512Avx2.cpp).
void SHA512BlocksAvx2(uint64_t state[8], const uint8_t* data, size_t blocks);

// Keeps the compiler from moving later additions ahead of x: the rounds are
// bound by their chains of dependent operations, which are shortest in the
// order written.
#define KOV_KEEP_ORDER(x) __asm__("" : "+r"(x))

// Eight SHA-512 rounds for code that rotates the names of the working
// variables a..h instead of their values. WK(i) is the message word plus
// round constant of the i-th of the eight rounds, ROR a 64-bit rotation.
// The new e (d + T1) adds Sigma1(e), the slowest term, last; the new a
// (T1 + T2) likewise adds Sigma0(a) after Maj, written so that it is ready
// two operations after a.
#define KOV_SHA512_ROUND(ROR, a, b, c, d, e, f, g, h, wk)          \
  {                                                                \
    const uint64_t ch_ = g ^ (e & (f ^ g));                        \
    const uint64_t s1_ = ROR(e, 14) ^ ROR(e, 18) ^ ROR(e, 41);     \
    h += (wk);                                                     \
    d += h;                                                        \
    KOV_KEEP_ORDER(d);                                             \
    d += ch_;                                                      \
    KOV_KEEP_ORDER(d);                                             \
    d += s1_;                                                      \
    h += ch_;                                                      \
    KOV_KEEP_ORDER(h);                                             \
    h += s1_;                                                      \
    h += (a & (b | c)) | (b & c);                                  \
    KOV_KEEP_ORDER(h);                                             \
    h += ROR(a, 28) ^ ROR(a, 34) ^ ROR(a, 39);                     \
  }
#define KOV_SHA512_EIGHT(ROR, WK)                              \
  KOV_SHA512_ROUND(ROR, a, b, c, d, e, f, g, h, WK(0));        \
  KOV_SHA512_ROUND(ROR, h, a, b, c, d, e, f, g, WK(1));        \
  KOV_SHA512_ROUND(ROR, g, h, a, b, c, d, e, f, WK(2));        \
  KOV_SHA512_ROUND(ROR, f, g, h, a, b, c, d, e, WK(3));        \
  KOV_SHA512_ROUND(ROR, e, f, g, h, a, b, c, d, WK(4));        \
  KOV_SHA512_ROUND(ROR, d, e, f, g, h, a, b, c, WK(5));        \
  KOV_SHA512_ROUND(ROR, c, d, e, f, g, h, a, b, WK(6));        \
  KOV_SHA512_ROUND(ROR, b, c, d, e, f, g, h, a, WK(7))
