// The comparison of two documents: differences forward and backward across
// chunk borders, the messages of a search that finds nothing, locks and
// cancels, and the rectangles of two tiled windows.
#include <gtest/gtest.h>

#include "ToolsTestSupport.h"
#include "tools/ToolsDialogsStrings.h"
#include "tools/XmCompare.h"

using namespace toolstest;

namespace {

// A document with a selection; SetSelection is what the hex edit does.
class TFakeSide : public TCompareSide {
 public:
  explicit TFakeSide(const std::string& bytes) : View(bytes) {}
  TToolDataSource* Source() override { return &View; }
  int64_t SelStart() override { return Start; }
  int64_t SelLength() override { return Length; }
  // Merely records the values, so a test can set a starting selection through it and later read
  // where the search left it. Length 0 stands for a bare caret.
  void SetSelection(int64_t start, int64_t length) override {
    Start = start;
    Length = length;
  }
  void ScrollToCaretCentered() override { ++Scrolls; }
  TTestView View;
  int64_t Start = 0, Length = 0;
  int Scrolls = 0;
};

std::string WithChanges(std::string s, std::initializer_list<size_t> offsets) {
  // XOR with a nonzero value changes the byte whatever it was, so each listed offset is a real
  // difference. Offsets must lie inside the string.
  for (size_t o : offsets) s[o] = static_cast<char>(s[o] ^ 0x5A);
  return s;
}

struct TSession {
  // The session stores plain pointers to A and B of this object, so a copy would still refer to
  // the sides of the original. StartPending marks the next search as the first one.
  TSession(const std::string& a, const std::string& b) : A(a), B(b) {
    S.First = &A;
    S.Second = &B;
    S.StartPending = true;
  }
  TFakeSide A, B;
  TCompareSession S;
};

}  // namespace

TEST(Compare, ForwardAndBackwardFindTheDifferenceNearestTheStartingPoint) {
  const std::string base = Pattern(300000);
  struct TCase {
    std::vector<size_t> diffs;
    int64_t from;  // both streams' position
    bool backward;
    int64_t expected;  // -1: none
  };
  // Forward, the byte at the starting position is the first one compared; backward, it is the one
  // before it. That is why a difference at 10 is missed going back from 10 but found from 11. The
  // chunk border lies at 131072.
  const TCase cases[] = {
      {{131071, 131072}, 0, false, 131071},       // last byte of the first chunk
      {{131071, 131072}, 131072, false, 131072},  // first byte of the second chunk
      {{131071, 131072}, 131073, true, 131072},
      {{131071, 131072}, 131072, true, 131071},
      {{0}, 300000, true, 0},
      {{299999}, 0, false, 299999},
      {{299999}, 1, true, -1},
      {{10}, 11, false, -1},
      {{10}, 10, true, -1},
      {{10}, 11, true, 10},
  };
  for (const TCase& c : cases) {
    std::string other = base;
    for (size_t d : c.diffs) other[d] = static_cast<char>(other[d] ^ 1);
    TMemoryStream s1, s2;
    s1.WriteBuffer(base.data(), static_cast<int64_t>(base.size()));
    s2.WriteBuffer(other.data(), static_cast<int64_t>(other.size()));
    // Writing leaves both streams at their end, so the position has to be set afterwards.
    s1.SetPosition(c.from);
    s2.SetPosition(c.from);
    int64_t p1 = -1, p2 = -1, compared = 0;
    auto count = [&](int64_t chunk) { compared += chunk; };
    const bool found = c.backward ? CompareBackward(&s1, &s2, INT64_MAX, p1, p2, count)
                                  : CompareForward(&s1, &s2, INT64_MAX, p1, p2, count);
    EXPECT_EQ(found, c.expected >= 0) << c.from << (c.backward ? " backward" : " forward");
    if (found) {
      EXPECT_EQ(p1, c.expected) << c.from;
      EXPECT_EQ(p2, c.expected) << c.from;
    } else {
      // Nothing found: every byte of the range went through the progress.
      EXPECT_EQ(compared, c.backward ? c.from : 300000 - c.from);
    }
  }
}

