// The matching loop of the stream searcher.
#include "data/XmSearchKernel.h"

#include <algorithm>
#include <atomic>

#if defined(__SSE2__)
#include <immintrin.h>
#define KOV_SEARCH_VECTORS 1
// The AVX2 filter is compiled beside the baseline one and chosen at run time.
#define KOV_AVX2 __attribute__((target("avx2")))
#endif

namespace {

std::atomic<int> vectorUnitCap{TSearchKernel::vuAvx2};

// The maximal suffix of x under the byte order (or its reverse): its start
// and its period (Crochemore and Perrin).
void MaximalSuffix(const uint8_t* x, int64_t n, bool reversed, int64_t& start, int64_t& period) {
  int64_t ms = -1, j = 0, k = 1, p = 1;
  while (j + k < n) {
    const uint8_t a = x[j + k], b = x[ms + k];
    if (a == b) {
      if (k != p) {
        ++k;
      } else {
        j += p;
        k = 1;
      }
    } else if ((a < b) != reversed) {
      j += k;
      k = 1;
      p = j - ms;
    } else {
      ms = j;
      j = ms + 1;
      k = p = 1;
    }
  }
  start = ms + 1;
  period = p;
}

// How often a byte value turns up in files and text, roughly: the filter
// prefers pattern characters that give few candidates.
int Commonness(uint8_t b) {
  if (b == 0x00) return 3;
  if (b == 0xFF || b == ' ' || b == 'e' || b == 't' || b == 'a' || b == 'o' || b == 'i' || b == 'n' || b == 's' ||
      b == 'r' || b == 'h')
    return 2;
  if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '\r' || b == '\n' || b == 0x01) return 1;
  return 0;
}

// What finding and verifying a candidate costs beside its comparisons, in
// bytes the filter passes in the same time: dense candidates hand the block
// to the wide filter or Two-Way even when each fails at once.
constexpr int64_t kCandidateCost = 32;

// The first (Back: last) of p[0..len) equal to one of the C keys, or -1.
template <bool Back, int C>
int64_t FindAny(const uint8_t* keys, const uint8_t* p, int64_t len) {
  auto any = [&](uint8_t b) {
    bool hit = b == keys[0];
    for (int c = 1; c < C; ++c) hit |= b == keys[c];
    return hit;
  };
#if KOV_SEARCH_VECTORS
  __m128i v[C];
  for (int c = 0; c < C; ++c) v[c] = _mm_set1_epi8(static_cast<char>(keys[c]));
  auto hits = [&](const uint8_t* at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i e = _mm_cmpeq_epi8(x, v[0]);
    for (int c = 1; c < C; ++c) e = _mm_or_si128(e, _mm_cmpeq_epi8(x, v[c]));
    return e;
  };
  auto mask = [](__m128i e) { return static_cast<unsigned>(_mm_movemask_epi8(e)); };
#endif
  if constexpr (!Back) {
    int64_t k = 0;
#if KOV_SEARCH_VECTORS
    for (; k + 64 <= len; k += 64) {
      const __m128i a = hits(p + k), b = hits(p + k + 16), c = hits(p + k + 32), d = hits(p + k + 48);
      if (!mask(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)))) continue;
      const uint64_t m = mask(a) | mask(b) << 16 | uint64_t(mask(c)) << 32 | uint64_t(mask(d)) << 48;
      return k + __builtin_ctzll(m);
    }
    for (; k + 16 <= len; k += 16)
      if (const unsigned m = mask(hits(p + k))) return k + __builtin_ctz(m);
