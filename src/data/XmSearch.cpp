// Block copies between streams and the pattern search over lockable streams.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/DataStrings.h"
#include "data/XmStreams.h"
#include "foundation/XmProgress.h"

int64_t CopyStreamRange(TStream* source, int64_t sourcePosition, TStream* dest, int64_t destPosition, int64_t count,
                        const std::function<void(int64_t)>& onProgress) {
  if (count == 0) {
    count = source->GetSize();
    sourcePosition = 0;
  }
  if (count <= 0) return 0;
  const int64_t block = std::min<int64_t>(count, 131072);
  std::vector<uint8_t> buffer(static_cast<size_t>(block));
  // Inside one stream towards higher positions the ranges may overlap: copy
  // from the end, so no byte is overwritten before it has been read.
  const bool fromBack = source == dest && sourcePosition < destPosition;
  for (int64_t done = 0; done < count;) {
    int64_t n = std::min(block, count - done);
    int64_t off = fromBack ? count - done - n : done;
    source->SetPosition(sourcePosition + off);
    source->ReadBuffer(buffer.data(), n);
    dest->SetPosition(destPosition + off);
    dest->WriteBuffer(buffer.data(), n);
    done += n;
    if (onProgress) onProgress(done);
  }
  if (source != dest) source->SetPosition(sourcePosition + count);
  dest->SetPosition(destPosition + count);
  return count;
}

// ---------------------------------------------------------------------------
// TStreamSearcher

TStreamSearcher::TStreamSearcher() : buffer_(static_cast<size_t>(BlockSize)), shift_(65536, 0) {
  GetIdentityCharMap(charMap_);
  Bind();
}

void TStreamSearcher::Bind() {
  if (searchMode_ == 0) {
    Prepare = [this](bool partial) { DoPrepare(partial); };
    FindFirst = [this](TStreamSearchResult& r, int64_t s) { DoFindFirst(r, s); };
    if (backward_)
      FindNext = [this](TStreamSearchResult& r, int64_t s) { FindNextBackward(r, s); };
    else
      FindNext = [this](TStreamSearchResult& r, int64_t s) { FindNextForward(r, s); };
  } else if (searchMode_ != 1) {
    FindFirst = nullptr;
    FindNext = nullptr;
  }
}

void TStreamSearcher::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  caseSensitive_ = value;
  dirty_ = true;
}

void TStreamSearcher::SetBackward(bool value) {
  if (value == backward_) return;
  backward_ = value;
  dirty_ = true;
  Bind();
}

void TStreamSearcher::SetSearchMode(uint8_t value) {
  if (value == searchMode_) return;
  searchMode_ = value;
  dirty_ = true;
  Bind();
}

void TStreamSearcher::SetCharMap(const TCharMap& map) {
  if (map == charMap_) return;
  charMap_ = map;
  dirty_ = true;
}

void TStreamSearcher::SetPattern(const std::vector<uint8_t>& bytes) {
  if (static_cast<int64_t>(bytes.size()) > MaxPatternLength)
    throw EStreamError(Format(LoadStr(SSearchPatternTooLong), {static_cast<int64_t>(bytes.size()), MaxPatternLength}));
  if (bytes == pattern_) return;
  pattern_ = bytes;
  // The block holds at least two patterns, so every block advances the search.
  buffer_.resize(static_cast<size_t>(std::max<int64_t>(BlockSize, 2 * static_cast<int64_t>(bytes.size()))));
  dirty_ = true;
}

void TStreamSearcher::ReverseDirection() {
  bool upToDate = !dirty_;
  SetBackward(!backward_);
  if (Prepare) Prepare(upToDate);
}

bool TStreamSearcher::IsIdentityCharMap() const {
  for (int i = 0; i < 256; ++i)
    if (charMap_[static_cast<size_t>(i)] != static_cast<wchar_t>(i)) return false;
  return true;
}

namespace {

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

}  // namespace