TEST(Compare, TheShorterRangeAndMaxCountLimitTheComparison) {
  TMemoryStream s1, s2;
  // The second text is 601 bytes long and differs only in its last byte, at offset 600.
  const std::string a = Pattern(1000), b = a.substr(0, 600) + static_cast<char>(a[600] ^ 1);
  s1.WriteBuffer(a.data(), 1000);
  s2.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  s1.SetPosition(0);
  s2.SetPosition(0);
  int64_t p1, p2;
  // A limit of 600 covers offsets 0 to 599 and stops just short of the difference. The progress
  // callback may be null.
  EXPECT_FALSE(CompareForward(&s1, &s2, 600, p1, p2, nullptr));
  s1.SetPosition(0);
  s2.SetPosition(0);
  EXPECT_TRUE(CompareForward(&s1, &s2, 1000, p1, p2, nullptr));
  EXPECT_EQ(p1, 600);
  EXPECT_EQ(p2, 600);
}

TEST(Compare, IdenticalDocumentsEndWithBothCaretsAtTheEnd) {
  TSession t(Pattern(5000), Pattern(5000));
  // This selection is there to be ignored, since a pending start begins at 0.
  t.A.Start = 100;
  t.A.Length = 20;
  TScriptedProgress progress;
  TProgressScope scope(&progress);
  EXPECT_FALSE(t.S.FindDifference(false));
  EXPECT_EQ(t.S.NothingFoundAtStartMessage(), LoadStr(SCompareIdentical));
  EXPECT_EQ(t.S.NothingFoundAtStartMessage(), L"The chosen files are identical.");
  // The first search starts at 0 whatever was selected.
  EXPECT_EQ(t.A.Start, 5000);
  EXPECT_EQ(t.B.Start, 5000);
  EXPECT_EQ(t.A.Length, 0);
  EXPECT_EQ(progress.Caption, L"Comparing...");
  EXPECT_EQ(progress.Max, 5000);
  EXPECT_EQ(progress.Closes, 1);
  EXPECT_FALSE(t.S.StartPending);
  EXPECT_EQ(t.A.View.Locks, 1);
  EXPECT_EQ(t.A.View.Unlocks, 1);
}

TEST(Compare, APrefixReportsTheSizesAndThenThatMoreDataFollows) {
  const std::string big = Pattern(4000);
  TSession t(big, big.substr(0, 2500));
  EXPECT_FALSE(t.S.FindDifference(false));
  EXPECT_EQ(t.S.NothingFoundAtStartMessage(),
            L"The files' sizes are different. However, the beginning of the bigger file is identical with the "
            L"entire content of the smaller file.");
  EXPECT_EQ(t.A.Start, 2500);
  EXPECT_EQ(t.B.Start, 2500);
  // The carets now stand at 2500, where one document has 1500 bytes left and the other none. There
  // is nothing to compare, which leads to the message about further data.
  EXPECT_FALSE(t.S.FindDifference(false));
  EXPECT_EQ(t.S.NoFurtherDifferencesMessage(),
            L"No further differences found.\r\n\r\nIn one of the files however, more data follows in direction of "
            L"comparison.");
}

TEST(Compare, OneEmptyDocumentHasNothingToCompare) {
  TSession t(Pattern(10), std::string());
  EXPECT_FALSE(t.S.CanFindDifference());
  EXPECT_FALSE(t.S.FindDifference(false));
  // The search gives up before it asks for a lock.
  EXPECT_EQ(t.A.View.Locks, 0);
  EXPECT_EQ(t.S.NothingFoundAtStartMessage(),
            L"The selected files are different. Though there is nothing to compare as one of the selected files is "
            L"empty.");
}

TEST(Compare, StepsFromTheSelectedDifferenceInBothDirections) {
  const std::string a = Pattern(200000);
  TSession t(a, WithChanges(a, {5, 10, 150000}));
  ASSERT_TRUE(t.S.FindDifference(false));
  EXPECT_EQ(t.A.Start, 5);
  EXPECT_EQ(t.A.Length, 1);
  EXPECT_EQ(t.B.Start, 5);
  EXPECT_EQ(t.B.Length, 1);
  EXPECT_EQ(t.A.Scrolls, 1);
  ASSERT_TRUE(t.S.FindDifference(false));  // next: from 6
  EXPECT_EQ(t.A.Start, 10);
  ASSERT_TRUE(t.S.FindDifference(false));  // from 11, across the chunk border
  EXPECT_EQ(t.B.Start, 150000);
  // Starts at 150001 and meets no further change, so the carets go to the end of the documents.
  EXPECT_FALSE(t.S.FindDifference(false));
  EXPECT_EQ(t.A.Start, 200000);
  EXPECT_EQ(t.S.NoFurtherDifferencesMessage(), L"No further differences found.");
  // Previous from a difference at 10 starts before 10.
  t.A.SetSelection(10, 1);
  t.B.SetSelection(10, 1);
  ASSERT_TRUE(t.S.FindDifference(true));
  EXPECT_EQ(t.A.Start, 5);
  // Going back from 5 leaves bytes 0 to 4, which are equal. The carets then move to the start,
  // with no selection.
  EXPECT_FALSE(t.S.FindDifference(true));
  EXPECT_EQ(t.A.Start, 0);
  EXPECT_EQ(t.A.Length, 0);
}