#endif
    for (; k < len; ++k)
      if (any(p[k])) return k;
  } else {
    int64_t k = len;  // p[k..len) holds no key
#if KOV_SEARCH_VECTORS
    for (; k >= 64; k -= 64) {
      const __m128i a = hits(p + k - 64), b = hits(p + k - 48), c = hits(p + k - 32), d = hits(p + k - 16);
      if (!mask(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)))) continue;
      const uint64_t m = mask(a) | mask(b) << 16 | uint64_t(mask(c)) << 32 | uint64_t(mask(d)) << 48;
      return k - 64 + (63 - __builtin_clzll(m));
    }
    for (; k >= 16; k -= 16)
      if (const unsigned m = mask(hits(p + k - 16))) return k - 16 + (31 - __builtin_clz(m));
#endif
    for (; k > 0; --k)
      if (any(p[k - 1])) return k - 1;
  }
  return -1;
}

// The candidate filter: window w passes when the byte at p[i] + w is in set
// i (given as C values) for each of the K positions. Forward it looks at
// windows w .. last and returns the first passing one, backward at w down to
// last and returns the last; -1 when none passes. Whole vectors only: `rest`
// is set to the window where the caller's byte loop goes on.
#if KOV_SEARCH_VECTORS

template <int C>
inline __m128i Hits128(const uint8_t* p, const __m128i* v) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i e = _mm_cmpeq_epi8(x, v[0]);
  if constexpr (C > 1) e = _mm_or_si128(e, _mm_cmpeq_epi8(x, v[1]));
  if constexpr (C > 2) e = _mm_or_si128(e, _mm_cmpeq_epi8(x, v[2]));
  return e;
}

template <int C, int K>
inline __m128i All128(const uint8_t* const* p, int64_t at, const __m128i (*v)[3]) {
  __m128i m = Hits128<C>(p[0] + at, v[0]);
  for (int i = 1; i < K; ++i) m = _mm_and_si128(m, Hits128<C>(p[i] + at, v[i]));
  return m;
}

template <bool Back, int C, int K>
int64_t FilterSse2(const uint8_t* const* p, const std::array<uint8_t, 3>* sets, int64_t w, int64_t last,
                   int64_t& rest) {
  __m128i v[K][3];
  for (int i = 0; i < K; ++i)
    for (int c = 0; c < C; ++c) v[i][c] = _mm_set1_epi8(static_cast<char>(sets[i][static_cast<size_t>(c)]));
  auto mask = [](__m128i e) { return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(e))); };
  if constexpr (!Back) {
    for (; w + 63 <= last; w += 64) {
      const __m128i a = All128<C, K>(p, w, v), b = All128<C, K>(p, w + 16, v), c = All128<C, K>(p, w + 32, v),
                    d = All128<C, K>(p, w + 48, v);
      if (!_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)))) continue;
      return w + __builtin_ctzll(mask(a) | mask(b) << 16 | mask(c) << 32 | mask(d) << 48);
    }
    for (; w + 15 <= last; w += 16)
      if (const uint64_t m = mask(All128<C, K>(p, w, v))) return w + __builtin_ctzll(m);
  } else {
    for (; w - 63 >= last; w -= 64) {
      const int64_t s = w - 63;
      const __m128i a = All128<C, K>(p, s, v), b = All128<C, K>(p, s + 16, v), c = All128<C, K>(p, s + 32, v),
                    d = All128<C, K>(p, s + 48, v);
      if (!_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)))) continue;
      return s + 63 - __builtin_clzll(mask(a) | mask(b) << 16 | mask(c) << 32 | mask(d) << 48);
    }
    for (; w - 15 >= last; w -= 16)
      if (const uint64_t m = mask(All128<C, K>(p, w - 15, v))) return w - 15 + 63 - __builtin_clzll(m);
  }
  rest = w;
  return -1;
}

template <int C>
KOV_AVX2 inline __m256i Hits256(const uint8_t* p, const __m256i* v) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i e = _mm256_cmpeq_epi8(x, v[0]);
  if constexpr (C > 1) e = _mm256_or_si256(e, _mm256_cmpeq_epi8(x, v[1]));
  if constexpr (C > 2) e = _mm256_or_si256(e, _mm256_cmpeq_epi8(x, v[2]));
  return e;
}

