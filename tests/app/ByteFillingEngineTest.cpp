/*
 * Checks FillStreamRange, which writes pattern or random passes over a byte range of a stream
 * whose two ends both count, along with PatternBlockSize and MakePass. The in-memory tests start
 * from a stream prefilled with 0xEE, so that a byte left alone can be recognised, and compare its
 * bytes, its log of writes and the running totals given to the progress callback. The callback
 * runs after a block is written, so tests also use it to look at the stream between passes or to
 * break off a fill. A last test, built only for Windows, fills a real file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "app/ByteFillingEngine.h"
#include "app/EditCommandsStrings.h"
#include "hexedit/XmHexEditTypes.h"

namespace {

// A memory stream that records the position and size of every write and can
// refuse writes from a given byte count on (a full disk).
class TRecordingStream : public TMemoryStream {
 public:
  struct TWrite {
    int64_t Position;
    int32_t Count;
  };
  explicit TRecordingStream(size_t size, uint8_t fill = 0xEE) {
    std::vector<uint8_t> bytes(size, fill);
    if (size) WriteBuffer(bytes.data(), static_cast<int64_t>(size));
    SetPosition(0);
    // The prefill must not count as a write of the fill under test, so the log and the total start
    // afresh here.
    Writes.clear();
    WrittenTotal = 0;
  }
  int32_t Write(const void* buffer, int32_t count) override {
    // A write that would cross the limit is refused whole and leaves no trace in the log or the
    // total; a negative FailAfter means no limit.
    if (FailAfter >= 0 && WrittenTotal + count > FailAfter) return 0;
    // Logged before the base class writes, because that moves the position on.
    Writes.push_back({GetPosition(), count});
    WrittenTotal += count;
    return TMemoryStream::Write(buffer, count);
  }
  std::vector<TWrite> Writes;
  int64_t WrittenTotal = 0;
  int64_t FailAfter = -1;
};

TPass Pattern(const wchar_t* text) {
  TPass p;
  MakePass(p, text, false, 0, 0);
  return p;
}

TPass Random(int min, int max) {
  TPass p;
  MakePass(p, L"", true, min, max);
  return p;
}

}  // namespace

// A block holds whole copies of the pattern: 131072 is not a multiple of 3, so it grows to 3 *
// 43691 = 131073. The range 5..300004 has 300000 bytes, which makes two such blocks and a rest of
// 37854.
TEST(ByteFillingEngine, ThreeBytePatternRunsUnbrokenOverBlocksOf131073) {
  TRecordingStream s(300000 + 10);
  std::vector<int64_t> progress;
  FillStreamRange(&s, 5, 300004, {Pattern(L"01 02 03")}, [&](int64_t n) { progress.push_back(n); });
  ASSERT_EQ(s.Writes.size(), 3u);
  EXPECT_EQ(s.Writes[0].Position, 5);
  EXPECT_EQ(s.Writes[0].Count, 131073);
  EXPECT_EQ(s.Writes[1].Position, 5 + 131073);
  EXPECT_EQ(s.Writes[1].Count, 131073);
  EXPECT_EQ(s.Writes[2].Count, 300000 - 2 * 131073);
  EXPECT_EQ(progress, (std::vector<int64_t>{131073, 262146, 300000}));
  const uint8_t* m = s.Memory();
  for (int64_t i = 0; i < 300000; ++i) ASSERT_EQ(m[5 + i], 1 + i % 3) << i;
  // 300000 is a multiple of 3: the last copy is whole; the bytes around stay.
  EXPECT_EQ(m[4], 0xEE);
  EXPECT_EQ(m[300005], 0xEE);
}

// Ten bytes take two whole copies of four and the first two bytes of a third.
TEST(ByteFillingEngine, TheLastCopyOfThePatternIsCut) {
  TRecordingStream s(12);
  FillStreamRange(&s, 1, 10, {Pattern(L"01020304")}, nullptr);
  const std::vector<uint8_t> expected{0xEE, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 0xEE};
  EXPECT_EQ(std::vector<uint8_t>(s.Memory(), s.Memory() + 12), expected);
}

TEST(ByteFillingEngine, PatternBlocksAreWholeCopies) {
  // The block is 131072 rounded up to a multiple of the length, such as 7 * 18725 = 131075; a
  // pattern longer than 131072 is a block by itself.
  const std::pair<int64_t, int64_t> cases[] = {
      {1, 131072}, {2, 131072}, {3, 131073}, {7, 131075}, {131072, 131072}, {131073, 131073}, {200000, 200000}};
  for (auto [length, block] : cases) {
    EXPECT_EQ(PatternBlockSize(length), block) << length;
    EXPECT_EQ(PatternBlockSize(length) % length, 0) << length;
  }
}

TEST(ByteFillingEngine, ARandomRangeOfOneValueWritesOnlyThatValue) {
  TRecordingStream s(1000);
  FillStreamRange(&s, 0, 999, {Random(7, 7)}, nullptr);
  EXPECT_TRUE(std::all_of(s.Memory(), s.Memory() + 1000, [](uint8_t b) { return b == 7; }));
}

TEST(ByteFillingEngine, RandomBytesStayInRangeWithoutFavouringLowValues) {
  // 200 values: a modulo of raw bytes would draw 0..55 twice as often as the rest.
  const int64_t n = 1 << 20;
  TRecordingStream s(static_cast<size_t>(n));
  FillStreamRange(&s, 0, n - 1, {Random(30, 229)}, nullptr);
  std::vector<int64_t> counts(256);
  for (int64_t i = 0; i < n; ++i) ++counts[s.Memory()[i]];
  for (int v = 0; v < 256; ++v) {
    if (v < 30 || v > 229) {
      EXPECT_EQ(counts[v], 0) << v;
    }
  }
  // 256 - 200 = 56, so a modulo would favour the first 56 values, 30..85, over the other 144,
  // 86..229, and the ratio of the two averages would be near 2 instead of 1.
  const double low = std::accumulate(counts.begin() + 30, counts.begin() + 86, 0.0) / 56;
  const double high = std::accumulate(counts.begin() + 86, counts.begin() + 230, 0.0) / 144;
  EXPECT_NEAR(low / high, 1.0, 0.05);
  EXPECT_GT(*std::min_element(counts.begin() + 30, counts.begin() + 230), 0);
}

TEST(ByteFillingEngine, TwoRandomPassesDiffer) {
  TRecordingStream s(4096);
  std::vector<std::vector<uint8_t>> afterPass;
  // Progress after the last block of each pass sees that pass's bytes.
  FillStreamRange(&s, 0, 4095, {Random(0, 255), Random(0, 255)},
                  [&](int64_t) { afterPass.emplace_back(s.Memory(), s.Memory() + 4096); });
  ASSERT_EQ(afterPass.size(), 2u);
  EXPECT_NE(afterPass[0], afterPass[1]);
}

TEST(ByteFillingEngine, DoDPassesOver1000BytesReportProgressUpTo3000) {
  TRecordingStream s(1000);
  std::vector<int64_t> progress;
  std::vector<uint8_t> lastByte;
  FillStreamRange(&s, 0, 999, {Pattern(L"55"), Pattern(L"AA"), Random(0, 255)}, [&](int64_t n) {
    progress.push_back(n);
    lastByte.push_back(s.Memory()[999]);
  });
  // The totals run on over the passes instead of starting again at each one.
  EXPECT_EQ(progress, (std::vector<int64_t>{1000, 2000, 3000}));
  EXPECT_EQ(lastByte[0], 0x55);
  EXPECT_EQ(lastByte[1], 0xAA);
  // Every pass wrote from the start of the range again.
  ASSERT_EQ(s.Writes.size(), 3u);
  for (const auto& w : s.Writes) EXPECT_EQ(w.Position, 0);
}

TEST(ByteFillingEngine, ACancelInAMiddleBlockKeepsWhatWasWritten) {
  TRecordingStream s(400000);
  int blocks = 0;
  EXPECT_THROW(FillStreamRange(&s, 0, 399999, {Pattern(L"12")},
                               [&](int64_t) {
                                 // Raised after the second block is already in the stream, so 2 *
                                 // 131072 = 262144 bytes are filled and the rest keeps 0xEE.
                                 if (++blocks == 2) Abort();
                               }),
               EAbort);
  const uint8_t* m = s.Memory();
  EXPECT_TRUE(std::all_of(m, m + 2 * 131072, [](uint8_t b) { return b == 0x12; }));
  EXPECT_TRUE(std::all_of(m + 2 * 131072, m + 400000, [](uint8_t b) { return b == 0xEE; }));
}

TEST(ByteFillingEngine, AFailedWriteEndsTheFillWithAnError) {
  TRecordingStream s(300000);
  s.FailAfter = 200000;
  EXPECT_THROW(FillStreamRange(&s, 0, 299999, {Pattern(L"00")}, nullptr), EWriteError);
  // The first block fits under the limit of 200000; the second would reach 262144 and is refused.
  EXPECT_EQ(s.WrittenTotal, 131072);
}

TEST(ByteFillingEngine, AnEmptyRangeWritesNothing) {
  TRecordingStream s(10);
  int calls = 0;
  // An end one below the start is the empty range, 3 - 4 + 1 = 0 bytes, and is accepted.
  FillStreamRange(&s, 4, 3, {Pattern(L"FF"), Random(0, 255)}, [&](int64_t) { ++calls; });
  EXPECT_TRUE(s.Writes.empty());
  EXPECT_EQ(calls, 0);
}

TEST(ByteFillingEngine, ARangeOutsideTheStreamIsAProgrammingError) {
  TRecordingStream s(10);
  EXPECT_THROW(FillStreamRange(&s, -1, 5, {Pattern(L"00")}, nullptr), EAssertionFailed);
  // Offset 10 is already past the end of a 10-byte stream, whose last byte is at 9.
  EXPECT_THROW(FillStreamRange(&s, 5, 10, {Pattern(L"00")}, nullptr), EAssertionFailed);
  // An end more than one below the start is no empty range but an error.
  EXPECT_THROW(FillStreamRange(&s, 5, 2, {Pattern(L"00")}, nullptr), EAssertionFailed);
  EXPECT_TRUE(s.Writes.empty());
}

TEST(ByteFillingEngine, MakePassRefusesBadRangesAndPatternsWithTheirTexts) {
  struct Case {
    const wchar_t* Text;
    bool IsRandom;
    int Min, Max;
    String Message;  // empty: accepted
  };
  const String range = LoadStr(SFillRandomRangeError);
  const Case cases[] = {
      {L"", true, 8, 7, range},
      {L"", true, -1, 7, range},
      {L"", true, 0, 256, range},
      {L"", true, 7, 7, L""},
      {L"", false, 0, 0, LoadStr(SFillPatternEmpty)},
      {L" \t\r\n", false, 0, 0, LoadStr(SFillPatternEmpty)},
      {L"12 zz", false, 0, 0, Format(LoadStr(SFillPatternInvalid), {String(L"12 zz")})},
      {L"0x12", false, 0, 0, Format(LoadStr(SFillPatternInvalid), {String(L"0x12")})},
      {L"de AD\tbe", false, 0, 0, L""},
  };
  for (const Case& c : cases) {
    // Filled beforehand with values no case uses, so that a refused call can be seen to leave the
    // pass untouched.
    TPass pass{L"kept", false, 1, 2};
    const TPass before = pass;
    String message;
    try {
      MakePass(pass, c.Text, c.IsRandom, c.Min, c.Max);
    } catch (const ERangeError& e) {
      EXPECT_TRUE(c.IsRandom) << c.Text;
      message = e.Message;
    } catch (const EHexConversionError& e) {
      EXPECT_FALSE(c.IsRandom) << c.Text;
      message = e.Message;
    }
    EXPECT_EQ(message, c.Message) << c.Text;
    if (!message.empty()) {
      EXPECT_EQ(pass, before) << c.Text;
    } else if (c.IsRandom) {
      EXPECT_EQ(pass, (TPass{L"", true, c.Min, c.Max}));
    } else {
      // An accepted pattern keeps its text as typed, spaces and case included, and its range
      // becomes 0..255 whatever was passed in.
      EXPECT_EQ(pass, (TPass{c.Text, false, 0, 255}));
    }
  }
}

#ifdef _WIN32
#include <windows.h>

#include "rtl/WinClasses.h"

// The wipe fills files through their handle, flushing each pass.
TEST(ByteFillingEngine, PassesGoThroughAFileHandleToTheFile) {
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  GetTempFileNameW(dir, L"kfe", 0, path);
  {
    TFileStream file(path, fmCreate);
    std::vector<uint8_t> zeros(300000);
    file.WriteBuffer(zeros.data(), static_cast<int64_t>(zeros.size()));
    // The random pass comes first and is wholly overwritten by the pattern, so the final bytes are
    // predictable.
    FillStreamRange(&file, 10, 200009, {Random(0, 255), Pattern(L"AB CD")}, nullptr);
  }
  std::vector<uint8_t> bytes(300000);
  {
    TFileStream file(path, fmOpenRead | fmShareDenyNone);
    file.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  // Deleted before the checks, since a failing ASSERT_EQ returns from the test at once.
  DeleteFileW(path);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The pattern counts from the start of the range, not of the file: byte 10 is AB, byte 11 is
    // CD, and byte 200009 ends the last copy with CD.
    const uint8_t expected = i < 10 || i > 200009 ? 0 : (i - 10) % 2 ? 0xCD : 0xAB;
    ASSERT_EQ(bytes[i], expected) << i;
  }
}
#endif