TEST(Compare, DifferentSelectionsCompareFromEachDocumentsOwnPosition) {
  const std::string a = Pattern(1000);
  // The second document holds the first one's bytes from 100 on, with one change.
  std::string b = a.substr(100);
  b[400] ^= 1;
  TSession t(a, b);
  // Without a pending start, each side begins at its own caret, and the distance of 100 between
  // them stays: the changed byte is at 400 in the second document and matches 500 in the first.
  t.S.StartPending = false;
  t.A.SetSelection(100, 0);
  t.B.SetSelection(0, 0);
  ASSERT_TRUE(t.S.FindDifference(false));
  EXPECT_EQ(t.A.Start, 500);
  EXPECT_EQ(t.B.Start, 400);
}

TEST(Compare, ARefusedLockAbortsAndReleasesBothLocks) {
  TSession t(Pattern(100), WithChanges(Pattern(100), {50}));
  // Only the second side refuses. The first must be released as well, and the start no longer
  // counts as pending even though nothing was compared.
  t.B.View.Grant = false;
  EXPECT_THROW(t.S.FindDifference(false), EAbort);
  EXPECT_EQ(t.A.View.Locks, t.A.View.Unlocks);
  EXPECT_EQ(t.B.View.Locks, t.B.View.Unlocks);
  EXPECT_FALSE(t.S.StartPending);
}

TEST(Compare, ACancelAbortsAndLeavesTheCaretsWhereTheyWere) {
  const std::string a = Pattern(400000);
  // The change lies beyond three chunks of 131072 bytes, so the cancel comes before the search can
  // reach it.
  TSession t(a, WithChanges(a, {399000}));
  t.S.StartPending = false;
  t.A.SetSelection(7, 0);
  t.B.SetSelection(7, 0);
  TScriptedProgress progress;
  progress.CancelAt = 2;
  TProgressScope scope(&progress);
  EXPECT_THROW(t.S.FindDifference(false), EAbort);
  EXPECT_EQ(t.A.Start, 7);
  EXPECT_EQ(t.B.Start, 7);
  EXPECT_EQ(progress.Closes, 1);
  EXPECT_EQ(t.A.View.Locks, t.A.View.Unlocks);
}

TEST(Compare, ALaterSearchShowsProgressOfTheDocumentWithLessLeft) {
  const std::string a = Pattern(300000);
  TSession t(a, a.substr(0, 200000));
  t.S.StartPending = false;
  t.A.SetSelection(1000, 0);
  t.B.SetSelection(1000, 0);
  TScriptedProgress progress;
  TProgressScope scope(&progress);
  EXPECT_FALSE(t.S.FindDifference(false));
  // The maximum is the size, not the 199000 bytes left after the caret, because progress is
  // counted from the start of the document.
  EXPECT_EQ(progress.Max, 200000);  // the shorter document's size
  EXPECT_EQ(t.S.ProgressPosition, 200000);
}

TEST(Compare, TilingGivesTheOddPixelToTheSecondWindow) {
  TTileRect a, b;
  // Halving rounds down: 601 gives heights of 300 and 301, and the second window starts at 300, so
  // no row is lost. With false the width is divided in the same way, 801 into 400 and 401.
  TileTwoRects(800, 601, true, a, b);
  EXPECT_EQ(a, (TTileRect{0, 0, 800, 300}));
  EXPECT_EQ(b, (TTileRect{0, 300, 800, 301}));
  TileTwoRects(801, 600, false, a, b);
  EXPECT_EQ(a, (TTileRect{0, 0, 400, 600}));
  EXPECT_EQ(b, (TTileRect{400, 0, 401, 600}));
}
