// The pattern search over lockable streams.
#include <algorithm>
#include <cstring>

#include "data/DataStrings.h"
#include "data/XmSearch.h"
#include "foundation/XmProgress.h"
#include "rtl/ScopeExit.h"

// ---------------------------------------------------------------------------
// TStreamSearcher

TStreamSearcher::TStreamSearcher() : buffer_(static_cast<size_t>(BlockSize)), shift_(65536, 0) {
  GetIdentityCharMap(charMap_);
}

void TStreamSearcher::CheckSearchMode() const { KOV_ASSERT(searchMode_ <= 1); }

void TStreamSearcher::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  caseSensitive_ = value;
  dirty_ = true;
}

void TStreamSearcher::SetBackward(bool value) {
  if (value == backward_) return;
  backward_ = value;
  dirty_ = true;
}

void TStreamSearcher::SetSearchMode(uint8_t value) {
  if (value == searchMode_) return;
  searchMode_ = value;
  dirty_ = true;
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
  Prepare(upToDate);
}

bool TStreamSearcher::IsIdentityCharMap() const {
  for (int i = 0; i < 256; ++i)
    if (charMap_[static_cast<size_t>(i)] != static_cast<wchar_t>(i)) return false;
  return true;
}

void TStreamSearcher::Prepare(bool partial) {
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
  kernel_.Prepare(pattern_, charMap_, backward_);
  // The table by mapped character, from the kernel's by byte value.
  std::fill(shift_.begin(), shift_.end(), n);
  for (int b = 0; b < 256; ++b)
    shift_[static_cast<uint16_t>(charMap_[static_cast<size_t>(b)])] = kernel_.ByteShift(static_cast<uint8_t>(b));
  shiftOnMismatch_ = kernel_.ShiftOnMismatch();
  dirty_ = false;
}

void TStreamSearcher::FindFirst(TStreamSearchResult& result, int64_t startPosition) {
  CheckSearchMode();
  CurrentPosition = startPosition;
  Prepare(false);
  InitProgress(ProgressCaption, L"", 0, stream_ ? stream_->GetSize() : 0, true);
  FindNext(result, -1);
}

void TStreamSearcher::FindNext(TStreamSearchResult& result, int64_t startPosition) {
  CheckSearchMode();
  if (backward_)
    FindNextBackward(result, startPosition);
  else
    FindNextForward(result, startPosition);
}

void TStreamSearcher::EndRun(TStreamSearchResult& result) {
  if (!(KeepProgressOnMatch && result.Status == ssFound)) CloseProgress();
  if (OnSearchDone) OnSearchDone(this);
}

bool TStreamSearcher::View(int64_t pos, int64_t want, bool backward, const uint8_t*& bytes, int64_t& length) {
  const int64_t n = static_cast<int64_t>(pattern_.size());
  const TSectionStream::TByteView view =
      backward ? stream_->ViewBytes(pos - want, pos, true) : stream_->ViewBytes(pos, pos + want, false);
  // A short run (a small piece) is read with its neighbours instead, so a
  // match across it is found and the scan moves on by whole blocks.
  if (view.Length < want && (view.Length < 2 * n || view.Length < MinViewLength)) return false;
  bytes = view.Data;
  length = view.Length;
  return true;
}

bool TStreamSearcher::ProgressDue(int unchecked) {
  // Views end at every match that goes to the callback: the progress is
  // reported once in a while then, not at every match.
  return unchecked % 256 == 0;
}

void TStreamSearcher::FindNextForward(TStreamSearchResult& result, int64_t startPosition) {
  RunSearch(result, startPosition, false);
}

void TStreamSearcher::FindNextBackward(TStreamSearchResult& result, int64_t startPosition) {
  RunSearch(result, startPosition, true);
}

void TStreamSearcher::RunSearch(TStreamSearchResult& result, int64_t startPosition, bool backward) {
  if (startPosition >= 0) CurrentPosition = startPosition;
  result.Status = ssNotFound;
  comparisons_ = 0;
  // Ends the progress run and tells OnSearchDone on every way out.
  TScopeExit done{[&] { EndRun(result); }};
  if (dirty_ || !stream_) return;
  TStreamLock lock(stream_, false, loInternal);
  lock.RequireGranted();
  stream_->SetPosition(CurrentPosition);
  if (backward) {
    stream_->SkipUnAccessibleBackward(true, false);
    SearchBackward(result);
  } else {
    stream_->SkipUnAccessibleForward(true, false);
    SearchForward(result);
  }
}

bool TStreamSearcher::ProgressCancelled(int unchecked, int64_t done, int64_t size, TStreamSearchResult& result) {
  if (!ProgressDue(unchecked) || UpdateProgress(ProgressCaption, L"", done, 0, size, true) != prCancelled)
    return false;
  if (result.Status != ssFound) result.Status = ssCancelled;
  return true;
}

