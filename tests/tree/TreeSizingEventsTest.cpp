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
  // The widest content of column 1 as the fit defines it, from the text's
  // extent in the tree's font: the tree's margin, then the cell's text (row
  // 4's 14 characters) between its two text margins. Column 1 is not the
  // main column, so no indentation.
  int ExpectedFitOfColumn1() {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, tree_->Font()->Handle());
    SIZE extent{};
    const String text(14, L'W');
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tree_->Tree().Margin() + 2 * tree_->Tree().TextMargin() + extent.cx;
  }
};

}  // namespace

TEST_F(TreeSizingEvents, ADoubleClickOnASplitterFitsItsColumnThroughTheFitEvents) {
  LogFitEvents();
  const int measured = ExpectedFitOfColumn1();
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
    int expectedWidth;  // -1: the widest content plus 7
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
    EXPECT_EQ(Columns()[1].Width(), k.expectedWidth < 0 ? ExpectedFitOfColumn1() + 7 : k.expectedWidth);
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

// The widest content of a column, from the text extents in the tree's font
// and the fit's own rule: the tree's margin, the main column's indentation
// (one level with toFixedIndent, none without toShowRoot for top-level
// rows), the images, the text between its two text margins, the static
// text after it (its extent and one text margin), the cell's horizontal
// content margins, and one pixel for vertical grid lines.
TEST_F(TreeSizingEvents, TheWidestContentIsMarginIndentImagesTextAndItsExtras) {
  auto extent = [&](const String& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, tree_->Font()->Handle());
    SIZE s{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return static_cast<int>(s.cx);
  };
  auto T = [&]() -> TLazyStringTreeCore& { return tree_->Tree(); };
  const int margin = T().Margin(), indent = T().Indent(), textMargin = T().TextMargin();
  // Row 4 is the widest in column 0: seven characters.
  const int text = 2 * textMargin + extent(String(7, L'W'));
  TImageList images(16, 16);
  TBitmap strip(16, 16, pf24bit);
  images.AddMasked(&strip, clFuchsia);
  struct Case {
    const char* name;
    std::function<void()> setUp;
    int expected;
  };
  auto paint = [&](TLTPaintOption o, bool on) {
    auto p = T().PaintOptions();
    T().TreeOptions().SetPaintOptions(on ? p + o : p - o);
  };
  const Case cases[] = {
      {"main column", [] {}, margin + indent + text},
      {"vertical grid lines", [&] { paint(toShowVertGridLines, true); }, margin + indent + text + 1},
      {"no root level", [&] { paint(toShowRoot, false); }, margin + text},
      {"fixed indent", [&] {
         paint(toShowRoot, false);
         paint(toFixedIndent, true);
       },
       margin + indent + text},
      {"static text", [&] {
         auto options = T().StringOptions();
         T().TreeOptions().SetStringOptions(options + toShowStaticText);
         T().OnGetText = [](TLazyTreeCore*, PLazyNode node, TColumnIndex column, TVSTTextType type, String& s) {
           s = type == ttStatic ? String(L"ss") : String(static_cast<size_t>((column + 1) * (node->Index + 3)), L'W');
         };
       },
       margin + indent + text + extent(L"ss") + textMargin},
      {"content margin", [&] {
         tree_->OnBeforeCellPaint = [](TBaseLazyTree*, TCanvas*, PLazyNode, TColumnIndex, TLTCellPaintMode mode,
                                       const RECT&, RECT& content) {
           if (mode != cpmGetContentMargin) return;
           content.left += 5;
           content.right -= 7;
         };
       },
       margin + indent + text + 12},
      {"an image on the first row makes room on every later one", [&] {
         tree_->SetImages(&images);
         tree_->OnGetImageIndex = [](TBaseLazyTree*, PLazyNode node, TLTImageKind kind, TColumnIndex, bool&, int& index) {
           if (kind == ikNormal && node->Index == 0) index = 0;
         };
       },
       margin + indent + 16 + 2 + text},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TearDown();
    SetUp();
    k.setUp();
    T().ReinitNode(nullptr, true);
    EXPECT_EQ(tree_->GetMaxColumnWidth(0), k.expected);
    tree_->SetImages(nullptr);
  }
}

// A column's new width: multi-line rows measure their heights again (the
// others keep theirs), and an open editor moves with its cell.
TEST_F(TreeSizingEvents, ANewWidthRemeasuresMultiLineRowsAndMovesTheEditor) {
  TearDown();
  Build(3, 100, {hoColumnResize}, 0);
  tree_->Tree().OnInitNode = [](TLazyTreeCore*, PLazyNode, PLazyNode node, TLazyNodeInitStates& states) {
    if (node->Index == 2) states.Include(ivsMultiline);
  };
  tree_->SetRootNodeCount(4);
  auto& options = tree_->TreeOptions();
  options.SetMiscOptions(options.MiscOptions() + toEditable);
  Settle();
  std::vector<PLazyNode> rows;
  for (PLazyNode n = tree_->Tree().GetFirst(); n; n = tree_->Tree().GetNextSibling(n)) {
    n->States.Include(vsHeightMeasured);
    rows.push_back(n);
  }
  ASSERT_EQ(rows.size(), 4u);
  ASSERT_TRUE(tree_->EditNode(rows[1], 1));
  HWND editor = GetFocus();
  ASSERT_NE(editor, W());
  RECT before;
  GetWindowRect(editor, &before);
  Columns()[0].SetWidth(150);
  EXPECT_FALSE(rows[2]->States.Contains(vsHeightMeasured));
  EXPECT_TRUE(rows[3]->States.Contains(vsHeightMeasured));
  RECT after;
  GetWindowRect(editor, &after);
  EXPECT_EQ(after.left - before.left, 50);
  tree_->CancelEditNode();
}
