// The owner's say in sizing columns under real messages: splitters it
// refuses, its cursor over them, and a double click's fit with its events in
// order against the control's own column resize.
#include <functional>

#include "TreeOwnerEventsFixture.h"

using namespace guitest;

namespace {

// Three 100-px columns, a 24-px header, rows whose texts grow with the
// column: 7, 14 and 21 characters in row 4.
class TreeSizingEvents : public TreeOwnerEventsFixture {
 protected:
  void SetUp() override {
    Build(3, 100, {hoColumnResize, hoDblClickResize}, 0);
    tree_->Tree().OnGetText = [](TLazyTreeCore*, PLazyNode node, TColumnIndex column, TVSTTextType, String& text) {
      text = String(static_cast<size_t>((column + 1) * (node->Index + 3)), L'W');
    };
    tree_->SetRootNodeCount(5);
    Settle();
  }
  void LogFitEvents() {
    tree_->OnColumnWidthDblClickResize = [&](TLTHeader*, TColumnIndex c, TShiftState, POINT, bool&) {
      log_.push_back("double click " + std::to_string(c));
    };
    tree_->OnBeforeAutoFitColumns = [&](TLTHeader*, TSmartAutoFitType& type) {
      log_.push_back("fit all " + std::to_string(static_cast<int>(type)));
    };
    tree_->OnBeforeAutoFitColumn = [&](TLTHeader*, TColumnIndex c, TSmartAutoFitType&, bool&) {
      log_.push_back("fit " + std::to_string(c));
    };
    tree_->OnBeforeGetMaxColumnWidth = [&](TLTHeader*, TColumnIndex c, bool& smart) {
      log_.push_back("measure " + std::to_string(c) + (smart ? " smart" : ""));
    };
    tree_->OnAfterGetMaxColumnWidth = [&](TLTHeader*, TColumnIndex c, int&) {
      log_.push_back("measured " + std::to_string(c));
    };
    tree_->OnColumnResize = [&](TLTHeader*, TColumnIndex c) { log_.push_back("resize " + std::to_string(c)); };
    tree_->OnAfterAutoFitColumn = [&](TLTHeader*, TColumnIndex c) { log_.push_back("fitted " + std::to_string(c)); };
    tree_->OnAfterAutoFitColumns = [&](TLTHeader*) { log_.push_back("fitted all"); };
  }
};

}  // namespace

TEST_F(TreeSizingEvents, ADoubleClickOnASplitterFitsItsColumnThroughTheFitEvents) {
  LogFitEvents();
  const int measured = tree_->MeasureMaxColumnWidth(1, false);
  ASSERT_GT(measured, 100);
  HeaderDown(199, true);  // column 1's right edge
  EXPECT_EQ(log_, (std::vector<std::string>{"double click 1", "fit all 2", "fit 1", "measure 1", "measured 1",
                                            "resize 1", "fitted 1", "fitted all"}));
  EXPECT_EQ(Columns()[1].Width(), measured);
  EXPECT_EQ(Columns()[0].Width(), 100);
  EXPECT_FALSE(tree_->Core().OperationCanceled());
}

TEST_F(TreeSizingEvents, TheOwnerMayRefuseOrChangeAFit) {
  struct Case {
    const char* name;
    std::function<void(TLazyStringTree*)> handler;
    int expectedWidth;  // -1: the measured width plus 7
  };
  const Case cases[] = {
      {"double click refused",
       [](TLazyStringTree* t) {
         t->OnColumnWidthDblClickResize = [](TLTHeader*, TColumnIndex, TShiftState, POINT, bool& a) { a = false; };
       },
       100},
      {"column refused",
       [](TLazyStringTree* t) {
         t->OnBeforeAutoFitColumn = [](TLTHeader*, TColumnIndex, TSmartAutoFitType&, bool& a) { a = false; };
       },
       100},
      {"width changed after measuring",
       [](TLazyStringTree* t) {
         t->OnAfterGetMaxColumnWidth = [](TLTHeader*, TColumnIndex, int& w) { w += 7; };
       },
       -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Columns()[1].SetWidth(100);
    tree_->OnColumnWidthDblClickResize = nullptr;
    tree_->OnBeforeAutoFitColumn = nullptr;
    tree_->OnAfterGetMaxColumnWidth = nullptr;
    k.handler(tree_);
    HeaderDown(199, true);
    EXPECT_EQ(Columns()[1].Width(), k.expectedWidth < 0 ? tree_->MeasureMaxColumnWidth(1, false) + 7 : k.expectedWidth);
  }
}

TEST_F(TreeSizingEvents, FittingARangeOfPositionsTakesTheVisibleResizableColumnsOnly) {
  Columns()[0].SetPosition(2);  // order: 1, 2, 0
  Columns()[2].SetOptions(Columns()[2].Options() - coResizable);
  std::vector<TColumnIndex> fitted;
  tree_->OnAfterAutoFitColumn = [&](TLTHeader*, TColumnIndex c) { fitted.push_back(c); };
  struct Case {
    int start, end;
    std::vector<TColumnIndex> expected;
  };
  const Case cases[] = {{-5, 99, {1, 0}}, {1, 2, {0}}, {0, 0, {1}}, {2, 1, {}}, {0, -1, {1, 0}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.start) + ".." + std::to_string(k.end));
    fitted.clear();
    bool allAsked = false;
    tree_->OnBeforeAutoFitColumns = [&](TLTHeader*, TSmartAutoFitType&) { allAsked = true; };
    tree_->AutoFitColumns(smaUseColumnOption, k.start, k.end);
    EXPECT_EQ(fitted, k.expected);
    EXPECT_EQ(allAsked, k.start <= k.end || k.end < 0);
  }
}

TEST_F(TreeSizingEvents, ARefusedSplitterNeitherTracksNorShowsTheSplitCursor) {
  std::vector<TColumnIndex> asked;
  tree_->OnCanSplitterResizeColumn = [&](TLTHeader*, POINT, TColumnIndex c, bool& allowed) {
    asked.push_back(c);
    allowed = c != 0;
  };
  bool tracking = false;
  tree_->OnBeforeColumnWidthTracking = [&](TLTHeader*, TColumnIndex, TShiftState) { tracking = true; };
  HeaderDown(99);  // column 0's edge: refused, so a press on column 0 itself
  EXPECT_FALSE(tracking);
  EXPECT_FALSE(tree_->Header().States.Contains(hsColumnWidthTracking));
  EXPECT_EQ(asked, (std::vector<TColumnIndex>{0}));
  HeaderUp(99);
  HeaderDown(199);
  EXPECT_TRUE(tracking);
  HeaderUp(199);

  // Over an allowed splitter the owner's cursor replaces the split cursor.
  HCURSOR mine = LoadCursorW(nullptr, IDC_HAND);
  tree_->OnGetHeaderCursor = [&](TLTHeader*, HCURSOR& cursor) {
    EXPECT_NE(cursor, nullptr);
    cursor = mine;
  };
  auto cursorAt = [&](int x) { return CursorAt(x, -12); };
  EXPECT_EQ(cursorAt(199), mine);
  EXPECT_NE(cursorAt(99), mine);
}
