// SHA-1 and SHA-256 block steps on the processor's SHA instructions. The
// caller checks that the processor has them. The rounds are written out and
// each group of four computes the message words of the groups ahead, so the
// schedule runs beside the round chain, which alone sets the pace.
#include "tools/XmDigestBlocks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define KOV_SHA __attribute__((target("sha,sse4.1,ssse3")))


// Four SHA-256 rounds on message words M (group G); the state is kept as
// ABEF in s0 and CDGH in s1.
#define SHA256_ROUNDS(G, M)                                                                        \
  msg = _mm_add_epi32(M, _mm_load_si128(reinterpret_cast<const __m128i*>(kSha256RoundConstants + 4 * (G)))); \
  s1 = _mm_sha256rnds2_epu32(s1, s0, msg);                                                         \
  s0 = _mm_sha256rnds2_epu32(s0, s1, _mm_shuffle_epi32(msg, 0x0E))
// Completes word group NEXT from its partial sum, the group before (PREV) and
// the current one (CUR).
#define SHA256_MSG2(NEXT, PREV, CUR)                       \
  NEXT = _mm_add_epi32(NEXT, _mm_alignr_epi8(CUR, PREV, 4)); \
  NEXT = _mm_sha256msg2_epu32(NEXT, CUR)
// Group G uses words CUR; completes the group after it and starts the one
// three ahead (in the register of the group before, PREV).
#define SHA256_GROUP(G, CUR, NEXT, PREV) \
  SHA256_ROUNDS(G, CUR);                 \
  SHA256_MSG2(NEXT, PREV, CUR);          \
  PREV = _mm_sha256msg1_epu32(PREV, CUR)

KOV_SHA void SHA256BlocksAccel(uint32_t state[8], const uint8_t* data, size_t blocks) {
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  __m128i t = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  __m128i s1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  __m128i s0 = _mm_alignr_epi8(t, s1, 8);
  s1 = _mm_blend_epi16(s1, t, 0xF0);
  for (; blocks; --blocks, data += 64) {
    const __m128i save0 = s0, save1 = s1;
    __m128i msg;
    __m128i w0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), byteSwap);
    __m128i w1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16)), byteSwap);
    __m128i w2 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 32)), byteSwap);
    __m128i w3 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 48)), byteSwap);
    SHA256_ROUNDS(0, w0);
    SHA256_ROUNDS(1, w1);
    w0 = _mm_sha256msg1_epu32(w0, w1);
    SHA256_ROUNDS(2, w2);
    w1 = _mm_sha256msg1_epu32(w1, w2);
    SHA256_GROUP(3, w3, w0, w2);
    SHA256_GROUP(4, w0, w1, w3);
    SHA256_GROUP(5, w1, w2, w0);
    SHA256_GROUP(6, w2, w3, w1);
    SHA256_GROUP(7, w3, w0, w2);
    SHA256_GROUP(8, w0, w1, w3);
    SHA256_GROUP(9, w1, w2, w0);
    SHA256_GROUP(10, w2, w3, w1);
    SHA256_GROUP(11, w3, w0, w2);
    SHA256_GROUP(12, w0, w1, w3);
    SHA256_ROUNDS(13, w1);
    SHA256_MSG2(w2, w0, w1);
    SHA256_ROUNDS(14, w2);
    SHA256_MSG2(w3, w1, w2);
    SHA256_ROUNDS(15, w3);
    s0 = _mm_add_epi32(s0, save0);
    s1 = _mm_add_epi32(s1, save1);
  }
  t = _mm_shuffle_epi32(s0, 0x1B);
  s1 = _mm_shuffle_epi32(s1, 0xB1);
  s0 = _mm_blend_epi16(t, s1, 0xF0);
  s1 = _mm_alignr_epi8(s1, t, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), s0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), s1);
}

// Four SHA-1 rounds of function F on words CUR: E_IN is the register whose
// E value the rounds take (from the group before), E_OUT receives this
// group's A..D for the next group's E.
#define SHA1_ROUNDS(F, CUR, E_IN, E_OUT)    \
  E_IN = _mm_sha1nexte_epu32(E_IN, CUR);    \
  E_OUT = abcd;                             \
  abcd = _mm_sha1rnds4_epu32(abcd, E_IN, F)
// Word groups: PREV2 gets the group after next, PREV the group three ahead,
// NEXT is completed.
#define SHA1_GROUP(F, CUR, NEXT, PREV, PREV2, E_IN, E_OUT) \
  SHA1_ROUNDS(F, CUR, E_IN, E_OUT);                        \
  NEXT = _mm_sha1msg2_epu32(NEXT, CUR);                    \
  PREV2 = _mm_xor_si128(PREV2, CUR);                       \
  PREV = _mm_sha1msg1_epu32(PREV, CUR)

KOV_SHA void SHA1BlocksAccel(uint32_t state[5], const uint8_t* data, size_t blocks) {
  const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
  for (; blocks; --blocks, data += 64) {
    const __m128i saveAbcd = abcd, saveE = e0;
    __m128i e1;
    __m128i w0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), byteSwap);
    __m128i w1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16)), byteSwap);
    __m128i w2 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 32)), byteSwap);
    __m128i w3 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 48)), byteSwap);
    // Rounds 0-3 take E itself.
    e0 = _mm_add_epi32(e0, w0);
    e1 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
    SHA1_ROUNDS(0, w1, e1, e0);
    w0 = _mm_sha1msg1_epu32(w0, w1);
    SHA1_ROUNDS(0, w2, e0, e1);
    w1 = _mm_sha1msg1_epu32(w1, w2);
    w0 = _mm_xor_si128(w0, w2);
    SHA1_GROUP(0, w3, w0, w2, w1, e1, e0);
    SHA1_GROUP(0, w0, w1, w3, w2, e0, e1);
    SHA1_GROUP(1, w1, w2, w0, w3, e1, e0);
    SHA1_GROUP(1, w2, w3, w1, w0, e0, e1);
    SHA1_GROUP(1, w3, w0, w2, w1, e1, e0);
    SHA1_GROUP(1, w0, w1, w3, w2, e0, e1);
    SHA1_GROUP(1, w1, w2, w0, w3, e1, e0);
    SHA1_GROUP(2, w2, w3, w1, w0, e0, e1);
    SHA1_GROUP(2, w3, w0, w2, w1, e1, e0);
    SHA1_GROUP(2, w0, w1, w3, w2, e0, e1);
    SHA1_GROUP(2, w1, w2, w0, w3, e1, e0);
    SHA1_GROUP(2, w2, w3, w1, w0, e0, e1);
    SHA1_GROUP(3, w3, w0, w2, w1, e1, e0);
    SHA1_GROUP(3, w0, w1, w3, w2, e0, e1);
    // Groups 17-19: the last words are completed, none started.
    SHA1_ROUNDS(3, w1, e1, e0);
    w2 = _mm_sha1msg2_epu32(w2, w1);
    w3 = _mm_xor_si128(w3, w1);
    SHA1_ROUNDS(3, w2, e0, e1);
    w3 = _mm_sha1msg2_epu32(w3, w2);
    SHA1_ROUNDS(3, w3, e1, e0);
    e0 = _mm_sha1nexte_epu32(e0, saveE);
    abcd = _mm_add_epi32(abcd, saveAbcd);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

#else

void SHA256BlocksAccel(uint32_t*, const uint8_t*, size_t) {}
void SHA1BlocksAccel(uint32_t*, const uint8_t*, size_t) {}

#endif