template <int C, int K>
KOV_AVX2 inline __m256i All256(const uint8_t* const* p, int64_t at, const __m256i (*v)[3]) {
  __m256i m = Hits256<C>(p[0] + at, v[0]);
  for (int i = 1; i < K; ++i) m = _mm256_and_si256(m, Hits256<C>(p[i] + at, v[i]));
  return m;
}

KOV_AVX2 inline uint64_t Mask256(__m256i e) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(e)));
}

template <bool Back, int C, int K>
KOV_AVX2 int64_t FilterAvx2(const uint8_t* const* p, const std::array<uint8_t, 3>* sets, int64_t w, int64_t last,
                            int64_t& rest) {
  __m256i v[K][3];
  for (int i = 0; i < K; ++i)
    for (int c = 0; c < C; ++c) v[i][c] = _mm256_set1_epi8(static_cast<char>(sets[i][static_cast<size_t>(c)]));
  if constexpr (!Back) {
    for (; w + 63 <= last; w += 64) {
      const __m256i a = All256<C, K>(p, w, v), b = All256<C, K>(p, w + 32, v);
      if (_mm256_testz_si256(_mm256_or_si256(a, b), _mm256_or_si256(a, b))) continue;
      return w + __builtin_ctzll(Mask256(a) | Mask256(b) << 32);
    }
    for (; w + 31 <= last; w += 32)
      if (const uint64_t m = Mask256(All256<C, K>(p, w, v))) return w + __builtin_ctzll(m);
  } else {
    for (; w - 63 >= last; w -= 64) {
      const int64_t s = w - 63;
      const __m256i a = All256<C, K>(p, s, v), b = All256<C, K>(p, s + 32, v);
      if (_mm256_testz_si256(_mm256_or_si256(a, b), _mm256_or_si256(a, b))) continue;
      return s + 63 - __builtin_clzll(Mask256(a) | Mask256(b) << 32);
    }
    for (; w - 31 >= last; w -= 32)
      if (const uint64_t m = Mask256(All256<C, K>(p, w - 31, v))) return w - 31 + 63 - __builtin_clzll(m);
  }
  rest = w;
  return -1;
}

template <bool Back, int K>
int64_t FilterVectors(TSearchKernel::TVectorUnit unit, int width, const uint8_t* const* p,
                      const std::array<uint8_t, 3>* sets, int64_t w, int64_t last, int64_t& rest) {
  if (unit == TSearchKernel::vuAvx2) {
    switch (width) {
      case 1: return FilterAvx2<Back, 1, K>(p, sets, w, last, rest);
      case 2: return FilterAvx2<Back, 2, K>(p, sets, w, last, rest);
      default: return FilterAvx2<Back, 3, K>(p, sets, w, last, rest);
    }
  }
  switch (width) {
    case 1: return FilterSse2<Back, 1, K>(p, sets, w, last, rest);
    case 2: return FilterSse2<Back, 2, K>(p, sets, w, last, rest);
    default: return FilterSse2<Back, 3, K>(p, sets, w, last, rest);
  }
}

#endif

}  // namespace

TSearchKernel::TVectorUnit TSearchKernel::BestVectorUnit() {
#if KOV_SEARCH_VECTORS
  static const TVectorUnit best = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? vuAvx2 : vuSse2;
  }();
  return best;
#else
  return vuScalar;
#endif
}

TSearchKernel::TVectorUnit TSearchKernel::LimitVectorUnit(TVectorUnit unit) {
  return static_cast<TVectorUnit>(vectorUnitCap.exchange(unit));
}

