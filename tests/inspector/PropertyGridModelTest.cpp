// The property grid's state and geometry without a window: a host that
// records what the grid asks of its window.
#include <gtest/gtest.h>

#include <map>

#include "InspectorTestUtil.h"
#include "inspector/XmPropertyGridModel.h"

namespace {

class TTestGrid : public TObject, public TXmPropertyGridModel {
 public:
  // Per character of an annotation.
  int32_t CharWidth = 7;
  int32_t Drag = 4;
  String Editor;
  TGridRect EditorRect;
  bool TimerRunning = false;
  int LayoutRequests = 0, ScrollBarUpdates = 0, Invalidations = 0, SelectAlls = 0;
  std::vector<int32_t> TopRowMoves;
  std::vector<std::string> Errors;
  // Rows the owner knows: value and annotation.
  std::map<int32_t, std::pair<String, String>> Rows;
  std::vector<std::pair<int32_t, String>> SetCalls;
  bool Refuse = false;

  TTestGrid() {
    OnGetData = [this](TObject*, int32_t row, String& name, String& annotation, String& value, bool& link,
                       uint32_t&, int32_t&) {
      auto it = Rows.find(row);
      if (it == Rows.end()) return false;
      name = L"Row" + std::to_wstring(row);
      value = it->second.first;
      annotation = it->second.second;
      link = !annotation.empty();
      return true;
    };
    OnSetData = [this](TObject*, int32_t row, const String& value) {
      SetCalls.emplace_back(row, value);
      if (Refuse) return false;
      Rows[row].first = value;
      return true;
    };
  }
  // A layout of `rows` visible rows of 20 pixels, 200 wide.
  void Layout(int32_t clientHeight, int32_t clientWidth = 200) { UpdateLayout(20, clientWidth, clientHeight); }