void TStreamSearcher::DoPrepare(bool partial) {
  if (!dirty_) return;
  KOV_ASSERT(!(IsIdentityCharMap() && !caseSensitive_));
  const int32_t n = static_cast<int32_t>(pattern_.size());
  // A partial preparation reverses an up-to-date table whose map is folded
  // already.
  if (!partial && !caseSensitive_) {
    String chars(charMap_.begin(), charMap_.end());
    String lower = LowerCase(chars);
    for (size_t i = 0; i < 256 && i < lower.size(); ++i) charMap_[i] = lower[i];
  }
  std::fill(shift_.begin(), shift_.end(), n);
  auto idx = [&](uint8_t b) { return static_cast<uint16_t>(charMap_[b]); };
  if (n > 0) {
    if (!backward_) {
      for (int32_t i = 1; i <= n - 1; ++i) shift_[idx(pattern_[static_cast<size_t>(i - 1)])] = n - i;
    } else {
      for (int32_t i = n - 1; i >= 1; --i) shift_[idx(pattern_[static_cast<size_t>(i)])] = i;
    }
    uint8_t key = backward_ ? pattern_.front() : pattern_.back();
    shiftOnMismatch_ = shift_[idx(key)];
    shift_[idx(key)] = 0;
  }
  if (shiftOnMismatch_ < 1) shiftOnMismatch_ = 1;
  for (int b = 0; b < 256; ++b) byteShift_[static_cast<size_t>(b)] = shift_[idx(static_cast<uint8_t>(b))];

  std::array<int, 256> classSize{};
  for (size_t b = 0; b < 256; ++b) {
    size_t c = 0;
    while (charMap_[c] != charMap_[b]) ++c;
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
  key_ = n > 0 ? byteSet(classes_[backward_ ? pattern_.front() : pattern_.back()]) : TByteSet{};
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
  dirty_ = false;
}

int64_t TStreamSearcher::MatchForward(const uint8_t* t, int64_t q, int64_t len) const {
  const uint8_t* p = pattern_.data() + q;
  const uint8_t* pc = patternClasses_.data() + q;
  int64_t k = 0;
#if defined(__SSE2__)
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

int64_t TStreamSearcher::MatchBackward(const uint8_t* t, int64_t q, int64_t len) const {
  const uint8_t* p = pattern_.data() + q;
  const uint8_t* pc = patternClasses_.data() + q;
  int64_t k = len;  // t[k..len) matches
#if defined(__SSE2__)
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

namespace {

// The first (Back: last) of p[0..len) equal to one of the C keys, or -1.
template <bool Back, int C>
int64_t FindAny(const uint8_t* keys, const uint8_t* p, int64_t len) {
  auto any = [&](uint8_t b) {
    bool hit = b == keys[0];
    for (int c = 1; c < C; ++c) hit |= b == keys[c];
    return hit;
  };
#if defined(__SSE2__)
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
#if defined(__SSE2__)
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
#if defined(__SSE2__)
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

}  // namespace

template <bool Back>
int64_t TStreamSearcher::FindBytes(const TByteSet& set, const uint8_t* p, int64_t len) {
  switch (set.Count) {
    case 1: return FindAny<Back, 1>(set.Bytes.data(), p, len);
    case 2: return FindAny<Back, 2>(set.Bytes.data(), p, len);
    default: return FindAny<Back, 3>(set.Bytes.data(), p, len);
  }
}

namespace {
// What finding and verifying a candidate costs beside its comparisons, in
// compared bytes: dense candidates hand the block to Two-Way even when each
// fails at once.
constexpr int64_t kCandidateCost = 8;
}  // namespace

template <bool Back>
int64_t TStreamSearcher::TwoWay(TBlockScan& scan, int64_t& at) {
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
    comparisons_ += std::min(m + 1, n - i);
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
      comparisons_ += std::min(ml + 1, len);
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

int64_t TStreamSearcher::ScanForward(TBlockScan& scan, int64_t& at) {
  const int64_t n = static_cast<int64_t>(pattern_.size());
  const int64_t last = scan.hi - n;
  while (!scan.twoWay && at <= last) {
    // The next candidate: a window whose last byte shows the key character.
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
    const int64_t m = MatchForward(scan.buf + at, 0, n);
    const int64_t compared = std::min(m + 1, n);
    scan.work += compared + kCandidateCost;
    comparisons_ += compared;
    if (m == n) return at;
    at += shiftOnMismatch_;
    // Candidates that cost more than the bytes they pass: the pattern and the
    // data defeat the shifts.
    scan.twoWay = scan.work > 2 * (at - scan.startAt) + n;
  }
  return scan.twoWay ? TwoWay<false>(scan, at) : -1;
}

int64_t TStreamSearcher::ScanBackward(TBlockScan& scan, int64_t& at) {
  const int64_t n = static_cast<int64_t>(pattern_.size());
  while (!scan.twoWay && at >= scan.lo) {
    // The next candidate: a window whose first byte shows the key character.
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
    const int64_t m = MatchBackward(scan.buf + at, 0, n);
    const int64_t compared = std::min(m + 1, n);
    scan.work += compared + kCandidateCost;
    comparisons_ += compared;
    if (m == n) return at;
    at -= shiftOnMismatch_;
    scan.twoWay = scan.work > 2 * (scan.startAt - at) + n;
  }
  return scan.twoWay ? TwoWay<true>(scan, at) : -1;
}

void TStreamSearcher::DoFindFirst(TStreamSearchResult& result, int64_t startPosition) {
  CurrentPosition = startPosition;
  if (Prepare) Prepare(false);
  InitProgress(ProgressCaption, L"", 0, stream_ ? stream_->GetSize() : 0, true);
  FindNext(result, -1);
}

void TStreamSearcher::EndRun(TStreamSearchResult& result) {
  if (!(KeepProgressOnMatch && result.Status == ssFound)) CloseProgress();
  if (OnSearchDone) OnSearchDone(this);
}

namespace {

// Ends the progress run and tells OnSearchDone on every way out.
template <class F>
struct TOnExit {
  F f;
  ~TOnExit() { f(); }
};
template <class F>
TOnExit(F) -> TOnExit<F>;

}  // namespace

void TStreamSearcher::FindNextForward(TStreamSearchResult& result, int64_t startPosition) {
  if (startPosition >= 0) CurrentPosition = startPosition;
  result.Status = ssNotFound;
  comparisons_ = 0;
  TOnExit done{[&] { EndRun(result); }};
  if (dirty_ || !stream_) return;
  TStreamLock lock(stream_, false, loInternal);
  lock.RequireGranted();
  const int64_t n = static_cast<int64_t>(pattern_.size());
  stream_->SetPosition(CurrentPosition);
  stream_->SkipUnAccessibleForward(true, false);
  int64_t pos = stream_->GetPosition();
  int64_t size = stream_->GetSize();
  if (n == 0 || pos >= size) return;
  const int64_t block = static_cast<int64_t>(buffer_.size());
  uint8_t* buf = buffer_.data();
  while (pos < size) {
    if (UpdateProgress(ProgressCaption, L"", std::min(pos, size), 0, size, true) == prCancelled) {
      if (result.Status != ssFound) result.Status = ssCancelled;
      return;
    }
    int64_t want = std::min(block, size - pos);
    stream_->SetPosition(pos);
    int64_t N = stream_->Read(buf, static_cast<int32_t>(want));
    if (N < 0) N = 0;
    bool cut = N < want;
    int64_t resumeAt = pos + N;  // where the next readable bytes may begin
    if (!stream_->UnAccessibleSections().empty()) {
      const TSection& first = stream_->UnAccessibleSections().front();
      N = std::clamp<int64_t>(first.Start - pos, 0, N);
      resumeAt = first.Start + first.Length;
      cut = true;
    } else if (cut && N == 0) {
      break;  // the stream ended early
    }
    int64_t delta = 0;
    int64_t at = 0;  // the next window to try
    TBlockScan scan{buf, 0, N, 0};
    for (int64_t hit; (hit = ScanForward(scan, at)) >= 0;) {
      int64_t offset = pos + hit + delta;
      result.Status = ssFound;
      result.Position = offset;
      result.Length = n;
      CurrentPosition = offset + n;
      if (!onFound_) return;
      int64_t sizeDelta = 0;
      if (!onFound_(result, sizeDelta)) return;
      delta += sizeDelta;
      at = hit + n;
    }
    size = stream_->GetSize();
    if (cut) {
      stream_->SetPosition(resumeAt + delta);
      stream_->SkipUnAccessibleForward(true, false);
      pos = std::max(stream_->GetPosition(), resumeAt + delta);
    } else if (pos + N + delta < size) {
      // The next block begins at the next window, so a match across the
      // block boundary is found.
      pos = pos + at + delta;
    } else {
      pos = pos + N + delta;
    }
  }
  UpdateProgress(ProgressCaption, L"", size, 0, size, true);
  CurrentPosition = std::min(pos, size);
}

void TStreamSearcher::FindNextBackward(TStreamSearchResult& result, int64_t startPosition) {
  if (startPosition >= 0) CurrentPosition = startPosition;
  result.Status = ssNotFound;
  comparisons_ = 0;
  TOnExit done{[&] { EndRun(result); }};
  if (dirty_ || !stream_) return;
  TStreamLock lock(stream_, false, loInternal);
  lock.RequireGranted();
  const int64_t n = static_cast<int64_t>(pattern_.size());
  stream_->SetPosition(CurrentPosition);
  stream_->SkipUnAccessibleBackward(true, false);
  int64_t pos = stream_->GetPosition();  // bytes before it are searched
  const int64_t size = stream_->GetSize();
  if (n == 0 || pos == 0) return;
  const int64_t block = static_cast<int64_t>(buffer_.size());
  uint8_t* buf = buffer_.data();
  while (pos > 0) {
    if (UpdateProgress(ProgressCaption, L"", size - pos, 0, size, true) == prCancelled) {
      if (result.Status != ssFound) result.Status = ssCancelled;
      return;
    }
    int64_t N = std::min(block, pos);
    int64_t blockStart = pos - N;
    stream_->SetPosition(blockStart);
    int64_t got = stream_->Read(buf, static_cast<int32_t>(N));
    int64_t lo = 0;
    int64_t nextPos = -1;  // set when part of the block could not be read
    if (got < N) {
      lo = N;
      nextPos = blockStart + std::max<int64_t>(got, 0);
    }
    if (!stream_->UnAccessibleSections().empty()) {
      const TSection& last = stream_->UnAccessibleSections().back();
      lo = std::max(lo, std::min(N, last.Start + last.Length - blockStart));
      nextPos = std::max<int64_t>(0, last.Start);
    }
    int64_t at = N - n;  // the next window to try
    TBlockScan scan{buf, lo, N, at};
    for (int64_t hit; (hit = ScanBackward(scan, at)) >= 0;) {
      int64_t offset = blockStart + hit;
      result.Status = ssFound;
      result.Position = offset;
      result.Length = n;
      CurrentPosition = offset;
      if (!onFound_) return;
      int64_t unused = 0;
      if (!onFound_(result, unused)) return;
      at = hit - n;
    }
    if (nextPos >= 0) {
      stream_->SetPosition(nextPos);
      stream_->SkipUnAccessibleBackward(true, false);
      pos = std::min(stream_->GetPosition(), nextPos);
    } else if (blockStart > 0) {
      // The next block ends at the last byte of the next window.
      pos = blockStart + at + n;
    } else {
      pos = 0;
    }
  }
  UpdateProgress(ProgressCaption, L"", size, 0, size, true);
  CurrentPosition = pos;
}
