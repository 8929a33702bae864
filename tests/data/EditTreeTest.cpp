/*
 * Tests of TEditTree, which keeps an ordered row of pieces whose starts follow from the lengths
 * before them. A piece is either base-backed, pointing into a stream at an offset, or inline,
 * holding its own bytes, which shows as a null Source. The fixed cases compare the whole row after
 * an edit, while the random test runs the same edits on a plain list of lengths and compares both.
 * CheckInvariants gets the expected total length and returns an empty text when the tree is in
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "TestStreams.h"

namespace {

// A flat copy of one piece, so that whole rows compare with == and a failure covers start, length,
// kind and offset at once.
struct PieceView {
  int64_t Start, Length;
  bool Inline;
  int64_t SourceOffset;
  bool operator==(const PieceView&) const = default;
};

std::vector<PieceView> Pieces(const TEditTree& t) {
  std::vector<PieceView> out;
  t.ForEach([&](TEditPiece* p, int64_t s) {
    out.push_back({s, p->Length, p->Source == nullptr, p->SourceOffset});
    return true;
  });
  return out;
}

// The tests put nothing in it: its address is what marks a piece as base-backed.
TMemoryStream gBase;

TEST(EditTree, InsertAtAPieceStartGoesBeforeItAndShiftsTheRest) {
  TEditTree t;
  t.InsertPiece(0, 10, &gBase, 0, true);
  t.InsertPiece(10, 5, &gBase, 20, true);
  // Offset 10 is where the second piece starts. The new piece takes that start and the old one
  // moves to 13, which makes the total 18.
  t.InsertPiece(10, 3, nullptr, 0, true);
  EXPECT_EQ(Pieces(t), (std::vector<PieceView>{{0, 10, false, 0}, {10, 3, true, 0}, {13, 5, false, 20}}));
  EXPECT_EQ(t.CheckInvariants(18), "");
}

TEST(EditTree, DeleteWhereNoPieceStartsChangesNothing) {
  TEditTree t;
  t.InsertPiece(0, 10, &gBase, 0, true);
  t.InsertPiece(10, 10, &gBase, 10, true);
  // Offset 5 lies inside the first piece and 20 is the end of the last, so neither is a start and
  // the result is 0. A real delete returns the length removed.
  EXPECT_EQ(t.DeletePiece(5), 0);
  EXPECT_EQ(t.DeletePiece(20), 0);
  EXPECT_EQ(t.PieceCount(), 2u);
  EXPECT_EQ(t.DeletePiece(0), 10);
  // The survivor moves to start 0 but keeps source offset 10, because an edit moves pieces and not
  // what they refer to.
  EXPECT_EQ(Pieces(t), (std::vector<PieceView>{{0, 10, false, 10}}));
}

TEST(EditTree, SplitCases) {
  struct Case {
    const char* name;
    int64_t at;
    // When true, an inline piece is left whole even if the offset falls inside it.
    bool keepInline;
    std::vector<PieceView> expect;
  } cases[] = {
      {"base piece inside", 4, false, {{0, 4, false, 100}, {4, 6, false, 104}, {10, 5, true, 0}}},
      {"piece start", 10, false, {{0, 10, false, 100}, {10, 5, true, 0}}},
      {"outside", 99, false, {{0, 10, false, 100}, {10, 5, true, 0}}},
      {"inline kept", 12, true, {{0, 10, false, 100}, {10, 5, true, 0}}},
      {"inline split", 12, false, {{0, 10, false, 100}, {10, 2, true, 0}, {12, 3, true, 0}}},
  };
  for (const Case& c : cases) {
    TEditTree t;
    t.InsertPiece(0, 10, &gBase, 100, true);
    TEditPiece* in = t.InsertPiece(10, 5, nullptr, 0, true);
    // Known bytes let the check below prove that a split at 12 leaves "ab" in one piece and "cde"
    // in the next.
    for (int i = 0; i < 5; ++i) in->Data()[i] = static_cast<uint8_t>('a' + i);
    t.SplitAt(c.at, c.keepInline);
    EXPECT_EQ(Pieces(t), c.expect) << c.name;
    // Inline bytes survive a split.
    std::string bytes;
    t.ForEach([&](TEditPiece* p, int64_t) {
      if (!p->Source) bytes.append(reinterpret_cast<char*>(p->Data()), static_cast<size_t>(p->Length));
      return true;
    });
    EXPECT_EQ(bytes, "abcde") << c.name;
  }
}

TEST(EditTree, MakeInlineAndBackKeepPlaceAndNeighbours) {
  TEditTree t;
  // Piece 7 covers 70 to 79, so offset 75 finds it in the middle of the row.
  for (int i = 0; i < 20; ++i) t.InsertPiece(i * 10, 10, &gBase, i * 10, false);
  TEditPiece* parent = nullptr;
  TEditPiece* p = t.FindPiece(75, nullptr, &parent);
  p = t.MakeInline(p, parent);
  EXPECT_EQ(p->Source, nullptr);
  EXPECT_EQ(t.CheckInvariants(200), "");
  // The piece pointer comes from MakeInline's return value, and the parent is looked up again, so
  // the second conversion uses nothing fetched before the first.
  t.FindPiece(75, nullptr, &parent);
  p = t.MakeBaseBacked(p, parent, &gBase, 70);
  EXPECT_EQ(Pieces(t)[7], (PieceView{70, 10, false, 70}));
  EXPECT_EQ(t.CheckInvariants(200), "");
}

// Random inserts, deletes and splits against a list of pieces.
TEST(EditTree, RandomOperationsKeepStartsAndRedBlackRules) {
  const unsigned seed = std::random_device{}();
  // The seed differs on each run. The trace prints it with a failure, so that the same sequence
  // can be run again.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  TEditTree t;
  std::vector<int64_t> lengths;  // the model: piece lengths in order
  int64_t total = 0;
  for (int step = 0; step < 20000; ++step) {
    int op = static_cast<int>(rng() % 10);
    // Five in ten steps insert, three delete and two split, so the row tends to grow. An empty
    // list forces an insert, which keeps the remainders below from dividing by zero.
    if (op < 5 || lengths.empty()) {
      size_t idx = lengths.empty() ? 0 : rng() % (lengths.size() + 1);
      int64_t start = 0;
      for (size_t i = 0; i < idx; ++i) start += lengths[i];
      int64_t len = 1 + rng() % 50;
      t.InsertPiece(start, len, nullptr, 0, true);
      lengths.insert(lengths.begin() + static_cast<long>(idx), len);
      total += len;
    } else if (op < 8) {
      size_t idx = rng() % lengths.size();
      int64_t start = 0;
      for (size_t i = 0; i < idx; ++i) start += lengths[i];
      ASSERT_EQ(t.DeletePiece(start), lengths[idx]);
      total -= lengths[idx];
      lengths.erase(lengths.begin() + static_cast<long>(idx));
    } else {
      // The offset is below the total, so the search for its piece ends inside the list.
      int64_t at = static_cast<int64_t>(rng() % static_cast<uint64_t>(total));
      int64_t start = 0;
      size_t idx = 0;
      while (start + lengths[idx] <= at) start += lengths[idx++];
      t.SplitAt(at, false);
      if (at > start) {
        // With lengths 10 and 5 and an offset of 12, the piece starts at 10: it keeps 2 and the
        // tail is 3. At a start, nothing is split.
        int64_t tail = lengths[idx] - (at - start);
        lengths[idx] = at - start;
        lengths.insert(lengths.begin() + static_cast<long>(idx) + 1, tail);
      }
    }
    // Each check walks the whole tree, so it runs on every 97th step and on the last 99.
    if (step % 97 == 0 || step > 19900) {
      ASSERT_EQ(t.CheckInvariants(total), "") << "step " << step;
      ASSERT_EQ(t.PieceCount(), lengths.size());
      std::vector<PieceView> got = Pieces(t);
      int64_t s = 0;
      for (size_t i = 0; i < lengths.size(); ++i) {
        ASSERT_EQ(got[i].Start, s);
        ASSERT_EQ(got[i].Length, lengths[i]);
        s += lengths[i];
      }
    }
  }
  // Height within the red-black bound 2 log2(n + 1).
  EXPECT_LE(t.Height(), 2 * std::log2(static_cast<double>(t.PieceCount()) + 1));
  // Each delete brings the next piece to start 0, so deleting there empties the tree in order.
  while (!lengths.empty()) {
    ASSERT_EQ(t.DeletePiece(0), lengths.front());
    lengths.erase(lengths.begin());
  }
  EXPECT_TRUE(t.Empty());
}

}  // namespace