bool TStreamSearcher::ReportHit(TStreamSearchResult& result, int64_t offset, int64_t next, int64_t& sizeDelta) {
  result.Status = ssFound;
  result.Position = offset;
  result.Length = static_cast<int64_t>(pattern_.size());
  CurrentPosition = next;
  return onFound_ && onFound_(result, sizeDelta);
}

void TStreamSearcher::SearchForward(TStreamSearchResult& result) {
  const int64_t n = static_cast<int64_t>(pattern_.size());
  int64_t pos = stream_->GetPosition();
  int64_t size = stream_->GetSize();
  if (n == 0 || pos >= size) return;
  const int64_t block = static_cast<int64_t>(buffer_.size());
  int unchecked = 0;
  while (pos < size) {
    if (ProgressCancelled(unchecked, std::min(pos, size), size, result)) return;
    int64_t want = std::min(block, size - pos);
    const uint8_t* bytes = buffer_.data();
    int64_t N = 0;
    bool cut = false;
    int64_t resumeAt = 0;  // where the next readable bytes may begin
    const bool viewed = View(pos, want, false, bytes, N);
    if (!viewed) {
      stream_->SetPosition(pos);
      N = std::max(stream_->Read(buffer_.data(), static_cast<int32_t>(want)), 0);
      cut = N < want;
      resumeAt = pos + N;
      if (!stream_->UnAccessibleSections().empty()) {
        const TSection& first = stream_->UnAccessibleSections().front();
        N = std::clamp<int64_t>(first.Start - pos, 0, N);
        resumeAt = first.Start + first.Length;
        cut = true;
      } else if (cut && N == 0) {
        break;  // the stream ended early
      }
    }
    int64_t delta = 0;
    int64_t at = 0;  // the next window to try
    bool viewAgain = false;
    TBlockScan scan{bytes, 0, N, 0};
    for (int64_t hit; (hit = ScanForward(scan, at)) >= 0;) {
      const int64_t offset = pos + hit + delta;
      int64_t sizeDelta = 0;
      if (!ReportHit(result, offset, offset + n, sizeDelta)) return;
      delta += sizeDelta;
      at = hit + n;
      // The callback may have changed the bytes under the view.
      if ((viewAgain = viewed)) break;
    }
    unchecked = viewAgain ? unchecked + 1 : 0;
    size = stream_->GetSize();
    if (cut) {
      stream_->SetPosition(resumeAt + delta);
      stream_->SkipUnAccessibleForward(true, false);
      pos = std::max(stream_->GetPosition(), resumeAt + delta);
    } else if (viewAgain || pos + N + delta < size) {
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

void TStreamSearcher::SearchBackward(TStreamSearchResult& result) {
  const int64_t n = static_cast<int64_t>(pattern_.size());
  int64_t pos = stream_->GetPosition();  // bytes before it are searched
  const int64_t size = stream_->GetSize();
  if (n == 0 || pos == 0) return;
  const int64_t block = static_cast<int64_t>(buffer_.size());
  int unchecked = 0;
  while (pos > 0) {
    if (ProgressCancelled(unchecked, size - pos, size, result)) return;
    int64_t N = std::min(block, pos);
    const uint8_t* bytes = buffer_.data();
    int64_t lo = 0;
    int64_t nextPos = -1;  // set when part of the block could not be read
    const bool viewed = View(pos, N, true, bytes, N);
    const int64_t blockStart = pos - N;
    if (!viewed) {
      stream_->SetPosition(blockStart);
      int64_t got = stream_->Read(buffer_.data(), static_cast<int32_t>(N));
      if (got < N) {
        lo = N;
        nextPos = blockStart + std::max<int64_t>(got, 0);
      }
      if (!stream_->UnAccessibleSections().empty()) {
        const TSection& last = stream_->UnAccessibleSections().back();
        lo = std::max(lo, std::min(N, last.Start + last.Length - blockStart));
        nextPos = std::max<int64_t>(0, last.Start);
      }
    }
    int64_t at = N - n;  // the next window to try
    bool viewAgain = false;
    TBlockScan scan{bytes, lo, N, at};
    for (int64_t hit; (hit = ScanBackward(scan, at)) >= 0;) {
      const int64_t offset = blockStart + hit;
      int64_t unused = 0;
      if (!ReportHit(result, offset, offset, unused)) return;
      at = hit - n;
      // The callback may have changed the bytes under the view.
      if ((viewAgain = viewed)) break;
    }
    unchecked = viewAgain ? unchecked + 1 : 0;
    if (nextPos >= 0) {
      stream_->SetPosition(nextPos);
      stream_->SkipUnAccessibleBackward(true, false);
      pos = std::min(stream_->GetPosition(), nextPos);
    } else if (viewAgain || blockStart > 0) {
      // The next block ends at the last byte of the next window.
      pos = blockStart + at + n;
    } else {
      pos = 0;
    }
  }
  UpdateProgress(ProgressCaption, L"", size, 0, size, true);
  CurrentPosition = pos;
}
