// The row arrangement of a dock over plain windows: rows, wrapping, full
// rows, shrinking, gaps, the dragged window, the sort of equal positions,
// and random arrangements against the invariants every result keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "toolbar/TBDockArrange.h"

namespace {

// A window of a horizontal or vertical dock. Its frame is counted in its
// base size (no frame of its own) unless Border is set.
struct TWindow : ITBArrangedWindow {
  std::string Name;
  // Row and Pos are the request, EffRow and EffPos the result. EffRow starts at -1, so a window
  // that was never placed can be told from one in row 0.
  int Row = 0, Pos = 0, EffRow = -1, EffPos = 0;
  bool Visible = true, Full = false, Stretches = false, InsertBefore = false, Drag = false, Splitting = false;
  bool CanSplit = false;
  // Always width by height, in vertical docks too; TDock::Add swaps length and thickness to suit.
  TPoint Base = MakePoint(100, 22);
  TPoint Border = MakePoint(0, 0);
  TTBShrinkMode Mode = tbsmNone;
  int MinShrink = 0;
  // The shrunk length along the row, border included; 0 means the window has its full size.
  int Current = 0, LastRow = 0;
  TRect Bounds = MakeRect(0, 0, 0, 0);
  // Counts the placements that asked for the contents to be arranged anew.
  int Arranged = 0;
  bool VerticalDock = false;

  int DockRow() override { return Row; }
  int DockPos() override { return Pos; }
  void SetRequestedPosition(int r, int p) override { Row = r, Pos = p; }
  void SetEffectivePosition(int r, int p) override { EffRow = r, EffPos = p; }
  bool VisibleOnDock() override { return Visible; }
  bool FullSize() override { return Full; }
  bool Stretch() override { return Stretches; }
  bool InsertRowBefore() override { return InsertBefore; }
  bool DragMode() override { return Drag; }
  bool DragSplitting() override { return Splitting; }
  void SetDragCanSplit(bool v) override { CanSplit = v; }
  TPoint BaseSize() override { return Base; }
  TPoint DockedBorderSize() override { return Border; }
  TTBShrinkMode ShrinkMode() override { return Mode; }
  int MinShrinkSize() override { return MinShrink; }
  int CurrentSize() override { return Current; }
  void SetCurrentSize(int v) override { Current = v; }
  // Shrunk: a chevron window gets shorter; a wrapping one gets as many
  // lines as its length needs.
  TPoint ArrangeContentsForDock() override {
    // "Along" runs in the row's direction: the width in a horizontal dock, the height in a
    // vertical one.
    const int along = VerticalDock ? Base.y : Base.x, across = VerticalDock ? Base.x : Base.y;
    if (Current == 0) return Base;
    const int length = Current - (VerticalDock ? Border.y : Border.x);
    int lines = 1;
    // Rounds up: a length of 250 in 100 gives (250 + 99) / 100 = 3 lines. The max keeps the
    // divisor from reaching zero when the border uses up the whole size.
    if (Mode == tbsmWrap) lines = (along + length - 1) / std::max(1, length);
    return VerticalDock ? MakePoint(across * lines, length) : MakePoint(length, across * lines);
  }
  TPoint ClientSize() override { return MakePoint(RectWidth(Bounds), RectHeight(Bounds)); }
  void SetLastRowSize(int v) override { LastRow = v; }
  // Takes over the size the arrangement dictates, so Current afterwards tells whether the window
  // was left shrunk.
  void SetBoundsInDock(const TRect& b, bool needArrange, int currentAfter) override {
    Bounds = b;
    if (needArrange) ++Arranged;
    Current = currentAfter;
  }
};

struct TDock {
  // Owns the windows in the order they were added. List has plain pointers to the same windows,
  // which an arrangement may reorder. Separate allocations keep the references from Add valid as
  // the vector grows.
  std::vector<std::unique_ptr<TWindow>> Owned;
  std::vector<ITBArrangedWindow*> List;
  TTBArrangeParams Params;
  TTBArrangeResult Result;
  explicit TDock(int rowLimit, bool vertical = false) {
    Params.RowLimit = rowLimit;
    Params.Vertical = vertical;
  }
  TWindow& Add(const char* name, int row, int pos, int length = 100, int thickness = 22) {
    auto w = std::make_unique<TWindow>();
    w->Name = name;
    w->Row = row;
    w->Pos = pos;
    // Must agree with the orientation in Params, or ArrangeContentsForDock would measure the wrong
    // axis.
    w->VerticalDock = Params.Vertical;
    w->Base = Params.Vertical ? MakePoint(thickness, length) : MakePoint(length, thickness);
    List.push_back(w.get());
    Owned.push_back(std::move(w));
    return *Owned.back();
  }
  TTBArrangeResult Arrange() { return Result = ArrangeDockWindows(List, Params); }
  std::string Order() {
    std::string s;
    // The cast holds because Add is what fills the list, with TWindow objects alone.
    for (ITBArrangedWindow* w : List) s += static_cast<TWindow*>(w)->Name;
    return s;
  }
};

bool Is(const TRect& r, int l, int t, int right, int b) { return RectsEqual(r, MakeRect(l, t, right, b)); }

}  // namespace

