/*
 * Checks the memory stream's seeking, reading, resizing and copying. One position serves reading
 * and writing, so the tests move it back before they read what they wrote. Read returns the number
 * of bytes it got, while ReadBuffer raises EReadError when it cannot fill the whole count.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "rtl/Classes.h"

namespace {

TEST(MemoryStream, SeekPastEndReadsNothingThenWriteGrowsWithZeros) {
  TMemoryStream m;
  m.WriteBuffer("abc", 3);
  // Seeking alone does not grow the stream: the size stays 3 until the write at position 10 makes
  // it 11.
  EXPECT_EQ(m.Seek(10, soBeginning), 10);
  char buf[4] = {};
  EXPECT_EQ(m.Read(buf, 4), 0);
  EXPECT_EQ(m.GetSize(), 3);
  m.WriteBuffer("z", 1);
  EXPECT_EQ(m.GetSize(), 11);
  EXPECT_EQ(m.Memory()[5], 0);  // the gap is zero-filled
  EXPECT_EQ(m.Memory()[10], 'z');
}

TEST(MemoryStream, NegativeSeekStopsAtStart) {
  TMemoryStream m;
  m.WriteBuffer("abcdef", 6);
  EXPECT_EQ(m.Seek(-2, soEnd), 4);
  EXPECT_EQ(m.Seek(-100, soCurrent), 0);
  EXPECT_EQ(m.Seek(-1, soBeginning), 0);
}

TEST(MemoryStream, ShortReadBufferRaisesReadError) {
  TMemoryStream m;
  m.WriteBuffer("abc", 3);
  m.SetPosition(1);
  char buf[8];
  EXPECT_THROW(m.ReadBuffer(buf, 3), EReadError);
  m.SetPosition(1);
  EXPECT_NO_THROW(m.ReadBuffer(buf, 2));
  EXPECT_EQ(std::string(buf, 2), "bc");
}

TEST(MemoryStream, SetSizeTruncatesAndClampsPosition) {
  TMemoryStream m;
  m.WriteBuffer("abcdef", 6);
  m.SetSize(2);
  // The position stood at 6 after the write and is pulled back to the new end.
  EXPECT_EQ(m.GetPosition(), 2);
  EXPECT_THROW(m.SetSize(-1), EStreamError);
}

// A stream that gives at most `limit` bytes per Read, as pipes and devices do.
class TrickleStream : public TMemoryStream {
 public:
  int32_t Read(void* buffer, int32_t count) override { return TMemoryStream::Read(buffer, std::min(count, 7)); }
};

TEST(Stream, CopyFromLoopsOverShortReads) {
  TrickleStream src;
  std::vector<uint8_t> data(300000);
  std::iota(data.begin(), data.end(), 0);
  src.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  src.SetPosition(0);
  TMemoryStream dst;
  // A count of 0 copies the whole source, here in pieces of at most 7 bytes.
  EXPECT_EQ(dst.CopyFrom(&src, 0), 300000);
  ASSERT_EQ(dst.GetSize(), 300000);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), dst.Memory()));
  // A count beyond the source fails instead of copying garbage.
  src.SetPosition(299990);
  TMemoryStream dst2;
  // Only 10 of the 20 bytes asked for are left.
  EXPECT_THROW(dst2.CopyFrom(&src, 20), EReadError);
}

}  // namespace
