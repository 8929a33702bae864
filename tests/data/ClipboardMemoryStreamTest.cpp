// The memory stream behind the clipboard store: exact sizes, clamped seeks,
// and reads and writes that refuse what lies outside the stream.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "data/XmMemoryStream.h"

namespace {

// An empty stream has a null Memory pointer, so it is turned into an empty vector before pointer
// arithmetic is done on it.
std::vector<uint8_t> Content(TXmMemoryStream& s) {
  const uint8_t* p = s.Memory();
  return p ? std::vector<uint8_t>(p, p + s.GetSize()) : std::vector<uint8_t>();
}

// Fills the stream with 1, 2, 3 and so on, so the byte at offset p is p + 1. The position is left
// at the end, which is why the tests seek before they read.
TXmMemoryStream& Filled(TXmMemoryStream& s, int n) {
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  std::iota(bytes.begin(), bytes.end(), uint8_t{1});
  s.SetSize(0);
  s.SetPosition(0);
  s.Write(bytes.data(), n);
  return s;
}

TEST(ClipboardMemoryStream, ReadTakesOnlyWhatIsLeft) {
  struct Case {
    int64_t position;
    int32_t count;
    int32_t expected;
    int64_t positionAfter;
  } cases[] = {
      {0, 4, 4, 4},    // plain
      {6, 10, 4, 10},  // more than is left: only the rest
      {10, 5, 0, 10},  // at the end: nothing, position stays
      {3, 0, 0, 3},    // nothing asked
      {3, -1, 0, 3},   // negative count
  };
  for (const auto& c : cases) {
    TXmMemoryStream s;
    Filled(s, 10);
    s.Seek(c.position, soBeginning);
    uint8_t buf[16] = {};
    EXPECT_EQ(s.Read(buf, c.count), c.expected) << c.position << " " << c.count;
    EXPECT_EQ(s.GetPosition(), c.positionAfter) << c.position << " " << c.count;
    // The values show where the read began: from position 6 the four bytes left are 7, 8, 9 and
    // 10.
    for (int i = 0; i < c.expected; ++i) EXPECT_EQ(buf[i], c.position + i + 1);
  }
}

TEST(ClipboardMemoryStream, WriteGrowsExactlyAndRefusesEmptyOrNegative) {
  TXmMemoryStream s;
  const uint8_t abc[] = {0xA, 0xB, 0xC};
  EXPECT_EQ(s.Write(abc, 0), 0);  // zero bytes at position 0 write nothing
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.Memory(), nullptr);
  EXPECT_EQ(s.Write(abc, -3), 0);
  EXPECT_EQ(s.Write(abc, 3), 3);
  EXPECT_EQ(s.GetSize(), 3);
  // Writing three bytes at offset 2 replaces the old 0xC and adds two bytes, so the size becomes 2
  // + 3 = 5 with no spare room counted.
  s.Seek(2, soBeginning);
  EXPECT_EQ(s.Write(abc, 3), 3);  // overlaps the end: grows to 5
  EXPECT_EQ(Content(s), (std::vector<uint8_t>{0xA, 0xB, 0xA, 0xB, 0xC}));
  EXPECT_EQ(s.GetPosition(), 5);
  s.Seek(1, soBeginning);
  EXPECT_EQ(s.Write(abc, 1), 1);  // inside: size unchanged
  EXPECT_EQ(Content(s), (std::vector<uint8_t>{0xA, 0xA, 0xA, 0xB, 0xC}));
}

// The last row starts at 3 and adds the extreme 64-bit offsets. A plain 3 + INT64_MAX would
// overflow, so the clamp to 10 has to work without forming that sum.
TEST(ClipboardMemoryStream, SeekIsClampedToTheStream) {
  struct Case {
    int64_t start, offset;
    TSeekOrigin origin;
    int64_t expected;
  } cases[] = {
      {0, 4, soBeginning, 4},   {0, 11, soBeginning, 10}, {0, -1, soBeginning, 0},
      {4, 3, soCurrent, 7},     {4, -9, soCurrent, 0},    {4, 100, soCurrent, 10},
      {0, -2, soEnd, 8},        {0, 5, soEnd, 10},        {0, -20, soEnd, 0},
      {3, INT64_MAX, soCurrent, 10}, {3, INT64_MIN, soCurrent, 0},
  };
  for (const auto& c : cases) {
    TXmMemoryStream s;
    Filled(s, 10);
    s.Seek(c.start, soBeginning);
    EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected) << c.start << " " << c.offset;
    EXPECT_EQ(s.GetPosition(), c.expected);
  }
}

TEST(ClipboardMemoryStream, SetSizeKeepsContentAndMovesAPositionBeyondIt) {
  TXmMemoryStream s;
  Filled(s, 10);
  s.Seek(8, soBeginning);
  // Position 8 lies beyond the new size of 5 and is pulled back to the end; a position still
  // inside, like the 2 below, stays.
  s.SetSize(5);
  EXPECT_EQ(s.GetPosition(), 5);
  EXPECT_EQ(Content(s), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  s.Seek(2, soBeginning);
  s.SetSize(7);  // growth keeps the position and the old bytes
  EXPECT_EQ(s.GetPosition(), 2);
  EXPECT_EQ(s.GetSize(), 7);
  EXPECT_EQ(std::memcmp(s.Memory(), Content(s).data(), 5), 0);
  // Offset 4 holds the last byte kept from before the growth. The values of the two added bytes
  // are not checked.
  EXPECT_EQ(s.Memory()[4], 5);
  s.Clear();
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_EQ(s.Memory(), nullptr);
}

TEST(ClipboardMemoryStream, NegativeSizeFailsAndLosesNothing) {
  TXmMemoryStream s;
  Filled(s, 4);
  s.Seek(2, soBeginning);
  // The size has to be refused before the content or position is touched, as the next two checks
  // require.
  EXPECT_THROW(s.SetSize(-1), EStreamError);
  EXPECT_EQ(Content(s), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(s.GetPosition(), 2);
}

// A target that fails after taking a few bytes.
class TFailingStream : public TMemoryStream {
 public:
  // The check precedes the write, so a call that would take the size past 3 stores none of its
  // bytes: a single write of 6 fails at once, while smaller pieces could fill up to 3 bytes first.
  int32_t Write(const void* buffer, int32_t count) override {
    if (GetSize() + count > 3) throw EWriteError(L"disk full");
    return TMemoryStream::Write(buffer, count);
  }
};

TEST(ClipboardMemoryStream, SaveToStreamCopiesAllAndKeepsThePosition) {
  TXmMemoryStream s;
  Filled(s, 6);
  // Position 4 is in the middle on purpose: a copy that began at the current position would hand
  // over two bytes instead of six.
  s.Seek(4, soBeginning);
  TMemoryStream target;
  s.SaveToStream(&target);
  EXPECT_EQ(target.GetSize(), 6);
  EXPECT_EQ(std::memcmp(target.Memory(), s.Memory(), 6), 0);
  EXPECT_EQ(s.GetPosition(), 4);

  // The position must also be back at 4 when the target throws, so restoring it cannot depend on
  // the copy succeeding.
  TFailingStream failing;
  EXPECT_THROW(s.SaveToStream(&failing), EWriteError);
  EXPECT_EQ(s.GetPosition(), 4);
  EXPECT_EQ(s.GetSize(), 6);

  // Saving an empty stream, whose Memory is null, must neither fail nor write a byte.
  TXmMemoryStream empty;
  TMemoryStream none;
  empty.SaveToStream(&none);
  EXPECT_EQ(none.GetSize(), 0);
}

}  // namespace