TEST(DockArrange, AnEmptyDockIsNoThicknessOrOnePixelWithFixAlign) {
  for (bool fix : {false, true}) {
    TDock dock(300);
    dock.Params.FixAlign = fix;
    // The list is not empty here: a dock whose windows are all hidden counts as empty too.
    dock.Add("H", 0, 0).Visible = false;
    TTBArrangeResult r = dock.Arrange();
    EXPECT_TRUE(r.Empty);
    EXPECT_EQ(r.Thickness, fix ? 1 : 0);
  }
}

TEST(DockArrange, TheThirdOfThreeWindowsThatDoNotFitWrapsAndRowsAreTheTallestPlusFour) {
  // A and B fill 200 of 250, so C would end at 300 and moves to a second row. There it asks for
  // 200 but can start no later than 250 - 100 = 150. A is 22 high yet gets the row's full 30, the
  // 26 of B plus 4.
  TDock dock(250);
  TWindow& a = dock.Add("A", 0, 0, 100, 22);
  TWindow& b = dock.Add("B", 0, 100, 100, 26);
  TWindow& c = dock.Add("C", 0, 200, 100, 20);
  TTBArrangeResult r = dock.Arrange();
  EXPECT_EQ(a.EffRow, 0);
  EXPECT_EQ(b.EffRow, 0);
  EXPECT_EQ(c.EffRow, 1);
  EXPECT_TRUE(Is(a.Bounds, 0, 0, 100, 30));
  EXPECT_TRUE(Is(b.Bounds, 100, 0, 200, 30));
  // C keeps as much of its offset as the row leaves.
  EXPECT_TRUE(Is(c.Bounds, 150, 30, 250, 54));
  EXPECT_EQ(r.Thickness, 30 + 24);
  EXPECT_EQ(a.LastRow, 22);
  EXPECT_EQ(b.LastRow, 26);
}

TEST(DockArrange, VerticalDocksRunTheirRowsAcross) {
  // Rows stand side by side as columns of 22 + 4 = 26. The lengths 100 and 200 exceed 250, so B
  // starts the second column, pulled up from 100 to 250 - 200 = 50.
  TDock dock(250, true);
  TWindow& a = dock.Add("A", 0, 0, 100, 22);
  TWindow& b = dock.Add("B", 0, 100, 200, 22);
  TTBArrangeResult r = dock.Arrange();
  EXPECT_TRUE(Is(a.Bounds, 0, 0, 26, 100));
  EXPECT_TRUE(Is(b.Bounds, 26, 50, 52, 250));
  EXPECT_EQ(r.Thickness, 52);
}

TEST(DockArrange, AFullSizeWindowTakesARowAloneAndStretchesAcrossTheDock) {
  TDock dock(300);
  TWindow& a = dock.Add("A", 0, 0, 80);
  TWindow& menu = dock.Add("M", 0, 120, 150);
  // M shares row 0 with A in the request. It takes that row for itself and pushes A to 1 and B
  // from 1 to 2; its own offset of 120 is dropped for the whole width.
  menu.Full = true;
  TWindow& b = dock.Add("B", 1, 0, 80);
  dock.Arrange();
  EXPECT_EQ(menu.EffRow, 0);
  EXPECT_TRUE(Is(menu.Bounds, 0, 0, 300, 26));
  EXPECT_EQ(a.EffRow, 1);
  EXPECT_EQ(b.EffRow, 2);
  // Alone it stretches as well.
  TDock alone(300);
  TWindow& m = alone.Add("M", 0, 40, 150);
  m.Full = true;
  alone.Arrange();
  EXPECT_TRUE(Is(m.Bounds, 0, 0, 300, 26));
}

TEST(DockArrange, AWindowAskingForANewRowGetsItBeforeItsRow) {
  TDock dock(400);
  TWindow& a = dock.Add("A", 0, 0);
  TWindow& b = dock.Add("B", 0, 150);
  // B leaves the row it asked for and gets a new one in front, moving A down to 1. Its offset
  // stays 150.
  b.InsertBefore = true;
  dock.Arrange();
  EXPECT_EQ(b.EffRow, 0);
  EXPECT_EQ(a.EffRow, 1);
  EXPECT_EQ(b.EffPos, 150);
}