void TSearchKernel::Prepare(const std::vector<uint8_t>& pattern, const std::array<wchar_t, 256>& map, bool backward) {
  pattern_ = pattern;
  backward_ = backward;
  const int64_t n = static_cast<int64_t>(pattern_.size());
  std::array<int, 256> classSize{};
  for (size_t b = 0; b < 256; ++b) {
    size_t c = 0;
    while (map[c] != map[b]) ++c;
    classes_[b] = static_cast<uint8_t>(c);
    ++classSize[c];
  }
  patternClasses_.resize(pattern_.size());
  rawCompare_ = true;
  for (size_t i = 0; i < pattern_.size(); ++i) {
    patternClasses_[i] = classes_[pattern_[i]];
    if (classSize[patternClasses_[i]] != 1) rawCompare_ = false;
  }
  // The byte values of a character, when few enough to look for directly.
  auto byteSet = [&](uint8_t cls) {
    TByteSet set;
    if (classSize[cls] <= static_cast<int>(set.Bytes.size()))
      for (size_t b = 0; b < 256; ++b)
        if (classes_[b] == cls) set.Bytes[static_cast<size_t>(set.Count++)] = static_cast<uint8_t>(b);
    return set;
  };
  // Horspool's shifts by class, then by byte value.
  std::array<int32_t, 256> shift;
  shift.fill(static_cast<int32_t>(n));
  shiftOnMismatch_ = 1;
  if (n > 0) {
    if (!backward_) {
      for (int64_t i = 1; i <= n - 1; ++i)
        shift[patternClasses_[static_cast<size_t>(i - 1)]] = static_cast<int32_t>(n - i);
    } else {
      for (int64_t i = n - 1; i >= 1; --i) shift[patternClasses_[static_cast<size_t>(i)]] = static_cast<int32_t>(i);
    }
    const uint8_t key = backward_ ? patternClasses_.front() : patternClasses_.back();
    shiftOnMismatch_ = std::max<int32_t>(shift[key], 1);
    shift[key] = 0;
  }
  for (size_t b = 0; b < 256; ++b) byteShift_[b] = shift[classes_[b]];
  key_ = n > 0 ? byteSet(classes_[backward_ ? pattern_.front() : pattern_.back()]) : TByteSet{};
  ChooseFilter(classSize);
  // Two-Way reads the pattern in the direction of the search.
  std::vector<uint8_t> logical(patternClasses_);
  if (backward_) std::reverse(logical.begin(), logical.end());
  int64_t start1 = 0, period1 = 1, start2 = 0, period2 = 1;
  MaximalSuffix(logical.data(), n, false, start1, period1);
  MaximalSuffix(logical.data(), n, true, start2, period2);
  critical_ = std::max(start1, start2);
  period_ = start1 > start2 ? period1 : period2;
  periodic_ = std::equal(logical.begin(), logical.begin() + critical_, logical.begin() + period_);
  if (!periodic_) period_ = std::max<int64_t>(critical_, n - critical_) + 1;
  criticalChar_ = critical_ < n ? byteSet(logical[static_cast<size_t>(critical_)]) : TByteSet{};
  PrepareGrams(logical);
}

namespace {

// Shifting by one keeps the characters of a small alphabet apart: the
// bits of two letters fill the hash without collisions.
template <class F>
inline uint32_t GramHash(F&& at) {
  uint32_t h = 0;
  for (int k = 0; k < 16; ++k) h = (h << 1) + at(k);
  return h & 0xFFFF;
}

}  // namespace

void TSearchKernel::PrepareGrams(const std::vector<uint8_t>& logical) {
  gramShift_.clear();
  longSkip_ = false;
  const int64_t n = static_cast<int64_t>(logical.size());
  if (n < kGramMinLength) return;
  static_assert(kGram == 16);
  auto shift = [](int64_t s) { return static_cast<uint16_t>(std::min<int64_t>(s, UINT16_MAX)); };
  gramShift_.assign(size_t{1} << 16, shift(n - kGram + 1));
  auto hashAt = [&](int64_t i) { return GramHash([&](int k) { return logical[static_cast<size_t>(i + k)]; }); };
  // Later places overwrite earlier ones: the shift to the last place wins.
  for (int64_t i = 0; i + kGram < n; ++i) gramShift_[hashAt(i)] = shift(n - kGram - i);
  const uint32_t last = hashAt(n - kGram);
  gramShiftOnMatch_ = gramShift_[last];
  gramShift_[last] = 0;
  longSkip_ = n >= kLongSkipLength;
}

