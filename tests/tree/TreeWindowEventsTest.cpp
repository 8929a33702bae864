// Window events under real messages: scroll bars shown and hidden, a column
// dropped outside the tree, and the owner's cursor over the rows.
#include "TreeOwnerEventsFixture.h"

using namespace guitest;

namespace {

// Three 100-px columns, a 24-px header, three rows.
class TreeWindowEvents : public TreeOwnerEventsFixture {
 protected:
  void SetUp() override { Build(3, 100, {hoDrag}, 3); }
  // A column drag with the mouse messages the header sees: press, moves, release.
  void DragHeader(int from, int to) {
    HeaderDown(from);
    for (int x : {from + 10, (from + to) / 2, to}) HeaderMoveTo(x);
    HeaderUp(to);
  }
};

}  // namespace

TEST_F(TreeWindowEvents, TheOwnerHearsWhenTheVerticalBarIsShownAndHidden) {
  tree_->OnShowScrollBar = [&](TBaseLazyTree*, int bar, bool show) {
    if (bar == SB_VERT) log_.push_back(show ? "shown" : "hidden");
  };
  tree_->SetRootNodeCount(100);
  Settle();
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back(), "shown");
  EXPECT_TRUE(GetWindowLongW(W(), GWL_STYLE) & WS_VSCROLL);
  log_.clear();
  tree_->SetRootNodeCount(2);
  Settle();
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back(), "hidden");
  EXPECT_FALSE(GetWindowLongW(W(), GWL_STYLE) & WS_VSCROLL);
}

TEST_F(TreeWindowEvents, AColumnDroppedOutsideTheTreeIsReportedAndStaysInPlace) {
  TLazyTreeColumns& columns = tree_->Header().Columns();
  tree_->OnHeaderDragged = [&](TLTHeader*, TColumnIndex c, int old) {
    log_.push_back("dragged " + std::to_string(c) + " from " + std::to_string(old));
  };
  std::vector<POINT> drops;
  tree_->OnHeaderDraggedOut = [&](TLTHeader*, TColumnIndex c, POINT p) {
    log_.push_back("out " + std::to_string(c));
    drops.push_back(p);
  };
  RECT window;
  GetWindowRect(W(), &window);
  const int outside = window.right - window.left + 50;  // client x right of the window
  DragHeader(50, outside);
  EXPECT_EQ(log_, (std::vector<std::string>{"out 0"}));
  EXPECT_EQ(columns.PositionToIndex(), (std::vector<TColumnIndex>{0, 1, 2}));
  ASSERT_EQ(drops.size(), 1u);
  const POINT expected = HeaderScreen(outside);
  EXPECT_EQ(drops[0].x, expected.x);
  EXPECT_EQ(drops[0].y, expected.y);
  // Dropped on the right half of the last column inside: moved, not out.
  log_.clear();
  DragHeader(50, 280);
  EXPECT_EQ(log_, (std::vector<std::string>{"dragged 0 from 0"}));
  EXPECT_EQ(columns.PositionToIndex(), (std::vector<TColumnIndex>{1, 2, 0}));
  // Escape during a drag: neither.
  log_.clear();
  HeaderDown(50);
  HeaderMoveTo(outside);
  SendKey(W(), VK_ESCAPE);
  EXPECT_TRUE(log_.empty());
}

TEST_F(TreeWindowEvents, TheOwnerChoosesTheCursorOverTheRows) {
  std::vector<TCursor> offered;
  tree_->SetCursor(crIBeam);
  tree_->OnGetCursor = [&](TBaseLazyTree*, TCursor& cursor) {
    offered.push_back(cursor);
    cursor = crCross;
  };
  // The header's splitters choose the cursor by where the pointer stands,
  // and an earlier test may have left it on one: stand over the rows.
  RECT client;
  GetClientRect(W(), &client);
  POINT overRows{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  ClientToScreen(W(), &overRows);
  SetCursorPos(overRows.x, overRows.y);
  ASSERT_TRUE(WaitFor([&] {
    POINT c;
    return GetCursorPos(&c) && c.x == overRows.x && c.y == overRows.y;
  }));
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(SendMessageW(W(), WM_SETCURSOR, reinterpret_cast<WPARAM>(W()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crCross));
  EXPECT_EQ(offered, (std::vector<TCursor>{crIBeam}));
}

TEST_F(TreeWindowEvents, TheOwnerMovesAPieceOfTheTreeLines) {
  TLazyTreeCore& t = tree_->Tree();
  t.TreeOptions().SetPaintOptions(t.PaintOptions() + toShowTreeLines + toShowRoot);
  tree_->Header().SetOptions(tree_->Header().Options() - hoVisible);
  tree_->Header().Columns().Clear();
  tree_->Colors.TreeLineColor = clRed;
  tree_->LineStyle = lsSolid;
  tree_->SetRootNodeCount(1);
  t.SetChildCount(t.GetFirst(), 3);
  tree_->FullExpand();
  Settle();
  const int indent = static_cast<int>(t.Indent()), h = static_cast<int>(t.DefaultNodeHeight());
  std::vector<std::string> seen;
  tree_->OnBeforeDrawTreeLine = [&](TBaseLazyTree*, PLazyNode node, int level, int& x) {
    seen.push_back(std::to_string(node->Index) + "/" + std::to_string(t.GetNodeLevel(node)) + ":" +
                   std::to_string(level) + "@" + std::to_string(x));
    if (level == 1) x += 5;  // the children's own piece
  };
  auto bmp = Paint(tree_);
  // The children's vertical line runs through their rows at their piece's
  // middle, moved 5 px right.
  const COLORREF red = RGB(255, 0, 0);
  const int x = indent + indent / 2;
  EXPECT_EQ(CountColor(bmp.get(), {x + 5, h, x + 6, 2 * h}, red), h);
  EXPECT_EQ(CountColor(bmp.get(), {x, h, x + 1, 2 * h}, red), 0);
  // Each row asks once per level, the root row for level 0 only.
  ASSERT_GE(seen.size(), 7u);
  EXPECT_EQ(seen[0], "0/0:0@0");
  EXPECT_EQ(seen[1], "0/1:0@0");
  EXPECT_EQ(seen[2], "0/1:1@" + std::to_string(indent));
}