TEST(DockArrange, EmptyRowsCloseUpAndAHiddenWindowKeepsItsRowAndPosition) {
  TDock dock(400);
  TWindow& a = dock.Add("A", 2, 0);
  TWindow& b = dock.Add("B", 5, 30);
  TWindow& h = dock.Add("H", 7, 60);
  h.Visible = false;
  TWindow& c = dock.Add("C", 9, 0);
  // Committing writes the results back into the requests, which is why Row itself is checked
  // below: 2, 5, 7 and 9 become 0, 1, 2 and 3.
  dock.Params.CommitNewPositions = true;
  TTBArrangeResult r = dock.Arrange();
  EXPECT_EQ(a.Row, 0);
  EXPECT_EQ(b.Row, 1);
  EXPECT_EQ(h.Row, 2);  // still holds its row
  EXPECT_EQ(h.Pos, 60);
  EXPECT_EQ(c.Row, 3);
  EXPECT_EQ(c.EffRow, 3);
  // The hidden row takes no room.
  EXPECT_TRUE(Is(c.Bounds, 0, 52, 100, 78));
  EXPECT_EQ(r.Thickness, 78);
}

TEST(DockArrange, LimitToOneRowPutsEverythingInRowZeroAndShrinksWhatCan) {
  TDock dock(250);
  dock.Params.LimitToOneRow = true;
  TWindow& a = dock.Add("A", 0, 0);
  TWindow& b = dock.Add("B", 3, 0);
  TWindow& c = dock.Add("C", 1, 0);
  // C alone may shrink. Three windows of 100 overrun the 250 by 50, and C can give that while
  // staying above its minimum of 30.
  c.Mode = tbsmChevron;
  c.MinShrink = 30;
  dock.Arrange();
  for (TWindow* w : {&a, &b, &c}) {
    EXPECT_EQ(w->Row, 0) << w->Name;
    EXPECT_EQ(w->EffRow, 0) << w->Name;
  }
  // All at offset 0: sorted C, B, A; the windows pushed into C make it
  // give up 50 of its 100.
  EXPECT_TRUE(Is(c.Bounds, 0, 0, 50, 26));
  EXPECT_EQ(c.Current, 50);
  EXPECT_EQ(c.Arranged, 1);
  EXPECT_EQ(b.Bounds.left, 50);
  EXPECT_EQ(a.Bounds.left, 150);
}

TEST(DockArrange, ChevronWindowsShrinkBeforeAnythingWraps) {
  // Together the windows need 300 of 250. B gives the missing 50 and stays above its minimum of
  // 40, so no second row is needed.
  TDock dock(250);
  TWindow& a = dock.Add("A", 0, 0, 150);
  a.Mode = tbsmChevron;
  a.MinShrink = 40;
  TWindow& b = dock.Add("B", 0, 150, 150);
  b.Mode = tbsmChevron;
  b.MinShrink = 40;
  dock.Arrange();
  EXPECT_EQ(b.EffRow, 0);
  EXPECT_EQ(RectWidth(a.Bounds), 150);
  EXPECT_EQ(RectWidth(b.Bounds), 100);  // the last one gave way
  // Below their minimum together, the second wraps.
  TDock tight(70);
  TWindow& x = tight.Add("X", 0, 0, 150);
  x.Mode = tbsmChevron;
  x.MinShrink = 40;
  TWindow& y = tight.Add("Y", 0, 150, 150);
  y.Mode = tbsmChevron;
  y.MinShrink = 40;
  tight.Arrange();
  EXPECT_EQ(y.EffRow, 1);
  EXPECT_EQ(RectWidth(x.Bounds), 70);
}

TEST(DockArrange, AWrappingWindowShrinksOnlyWhenAloneInItsRow) {
  // Both could wrap their contents, but sharing a row they keep their 150 each, and B moves to the
  // next row instead.
  TDock dock(250);
  TWindow& a = dock.Add("A", 0, 0, 150);
  a.Mode = tbsmWrap;
  TWindow& b = dock.Add("B", 0, 150, 150);
  b.Mode = tbsmWrap;
  dock.Arrange();
  EXPECT_EQ(b.EffRow, 1);
  EXPECT_EQ(RectWidth(a.Bounds), 150);
  TDock alone(100);
  TWindow& w = alone.Add("W", 0, 0, 250);
  w.Mode = tbsmWrap;
  TTBArrangeResult r = alone.Arrange();
  EXPECT_EQ(RectWidth(w.Bounds), 100);
  EXPECT_EQ(w.Current, 100);
  // Its contents wrapped onto three lines of 22.
  EXPECT_EQ(RectHeight(w.Bounds), 66 + 4);
  EXPECT_EQ(r.Thickness, 70);
}

