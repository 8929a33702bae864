#pragma once
// The pattern search over lockable streams.
#include <cstdint>
#include <functional>
#include <vector>

#include "data/XmSearchKernel.h"
#include "data/XmStreams.h"

enum TSearchStatus : uint8_t { ssFound = 0, ssNotFound = 1, ssCancelled = 2 };

struct TStreamSearchResult {
  TSearchStatus Status = ssNotFound;
  int64_t Position = 0;
  int64_t Length = 0;
};

// Finds a byte pattern in a lockable stream through a character map.
class TStreamSearcher : public TObject {
 public:
  static constexpr int64_t BlockSize = 131072;
  // Longest pattern accepted; the read block grows to hold twice the pattern.
  static constexpr int64_t MaxPatternLength = 16 * 1024 * 1024;

  using TFoundEvent = std::function<bool(TStreamSearchResult& hit, int64_t& sizeDelta)>;
  using TSearchDoneEvent = std::function<void(TStreamSearcher* sender)>;

  TStreamSearcher();
  ~TStreamSearcher() override = default;

  void SetCaseSensitive(bool value);
  void SetBackward(bool value);
  void SetSearchMode(uint8_t value);
  void SetCharMap(const TCharMap& map);
  void SetPattern(const std::vector<uint8_t>& bytes);
  void SetOnFound(TFoundEvent event) { onFound_ = std::move(event); }
  void SetStream(TLockableStream* stream) { stream_ = stream; }
  void ReverseDirection();
  bool IsIdentityCharMap() const;

  bool CaseSensitive() const { return caseSensitive_; }
  bool Backward() const { return backward_; }
  bool Dirty() const { return dirty_; }
  const std::vector<uint8_t>& Pattern() const { return pattern_; }
  const TCharMap& CharMap() const { return charMap_; }
  // Characters compared by the last search run (verifications included),
  // which stays linear in the bytes searched whatever the pattern.
  int64_t Comparisons() const { return comparisons_; }

  bool KeepProgressOnMatch = false;
  String ProgressCaption;
  int64_t CurrentPosition = 0;
  TSearchDoneEvent OnSearchDone;

  // Sets the tables up for the pattern, map and direction when a setting
  // changed; `partial`: only the direction did, since they were up to date.
  void Prepare(bool partial);
  // A run from `startPosition` in the searcher's direction (Backward).
  void FindFirst(TStreamSearchResult& result, int64_t startPosition);
  // Goes on from `startPosition` (-1: where the last run stopped) in the
  // searcher's direction; a searcher not prepared finds nothing.
  void FindNext(TStreamSearchResult& result, int64_t startPosition);

 private:
  // Modes 0 (plain) and 1 (alternate) search alike; no other is known.
  void CheckSearchMode() const;
  void FindNextForward(TStreamSearchResult& result, int64_t startPosition);
  void FindNextBackward(TStreamSearchResult& result, int64_t startPosition);
  // A run in either direction: the start, the lock, the first skip.
  void RunSearch(TStreamSearchResult& result, int64_t startPosition, bool backward);
  void SearchForward(TStreamSearchResult& result);
  void SearchBackward(TStreamSearchResult& result);
  // True when the progress report was cancelled (the result says so).
  bool ProgressCancelled(int unchecked, int64_t done, int64_t size, TStreamSearchResult& result);
  // Tells of a match; false when the run ends there (no callback, or it
  // says stop). Next: where the next run starts.
  bool ReportHit(TStreamSearchResult& result, int64_t offset, int64_t next, int64_t& sizeDelta);
  void EndRun(TStreamSearchResult& result);
  // The bytes to scan from `pos` on (backward: before it), up to `want`,
  // in place when the stream holds them in memory in a run long enough.
  bool View(int64_t pos, int64_t want, bool backward, const uint8_t*& bytes, int64_t& length);
  static bool ProgressDue(int unchecked);
  static constexpr int64_t MinViewLength = 4096;

  // Scanning one block (see TSearchKernel).
  using TBlockScan = TSearchKernel::TBlockScan;
  int64_t ScanForward(TBlockScan& scan, int64_t& at) { return kernel_.ScanForward(scan, at, comparisons_); }
  int64_t ScanBackward(TBlockScan& scan, int64_t& at) { return kernel_.ScanBackward(scan, at, comparisons_); }

  std::vector<uint8_t> buffer_;
  bool caseSensitive_ = true;
  TCharMap charMap_{};
  bool backward_ = false;
  int32_t shiftOnMismatch_ = 0;
  bool dirty_ = true;
  TFoundEvent onFound_;
  std::vector<uint8_t> pattern_;
  std::vector<int32_t> shift_;  // by mapped character
  TSearchKernel kernel_;
  int64_t comparisons_ = 0;
  TLockableStream* stream_ = nullptr;
  uint8_t searchMode_ = 0;
};
