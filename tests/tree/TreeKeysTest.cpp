// The tree window's focus keys (Backspace, Tab and the grid's arrows
// between columns, the menu key) and node popup menus, under real messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "gui/GuiTestUtil.h"
#include "gui/PopupMenus.h"
#include "tree/LazyTreesWindow.h"

using namespace guitest;

namespace {

// Two top-level nodes with three children each, three columns.
class TreeKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = new TForm(nullptr);
    form_->SetBounds(0, 0, 500, 400);
    tree_ = new TLazyStringTree(form_);
    tree_->SetParent(form_);
    tree_->SetAlign(alClient);
    tree_->Tree().OnGetText = [](TLazyTreeCore*, PLazyNode n, TColumnIndex c, TVSTTextType, String& s) {
      s = L"Node " + std::to_wstring(n->Index) + L"/" + std::to_wstring(c);
    };
    tree_->Tree().OnInitNode = [this](TLazyTreeCore* t, PLazyNode parent, PLazyNode, TLazyNodeInitStates& states) {
      if (!parent || parent == t->RootNode()) states.Include(ivsHasChildren);
    };
    tree_->Tree().OnInitChildren = [](TLazyTreeCore*, PLazyNode, uint32_t& count) { count = 3; };
    for (int i = 0; i < 3; ++i) tree_->Header().Columns().Add().SetWidth(120);
    tree_->Header().SetOptions(tree_->Header().Options() + hoVisible);
    tree_->SetRootNodeCount(2);
    form_->Show();
    Settle();
  }
  void TearDown() override {
    SetModifiers(0);
    delete form_;
  }
  HWND W() { return tree_->Handle(); }
  TLazyTreeCore& T() { return tree_->Core(); }
  void Key(WORD vk, TShiftState shift = 0) {
    TModifiers m(shift);
    SendKey(W(), vk);
  }
  TForm* form_ = nullptr;
  TLazyStringTree* tree_ = nullptr;
};

}  // namespace

TEST_F(TreeKeys, BackspaceFocusesTheParentAndStopsAtTheTopLevel) {
  PLazyNode first = T().GetFirst();
  tree_->FullExpand();
  PLazyNode child = T().GetNextSibling(T().GetFirstChild(first));
  tree_->SetFocusedNode(child);
  Key(VK_BACK);
  EXPECT_EQ(tree_->FocusedNode(), first);
  EXPECT_TRUE(tree_->Selected(first));
  Key(VK_BACK);
  EXPECT_EQ(tree_->FocusedNode(), first);
}

TEST_F(TreeKeys, TabWalksTheFocusableColumnsAndGoesOnInTheNextRow) {
  auto& options = tree_->TreeOptions();
  options.SetSelectionOptions(options.SelectionOptions() + toExtendedFocus);
  TLazyTreeColumn& middle = tree_->Header().Columns()[1];
  middle.SetOptions(middle.Options() - coAllowFocus);
  PLazyNode first = T().GetFirst(), second = T().GetNextSibling(first);
  tree_->SetFocusedNode(first);
  T().SetFocusedColumn(0);
  struct Step {
    TShiftState shift;
    PLazyNode node;
    TColumnIndex column;
  } steps[] = {
      {0, first, 2},        // column 1 refuses the focus
      {0, second, 0},       // past the last column: the next row
      {ssShift, first, 2},  // back again
      {ssShift, first, 0},
  };
  for (const Step& s : steps) {
    Key(VK_TAB, s.shift);
    EXPECT_EQ(tree_->FocusedNode(), s.node);
    EXPECT_EQ(tree_->FocusedColumn(), s.column);
  }
  // Nothing before the first cell.
  Key(VK_TAB, ssShift);
  EXPECT_EQ(tree_->FocusedNode(), first);
  EXPECT_EQ(tree_->FocusedColumn(), 0);
  // Without extended focus Tab is not the tree's.
  options.SetSelectionOptions(options.SelectionOptions() - toExtendedFocus);
  Key(VK_TAB);
  EXPECT_EQ(tree_->FocusedColumn(), 0);
}