TEST(DockArrange, PositionsBeyondTheFreeSpaceArePulledBackFromTheRowsEnd) {
  // C would end at 290, 30 past the dock. The gap of 40 between B and C takes it all, so only C
  // moves.
  TDock dock(260);
  TWindow& a = dock.Add("A", 0, 20, 100);
  TWindow& b = dock.Add("B", 0, 150, 50);
  TWindow& c = dock.Add("C", 0, 240, 50);
  dock.Arrange();
  EXPECT_EQ(a.EffPos, 20);
  EXPECT_EQ(b.EffPos, 150);
  EXPECT_EQ(c.EffPos, 210);
  // More than the last gap: the one before gives too.
  TDock tight(220);
  TWindow& x = tight.Add("X", 0, 20, 100);
  TWindow& y = tight.Add("Y", 0, 150, 50);
  TWindow& z = tight.Add("Z", 0, 240, 50);
  tight.Arrange();
  EXPECT_EQ(x.EffPos, 20);
  EXPECT_EQ(y.EffPos, 120);
  EXPECT_EQ(z.EffPos, 170);
}

TEST(DockArrange, ADraggedWindowReachesItsWantedPlaceAndTheNextKeepsItsOwn) {
  // D wants 100, where A lies from 60 to 160. A slides left to 0 to make way, while B at 250 is
  // clear of D's end at 150 and stays.
  TDock dock(400);
  TWindow& a = dock.Add("A", 0, 60, 100);
  TWindow& d = dock.Add("D", 0, 100, 50);
  d.Drag = true;
  TWindow& b = dock.Add("B", 0, 250, 50);
  dock.Arrange();
  EXPECT_EQ(a.EffPos, 0);
  EXPECT_EQ(d.EffPos, 100);
  EXPECT_EQ(b.EffPos, 250);
}

TEST(DockArrange, ADraggedWindowPushedIntoAFullRowShrinksTheChevronWindowsBeforeIt) {
  // The row needs 220 of 200, so A gives up just the 20 that are missing, not all it could down to
  // 30. D asked for 60 and comes to rest at 100, right behind A.
  TDock dock(200);
  TWindow& a = dock.Add("A", 0, 0, 120);
  a.Mode = tbsmChevron;
  a.MinShrink = 30;
  TWindow& d = dock.Add("D", 0, 60, 100);
  d.Drag = true;
  dock.Arrange();
  EXPECT_TRUE(d.CanSplit);
  EXPECT_EQ(RectWidth(a.Bounds), 100);
  EXPECT_EQ(d.EffPos, 100);
}

TEST(DockArrange, WindowsWithTheSamePositionComeOutInTheSortsOrder) {
  TDock dock(400);
  // The sort is not stable: three equal positions come out reversed. The order matters, as it
  // decides who gets offset 0, 100 and 200.
  dock.Add("A", 0, 0);
  dock.Add("B", 0, 0);
  dock.Add("C", 0, 0);
  // Needed for the list itself to be reordered and for A's requested Pos to become 200.
  dock.Params.CommitNewPositions = true;
  dock.Arrange();
  EXPECT_EQ(dock.Order(), "CBA");
  auto* c = static_cast<TWindow*>(dock.List[0]);
  EXPECT_EQ(c->EffPos, 0);
  EXPECT_EQ(static_cast<TWindow*>(dock.List[1])->EffPos, 100);
  EXPECT_EQ(static_cast<TWindow*>(dock.List[2])->Pos, 200);
}

TEST(DockArrange, WithoutCommittingTheRequestsAndTheListStay) {
  // B sorts first by its offset of 0. Both need 200 of 150, so A wraps. Row 4 closes up to 0,
  // visible only in the effective values.
  TDock dock(150);
  TWindow& a = dock.Add("A", 4, 30);
  TWindow& b = dock.Add("B", 4, 0);
  dock.Arrange();
  EXPECT_EQ(dock.Order(), "AB");
  EXPECT_EQ(a.Row, 4);
  EXPECT_EQ(a.Pos, 30);
  EXPECT_EQ(b.EffRow, 0);
  EXPECT_EQ(a.EffRow, 1);  // wrapped behind B
}