void TSearchKernel::ChooseFilter(const std::array<int, 256>& classSize) {
  filter_ = TFilter{};
  wide_ = TFilter{};
  const int64_t n = static_cast<int64_t>(pattern_.size());
  const TVectorUnit unit = std::min(BestVectorUnit(), static_cast<TVectorUnit>(vectorUnitCap.load()));
  auto usable = [&](int64_t i) { return classSize[patternClasses_[static_cast<size_t>(i)]] <= 3; };
  // The key position stays (its shift after a failed candidate is the
  // table's); the other is the rarest-looking character that differs from
  // it, nearest the key's far end.
  const int64_t key = backward_ ? 0 : n - 1;
  if (n < 2 || unit == vuScalar || !usable(key)) return;
  int64_t other = -1;
  int best = 0;
  std::vector<int64_t> usablePositions;
  for (int64_t k = 0; k < n - 1; ++k) {
    const int64_t i = backward_ ? n - 1 - k : k;
    if (!usable(i)) continue;
    const int score = (patternClasses_[static_cast<size_t>(i)] != patternClasses_[static_cast<size_t>(key)] ? 0 : 8) +
                      Commonness(pattern_[static_cast<size_t>(i)]);
    if (other < 0 || score < best) {
      other = i;
      best = score;
    }
  }
  if (other < 0) return;
  SetFilter(filter_, unit, {std::min(key, other), std::max(key, other)});
  // The wide filter, for data that lets many windows through the narrow
  // one: eight positions spread over the pattern, the key among them.
  for (int64_t i = 0; i < n; ++i)
    if (usable(i)) usablePositions.push_back(i);
  const int64_t u = static_cast<int64_t>(usablePositions.size());
  if (u < 4) return;
  std::vector<int64_t> spread;
  for (int64_t j = 0; j < TFilter::MaxPositions; ++j)
    spread.push_back(usablePositions[static_cast<size_t>(j * (u - 1) / (TFilter::MaxPositions - 1))]);
  SetFilter(wide_, unit, spread);
}

void TSearchKernel::SetFilter(TFilter& filter, TVectorUnit unit, const std::vector<int64_t>& positions) const {
  filter.On = true;
  filter.Unit = unit;
  filter.K = static_cast<int>(positions.size());
  filter.Width = 1;
  for (int i = 0; i < filter.K; ++i) {
    const int64_t at = positions[static_cast<size_t>(i)];
    filter.Positions[static_cast<size_t>(i)] = at;
    std::array<uint8_t, 3>& set = filter.Sets[static_cast<size_t>(i)];
    int count = 0;
    for (size_t b = 0; b < 256; ++b)
      if (classes_[b] == patternClasses_[static_cast<size_t>(at)]) {
        set[static_cast<size_t>(count++)] = static_cast<uint8_t>(b);
        filter.Member[b] |= static_cast<uint8_t>(1u << i);
      }
    filter.Width = std::max(filter.Width, count);
    for (int c = count; c < 3; ++c) set[static_cast<size_t>(c)] = set[0];
  }
}

