// SHA-512 block step with the message schedule on 256-bit vectors. Blocks go
// in pairs: one vector holds two words of each block, so each step of the
// schedule gives two words of both. The schedule of the pair runs beside the
// rounds of its first block (which set the pace); the second block's rounds
// then only read their prepared words. The caller checks for AVX2 and BMI2.
#include "tools/XmDigestBlocks.h"

#if defined(__x86_64__)
#include <immintrin.h>

#define KOV_AVX2 __attribute__((target("avx2,bmi2")))

namespace {

KOV_AVX2 inline uint64_t Ror(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

KOV_AVX2 inline __m256i Ror(__m256i x, int n) {
  return _mm256_or_si256(_mm256_srli_epi64(x, n), _mm256_slli_epi64(x, 64 - n));
}

// Two words of each block: the next two of the schedule from the last
// sixteen (x0 oldest, x7 newest).
KOV_AVX2 inline __m256i NextWords(__m256i x0, __m256i x1, __m256i x4, __m256i x5, __m256i x7) {
  // A rotation by a whole byte is one byte shuffle.
  const __m256i ror8 = _mm256_set_epi64x(0x080f0e0d0c0b0a09LL, 0x0007060504030201LL, 0x080f0e0d0c0b0a09LL,
                                         0x0007060504030201LL);
  const __m256i w15 = _mm256_alignr_epi8(x1, x0, 8), w7 = _mm256_alignr_epi8(x5, x4, 8);
  const __m256i s0 =
      _mm256_xor_si256(_mm256_xor_si256(Ror(w15, 1), _mm256_shuffle_epi8(w15, ror8)), _mm256_srli_epi64(w15, 7));
  const __m256i s1 = _mm256_xor_si256(_mm256_xor_si256(Ror(x7, 19), Ror(x7, 61)), _mm256_srli_epi64(x7, 6));
  return _mm256_add_epi64(_mm256_add_epi64(x0, s0), _mm256_add_epi64(w7, s1));
}

KOV_AVX2 inline __m256i RoundConstants(int t) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kSha512RoundConstants + t)));
}

// Words t, t + 1 of both blocks as the pair layout stores them.
KOV_AVX2 inline __m256i WordPair(const uint64_t* w, int t) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 2 * t));
}

// Words t, t + 1 of both blocks from the last sixteen, which are in w but for
// the newest two (`last`); stored in w as they are and in wk with their round
// constants.
KOV_AVX2 inline __m256i Step(uint64_t* w, uint64_t* wk, int t, __m256i last) {
  last = NextWords(WordPair(w, t - 16), WordPair(w, t - 14), WordPair(w, t - 8), WordPair(w, t - 6), last);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + 2 * t), last);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(wk + 2 * t), _mm256_add_epi64(last, RoundConstants(t)));
  return last;
}

}  // namespace

// Eight rounds reading the prepared words of block `lane` (0, 1) from round t.
#define SHA512_WK(i) wk[2 * (first + (i)) - ((i) & 1) + 2 * block]
#define SHA512_EIGHT(t, lane)           \
  {                                     \
    const int first = t, block = lane;  \
    KOV_SHA512_EIGHT(Ror, SHA512_WK);   \
  }

namespace {

KOV_AVX2 void SHA512Pair(uint64_t s[8], const uint8_t* first, const uint8_t* second, bool both) {
  // wk[4k .. 4k + 3]: words 2k and 2k + 1 of the first block, then of the
  // second, each plus its round constant.
  alignas(32) uint64_t wk[160];
  alignas(32) uint64_t w[160];  // the words alone, in the same order
  const __m256i byteSwap = _mm256_set_epi64x(0x08090a0b0c0d0e0fLL, 0x0001020304050607LL, 0x08090a0b0c0d0e0fLL,
                                             0x0001020304050607LL);
  __m256i last = _mm256_setzero_si256();
  for (int k = 0; k < 8; ++k) {
    last = _mm256_shuffle_epi8(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(second + 16 * k),
                                                   reinterpret_cast<const __m128i*>(first + 16 * k)),
                               byteSwap);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + 4 * k), last);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(wk + 4 * k), _mm256_add_epi64(last, RoundConstants(2 * k)));
  }
  uint64_t a = s[0], b = s[1], c = s[2], d = s[3], e = s[4], f = s[5], g = s[6], h = s[7];
  // Rounds t .. t + 7 of the first block beside the words t + 16 .. t + 23.
  for (int t = 0; t < 64; t += 8) {
    SHA512_EIGHT(t, 0);
    last = Step(w, wk, t + 16, last);
    last = Step(w, wk, t + 18, last);
    last = Step(w, wk, t + 20, last);
    last = Step(w, wk, t + 22, last);
  }
  SHA512_EIGHT(64, 0);
  SHA512_EIGHT(72, 0);
  s[0] += a; s[1] += b; s[2] += c; s[3] += d; s[4] += e; s[5] += f; s[6] += g; s[7] += h;
  if (!both) return;
  a = s[0], b = s[1], c = s[2], d = s[3], e = s[4], f = s[5], g = s[6], h = s[7];
  for (int t = 0; t < 80; t += 8) {
    SHA512_EIGHT(t, 1);
  }
  s[0] += a; s[1] += b; s[2] += c; s[3] += d; s[4] += e; s[5] += f; s[6] += g; s[7] += h;
}

}  // namespace

// Local to this file (another file's rounds use the same names).
#undef SHA512_WK
#undef SHA512_EIGHT

KOV_AVX2 void SHA512BlocksAvx2(uint64_t state[8], const uint8_t* data, size_t blocks) {
  for (; blocks >= 2; blocks -= 2, data += 256) SHA512Pair(state, data, data + 128, true);
  if (blocks) SHA512Pair(state, data, data, false);
}

#else

void SHA512BlocksAvx2(uint64_t*, const uint8_t*, size_t) {}

#endif
