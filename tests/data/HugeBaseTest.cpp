// A 100 GiB base whose bytes are computed from their offset.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "TestStreams.h"

namespace {

constexpr int64_t kGiB = int64_t{1} << 30;
constexpr int64_t kHugeSize = 100 * kGiB;

TEST(HugeBase, EditsBeyondFourGiBAndReadsAcrossPieceBoundaries) {
  TEditStream edit(new TSyntheticBase(kHugeSize), eaRead | eaWrite | eaResize);
  ASSERT_EQ(edit.GetSize(), kHugeSize);
  // Model: overwritten bytes by offset (overwrites only, so offsets stay).
  std::map<int64_t, uint8_t> written;
  // The fixed seed gives the same sequence of edits on every run, so a failure can be repeated.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 3000; ++i) {
    // The modulus leaves 16 bytes spare: pos is at most kHugeSize - 17, so a three-byte write ends
    // inside the stream and the size stays put.
    int64_t pos = 4 * kGiB + static_cast<int64_t>(rng() % static_cast<uint64_t>(kHugeSize - 4 * kGiB - 16));
    uint8_t b[3] = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
    edit.SetPosition(pos);
    edit.WriteBuffer(b, 3);
    // Where two writes overlap, the later one replaces the earlier in the model too.
    for (int k = 0; k < 3; ++k) written[pos + k] = b[k];
  }
  ASSERT_EQ(edit.Tree().CheckInvariants(kHugeSize), "");
  double n = static_cast<double>(edit.Tree().PieceCount());
  // Rules out a tree that has grown into a chain: for 6001 pieces the bound is about 25 levels.
  EXPECT_LE(edit.Tree().Height(), 2 * std::log2(n + 1));
  // Read 8 bytes around both ends of every piece.
  std::vector<int64_t> starts;
  // The starts are gathered first, so no read runs while the tree is being walked. The comma makes
  // the visitor return true for each piece.
  edit.Tree().ForEach([&](TEditPiece*, int64_t s) { return starts.push_back(s), true; });
  for (int64_t s : starts) {
    // A piece's start is also the end of the one before it. A start s is read as s - 4 to s + 3,
    // while the first piece, at 0, is clamped to bytes 0 to 7.
    int64_t from = std::max<int64_t>(0, s - 4);
    int64_t len = std::min<int64_t>(8, kHugeSize - from);
    uint8_t buf[8];
    edit.SetPosition(from);
    edit.ReadBuffer(buf, len);
    for (int64_t k = 0; k < len; ++k) {
      auto it = written.find(from + k);
      uint8_t expect = it != written.end() ? it->second : TSyntheticBase::ByteAt(from + k);
      ASSERT_EQ(buf[k], expect) << "offset " << from + k;
    }
  }
}

TEST(HugeBase, InsertAndDeleteFarOutShiftOnlyWhatFollows) {
  TEditStream edit(new TSyntheticBase(kHugeSize), eaRead | eaWrite | eaResize);
  const int64_t at = 50 * kGiB + 12345;
  edit.SetPosition(at);
  edit.InsertBuffer("INSERTED", 8);
  EXPECT_EQ(edit.GetSize(), kHugeSize + 8);
  uint8_t buf[24];
  edit.SetPosition(at - 8);
  // The 24 bytes are eight base bytes before the insertion, the eight inserted ones, and the eight
  // base bytes pushed behind them.
  edit.ReadBuffer(buf, 24);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(buf[k], TSyntheticBase::ByteAt(at - 8 + k));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf + 8), 8), "INSERTED");
  for (int k = 0; k < 8; ++k) EXPECT_EQ(buf[16 + k], TSyntheticBase::ByteAt(at + k));
  edit.SetPosition(5 * kGiB);
  // The deleted GiB lies before the insertion, so everything from 6 GiB on, inserted text
  // included, moves down by kGiB.
  edit.Delete(kGiB);
  EXPECT_EQ(edit.GetSize(), kHugeSize + 8 - kGiB);
  // The base byte once at offset at moved up by 8 and then down by kGiB.
  edit.SetPosition(at - kGiB + 8);
  edit.ReadBuffer(buf, 8);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(buf[k], TSyntheticBase::ByteAt(at + k));
  edit.SetPosition(edit.GetSize() - 4);
  edit.ReadBuffer(buf, 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(buf[k], TSyntheticBase::ByteAt(kHugeSize - 4 + k));
  EXPECT_EQ(edit.Tree().CheckInvariants(edit.GetSize()), "");
}

}  // namespace