template <bool Back>
int64_t TSearchKernel::NextCandidate(const TFilter& filter, const uint8_t* buf, int64_t w, int64_t last) {
  std::array<const uint8_t*, TFilter::MaxPositions> p;
  for (int i = 0; i < filter.K; ++i) p[static_cast<size_t>(i)] = buf + filter.Positions[static_cast<size_t>(i)];
#if KOV_SEARCH_VECTORS
  const int64_t found =
      filter.K == 2 ? FilterVectors<Back, 2>(filter.Unit, filter.Width, p.data(), filter.Sets.data(), w, last, w)
                    : FilterVectors<Back, TFilter::MaxPositions>(filter.Unit, filter.Width, p.data(),
                                                                 filter.Sets.data(), w, last, w);
  if (found >= 0) return found;
#endif
  // The windows left over from whole vectors, one at a time.
  const uint8_t* member = filter.Member.data();
  auto passes = [&](int64_t at) {
    for (int i = 0; i < filter.K; ++i)
      if (!(member[p[static_cast<size_t>(i)][at]] & (1u << i))) return false;
    return true;
  };
  if constexpr (!Back) {
    for (; w <= last; ++w)
      if (passes(w)) return w;
  } else {
    for (; w >= last; --w)
      if (passes(w)) return w;
  }
  return -1;
}

int64_t TSearchKernel::MatchForward(const uint8_t* t, int64_t q, int64_t len) const {
  const uint8_t* p = pattern_.data() + q;
  const uint8_t* pc = patternClasses_.data() + q;
  int64_t k = 0;
#if KOV_SEARCH_VECTORS
  for (; k + 16 <= len; k += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    // Bytes that differ may still show the same character.
    for (unsigned diff = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))) & 0xFFFFu; diff;
         diff &= diff - 1) {
      const int64_t at = k + __builtin_ctz(diff);
      if (rawCompare_ || classes_[t[at]] != pc[at]) return at;
    }
  }
#endif
  for (; k < len; ++k)
    if (t[k] != p[k] && (rawCompare_ || classes_[t[k]] != pc[k])) return k;
  return len;
}

int64_t TSearchKernel::MatchBackward(const uint8_t* t, int64_t q, int64_t len) const {
  const uint8_t* p = pattern_.data() + q;
  const uint8_t* pc = patternClasses_.data() + q;
  int64_t k = len;  // t[k..len) matches
#if KOV_SEARCH_VECTORS
  for (; k >= 16; k -= 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + k - 16));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k - 16));
    for (unsigned diff = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))) & 0xFFFFu; diff;) {
      const int bit = 31 - __builtin_clz(diff);
      const int64_t at = k - 16 + bit;
      if (rawCompare_ || classes_[t[at]] != pc[at]) return len - at - 1;
      diff &= ~(1u << bit);
    }
  }
#endif
  for (; k > 0; --k)
    if (t[k - 1] != p[k - 1] && (rawCompare_ || classes_[t[k - 1]] != pc[k - 1])) return len - k;
  return len;
}

template <bool Back>
int64_t TSearchKernel::FindBytes(const TByteSet& set, const uint8_t* p, int64_t len) {
  switch (set.Count) {
    case 1: return FindAny<Back, 1>(set.Bytes.data(), p, len);
    case 2: return FindAny<Back, 2>(set.Bytes.data(), p, len);
    default: return FindAny<Back, 3>(set.Bytes.data(), p, len);
  }
}

template <bool Back>
int64_t TSearchKernel::TwoWay(TBlockScan& scan, int64_t& at, int64_t& comparisons) const {
  const int64_t n = static_cast<int64_t>(pattern_.size());
  // Window j is the j-th place in the direction of the search; pattern
  // position i counts in that direction too.
  auto window = [&](int64_t j) { return Back ? scan.hi - n - j : scan.lo + j; };
  const int64_t last = scan.hi - scan.lo - n;
  int64_t j = Back ? scan.hi - n - at : at - scan.lo;
  int64_t memory = scan.memory;
  while (j <= last) {
    const uint8_t* w = scan.buf + window(j);
    // The characters from the critical position on, in reading order.
    int64_t i = std::max(critical_, memory);
    const int64_t m = Back ? MatchBackward(w, 0, n - i) : MatchForward(w + i, i, n - i);
    comparisons += std::min(m + 1, n - i);
    i += m;
    if (i < n) {
      if (i == critical_ && criticalChar_.Count) {
        // Until the critical character shows up no window can match: look
        // for it instead of shifting by one.
        const int64_t k = Back ? FindBytes<true>(criticalChar_, scan.buf + scan.lo + n - 1 - critical_, last - j)
                               : FindBytes<false>(criticalChar_, w + critical_ + 1, last - j);
        j = k < 0 ? last + 1 : Back ? last - k : j + 1 + k;
      } else {
        j += i - critical_ + 1;
      }
      memory = 0;
      continue;
    }
    // Then those before it, down to what is known to match.
    if (const int64_t len = critical_ - memory; len > 0) {
      const int64_t ml =
          Back ? MatchForward(w + n - critical_, n - critical_, len) : MatchBackward(w + memory, memory, len);
      comparisons += std::min(ml + 1, len);
      if (ml < len) {
        j += period_;
        memory = periodic_ ? n - period_ : 0;
        continue;
      }
    }
    at = window(j);
    scan.memory = 0;
    return at;
  }
  at = window(j);
  scan.memory = memory;
  return -1;
}

