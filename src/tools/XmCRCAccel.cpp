// Carry-less multiplication path of reflected 32-bit CRCs. A 128-bit lane
// whose bits stand for the coefficients x^127..x^0 (first bit highest) is
// moved d bits further along the message by multiplying its two halves with
// x^(d+64) mod P and x^d mod P; the sum is congruent, so the CRC of the
// message does not change. Four lanes run side by side, then fold into one,
// whose 16 bytes the table finishes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define KOV_PCLMUL __attribute__((target("pclmul,sse4.1")))

namespace {

KOV_PCLMUL inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  const __m128i a = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i b = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(a, b), next);
}

}  // namespace

// CRC-32C with the processor's own instruction, eight bytes at a time; reg
// is the reflected register without the final XOR.
__attribute__((target("sse4.2"))) uint32_t CRC32CSSE42(uint32_t reg, const uint8_t* p, size_t n) {
  uint64_t r = reg;
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    r = _mm_crc32_u64(r, v);
  }
  uint32_t r32 = static_cast<uint32_t>(r);
  for (; n; --n, ++p) r32 = _mm_crc32_u8(r32, *p);
  return r32;
}

KOV_PCLMUL size_t CRC32FoldPCLMUL(uint32_t reg, const uint8_t* p, size_t n, uint64_t k512hi, uint64_t k512lo,
                                  uint64_t k128hi, uint64_t k128lo, uint8_t lane[16]) {
  if (n < 64) return 0;
  const __m128i k512 = _mm_set_epi64x(static_cast<long long>(k512lo), static_cast<long long>(k512hi));
  const __m128i k128 = _mm_set_epi64x(static_cast<long long>(k128lo), static_cast<long long>(k128hi));
  auto load = [](const uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
  size_t pos = 64;
  for (; n - pos >= 64; pos += 64) {
    x0 = Fold(x0, k512, load(p + pos));
    x1 = Fold(x1, k512, load(p + pos + 16));
    x2 = Fold(x2, k512, load(p + pos + 32));
    x3 = Fold(x3, k512, load(p + pos + 48));
  }
  __m128i x = Fold(x0, k128, x1);
  x = Fold(x, k128, x2);
  x = Fold(x, k128, x3);
  for (; n - pos >= 16; pos += 16) x = Fold(x, k128, load(p + pos));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lane), x);
  return pos;
}

#else

uint32_t CRC32CSSE42(uint32_t reg, const uint8_t*, size_t) { return reg; }

size_t CRC32FoldPCLMUL(uint32_t, const uint8_t*, size_t, uint64_t, uint64_t, uint64_t, uint64_t, uint8_t[16]) {
  return 0;
}

#endif
