// SHA-1, SHA-256, SHA-384, SHA-512, MD2, MD4 and MD5: context records with
// init, update and final steps, and the generators that wrap them. The
// SHA-1 and SHA-256 block steps use the processor's SHA instructions where
// it has them (XmShaAccel.cpp), SHA-384 and SHA-512 its 256-bit vectors for
// the message schedule (XmSha512Avx2.cpp).
#include <algorithm>
#include <cstring>

#include "tools/XmCheckNumbers.h"
#include "tools/XmCpuFeatures.h"
#include "tools/XmDigestBlocks.h"

namespace {

// The rotation count must lie between 1 and 31 here (63 for Ror64): a count of 0 would make the
// opposite shift as wide as the type, which C++ leaves undefined. The rounds below pass only
// constants inside that range.
inline uint32_t Rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t Ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
inline uint64_t Ror64(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }
// Building the word from single bytes makes the result independent of the host's byte order and of
// the alignment of p. The casts precede the shifts because a promoted byte is a signed int, and
// 0x80 or more shifted by 24 would reach its sign bit. Bytes 01 02 03 04 give 0x01020304.
inline uint32_t LoadBE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint64_t LoadBE64(const uint8_t* p) { return uint64_t(LoadBE32(p)) << 32 | LoadBE32(p + 4); }
// The mirror of LoadBE32, for MD4 and MD5: bytes 01 02 03 04 give 0x04030201.
inline uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
inline void StoreBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}
inline void StoreBE64(uint8_t* p, uint64_t v) {
  StoreBE32(p, uint32_t(v >> 32));
  StoreBE32(p + 4, uint32_t(v));
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}

}  // namespace

// Round constants: fractional parts of the cube roots of the first primes.
alignas(16) const uint32_t kSha256RoundConstants[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
    0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
    0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
    0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
    0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
    0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
    0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u,
};
// The extern declaration in XmDigestBlocks.h is what makes this const array visible to other block
// steps; without it a const at namespace scope would stay local. The upper halves of the first 64
// entries equal kSha256RoundConstants, a handy check on both tables.
alignas(32) const uint64_t kSha512RoundConstants[80] = {
    0x428a2f98d728ae22ull, 0x7137449123ef65cdull, 0xb5c0fbcfec4d3b2full, 0xe9b5dba58189dbbcull,
    0x3956c25bf348b538ull, 0x59f111f1b605d019ull, 0x923f82a4af194f9bull, 0xab1c5ed5da6d8118ull,
    0xd807aa98a3030242ull, 0x12835b0145706fbeull, 0x243185be4ee4b28cull, 0x550c7dc3d5ffb4e2ull,
    0x72be5d74f27b896full, 0x80deb1fe3b1696b1ull, 0x9bdc06a725c71235ull, 0xc19bf174cf692694ull,
    0xe49b69c19ef14ad2ull, 0xefbe4786384f25e3ull, 0x0fc19dc68b8cd5b5ull, 0x240ca1cc77ac9c65ull,
    0x2de92c6f592b0275ull, 0x4a7484aa6ea6e483ull, 0x5cb0a9dcbd41fbd4ull, 0x76f988da831153b5ull,
    0x983e5152ee66dfabull, 0xa831c66d2db43210ull, 0xb00327c898fb213full, 0xbf597fc7beef0ee4ull,
    0xc6e00bf33da88fc2ull, 0xd5a79147930aa725ull, 0x06ca6351e003826full, 0x142929670a0e6e70ull,
    0x27b70a8546d22ffcull, 0x2e1b21385c26c926ull, 0x4d2c6dfc5ac42aedull, 0x53380d139d95b3dfull,
    0x650a73548baf63deull, 0x766a0abb3c77b2a8ull, 0x81c2c92e47edaee6ull, 0x92722c851482353bull,
    0xa2bfe8a14cf10364ull, 0xa81a664bbc423001ull, 0xc24b8b70d0f89791ull, 0xc76c51a30654be30ull,
    0xd192e819d6ef5218ull, 0xd69906245565a910ull, 0xf40e35855771202aull, 0x106aa07032bbd1b8ull,
    0x19a4c116b8d2d0c8ull, 0x1e376c085141ab53ull, 0x2748774cdf8eeb99ull, 0x34b0bcb5e19b48a8ull,
    0x391c0cb3c5c95a63ull, 0x4ed8aa4ae3418acbull, 0x5b9cca4f7763e373ull, 0x682e6ff3d6b2b8a3ull,
    0x748f82ee5defb2fcull, 0x78a5636f43172f60ull, 0x84c87814a1f0ab72ull, 0x8cc702081a6439ecull,
    0x90befffa23631e28ull, 0xa4506cebde82bde9ull, 0xbef9a3f7b2c67915ull, 0xc67178f2e372532bull,
    0xca273eceea26619cull, 0xd186b8c721c0c207ull, 0xeada7dd6cde0eb1eull, 0xf57d4f7fee6ed178ull,
    0x06f067aa72176fbaull, 0x0a637dc5a2c898a6ull, 0x113f9804bef90daeull, 0x1b710b35131c471bull,
    0x28db77f523047d84ull, 0x32caab7b40c72493ull, 0x3c9ebe0a15c9bebcull, 0x431d67c49c100d4cull,
    0x4cc5d4becb3e42b6ull, 0x597f299cfc657e2aull, 0x5fcb6fab3ad6faecull, 0x6c44198c4a475817ull,
};