template <bool Back>
int64_t TSearchKernel::GramScan(TBlockScan& scan, int64_t& at, int64_t& comparisons, bool skipStage) const {
  const int64_t n = static_cast<int64_t>(pattern_.size());
  // Window j is the j-th place in the direction of the search, its
  // character t the t-th in that direction.
  auto window = [&](int64_t j) { return Back ? scan.hi - n - j : scan.lo + j; };
  const uint8_t* origin = Back ? scan.buf + scan.hi - 1 : scan.buf + scan.lo;
  const int64_t last = scan.hi - scan.lo - n;
  int64_t j = Back ? scan.hi - n - at : at - scan.lo;
  const int64_t budgetFrom = Back ? scan.hi - n - scan.startAt : scan.startAt - scan.lo;
  while (j <= last) {
    const uint8_t* end = Back ? origin - (j + n - kGram) : origin + j + n - kGram;
    const int32_t s = gramShift_[GramHash([&](int k) { return classes_[Back ? end[-k] : end[k]]; })];
    scan.work += kGram;
    if (s) {
      j += s;
      // The skip stage looks at every step: short shifts cost more than the
      // filter, which then takes over.
      if (skipStage && scan.work > 2 * (j - budgetFrom) + n) {
        scan.twoWay = true;
        break;
      }
      continue;
    }
    const uint8_t* w = scan.buf + window(j);
    const int64_t m = Back ? MatchBackward(w, 0, n) : MatchForward(w, 0, n);
    const int64_t compared = std::min(m + 1, n);
    scan.work += compared + kCandidateCost;
    comparisons += compared;
    if (m == n) return at = window(j);
    j += gramShiftOnMatch_;
    if (scan.work > 2 * (j - budgetFrom) + n) {
      scan.twoWay = true;
      break;
    }
  }
  at = window(std::min(j, last + 1));
  return -1;
}

template <bool Back>
bool TSearchKernel::LongSkip(TBlockScan& scan, int64_t& at, int64_t& comparisons, int64_t& hit) const {
  hit = GramScan<Back>(scan, at, comparisons, true);
  if (hit >= 0 || !scan.twoWay) return true;
  scan.twoWay = false;
  scan.skipOver = true;
  scan.work = 0;
  scan.startAt = at;
  return false;
}

void TSearchKernel::GiveUpFilter(TBlockScan& scan, int64_t at) const {
  // The wide stage gets its own budget; after it, Two-Way.
  if (!scan.wide && (!gramShift_.empty() || (filter_.On && wide_.On))) {
    scan.wide = true;
    scan.work = 0;
    scan.startAt = at;
  } else {
    scan.twoWay = true;
  }
}