TEST(DockArrange, RowAtOffsetCountsOnlyRowsWithASize) {
  // Offsets 0 to 25 fall in row 0 and 26 to 55 in row 2, as row 1 has no size. At 56, past the
  // end, the answer is the number of rows; a negative offset gives row 0.
  const std::vector<int> rows{26, 0, 30};
  const int cases[][2] = {{0, 0}, {25, 0}, {26, 2}, {55, 2}, {56, 3}, {-5, 0}};
  for (auto& c : cases) EXPECT_EQ(RowAtOffset(rows, c[0]), c[1]) << c[0];
}

// Random docks: whatever the requests, rows never overlap, windows stay
// inside the dock (unless one row is forced), rows are numbered without
// holes and the dock is as thick as its rows.
TEST(DockArrange, RandomArrangementsKeepTheirInvariants) {
  // Differs on each run; the trace prints it with a failure so that the number can be put in here
  // to replay it.
  const unsigned seed = std::random_device{}();
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (int round = 0; round < 300; ++round) {
    const bool vertical = rng() % 2;
    TDock dock(60 + static_cast<int>(rng() % 400), vertical);
    dock.Params.LimitToOneRow = rng() % 6 == 0;
    dock.Params.CommitNewPositions = rng() % 2;
    const int count = 1 + static_cast<int>(rng() % 7);
    for (int i = 0; i < count; ++i) {
      std::string name(1, static_cast<char>('A' + i));
      // Offsets run from -20 to 279, so requests before the dock's start and beyond its end both
      // occur.
      TWindow& w = dock.Add(name.c_str(), static_cast<int>(rng() % 4), static_cast<int>(rng() % 300) - 20,
                            20 + static_cast<int>(rng() % 150), 18 + static_cast<int>(rng() % 10));
      w.Visible = rng() % 8 != 0;
      w.Mode = static_cast<TTBShrinkMode>(rng() % 3);
      // Only chevron windows get a minimum, from 10 to 29, always below the smallest row limit of
      // 60.
      w.MinShrink = w.Mode == tbsmChevron ? 10 + static_cast<int>(rng() % 20) : 0;
      w.Full = rng() % 10 == 0;
      w.Stretches = !w.Full && rng() % 10 == 0;
    }
    TTBArrangeResult r = dock.Arrange();
    SCOPED_TRACE("round " + std::to_string(round));
    int maxEnd = 0;
    std::vector<TWindow*> shown;
    for (auto& w : dock.Owned)
      if (w->Visible) shown.push_back(w.get());
    // All windows may be hidden by chance. The result must then be empty, and there is nothing
    // further to measure.
    if (shown.empty()) {
      EXPECT_TRUE(r.Empty);
      continue;
    }
    for (TWindow* w : shown) {
      const int start = vertical ? w->Bounds.top : w->Bounds.left;
      const int end = vertical ? w->Bounds.bottom : w->Bounds.right;
      EXPECT_GE(start, 0) << w->Name;
      // Forced into one row, windows may run past the end or overlap, so these checks are skipped.
      // The start and thickness checks still apply.
      if (!dock.Params.LimitToOneRow) {
        const int length = end - start;
        const int fullLength = vertical ? w->Base.y : w->Base.x;
        // Only a window too long for any row may reach past the end.
        if (length < fullLength || fullLength <= dock.Params.RowLimit) {
          // A shrunk window must fit, and so must any whose full length is within the limit.
          EXPECT_LE(end, std::max(dock.Params.RowLimit, w->MinShrink)) << w->Name;
        }
      }
      // The far edge across the rows. The greatest one must equal the reported thickness, so no
      // strip is left over and no window sticks out.
      maxEnd = std::max<int>(maxEnd, vertical ? w->Bounds.right : w->Bounds.bottom);
      for (TWindow* o : shown) {
        if (o == w || o->EffRow != w->EffRow) continue;
        // Touching edges count as apart, since right and bottom are exclusive: one window may
        // start exactly where another ends.
        const bool apart = vertical ? (o->Bounds.bottom <= w->Bounds.top || o->Bounds.top >= w->Bounds.bottom)
                                    : (o->Bounds.right <= w->Bounds.left || o->Bounds.left >= w->Bounds.right);
        if (!dock.Params.LimitToOneRow) {
          EXPECT_TRUE(apart) << w->Name << " meets " << o->Name;
        }
      }
    }
    EXPECT_EQ(r.Thickness, maxEnd);
    // Fails for a window left at the initial -1, one the arrangement passed over.
    for (TWindow* w : shown) EXPECT_GE(w->EffRow, 0) << w->Name;
  }
}