namespace {

// Initial values: fractional parts of the square roots of the first primes.
const uint32_t H256[8] = {
    0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au, 0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u,
};
// The upper half of each word equals the entry of H256 at the same index.
const uint64_t H512[8] = {
    0x6a09e667f3bcc908ull, 0xbb67ae8584caa73bull, 0x3c6ef372fe94f82bull, 0xa54ff53a5f1d36f1ull,
    0x510e527fade682d1ull, 0x9b05688c2b3e6c1full, 0x1f83d9abfb41bd6bull, 0x5be0cd19137e2179ull,
};
// These come from the ninth to sixteenth primes (23 to 53). The separate start is why a SHA-384
// digest is not simply a shortened SHA-512 digest, although both run the same rounds.
const uint64_t H384[8] = {
    0xcbbb9d5dc1059ed8ull, 0x629a292a367cd507ull, 0x9159015a3070dd17ull, 0x152fecd8f70e5939ull,
    0x67332667ffc00b31ull, 0x8eb44a8768581511ull, 0xdb0c2e0d64f98fa7ull, 0x47b5481dbefa4fa4ull,
};
// MD2: a permutation of 0..255 shuffled with the digits of pi.
const uint8_t MD2S[256] = {
    41, 46, 67, 201, 162, 216, 124, 1, 61, 54, 84, 161, 236, 240, 6, 19,
    98, 167, 5, 243, 192, 199, 115, 140, 152, 147, 43, 217, 188, 76, 130, 202,
    30, 155, 87, 60, 253, 212, 224, 22, 103, 66, 111, 24, 138, 23, 229, 18,
    190, 78, 196, 214, 218, 158, 222, 73, 160, 251, 245, 142, 187, 47, 238, 122,
    169, 104, 121, 145, 21, 178, 7, 63, 148, 194, 16, 137, 11, 34, 95, 33,
    128, 127, 93, 154, 90, 144, 50, 39, 53, 62, 204, 231, 191, 247, 151, 3,
    255, 25, 48, 179, 72, 165, 181, 209, 215, 94, 146, 42, 172, 86, 170, 198,
    79, 184, 56, 210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116, 4, 241,
    69, 157, 112, 89, 100, 113, 135, 32, 134, 91, 207, 101, 230, 45, 168, 2,
    27, 96, 37, 173, 174, 176, 185, 246, 28, 70, 97, 105, 52, 64, 126, 15,
    85, 71, 163, 35, 221, 81, 175, 58, 195, 92, 249, 206, 186, 197, 234, 38,
    44, 83, 13, 110, 133, 40, 132, 9, 211, 223, 205, 244, 65, 129, 77, 82,
    106, 220, 55, 200, 108, 193, 171, 250, 36, 225, 123, 8, 12, 189, 177, 74,
    120, 136, 149, 139, 227, 99, 232, 109, 233, 203, 213, 254, 59, 0, 29, 57,
    242, 239, 183, 14, 102, 88, 208, 228, 166, 119, 114, 248, 235, 117, 75, 10,
    49, 68, 80, 180, 143, 237, 31, 26, 219, 153, 141, 51, 159, 17, 131, 20,
};

// Advances s over whole blocks; s is both input and output, so successive calls continue one
// message.
void SHA1Blocks(uint32_t s[5], const uint8_t* p, size_t blocks) {
  // The choice is made once for the whole run of blocks. Both branches must leave the same state,
  // because callers know nothing of which one ran.
  if (UsableCpuFeatures().SHA) return SHA1BlocksAccel(s, p, blocks);
  for (; blocks; --blocks, p += 64) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = LoadBE32(p + 4 * i);
    // Each further word mixes four earlier ones, so w[16] = Rol(w[13] ^ w[8] ^ w[2] ^ w[0], 1).
    // The loop must ascend, since from w[19] on it reads words it has just made.
    for (int i = 16; i < 80; ++i) w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = s[0], b = s[1], c = s[2], d = s[3], e = s[4];
    for (int i = 0; i < 80; ++i) {
      uint32_t f, k;
      // Function and constant change every 20 rounds: bitwise choice, parity, majority, then
      // parity again with another constant.
      if (i < 20) { f = (b & c) | (~b & d); k = 0x5A827999; }
      else if (i < 40) { f = b ^ c ^ d; k = 0x6ED9EBA1; }
      else if (i < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8F1BBCDC; }
      else { f = b ^ c ^ d; k = 0xCA62C1D6; }
      const uint32_t t = Rol(a, 5) + f + e + k + w[i];
      // The assignments run from e up to a so that each variable takes its neighbour's old value;
      // the reverse order would copy one value through them all.
      e = d; d = c; c = Rol(b, 30); b = a; a = t;
    }
    // Adding the rounds' result to the old state, instead of replacing it, chains the blocks and
    // keeps the step from being run backwards.
    s[0] += a; s[1] += b; s[2] += c; s[3] += d; s[4] += e;
  }
}

