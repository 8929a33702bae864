// The matching loop of the stream searcher: one block of bytes in memory.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Finds a pattern in a block, comparing bytes through a character map: two
// bytes match when the map shows them as the same character.
//
// Candidates are the windows whose bytes at two chosen pattern positions show
// the right characters, found many windows at a time with vector compares
// and then verified. When candidates cost more than a small multiple of the
// bytes they pass (the data shows those two characters too often), long
// patterns move by hashed runs of their characters and shorter ones check
// eight positions instead of two; when that fails too (the pattern and the
// data defeat any filter), the rest of the block is searched with the
// Two-Way algorithm, so the work stays linear in the data whatever the
// pattern and the bytes.
class TSearchKernel {
 public:
  // The instruction sets the candidate filter can use, best last.
  enum TVectorUnit { vuScalar, vuSse2, vuAvx2 };
  // The best one this processor has.
  static TVectorUnit BestVectorUnit();
  // Caps the unit used by kernels prepared from now on (tests and benchmarks
  // try each one); returns the previous cap.
  static TVectorUnit LimitVectorUnit(TVectorUnit unit);

  // A scan starts at window `at` (the first byte of the place the pattern is
  // tried at) and moves towards the end (forward) or the start (backward);
  // it returns the window of the next match, or -1 with `at` set to the first
  // window it did not try.
  struct TBlockScan {
    const uint8_t* buf;
    int64_t lo, hi;      // the searchable bytes of the block
    int64_t startAt;     // the first window of the current filter, for its budget
    int64_t work = 0;    // the cost of the candidates so far
    bool wide = false;   // the wide filter took over
    bool twoWay = false;
    int64_t memory = 0;  // Two-Way: pattern prefix known to match the window
    bool skipOver = false;  // a long pattern's skip gave way to the filter
  };

  // `map` gives each byte's character (folded already when case is
  // ignored).
  void Prepare(const std::vector<uint8_t>& pattern, const std::array<wchar_t, 256>& map, bool backward);
  // The Horspool shift of a byte value's character: how far the window may
  // move when that character is under the key position (the last pattern
  // byte forward, the first backward); 0 for the key character itself.
  int32_t ByteShift(uint8_t b) const { return byteShift_[b]; }
  // The shift after a failed verification, where the key character is.
  int32_t ShiftOnMismatch() const { return shiftOnMismatch_; }
  // `comparisons` grows by the characters compared (verifications included).
  int64_t ScanForward(TBlockScan& scan, int64_t& at, int64_t& comparisons) const;
  int64_t ScanBackward(TBlockScan& scan, int64_t& at, int64_t& comparisons) const;

  // The unit the candidate filter uses; vuScalar also when the pattern has
  // no two usable positions (one byte, or characters with many byte values).
  TVectorUnit FilterUnit() const { return filter_.Unit; }

  // Up to three byte values that show one character.
  struct TByteSet {
    std::array<uint8_t, 3> Bytes{};
    int Count = 0;  // 0: more than three
  };

 private:
  // Pattern positions whose characters a candidate window must show.
  struct TFilter {
    static constexpr int MaxPositions = 8;
    bool On = false;
    TVectorUnit Unit = vuScalar;
    int K = 0;  // 2 or MaxPositions
    std::array<int64_t, MaxPositions> Positions{};
    // Each position's byte values, padded to `Width` by repeating the first.
    int Width = 1;
    std::array<std::array<uint8_t, 3>, MaxPositions> Sets{};
    // Bit i: the byte is in set i.
    std::array<uint8_t, 256> Member{};
  };
  void ChooseFilter(const std::array<int, 256>& classSize);
  void SetFilter(TFilter& filter, TVectorUnit unit, const std::vector<int64_t>& positions) const;
  // Candidates cost too much: the narrow filter gives way to the wide one,
  // the wide one to Two-Way.
  void GiveUpFilter(TBlockScan& scan, int64_t at) const;
  // The next (Back: previous) window from `w` up to `last` (down to `last`)
  // that passes the filter, or -1.
  template <bool Back>
  static int64_t NextCandidate(const TFilter& filter, const uint8_t* buf, int64_t w, int64_t last);
  template <bool Back>
  int64_t TwoWay(TBlockScan& scan, int64_t& at, int64_t& comparisons) const;
  template <bool Back>
  int64_t GramScan(TBlockScan& scan, int64_t& at, int64_t& comparisons, bool skipStage) const;
  // The long pattern's skip, tried first: a hit, or -1 at the end of the
  // block (at set) or when the data defeats it (the filter takes over).
  template <bool Back>
  bool LongSkip(TBlockScan& scan, int64_t& at, int64_t& comparisons, int64_t& hit) const;
  void PrepareGrams(const std::vector<uint8_t>& logical);
  // The first (last) of p[0..len) in the set, or -1.
  template <bool Back>
  static int64_t FindBytes(const TByteSet& set, const uint8_t* p, int64_t len);
  // Matching pattern bytes from q: count of leading (trailing) positions of
  // t[0..len) that show the same character as the pattern.
  int64_t MatchForward(const uint8_t* t, int64_t q, int64_t len) const;
  int64_t MatchBackward(const uint8_t* t, int64_t q, int64_t len) const;

  std::vector<uint8_t> pattern_;
  bool backward_ = false;
  std::array<int32_t, 256> byteShift_{};
  int32_t shiftOnMismatch_ = 1;
  // Each byte value's class: the lowest byte value that maps to the same
  // character. Two bytes match when their classes are equal.
  std::array<uint8_t, 256> classes_{};
  std::vector<uint8_t> patternClasses_;
  // Each pattern character comes from one byte value only: only that byte
  // matches it.
  bool rawCompare_ = false;
  // Two positions, the key and a rare-looking one; eight when the data lets
  // many windows through two.
  TFilter filter_, wide_;
  // The byte values of the key character (the last pattern byte forward,
  // the first backward), looked for directly when there are at most three
  // and no filter applies (else the scan goes through the shift table).
  TByteSet key_;
  // Long patterns over data that lets many windows through any few
  // positions (a small alphabet) move by the hash of the `kGram`
  // characters that end the window (that start it, backward): the shift
  // is the distance from the last place those characters take in the
  // pattern to its end, so most windows are never looked at.
  static constexpr int kGram = 16;
  static constexpr int64_t kGramMinLength = 8 * kGram;
  std::vector<uint16_t> gramShift_;  // by hash, empty for short patterns
  // Patterns this long move by the hashed runs from the start: over varied
  // data the shift is nearly the pattern's length, so the scan looks at a
  // few bytes in each pattern length instead of every window. Where the
  // shifts come out short (runs the pattern holds near its end, say long
  // runs of one byte), the filter takes over.
  static constexpr int64_t kLongSkipLength = 512;
  bool longSkip_ = false;
  int32_t gramShiftOnMatch_ = 1;     // after verifying a window
  // The critical factorization of the pattern as the current direction
  // reads it (reversed when backward): Two-Way compares the characters from
  // `critical_` on first, then those before it.
  int64_t critical_ = 0;
  int64_t period_ = 1;
  bool periodic_ = false;
  TByteSet criticalChar_;  // the character at the critical position
};
