#include "tools/XmCompare.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/XmProgress.h"
#include "tools/ToolsDialogsStrings.h"

namespace {

// memcmp finds a difference fast but not where; it narrows the search to 64
// bytes, which a byte loop then scans.
constexpr size_t kProbe = 64;

// Index of the first differing byte, or n.
size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = 0;
  for (; i + kProbe <= n; i += kProbe)
    if (std::memcmp(a + i, b + i, kProbe) != 0) break;
  for (; i < n; ++i)
    if (a[i] != b[i]) return i;
  return n;
}

// Index of the last differing byte, or n when there is none.
size_t LastDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t end = n;
  for (; end >= kProbe; end -= kProbe)
    if (std::memcmp(a + end - kProbe, b + end - kProbe, kProbe) != 0) break;
  for (size_t i = end; i > 0; --i)
    if (a[i - 1] != b[i - 1]) return i - 1;
  return n;
}

}  // namespace

bool CompareForward(TStream* stream1, TStream* stream2, int64_t maxCount, int64_t& pos1, int64_t& pos2,
                     const TCompareProgress& progress) {
  int64_t count = std::min({maxCount, stream1->GetSize() - stream1->GetPosition(),
                            stream2->GetSize() - stream2->GetPosition()});
  if (count <= 0) return false;
  const size_t bufferSize = static_cast<size_t>(std::min<int64_t>(count, CompareChunkSize));
  std::vector<uint8_t> a(bufferSize), b(bufferSize);
  while (count > 0) {
    const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(bufferSize)));
    stream1->ReadBuffer(a.data(), chunk);
    stream2->ReadBuffer(b.data(), chunk);
    const size_t i = FirstDifference(a.data(), b.data(), static_cast<size_t>(chunk));
    if (i < static_cast<size_t>(chunk)) {
      pos1 = stream1->GetPosition() - chunk + static_cast<int64_t>(i);
      pos2 = stream2->GetPosition() - chunk + static_cast<int64_t>(i);
      return true;
    }
    if (progress) progress(chunk);
    count -= chunk;
  }
  return false;
}

bool CompareBackward(TStream* stream1, TStream* stream2, int64_t maxCount, int64_t& pos1, int64_t& pos2,
                     const TCompareProgress& progress) {
  int64_t count = std::min({maxCount, stream1->GetPosition(), stream2->GetPosition()});
  if (count <= 0) return false;
  const size_t bufferSize = static_cast<size_t>(std::min<int64_t>(count, CompareChunkSize));
  std::vector<uint8_t> a(bufferSize), b(bufferSize);
  while (count > 0) {
    const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(bufferSize)));
    // Each stream ends standing at the start of the chunk it read.
    for (auto [s, buffer] : {std::pair{stream1, a.data()}, std::pair{stream2, b.data()}}) {
      s->Seek(-chunk, soCurrent);
      s->ReadBuffer(buffer, chunk);
      s->Seek(-chunk, soCurrent);
    }
    const size_t i = LastDifference(a.data(), b.data(), static_cast<size_t>(chunk));
    if (i < static_cast<size_t>(chunk)) {
      pos1 = stream1->GetPosition() + static_cast<int64_t>(i);
      pos2 = stream2->GetPosition() + static_cast<int64_t>(i);
      return true;
    }
    if (progress) progress(chunk);
    count -= chunk;
  }
  return false;
}

bool TCompareSession::CanFindDifference() {
  auto hasData = [](TCompareSide* side) {
    TToolDataSource* source = side ? side->Source() : nullptr;
    return source && source->Stream()->GetSize() > 0;
  };
  return hasData(First) && hasData(Second);
}

bool TCompareSession::SizesEqual() {
  return First->Source()->Stream()->GetSize() == Second->Source()->Stream()->GetSize();
}

bool TCompareSession::FindDifference(bool backward) {
  if (!CanFindDifference()) return false;
  struct TClearStart {
    bool& flag;
    ~TClearStart() { flag = false; }
  } clearStart{StartPending};
  if (StartPending) {
    ProgressPosition = 0;
    First->SetSelection(0, 0);
    Second->SetSelection(0, 0);
  }
  TToolSourceLock lock1(First->Source(), false);
  TToolSourceLock lock2(Second->Source(), false);
  if (!lock1.Granted() || !lock2.Granted()) Abort();

  TStream* s1 = First->Source()->Stream();
  TStream* s2 = Second->Source()->Stream();
  const int64_t size1 = s1->GetSize(), size2 = s2->GetSize();
  int64_t p1, p2, count;
  if (backward) {
    p1 = std::clamp<int64_t>(First->SelStart(), 0, size1);
    p2 = std::clamp<int64_t>(Second->SelStart(), 0, size2);
    count = std::min(p1, p2);
  } else {
    p1 = std::clamp<int64_t>(First->SelStart() + std::max<int64_t>(First->SelLength(), 0), 0, size1);
    p2 = std::clamp<int64_t>(Second->SelStart() + std::max<int64_t>(Second->SelLength(), 0), 0, size2);
    count = std::min(size1 - p1, size2 - p2);
  }

  const String caption = LoadStr(SComparing);
  int64_t progressMax;
  if (StartPending) {
    progressMax = count;
  } else if (backward) {
    // The document nearer its start decides (the second on a tie).
    const bool second = p2 <= p1;
    progressMax = second ? size2 : size1;
    ProgressPosition = second ? size2 - p2 : size1 - p1;
  } else {
    // The document with less left to compare decides (the second on a tie).
    const bool second = size2 - p2 <= size1 - p1;
    progressMax = second ? size2 : size1;
    ProgressPosition = second ? p2 : p1;
  }
  int64_t d1 = 0, d2 = 0;
  bool found;
  {
    TProgressRun run(caption, String(), 0, progressMax, true);
    if (ProgressPosition > 0) UpdateProgress(caption, String(), ProgressPosition, true);
    auto progress = [&](int64_t chunk) {
      ProgressPosition += chunk;
      if (UpdateProgress(caption, String(), ProgressPosition, true) == prCancelled) Abort();
    };
    s1->SetPosition(p1);
    s2->SetPosition(p2);
    found = backward ? CompareBackward(s1, s2, count, d1, d2, progress)
                     : CompareForward(s1, s2, count, d1, d2, progress);
  }
  if (!found) {
    d1 = backward ? p1 - count : p1 + count;
    d2 = backward ? p2 - count : p2 + count;
  }
  First->SetSelection(d1, found ? 1 : 0);
  First->ScrollToCaretCentered();
  Second->SetSelection(d2, found ? 1 : 0);
  Second->ScrollToCaretCentered();
  return found;
}

String TCompareSession::NothingFoundAtStartMessage() {
  const bool empty1 = First->Source()->Stream()->GetSize() == 0;
  const bool empty2 = Second->Source()->Stream()->GetSize() == 0;
  if (empty1 != empty2) return LoadStr(SCompareOneEmpty);
  return LoadStr(SizesEqual() ? SCompareIdentical : SCompareSizesDiffer);
}

String TCompareSession::NoFurtherDifferencesMessage() {
  return LoadStr(SizesEqual() ? SCompareNoFurther : SCompareNoFurtherMoreData);
}

void TileTwoRects(int w, int h, bool horizontally, TTileRect& first, TTileRect& second) {
  if (horizontally) {
    first = {0, 0, w, h / 2};
    second = {0, h / 2, w, h - h / 2};
  } else {
    first = {0, 0, w / 2, h};
    second = {w / 2, 0, w - w / 2, h};
  }
}