TEST_F(TreeKeys, GridArrowsMoveBetweenColumnsInsteadOfLevels) {
  auto& options = tree_->TreeOptions();
  PLazyNode first = T().GetFirst();
  tree_->SetFocusedNode(first);
  T().SetFocusedColumn(0);
  // Without the grid Right expands.
  Key(VK_RIGHT);
  EXPECT_TRUE(T().GetExpanded(first));
  EXPECT_EQ(tree_->FocusedColumn(), 0);
  options.SetSelectionOptions(options.SelectionOptions() + toExtendedFocus);
  options.SetMiscOptions(options.MiscOptions() + toGridExtensions);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  EXPECT_EQ(tree_->FocusedColumn(), 2);
  Key(VK_RIGHT);  // no column after the last
  EXPECT_EQ(tree_->FocusedColumn(), 2);
  Key(VK_LEFT);
  EXPECT_EQ(tree_->FocusedColumn(), 1);
  EXPECT_EQ(tree_->FocusedNode(), first);
  EXPECT_TRUE(T().GetExpanded(first));
}

TEST_F(TreeKeys, TheMenuKeyShowsTheNodeMenuOrTheParentsAtTheFocusedCell) {
  TCustomPopupMenu parentMenu(nullptr);
  PLazyNode first = T().GetFirst();
  tree_->FullExpand();
  PLazyNode child = T().GetFirstChild(first);
  std::vector<PLazyNode> asked;
  bool askParent = true;
  tree_->OnGetPopupMenu = [&](TBaseLazyTree*, PLazyNode n, TColumnIndex, POINT, bool& ask, TCustomPopupMenu*& menu) {
    asked.push_back(n);
    if (n == first) menu = &parentMenu;
    ask = askParent;
  };
  // No focused node: asked once, for no node.
  tree_->SetFocusedNode(nullptr);
  Key(VK_APPS);
  EXPECT_EQ(asked, (std::vector<PLazyNode>{nullptr}));
  EXPECT_EQ(parentMenu.PopupComponent, nullptr);

  tree_->SetFocusedNode(child);
  T().SetFocusedColumn(0);
  asked.clear();
  Key(VK_APPS);
  EXPECT_EQ(asked, (std::vector<PLazyNode>{child, first}));
  EXPECT_EQ(parentMenu.PopupComponent, tree_);
  EXPECT_TRUE(T().HasState(tsPopupMenuShown));
  // At the row's middle, inside the focused cell's content.
  const TTreeRect row = T().GetDisplayRect(child, ColumnNone, false);
  const TTreeRect text = T().GetDisplayRect(child, 0, true);
  POINT p = parentMenu.PopupPoint;
  ScreenToClient(W(), &p);
  EXPECT_EQ(p.y, (row.Top + row.Bottom) / 2);
  EXPECT_GT(p.x, text.Left);
  EXPECT_LT(p.x, text.Right);
  // The context menu that follows the click is the node menu's: swallowed.
  EXPECT_EQ(SendMessageW(W(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(W()), MAKELPARAM(p.x, p.y)), 0);
  SendMessageW(W(), WM_RBUTTONUP, 0, MAKELPARAM(600, 600));  // far outside: nothing to ask for
  EXPECT_FALSE(T().HasState(tsPopupMenuShown));

  // A node that keeps its parent out gets no menu.
  askParent = false;
  asked.clear();
  parentMenu.PopupComponent = nullptr;
  Key(VK_APPS);
  EXPECT_EQ(asked, (std::vector<PLazyNode>{child}));
  EXPECT_EQ(parentMenu.PopupComponent, nullptr);
}

TEST_F(TreeKeys, ARightClickShowsTheMenuOfTheNodeUnderTheMouseUnlessTheTreeHasItsOwn) {
  TCustomPopupMenu nodeMenu(nullptr), treeMenu(nullptr);
  std::vector<PLazyNode> asked;
  tree_->OnGetPopupMenu = [&](TBaseLazyTree*, PLazyNode n, TColumnIndex, POINT, bool&, TCustomPopupMenu*& menu) {
    asked.push_back(n);
    menu = &nodeMenu;
  };
  const int y = static_cast<int>(T().DefaultNodeHeight()) + 4;  // the second row
  SendMessageW(W(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, y));
  SendMessageW(W(), WM_RBUTTONUP, 0, MAKELPARAM(40, y));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], T().GetNextSibling(T().GetFirst()));
  POINT expected{40, y};
  ClientToScreen(W(), &expected);
  EXPECT_EQ(nodeMenu.PopupPoint.x, expected.x);
  EXPECT_EQ(nodeMenu.PopupPoint.y, expected.y);
  // With the control's own menu the nodes are not asked.
  tree_->SetPopupMenu(&treeMenu);
  asked.clear();
  SendMessageW(W(), WM_RBUTTONUP, 0, MAKELPARAM(40, y));
  EXPECT_TRUE(asked.empty());
  tree_->SetPopupMenu(nullptr);
}