int64_t TSearchKernel::ScanForward(TBlockScan& scan, int64_t& at, int64_t& comparisons) const {
  const int64_t n = static_cast<int64_t>(pattern_.size());
  const int64_t last = scan.hi - n;
  while (!scan.twoWay && at <= last) {
    if (longSkip_ && !scan.skipOver && !scan.wide) {
      int64_t hit;
      if (LongSkip<false>(scan, at, comparisons, hit)) return hit;
      continue;
    }
    if (scan.wide && !gramShift_.empty()) {
      const int64_t hit = GramScan<false>(scan, at, comparisons, false);
      if (hit >= 0 || !scan.twoWay) return hit;
      break;
    }
    // The next candidate window.
    if (filter_.On) {
      const int64_t w = NextCandidate<false>(scan.wide ? wide_ : filter_, scan.buf, at, last);
      if (w < 0) {
        at = last + 1;
        return -1;
      }
      at = w;
    } else {
      // One whose last byte shows the key character.
      int64_t i = at + n - 1;
      if (key_.Count) {
        const int64_t k = FindBytes<false>(key_, scan.buf + i, scan.hi - i);
        if (k < 0) {
          at = last + 1;
          return -1;
        }
        i += k;
      } else {
        while (i < scan.hi) {
          const int32_t s = byteShift_[scan.buf[i]];
          if (!s) break;
          i += s;
        }
        if (i >= scan.hi) {
          at = i - (n - 1);
          return -1;
        }
      }
      at = i - (n - 1);
    }
    const int64_t m = MatchForward(scan.buf + at, 0, n);
    const int64_t compared = std::min(m + 1, n);
    scan.work += compared + kCandidateCost;
    comparisons += compared;
    if (m == n) return at;
    // The candidate's last byte shows the key character.
    at += shiftOnMismatch_;
    // Candidates that cost more than the bytes they pass: the pattern and the
    // data defeat the filter and the shifts.
    if (scan.work > 2 * (at - scan.startAt) + n) GiveUpFilter(scan, at);
  }
  return scan.twoWay ? TwoWay<false>(scan, at, comparisons) : -1;
}

int64_t TSearchKernel::ScanBackward(TBlockScan& scan, int64_t& at, int64_t& comparisons) const {
  const int64_t n = static_cast<int64_t>(pattern_.size());
  while (!scan.twoWay && at >= scan.lo) {
    if (longSkip_ && !scan.skipOver && !scan.wide) {
      int64_t hit;
      if (LongSkip<true>(scan, at, comparisons, hit)) return hit;
      continue;
    }
    if (scan.wide && !gramShift_.empty()) {
      const int64_t hit = GramScan<true>(scan, at, comparisons, false);
      if (hit >= 0 || !scan.twoWay) return hit;
      break;
    }
    // The next candidate window.
    if (filter_.On) {
      const int64_t w = NextCandidate<true>(scan.wide ? wide_ : filter_, scan.buf, at, scan.lo);
      if (w < 0) {
        at = scan.lo - 1;
        return -1;
      }
      at = w;
    } else {
      // One whose first byte shows the key character.
      int64_t i = at;
      if (key_.Count) {
        const int64_t k = FindBytes<true>(key_, scan.buf + scan.lo, at - scan.lo + 1);
        if (k < 0) {
          at = scan.lo - 1;
          return -1;
        }
        i = scan.lo + k;
      } else {
        while (i >= scan.lo) {
          const int32_t s = byteShift_[scan.buf[i]];
          if (!s) break;
          i -= s;
        }
        if (i < scan.lo) {
          at = i;
          return -1;
        }
      }
      at = i;
    }
    const int64_t m = MatchBackward(scan.buf + at, 0, n);
    const int64_t compared = std::min(m + 1, n);
    scan.work += compared + kCandidateCost;
    comparisons += compared;
    if (m == n) return at;
    // The candidate's first byte shows the key character.
    at -= shiftOnMismatch_;
    if (scan.work > 2 * (scan.startAt - at) + n) GiveUpFilter(scan, at);
  }
  return scan.twoWay ? TwoWay<true>(scan, at, comparisons) : -1;
}
