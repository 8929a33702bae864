// Block copies between streams and the pattern search over lockable streams.
#include <algorithm>
#include <cstring>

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
  mappedPattern_.resize(pattern_.size());
  for (size_t i = 0; i < pattern_.size(); ++i) mappedPattern_[i] = charMap_[pattern_[i]];
  auto sources = [&](wchar_t c) {
    int count = 0;
    for (int b = 0; b < 256; ++b) count += charMap_[static_cast<size_t>(b)] == c;
    return count;
  };
  rawCompare_ = true;
  for (wchar_t c : mappedPattern_)
    if (sources(c) != 1) rawCompare_ = false;
  keyUnique_ = n > 0 && sources(backward_ ? mappedPattern_.front() : mappedPattern_.back()) == 1;
  dirty_ = false;
}

bool TStreamSearcher::Matches(const uint8_t* p) const {
  const size_t n = pattern_.size();
  if (rawCompare_) return std::memcmp(p, pattern_.data(), n) == 0;
  for (size_t k = 0; k < n; ++k)
    if (charMap_[p[k]] != mappedPattern_[k]) return false;
  return true;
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
    int64_t i = n - 1;
    const uint8_t key = pattern_.back();
    while (i < N) {
      if (keyUnique_) {
        // Candidates are the places of the key byte.
        const void* hit = std::memchr(buf + i, key, static_cast<size_t>(N - i));
        if (!hit) {
          i = N;
          break;
        }
        i = static_cast<const uint8_t*>(hit) - buf;
      } else if (int32_t s = byteShift_[buf[i]]; s > 0) {
        i += s;
        continue;
      }
      if (Matches(buf + i - (n - 1))) {
        int64_t offset = pos + i - (n - 1) + delta;
        result.Status = ssFound;
        result.Position = offset;
        result.Length = n;
        CurrentPosition = offset + n;
        if (!onFound_) return;
        int64_t sizeDelta = 0;
        if (!onFound_(result, sizeDelta)) return;
        delta += sizeDelta;
        i += n;
      } else {
        i += shiftOnMismatch_;
      }
    }
    size = stream_->GetSize();
    if (cut) {
      stream_->SetPosition(resumeAt + delta);
      stream_->SkipUnAccessibleForward(true, false);
      pos = std::max(stream_->GetPosition(), resumeAt + delta);
    } else if (pos + N + delta < size) {
      // The next block begins at the next candidate's first byte, so a match
      // across the block boundary is found.
      pos = pos + (i - (n - 1)) + delta;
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
    int64_t j = N - n;
    while (j >= lo) {
      int32_t s = byteShift_[buf[j]];
      if (s > 0) {
        j -= s;
        continue;
      }
      if (Matches(buf + j)) {
        int64_t offset = blockStart + j;
        result.Status = ssFound;
        result.Position = offset;
        result.Length = n;
        CurrentPosition = offset;
        if (!onFound_) return;
        int64_t unused = 0;
        if (!onFound_(result, unused)) return;
        j -= n;
      } else {
        j -= shiftOnMismatch_;
      }
    }
    if (nextPos >= 0) {
      stream_->SetPosition(nextPos);
      stream_->SkipUnAccessibleBackward(true, false);
      pos = std::min(stream_->GetPosition(), nextPos);
    } else if (blockStart > 0) {
      // The next block ends at the last byte of the next candidate.
      pos = blockStart + j + n;
    } else {
      pos = 0;
    }
  }
  UpdateProgress(ProgressCaption, L"", size, 0, size, true);
  CurrentPosition = pos;
}