 protected:
  TObject* EventSender() override { return this; }
  int32_t AnnotationTextWidth(const String& text) override { return CharWidth * static_cast<int32_t>(text.size()); }
  int32_t DragWidth() const override { return Drag; }
  int32_t DefaultValueColor() const override { return 0x123456; }
  void ShowHandlerError(const Exception& e) override { Errors.push_back(Narrow(e.Message)); }
  String EditorText() override { return Editor; }
  void SetEditorContents(const TXmPropertyGridRow& row) override { Editor = row.DataValue; }
  void MoveEditor(const TGridRect& rect) override { EditorRect = rect; }
  void SelectAllInEditor() override { ++SelectAlls; }
  void FocusEditor() override {}
  void InvalidateGrid() override { ++Invalidations; }
  void RequestLayout() override { ++LayoutRequests; }
  void ScrollBarChanged() override { ++ScrollBarUpdates; }
  void TopRowChanged(int32_t difference) override { TopRowMoves.push_back(difference); }
  void SetAutoScrollTimer(bool running) override { TimerRunning = running; }
  bool AutoScrollTimerRunning() const override { return TimerRunning; }
};

TEST(PropertyGridModel, RowAndCellRectangles) {
  TTestGrid g;
  g.SetRowCount(10);
  g.Layout(100);
  EXPECT_EQ(g.SplitPos(), 100);
  EXPECT_EQ(g.RowRect(0), (TGridRect{0, 0, 200, 19}));
  EXPECT_EQ(g.CellRect(0, 2), (TGridRect{0, 40, 100, 59}));
  EXPECT_EQ(g.CellRect(1, 2), (TGridRect{101, 40, 200, 59}));
  EXPECT_TRUE(g.CellRect(2, 2).IsEmpty());
  EXPECT_TRUE(g.RowRect(10).IsEmpty());
  EXPECT_TRUE(g.RowRect(-1).IsEmpty());
  g.SetTopRow(3);
  EXPECT_EQ(g.RowRect(3), (TGridRect{0, 0, 200, 19}));
  EXPECT_EQ(g.RowRect(2), (TGridRect{0, -20, 200, -1}));
  // Five rows of 20 fit 100 pixels; 110 shows a sixth partly.
  EXPECT_EQ(g.FullRowCount(), 5);
  EXPECT_EQ(g.VisibleRowCount(), 5);
  g.Layout(110);
  EXPECT_EQ(g.FullRowCount(), 5);
  EXPECT_EQ(g.VisibleRowCount(), 6);
}

TEST(PropertyGridModel, HitZones) {
  TTestGrid g;
  g.SetRowCount(4);
  g.Layout(200);  // split at 100, drag width 4: splitter 98..102
  g.Rows[1] = {L"7", L"go to:"};  // 6 characters: annotation 100 - 42 - 4 = 54
  TXmPropertyGridRow data;
  ASSERT_TRUE(g.GetRowData(1, data));
  EXPECT_EQ(g.AnnotationLeft(1), 54);
  struct Case {
    int32_t x, y;
    TXmPropertyGridHit hit;
    int32_t row;
    bool link;
  };
  const Case cases[] = {
      {0, 25, pghName, 1, false},     {53, 25, pghName, 1, false},   {54, 25, pghAnnotation, 1, true},
      {95, 25, pghAnnotation, 1, true}, {96, 25, pghName, 1, false},  // SplitPos - CellMargin
      {97, 25, pghName, 1, false},    {98, 25, pghSplitter, 1, false}, {102, 25, pghSplitter, 1, false},
      {103, 25, pghValue, 1, false},  {60, 5, pghName, 0, false},      // row 0 has no annotation
      {60, 500, pghName, 3, false},   {60, -30, pghName, 0, false},    // rows clamp
  };
  for (const Case& t : cases) {
    int32_t row = 99;
    bool link = true;
    EXPECT_EQ(g.HitTest(t.x, t.y, row, link), t.hit) << t.x << "," << t.y;
    EXPECT_EQ(row, t.row) << t.x << "," << t.y;
    EXPECT_EQ(link, t.link) << t.x << "," << t.y;
  }
  TTestGrid none;
  none.Layout(100);
  int32_t row = 5;
  bool link = true;
  EXPECT_EQ(none.HitTest(10, 10, row, link), pghName);
  EXPECT_EQ(row, -1);
}

TEST(PropertyGridModel, TopRowIsClampedToFullLastPage) {
  TTestGrid g;
  g.SetRowCount(20);
  g.Layout(100);  // 5 rows wholly visible
  struct Case {
    int32_t set, expected;
  };
  for (Case t : {Case{-3, 0}, Case{0, 0}, Case{7, 7}, Case{15, 15}, Case{16, 15}, Case{1000, 15}}) {
    g.SetTopRow(t.set);
    EXPECT_EQ(g.TopRow(), t.expected) << t.set;
  }
  // Shrinking the rows pulls the top row back.
  g.SetRowCount(8);
  g.Layout(100);
  EXPECT_EQ(g.TopRow(), 3);
  // A client lower than a row still shows the last row, never nothing.
  g.Layout(15);
  g.SetTopRow(100);
  EXPECT_EQ(g.TopRow(), 7);
  // All rows visible: no scrolling.
  g.Layout(400);
  g.SetTopRow(2);
  EXPECT_EQ(g.TopRow(), 0);
  EXPECT_FALSE(g.ScrollBarVisible());
}

// The window scrolls its pixels by the move it is told (old top row less
// new: positive moves the rows down), so each move must be the one the clamp
// let happen, from every way the top row changes.
TEST(PropertyGridModel, EachTopRowMoveIsReportedAsOldLessNewAfterTheClamp) {
  TTestGrid g;
  for (int i = 0; i < 20; ++i) g.Rows[i] = {std::to_wstring(i), L""};
  g.SetRowCount(20);
  g.Layout(100);  // 5 rows wholly visible: the top row goes up to 15
  struct Case {
    int32_t set, move;
  };
  for (Case t : {Case{3, -3}, Case{1000, -12}, Case{15, 0}, Case{14, 1}, Case{-7, 14}}) {
    g.TopRowMoves.clear();
    g.SetTopRow(t.set);
    EXPECT_EQ(g.TopRowMoves, std::vector<int32_t>{t.move}) << t.set;
  }
  // Bringing the active row into view moves by just what it takes.
  g.SetActiveRow(9);
  g.TopRowMoves.clear();
  g.ScrollActiveRowIntoView();
  g.SetActiveRow(2);
  g.ScrollActiveRowIntoView();
  EXPECT_EQ(g.TopRowMoves, (std::vector<int32_t>{-5, 3}));
  // A client twice as high pulls the top row back from 15 to 10.
  g.SetTopRow(15);
  g.TopRowMoves.clear();
  g.Layout(200);
  EXPECT_EQ(g.TopRowMoves, std::vector<int32_t>{5});
  // An auto-scroll tick reports its move too.
  g.Layout(100);
  g.SetTopRow(0);
  g.UpdateAutoScroll(130);  // two rows a tick
  g.TopRowMoves.clear();
  g.AutoScrollTick(150, 130);
  EXPECT_EQ(g.TopRowMoves, std::vector<int32_t>{-2});
}

TEST(PropertyGridModel, MoreRowsWithTheSameLayoutStillWidenTheScrollRange) {
  TTestGrid g;
  g.SetRowCount(100);
  g.Layout(100);
  EXPECT_EQ(g.ScrollMax(), 99);
  g.SetRowCount(200);
  g.Layout(100);
  EXPECT_EQ(g.ScrollMax(), 199);
  g.SetTopRow(190);
  EXPECT_EQ(g.TopRow(), 190);
}

TEST(PropertyGridModel, AutoScrollDeltaAndTarget) {
  TTestGrid g;
  g.SetRowCount(30);
  g.Layout(110);  // 5 whole rows: y 0..99; the sixth partly
  struct Case {
    int32_t y, delta;
  };
  for (Case t : {Case{-1, -1}, Case{-20, -1}, Case{-21, -2}, Case{0, 0}, Case{99, 0}, Case{100, 1}, Case{101, 1},
                 Case{120, 1}, Case{121, 2}}) {
    EXPECT_EQ(g.AutoScrollDeltaAt(t.y), t.delta) << t.y;
  }
  // At the top, upward drags run no timer; downward ones do.
  g.UpdateAutoScroll(-5);
  EXPECT_EQ(g.AutoScrollTarget(), 0);
  EXPECT_FALSE(g.TimerRunning);
  g.UpdateAutoScroll(130);
  EXPECT_EQ(g.AutoScrollTarget(), 2);
  EXPECT_TRUE(g.TimerRunning);
  // Ticks move the top row and keep the active row on the last whole row
  // until the last page is reached.
  g.AutoScrollTick(150, 130);
  EXPECT_EQ(g.TopRow(), 2);
  EXPECT_EQ(g.ActiveRow(), 6);
  for (int i = 0; i < 20 && g.TimerRunning; ++i) g.AutoScrollTick(150, 130);
  EXPECT_FALSE(g.TimerRunning);
  EXPECT_EQ(g.TopRow(), 25);
  EXPECT_EQ(g.ActiveRow(), 29);
  // Back up by two rows a tick.
  g.UpdateAutoScroll(-30);
  EXPECT_EQ(g.AutoScrollTarget(), 23);
  g.AutoScrollTick(150, -30);
  EXPECT_EQ(g.ActiveRow(), 23);
}

TEST(PropertyGridModel, LoweringTheRowCountCommitsTheEditAndActivatesTheLastRow) {
  TTestGrid g;
  for (int i = 0; i < 10; ++i) g.Rows[i] = {std::to_wstring(i * 10), L""};
  g.SetRowCount(10);
  g.Layout(100);
  int changes = 0;
  g.OnActiveRowChange = [&](TObject*) { ++changes; };
  g.SetActiveRow(8);
  EXPECT_EQ(Narrow(g.Editor), "80");
  EXPECT_EQ(g.CellRect(1, 8).IsEmpty(), false);
  g.Editor = L"81";
  g.SetRowCount(5);
  ASSERT_EQ(g.SetCalls.size(), 1u);
  EXPECT_EQ(g.SetCalls[0].first, 8);
  EXPECT_EQ(Narrow(g.SetCalls[0].second), "81");
  EXPECT_EQ(g.ActiveRow(), 4);
  EXPECT_EQ(Narrow(g.Editor), "40");
  EXPECT_EQ(changes, 2);
  // No rows: no active row, the editor hidden.
  g.SetRowCount(0);
  EXPECT_EQ(g.ActiveRow(), -1);
  EXPECT_TRUE(g.EditorRect.IsEmpty());
}

TEST(PropertyGridModel, ActiveRowRules) {
  TTestGrid g;
  for (int i = 0; i < 3; ++i) g.Rows[i] = {std::to_wstring(i), L""};
  g.SetRowCount(3);
  g.Layout(100);
  g.SetActiveRow(1);
  // The editor covers the value cell, moved in by the margins.
  EXPECT_EQ(g.EditorRect, (TGridRect{105, 21, 200, 39}));
  g.SetActiveRow(7);  // not a row: nothing changes
  EXPECT_EQ(g.ActiveRow(), 1);
  g.SetActiveRow(-1);
  EXPECT_EQ(g.ActiveRow(), -1);
  EXPECT_TRUE(g.EditorRect.IsEmpty());
  // Nothing to commit without a change.
  g.SetActiveRow(2);
  g.SetActiveRow(0);
  EXPECT_TRUE(g.SetCalls.empty());
  // A refused value is reloaded and selected again.
  g.Refuse = true;
  g.Editor = L"9";
  const int selects = g.SelectAlls;
  g.CommitEdit();
  ASSERT_EQ(g.SetCalls.size(), 1u);
  EXPECT_EQ(Narrow(g.Editor), "0");
  EXPECT_EQ(g.SelectAlls, selects + 1);
}

TEST(PropertyGridModel, RowsFetchedBeforeAnyLayoutAreNoted) {
  // No layout ever ran (a grid without parent): the row state still follows
  // the count, and the split ratio is kept without a width.
  TTestGrid g;
  g.Rows[5] = {L"x", L"go to:"};
  g.SetRowCount(6);
  TXmPropertyGridRow data;
  EXPECT_TRUE(g.GetRowData(5, data));
  EXPECT_TRUE(g.HasAnnotation(5));
  g.SetSplitPos(80);
  EXPECT_EQ(g.SplitPos(), 80);
  EXPECT_EQ(g.SplitRatio(), 0.5);
  g.Layout(100, 300);
  EXPECT_EQ(g.SplitPos(), 150);
  g.SetSplitPos(60);
  EXPECT_DOUBLE_EQ(g.SplitRatio(), 0.2);
  g.Layout(100, 500);
  EXPECT_EQ(g.SplitPos(), 100);
}

TEST(PropertyGridModel, HandlerErrorsAreShownAndGiveAnEmptyRow) {
  TTestGrid g;
  g.SetRowCount(2);
  g.Layout(100);
  g.OnGetData = [](TObject*, int32_t, String& name, String&, String&, bool&, uint32_t&, int32_t&) -> bool {
    name = L"half";
    throw EConvertError(L"broken row");
  };
  TXmPropertyGridRow data;
  EXPECT_FALSE(g.GetRowData(1, data));
  EXPECT_TRUE(data.DataName.empty());
  EXPECT_EQ(data.ValueFontColor, 0x123456);
  EXPECT_EQ(g.Errors, (std::vector<std::string>{"broken row"}));
  g.OnSetData = [](TObject*, int32_t, const String&) -> bool { throw EConvertError(L"refused"); };
  g.SetActiveRow(0);
  g.Editor = L"new";
  EXPECT_NO_THROW(g.CommitEdit());
  EXPECT_EQ(g.Errors.back(), "refused");
}

TEST(PropertyGridModel, EditorKeysThatGoToTheGrid) {
  enum : uint16_t { Tab = 0x09, Ret = 0x0D, Esc = 0x1B, PgUp = 0x21, End = 0x23, Home = 0x24, Left = 0x25,
                    Up = 0x26, Ins = 0x2D, Del = 0x2E, A = 0x41 };
  struct Case {
    uint16_t key;
    bool ctrl, alt, shift;
    int32_t caret, selStart, selEnd, length;
    bool passes;
  };
  const Case cases[] = {
      {Ret, false, false, false, 2, 2, 2, 5, true},
      {Esc, false, false, false, 2, 2, 2, 5, true},
      {PgUp, false, false, false, 2, 2, 2, 5, true},
      {Up, false, false, false, 2, 2, 2, 5, true},
      {Tab, false, false, false, 2, 2, 2, 5, true},
      {Tab, false, true, false, 2, 2, 2, 5, false},
      {End, false, false, false, 5, 5, 5, 5, true},   // at the end, nothing selected
      {End, false, false, false, 5, 0, 5, 5, true},   // all selected
      {End, false, false, false, 5, 2, 5, 5, false},  // part selected
      {End, false, false, false, 3, 3, 3, 5, false},  // the caret can still move
      {End, true, false, false, 3, 3, 3, 5, true},
      {Home, false, false, false, 0, 0, 0, 5, true},
      {Home, false, false, false, 0, 0, 5, 5, true},
      {Home, false, false, false, 0, 0, 3, 5, false},
      {Home, false, false, false, 5, 0, 5, 5, false},  // all selected, the caret at the end
      {Home, true, false, false, 4, 4, 4, 5, true},
      {Ins, false, false, false, 1, 1, 1, 5, true},
      {Ins, false, false, true, 1, 1, 1, 5, false},
      {Del, false, false, false, 1, 1, 1, 5, false},
      {Del, true, false, false, 1, 1, 1, 5, true},
      {Left, false, false, false, 1, 1, 1, 5, false},
      {A, true, false, false, 1, 1, 1, 5, false},
  };
  for (const Case& t : cases)
    EXPECT_EQ(InplaceEditPassesKey(t.key, t.ctrl, t.alt, t.shift, t.caret, t.selStart, t.selEnd, t.length), t.passes)
        << "key " << t.key << " caret " << t.caret << " sel " << t.selStart << "-" << t.selEnd;
}

}  // namespace