void SHA256Blocks(uint32_t s[8], const uint8_t* p, size_t blocks) {
  if (UsableCpuFeatures().SHA) return SHA256BlocksAccel(s, p, blocks);
  for (; blocks; --blocks, p += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = LoadBE32(p + 4 * i);
    for (int i = 16; i < 64; ++i) {
      // The last term of s0 and s1 is a plain shift, not a rotation. With both, w[16] = w[0] +
      // s0(w[1]) + w[9] + s1(w[14]), all modulo 2^32.
      const uint32_t s0 = Ror(w[i - 15], 7) ^ Ror(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Ror(w[i - 2], 17) ^ Ror(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = s[0], b = s[1], c = s[2], d = s[3], e = s[4], f = s[5], g = s[6], h = s[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 =
          h + (Ror(e, 6) ^ Ror(e, 11) ^ Ror(e, 25)) + ((e & f) ^ (~e & g)) + kSha256RoundConstants[i] + w[i];
      const uint32_t t2 = (Ror(a, 2) ^ Ror(a, 13) ^ Ror(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // Both sums are finished before any variable moves, and e takes d + t1 before d is
      // overwritten by c.
      h = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
    }
    s[0] += a; s[1] += b; s[2] += c; s[3] += d; s[4] += e; s[5] += f; s[6] += g; s[7] += h;
  }
}

// The next message word in place of w[j], from the last sixteen.
#define SHA512_SCHEDULE(j)                                                                 \
  w[j] += (Ror64(w[(j + 14) & 15], 19) ^ Ror64(w[(j + 14) & 15], 61) ^ (w[(j + 14) & 15] >> 6)) + \
          w[(j + 9) & 15] + (Ror64(w[(j + 1) & 15], 1) ^ Ror64(w[(j + 1) & 15], 8) ^ (w[(j + 1) & 15] >> 7))

// Takes t and j from the loops around its use. With i from 0 to 7, t + j + i covers the constants
// 0..79 while j + i stays within the sixteen words of w.
#define SHA512_WK(i) (kSha512RoundConstants[t + j + (i)] + w[j + (i)])

// Keeps a ring of sixteen message words instead of all 80, renewing it before each later group of
// sixteen rounds. The working variables stay in place; the round macro rotates their names.
void SHA512BlocksPortable(uint64_t s[8], const uint8_t* p, size_t blocks) {
  for (; blocks; --blocks, p += 128) {
    uint64_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = LoadBE64(p + 8 * i);
    uint64_t a = s[0], b = s[1], c = s[2], d = s[3], e = s[4], f = s[5], g = s[6], h = s[7];
      for (int t = 0; t < 80; t += 16) {
      // The first sixteen rounds use the message words as loaded. Afterwards slot j goes from word
      // t + j - 16 to word t + j, so the slots must be renewed in ascending order: at t = 16, slot
      // 2 needs word 16, which slot 0 has just received.
      if (t) {
        // The words of these sixteen rounds replace the last sixteen.
        SHA512_SCHEDULE(0); SHA512_SCHEDULE(1); SHA512_SCHEDULE(2); SHA512_SCHEDULE(3);
        SHA512_SCHEDULE(4); SHA512_SCHEDULE(5); SHA512_SCHEDULE(6); SHA512_SCHEDULE(7);
        SHA512_SCHEDULE(8); SHA512_SCHEDULE(9); SHA512_SCHEDULE(10); SHA512_SCHEDULE(11);
        SHA512_SCHEDULE(12); SHA512_SCHEDULE(13); SHA512_SCHEDULE(14); SHA512_SCHEDULE(15);
      }
      // After eight rounds the rotated names are back where they began, so the same expansion
      // serves both halves without moving values.
      for (int j = 0; j < 16; j += 8) {
        KOV_SHA512_EIGHT(Ror64, SHA512_WK);
      }
    }
    s[0] += a; s[1] += b; s[2] += c; s[3] += d; s[4] += e; s[5] += f; s[6] += g; s[7] += h;
  }
}

// Local to this file (another file's rounds use the same names).
#undef SHA512_WK
#undef SHA512_SCHEDULE

void SHA512Blocks(uint64_t s[8], const uint8_t* p, size_t blocks) {
  if (UsableCpuFeatures().AVX2) return SHA512BlocksAvx2(s, p, blocks);
  SHA512BlocksPortable(s, p, blocks);
}

// Buffers partial blocks of a hash of Block-byte blocks (64: SHA-1 and
// SHA-256, 128: SHA-384 and SHA-512) and hands whole blocks on.
template <size_t Block, typename Context, typename Blocks>
void UpdateBlocks(Context& c, const uint8_t* data, size_t n, Blocks blocks) {
  // Ties the template argument to the context's real buffer size; a mismatch would break the
  // offsets below.
  static_assert(sizeof c.Buffer == Block);
  // Only message bytes are counted here. FinalBlocks writes its padding straight into Buffer, so
  // the total it stores is not disturbed.
  c.BitLength += uint64_t(n) * 8;
  // A partial block must be completed first to keep the bytes in order. With Block = 64, 60 bytes
  // buffered and n = 100, 4 bytes complete the block, 64 are hashed directly and 32 are left in
  // the buffer.
  if (c.Buffered) {
    const size_t take = std::min<size_t>(Block - c.Buffered, n);
    std::memcpy(c.Buffer + c.Buffered, data, take);
    c.Buffered += static_cast<uint32_t>(take);
    data += take;
    n -= take;
    // Still short of a block, so the data waits. Between calls Buffered is therefore always less
    // than Block, which FinalBlocks relies on.
    if (c.Buffered < Block) return;
    blocks(c.State, c.Buffer, 1);
    c.Buffered = 0;
  }
  // Whole blocks are hashed from the caller's memory in one call, without passing through Buffer.
  if (n >= Block) {
    blocks(c.State, data, n / Block);
    data += n / Block * Block;
    n %= Block;
  }
  // The buffer is empty on every path to this point, so the remainder goes to its start.
  std::memcpy(c.Buffer, data, n);
  c.Buffered = static_cast<uint32_t>(n);
}

// The padding: 0x80, zeros, and the length in bits at the end of the last
// block in Block / 8 bytes (of a 16-byte length the upper half is zero).
template <size_t Block, typename Context, typename Blocks>
void FinalBlocks(Context& c, Blocks blocks) {
  constexpr size_t lengthBytes = Block / 8;
  // There is room for this byte because UpdateBlocks never leaves a full buffer behind.
  c.Buffer[c.Buffered++] = 0x80;
  // If the length no longer fits behind the marker, this block is closed with zeros and the length
  // goes into another. For SHA-256, 55 buffered bytes become 56 and still fit; 56 become 57 and
  // need the extra block. For SHA-512 the limit is 112.
  if (c.Buffered > Block - lengthBytes) {
    std::memset(c.Buffer + c.Buffered, 0, Block - c.Buffered);
    blocks(c.State, c.Buffer, 1);
    c.Buffered = 0;
  }
  // Zeros everything up to the last 8 bytes. With 128-byte blocks this includes the upper half of
  // the 16-byte length.
  std::memset(c.Buffer + c.Buffered, 0, Block - 8 - c.Buffered);
  StoreBE64(c.Buffer + Block - 8, c.BitLength);
  blocks(c.State, c.Buffer, 1);
}

// MD4 and MD5 block steps.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }

// MD5 steps, ordered so that the newest word (b) enters last: the sums of
// the older words and the constants (the integer parts of 2^32 |sin(i + 1)|)
// are ready before it.
#define MD5_F(a, b, c, d, x, t, r) a += (x) + (t); a += d ^ (b & (c ^ d)); a = Rol(a, r) + b
// The terms c & ~d and b & d can have no bit in common, so adding them separately equals adding
// their OR, and the part without b can go in early.
#define MD5_G(a, b, c, d, x, t, r) a += (x) + (t) + (c & ~d); a += b & d; a = Rol(a, r) + b
// Like the other step macros this expands to several statements, so it cannot be the body of an if
// or loop without braces.
#define MD5_H(a, b, c, d, x, t, r) a += (x) + (t); a += b ^ (c ^ d); a = Rol(a, r) + b
#define MD5_I(a, b, c, d, x, t, r) a += (x) + (t); a += c ^ (b | ~d); a = Rol(a, r) + b

// The 64 steps are written out, with the arguments rotating through a, d, c, b so that names move
// instead of values. Each group of sixteen has its own function, word order and four repeating
// rotation counts.
void MD5Blocks(uint32_t s[4], const uint8_t* p, size_t blocks) {
  for (; blocks; --blocks, p += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE32(p + 4 * i);
    uint32_t a = s[0], b = s[1], c = s[2], d = s[3];
    MD5_F(a, b, c, d, x[0], 0xd76aa478u, 7);   MD5_F(d, a, b, c, x[1], 0xe8c7b756u, 12);
    MD5_F(c, d, a, b, x[2], 0x242070dbu, 17);  MD5_F(b, c, d, a, x[3], 0xc1bdceeeu, 22);
    MD5_F(a, b, c, d, x[4], 0xf57c0fafu, 7);   MD5_F(d, a, b, c, x[5], 0x4787c62au, 12);
    MD5_F(c, d, a, b, x[6], 0xa8304613u, 17);  MD5_F(b, c, d, a, x[7], 0xfd469501u, 22);
    MD5_F(a, b, c, d, x[8], 0x698098d8u, 7);   MD5_F(d, a, b, c, x[9], 0x8b44f7afu, 12);
    MD5_F(c, d, a, b, x[10], 0xffff5bb1u, 17); MD5_F(b, c, d, a, x[11], 0x895cd7beu, 22);
    MD5_F(a, b, c, d, x[12], 0x6b901122u, 7);  MD5_F(d, a, b, c, x[13], 0xfd987193u, 12);
    MD5_F(c, d, a, b, x[14], 0xa679438eu, 17); MD5_F(b, c, d, a, x[15], 0x49b40821u, 22);
    // From here the word index advances by 5 modulo 16, starting at 1: 1, 6, 11, 0 and so on, so
    // each word is used once per group.
    MD5_G(a, b, c, d, x[1], 0xf61e2562u, 5);   MD5_G(d, a, b, c, x[6], 0xc040b340u, 9);
    MD5_G(c, d, a, b, x[11], 0x265e5a51u, 14); MD5_G(b, c, d, a, x[0], 0xe9b6c7aau, 20);
    MD5_G(a, b, c, d, x[5], 0xd62f105du, 5);   MD5_G(d, a, b, c, x[10], 0x02441453u, 9);
    MD5_G(c, d, a, b, x[15], 0xd8a1e681u, 14); MD5_G(b, c, d, a, x[4], 0xe7d3fbc8u, 20);
    MD5_G(a, b, c, d, x[9], 0x21e1cde6u, 5);   MD5_G(d, a, b, c, x[14], 0xc33707d6u, 9);
    MD5_G(c, d, a, b, x[3], 0xf4d50d87u, 14);  MD5_G(b, c, d, a, x[8], 0x455a14edu, 20);
    MD5_G(a, b, c, d, x[13], 0xa9e3e905u, 5);  MD5_G(d, a, b, c, x[2], 0xfcefa3f8u, 9);
    MD5_G(c, d, a, b, x[7], 0x676f02d9u, 14);  MD5_G(b, c, d, a, x[12], 0x8d2a4c8au, 20);
    // The word index now advances by 3 modulo 16 from 5: 5, 8, 11, 14, 1.
    MD5_H(a, b, c, d, x[5], 0xfffa3942u, 4);   MD5_H(d, a, b, c, x[8], 0x8771f681u, 11);
    MD5_H(c, d, a, b, x[11], 0x6d9d6122u, 16); MD5_H(b, c, d, a, x[14], 0xfde5380cu, 23);
    MD5_H(a, b, c, d, x[1], 0xa4beea44u, 4);   MD5_H(d, a, b, c, x[4], 0x4bdecfa9u, 11);
    MD5_H(c, d, a, b, x[7], 0xf6bb4b60u, 16);  MD5_H(b, c, d, a, x[10], 0xbebfbc70u, 23);
    MD5_H(a, b, c, d, x[13], 0x289b7ec6u, 4);  MD5_H(d, a, b, c, x[0], 0xeaa127fau, 11);
    MD5_H(c, d, a, b, x[3], 0xd4ef3085u, 16);  MD5_H(b, c, d, a, x[6], 0x04881d05u, 23);
    MD5_H(a, b, c, d, x[9], 0xd9d4d039u, 4);   MD5_H(d, a, b, c, x[12], 0xe6db99e5u, 11);
    MD5_H(c, d, a, b, x[15], 0x1fa27cf8u, 16); MD5_H(b, c, d, a, x[2], 0xc4ac5665u, 23);
    // The word index now advances by 7 modulo 16 from 0: 0, 7, 14, 5, 12.
    MD5_I(a, b, c, d, x[0], 0xf4292244u, 6);   MD5_I(d, a, b, c, x[7], 0x432aff97u, 10);
    MD5_I(c, d, a, b, x[14], 0xab9423a7u, 15); MD5_I(b, c, d, a, x[5], 0xfc93a039u, 21);
    MD5_I(a, b, c, d, x[12], 0x655b59c3u, 6);  MD5_I(d, a, b, c, x[3], 0x8f0ccc92u, 10);
    MD5_I(c, d, a, b, x[10], 0xffeff47du, 15); MD5_I(b, c, d, a, x[1], 0x85845dd1u, 21);
    MD5_I(a, b, c, d, x[8], 0x6fa87e4fu, 6);   MD5_I(d, a, b, c, x[15], 0xfe2ce6e0u, 10);
    MD5_I(c, d, a, b, x[6], 0xa3014314u, 15);  MD5_I(b, c, d, a, x[13], 0x4e0811a1u, 21);
    MD5_I(a, b, c, d, x[4], 0xf7537e82u, 6);   MD5_I(d, a, b, c, x[11], 0xbd3af235u, 10);
    MD5_I(c, d, a, b, x[2], 0x2ad7d2bbu, 15);  MD5_I(b, c, d, a, x[9], 0xeb86d391u, 21);
    s[0] += a; s[1] += b; s[2] += c; s[3] += d;
  }
}

void MD4Blocks(uint32_t s[4], const uint8_t* p, size_t blocks) {
  // One row of rotation counts for each group of sixteen steps, one column for each step modulo 4.
  // Order2 and Order3 give the message word used by each step of the second and third groups.
  static const int R[3][4] = {{3, 7, 11, 19}, {3, 5, 9, 13}, {3, 9, 11, 15}};
  static const int Order2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
  static const int Order3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  for (; blocks; --blocks, p += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE32(p + 4 * i);
    uint32_t v[4] = {s[0], s[1], s[2], s[3]};
    // v holds a, b, c, d at indices 0 to 3. At i = 1 the indices become ia = 3, ib = 0, ic = 1, id
    // = 2: d is replaced, computed from a, b and c.
    for (int i = 0; i < 48; ++i) {
      // The word being replaced rotates a, d, c, b.
      const int ia = (4 - i % 4) % 4, ib = (ia + 1) % 4, ic = (ia + 2) % 4, id = (ia + 3) % 4;
      uint32_t f, k;
      int xi;
      // The first group takes the words in order and adds no constant; the next two use majority
      // and parity with their own order tables.
      if (i < 16) { f = F(v[ib], v[ic], v[id]); k = 0; xi = i; }
      else if (i < 32) {
        f = (v[ib] & v[ic]) | (v[ib] & v[id]) | (v[ic] & v[id]); k = 0x5A827999; xi = Order2[i - 16];
      } else { f = v[ib] ^ v[ic] ^ v[id]; k = 0x6ED9EBA1; xi = Order3[i - 32]; }
      v[ia] = Rol(v[ia] + f + x[xi] + k, R[i / 16][i % 4]);
    }
    s[0] += v[0]; s[1] += v[1]; s[2] += v[2]; s[3] += v[3];
  }
}

// Shared by MD4 and MD5. The fill level of Buffer is not stored but derived from the bit count,
// whose low half is BitLength[0]: after 70 bytes the count is 560, and (560 >> 3) & 63 = 6 bytes
// are waiting.
template <typename Blocks>
void UpdateMD(TMD5Context& c, const uint8_t* data, size_t n, Blocks blocks) {
  const uint64_t bits = (uint64_t(c.BitLength[1]) << 32 | c.BitLength[0]);
  size_t buffered = static_cast<size_t>((bits >> 3) & 63);
  const uint64_t total = bits + uint64_t(n) * 8;
  // Stored before any block is processed, so the early return below also leaves the count right.
  // Adding in 64 bits carries from the low half into the high one.
  c.BitLength[0] = static_cast<uint32_t>(total);
  c.BitLength[1] = static_cast<uint32_t>(total >> 32);
  if (buffered) {
    const size_t take = std::min<size_t>(64 - buffered, n);
    std::memcpy(c.Buffer + buffered, data, take);
    buffered += take;
    data += take;
    n -= take;
    if (buffered < 64) return;
    blocks(c.State, c.Buffer, 1);
  }
  if (n >= 64) {
    blocks(c.State, data, n / 64);
    data += n / 64 * 64;
    n %= 64;
  }
  std::memcpy(c.Buffer, data, n);
}

template <typename Blocks>
void FinalMD(TMD5Context& c, Blocks blocks, uint8_t digest[16]) {
  uint8_t length[8];
  // The length must be saved before padding, because UpdateMD counts the padding bytes as well.
  StoreLE32(length, c.BitLength[0]);
  StoreLE32(length + 4, c.BitLength[1]);
  const size_t buffered = (c.BitLength[0] >> 3) & 63;
  static const uint8_t pad[64] = {0x80};
  // Pads up to 56 bytes modulo 64, always with at least the 0x80 byte. With 55 bytes buffered 1 is
  // added; with 56 there is no room for the length, so all 64 bytes of pad are used.
  UpdateMD(c, pad, buffered < 56 ? 56 - buffered : 120 - buffered, blocks);
  // These 8 bytes complete the block, so UpdateMD processes it at once and State is final
  // afterwards.
  UpdateMD(c, length, 8, blocks);
  for (int i = 0; i < 4; ++i) StoreLE32(digest + 4 * i, c.State[i]);
}

// The 48 bytes of State are three parts: the running digest, the block, and the XOR of the two.
// Only the first 16 bytes carry over to the next block.
void MD2Block(TMD2Context& c, const uint8_t* block) {
  for (int i = 0; i < 16; ++i) {
    c.State[16 + i] = block[i];
    c.State[32 + i] = static_cast<uint8_t>(c.State[16 + i] ^ c.State[i]);
  }
  // t runs on through all bytes and rounds, so each byte depends on those before it. The reduction
  // to 8 bits after each round keeps it a valid index into MD2S.
  uint32_t t = 0;
  for (int round = 0; round < 18; ++round) {
    for (int k = 0; k < 48; ++k) t = c.State[k] ^= MD2S[t];
    t = (t + static_cast<uint32_t>(round)) & 0xFF;
  }
  // The checksum is chained too, continuing from the last byte of the previous block. It reads
  // block after State has been overwritten, so block must not point into State.
  uint8_t l = c.LastChecksumByte;
  for (int i = 0; i < 16; ++i) l = c.Checksum[i] ^= MD2S[block[i] ^ l];
  c.LastChecksumByte = l;
}

}  // namespace

void SHA1Init(TSHA1Context& c) {
  std::memset(&c, 0, sizeof c);
  const uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::memcpy(c.State, h, sizeof h);
}
void SHA1Update(TSHA1Context& c, const uint8_t* data, size_t n) { UpdateBlocks<64>(c, data, n, SHA1Blocks); }
// The padding alters the context, so it needs SHA1Init before it can take another message. The
// same holds for the other final steps and their init functions.
void SHA1Final(TSHA1Context& c, uint8_t digest[20]) {
  FinalBlocks<64>(c, SHA1Blocks);
  for (int i = 0; i < 5; ++i) StoreBE32(digest + 4 * i, c.State[i]);
}

void SHA256Init(TSHA256Context& c) {
  std::memset(&c, 0, sizeof c);
  std::memcpy(c.State, H256, sizeof H256);
}
void SHA256Update(TSHA256Context& c, const uint8_t* data, size_t n) {
  UpdateBlocks<64>(c, data, n, SHA256Blocks);
}
void SHA256Final(TSHA256Context& c, uint8_t digest[32]) {
  FinalBlocks<64>(c, SHA256Blocks);
  for (int i = 0; i < 8; ++i) StoreBE32(digest + 4 * i, c.State[i]);
}

void SHA384Init(TSHA512Context& c) {
  std::memset(&c, 0, sizeof c);
  std::memcpy(c.State, H384, sizeof H384);
}
void SHA512Init(TSHA512Context& c) {
  std::memset(&c, 0, sizeof c);
  std::memcpy(c.State, H512, sizeof H512);
}
void SHA512Update(TSHA512Context& c, const uint8_t* data, size_t n) {
  UpdateBlocks<128>(c, data, n, SHA512Blocks);
}
// Serves both lengths: 8 words give the 64 bytes of SHA-512, 6 the 48 bytes of SHA-384. digest
// must hold 8 * words bytes.
void SHA512Final(TSHA512Context& c, uint8_t* digest, int words) {
  FinalBlocks<128>(c, SHA512Blocks);
  for (int i = 0; i < words; ++i) StoreBE64(digest + 8 * i, c.State[i]);
}

// MD2 starts from an all-zero state, so clearing the context is the whole setup.
void MD2Init(TMD2Context& c) { std::memset(&c, 0, sizeof c); }
void MD2Update(TMD2Context& c, const uint8_t* data, size_t n) {
  while (n) {
    const size_t take = std::min<size_t>(16 - c.Buffered, n);
    std::memcpy(c.State + 16 + c.Buffered, data, take);  // staged in the block area
    c.Buffered += static_cast<uint32_t>(take);
    data += take;
    n -= take;
    if (c.Buffered == 16) {
      uint8_t block[16];
      // MD2Block overwrites this part of State before it reads the block for the checksum, hence
      // the copy.
      std::memcpy(block, c.State + 16, 16);
      MD2Block(c, block);
      c.Buffered = 0;
    }
  }
}
void MD2Final(TMD2Context& c, uint8_t digest[16]) {
  // Each padding byte holds the number of padding bytes, from 1 to 16. With 5 bytes buffered, 11
  // bytes of value 11 follow; with none, a whole block of 16 is added.
  const uint8_t padByte = static_cast<uint8_t>(16 - c.Buffered);
  uint8_t pad[16];
  std::memset(pad, padByte, sizeof pad);
  MD2Update(c, pad, padByte);
  uint8_t checksum[16];
  // The checksum is hashed as one last block, after the padding has gone into it. The copy keeps
  // that input fixed while MD2Block updates c.Checksum.
  std::memcpy(checksum, c.Checksum, 16);
  MD2Block(c, checksum);
  std::memcpy(digest, c.State, 16);
}

// MD4 and MD5 share this context type and these starting values, so MD5Init simply calls here;
// only the block step tells them apart.
void MD4Init(TMD5Context& c) {
  std::memset(&c, 0, sizeof c);
  const uint32_t h[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
  std::memcpy(c.State, h, sizeof h);
}
void MD4Update(TMD5Context& c, const uint8_t* data, size_t n) { UpdateMD(c, data, n, MD4Blocks); }
void MD4Final(TMD5Context& c, uint8_t digest[16]) { FinalMD(c, MD4Blocks, digest); }
void MD5Init(TMD5Context& c) { MD4Init(c); }
void MD5Update(TMD5Context& c, const uint8_t* data, size_t n) { UpdateMD(c, data, n, MD5Blocks); }
void MD5Final(TMD5Context& c, uint8_t digest[16]) { FinalMD(c, MD5Blocks, digest); }

// --- Generators -------------------------------------------------------------
void TDigestGenerator::SetDigest(const uint8_t* digest, int length) {
  // The digest is kept as lower-case hex text, high digit first: the byte 0x3A becomes "3a".
  static const wchar_t digits[] = L"0123456789abcdef";
  digestText_.clear();
  for (int i = 0; i < length; ++i) {
    digestText_ += digits[digest[i] >> 4];
    digestText_ += digits[digest[i] & 15];
  }
}

// Converts the stored text back to bytes, two digits each. No digest yet gives an empty result,
// and so does an odd number of digits; a character that is no hex digit counts as 0.
TBytes TDigestGenerator::GetResultBytes() {
  TBytes r;
  if (digestText_.size() % 2) return r;
  auto nibble = [](wchar_t ch) -> uint8_t {
    if (ch >= L'0' && ch <= L'9') return static_cast<uint8_t>(ch - L'0');
    if (ch >= L'a' && ch <= L'f') return static_cast<uint8_t>(ch - L'a' + 10);
    if (ch >= L'A' && ch <= L'F') return static_cast<uint8_t>(ch - L'A' + 10);
    return 0;
  };
  for (size_t i = 0; i < digestText_.size(); i += 2)
    r.push_back(static_cast<uint8_t>(nibble(digestText_[i]) << 4 | nibble(digestText_[i + 1])));
  return r;
}

// Defines the four methods of a generator. Initialize must precede Update: Reset only zeroes the
// context and does not set starting values. The check on count also keeps a negative value from
// becoming a huge size_t. FinalCall is pasted into Finalize, so it can name the local digest.
#define KOV_DIGEST_METHODS(Class, Init, UpdateFn, FinalCall, Length)                    \
  void Class::Initialize(TStream*, int64_t) {                                          \
    digestText_.clear();                                                               \
    Init(context_);                                                                    \
  }                                                                                    \
  void Class::Update(const void* data, int32_t count) {                                \
    if (count > 0) UpdateFn(context_, static_cast<const uint8_t*>(data), size_t(count)); \
  }                                                                                    \
  void Class::Finalize() {                                                             \
    uint8_t digest[Length];                                                            \
    FinalCall;                                                                         \
    SetDigest(digest, Length);                                                         \
  }                                                                                    \
  void Class::Reset() {                                                                \
    std::memset(&context_, 0, sizeof context_);                                        \
    digestText_.clear();                                                               \
  }

// Length must match what FinalCall writes, as it sizes the local buffer: 5 words of 4 bytes make
// 20 here, and 6 words of 8 bytes make 48 for SHA-384.
KOV_DIGEST_METHODS(TSHA1Generator, SHA1Init, SHA1Update, SHA1Final(context_, digest), 20)
KOV_DIGEST_METHODS(TSHA256Generator, SHA256Init, SHA256Update, SHA256Final(context_, digest), 32)
KOV_DIGEST_METHODS(TSHA384Generator, SHA384Init, SHA512Update, SHA512Final(context_, digest, 6), 48)
KOV_DIGEST_METHODS(TSHA512Generator, SHA512Init, SHA512Update, SHA512Final(context_, digest, 8), 64)
KOV_DIGEST_METHODS(TMD2Generator, MD2Init, MD2Update, MD2Final(context_, digest), 16)
KOV_DIGEST_METHODS(TMD4Generator, MD4Init, MD4Update, MD4Final(context_, digest), 16)
KOV_DIGEST_METHODS(TMD5Generator, MD5Init, MD5Update, MD5Final(context_, digest), 16)
