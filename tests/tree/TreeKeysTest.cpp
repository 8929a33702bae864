// The tree window's focus keys (Backspace, Tab and the grid's arrows
// between columns, the menu key) and node popup menus, under real messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "TreeOnForm.h"
#include "gui/GuiTestUtil.h"
#include "gui/PopupMenus.h"
#include "tree/LazyTreesWindow.h"

using namespace guitest;

namespace {

// Two top-level nodes with three children each, three columns.
class TreeKeys : public TreeOnForm {
 protected:
  // The index counts among siblings, so the texts are not unique over the tree: the second child
  // of either parent reads "Node 1/0" in column 0.
  String RowText(PLazyNode n, TColumnIndex c) override {
    return L"Node " + std::to_wstring(n->Index) + L"/" + std::to_wstring(c);
  }
  void BeforeShow() override {
    tree_->Tree().OnInitNode = [this](TLazyTreeCore* t, PLazyNode parent, PLazyNode, TLazyNodeInitStates& states) {
      // A parent that is null or the hidden root marks a top-level node. Only such nodes are told
      // they have children, which ends the tree at its second level.
      if (!parent || parent == t->RootNode()) states.Include(ivsHasChildren);
    };
    // The count is 3 for whichever node asks; it is the test in OnInitNode that bounds the tree.
    // If the children had children too, FullExpand would never come to an end. Fully open the tree
    // has 2 + 2 * 3 = 8 rows.
    tree_->Tree().OnInitChildren = [](TLazyTreeCore*, PLazyNode, uint32_t& count) { count = 3; };
    for (int i = 0; i < 3; ++i) tree_->Header().Columns().Add().SetWidth(120);
    tree_->Header().SetOptions(tree_->Header().Options() + hoVisible);
    // The nodes come last, so the handlers and columns are in place by the time a node is
    // initialised.
    tree_->SetRootNodeCount(2);
  }
  TLazyTreeCore& T() { return tree_->Core(); }
  // Sends a press and a release: the checks on Space and on Tab's release depend on both. The
  // modifiers object must be a named local, since an unnamed temporary would be destroyed before
  // SendKey runs.
  void Key(WORD vk, TShiftState shift = 0) {
    TModifiers m(shift);
    SendKey(W(), vk);
  }
};

}  // namespace

TEST_F(TreeKeys, BackspaceFocusesTheParentAndStopsAtTheTopLevel) {
  PLazyNode first = T().GetFirst();
  tree_->FullExpand();
  // The second child, not the first: the row above it is its sibling, so landing on the parent
  // cannot be mistaken for a plain step up by one row.
  PLazyNode child = T().GetNextSibling(T().GetFirstChild(first));
  tree_->SetFocusedNode(child);
  Key(VK_BACK);
  EXPECT_EQ(tree_->FocusedNode(), first);
  EXPECT_TRUE(tree_->Selected(first));
  // The parent of a top-level node is the hidden root, which must never take the focus; the focus
  // stays where it is.
  Key(VK_BACK);
  EXPECT_EQ(tree_->FocusedNode(), first);
}

TEST_F(TreeKeys, TabWalksTheFocusableColumnsAndGoesOnInTheNextRow) {
  auto& options = tree_->TreeOptions();
  options.SetSelectionOptions(options.SelectionOptions() + toExtendedFocus);
  TLazyTreeColumn& middle = tree_->Header().Columns()[1];
  // With column 1 closed to the focus, the cells left to walk are 0 and 2 of each row.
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
  // The steps build on each other: each starts at the cell where the one before it ended. From
  // (first, 0) the walk goes to (first, 2), (second, 0), (first, 2) and back to (first, 0), so
  // reordering or dropping a step changes what the next ones must expect.
  for (const Step& s : steps) {
    Key(VK_TAB, s.shift);
    EXPECT_EQ(tree_->FocusedNode(), s.node);
    EXPECT_EQ(tree_->FocusedColumn(), s.column);
  }
  // Nothing before the first cell.
  Key(VK_TAB, ssShift);
  // At the very start Shift+Tab neither clears the focus nor wraps round to the last row.
  EXPECT_EQ(tree_->FocusedNode(), first);
  EXPECT_EQ(tree_->FocusedColumn(), 0);
  // Without extended focus Tab is not the tree's.
  options.SetSelectionOptions(options.SelectionOptions() - toExtendedFocus);
  Key(VK_TAB);
  // Column 2 would be the next cell to focus, so a column that is still 0 shows that the key did
  // not walk.
  EXPECT_EQ(tree_->FocusedColumn(), 0);
}

TEST_F(TreeKeys, GridArrowsMoveBetweenColumnsInsteadOfLevels) {
  auto& options = tree_->TreeOptions();
  PLazyNode first = T().GetFirst();
  tree_->SetFocusedNode(first);
  T().SetFocusedColumn(0);
  // Without the grid Right expands.
  Key(VK_RIGHT);
  // The node stays open from here on, which gives the Left key further down a level it could
  // close.
  EXPECT_TRUE(T().GetExpanded(first));
  EXPECT_EQ(tree_->FocusedColumn(), 0);
  options.SetSelectionOptions(options.SelectionOptions() + toExtendedFocus);
  options.SetMiscOptions(options.MiscOptions() + toGridExtensions);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  // Two presses from column 0 end at column 2, one column for each press.
  EXPECT_EQ(tree_->FocusedColumn(), 2);
  Key(VK_RIGHT);  // no column after the last
  EXPECT_EQ(tree_->FocusedColumn(), 2);
  Key(VK_LEFT);
  EXPECT_EQ(tree_->FocusedColumn(), 1);
  EXPECT_EQ(tree_->FocusedNode(), first);
  // Left went from column 2 to column 1 and did not collapse the node opened at the start.
  EXPECT_TRUE(T().GetExpanded(first));
}

TEST_F(TreeKeys, TheMenuKeyShowsTheNodeMenuOrTheParentsAtTheFocusedCell) {
  TCustomPopupMenu parentMenu(nullptr);
  PLazyNode first = T().GetFirst();
  tree_->FullExpand();
  PLazyNode child = T().GetFirstChild(first);
  std::vector<PLazyNode> asked;
  bool askParent = true;
  // Only the first top-level node supplies a menu. For a node without one, the ask flag decides
  // whether the tree goes on to its parent, and the recorded nodes show the path of that search.
  // With askParent true, child supplies nothing, then first is asked and supplies parentMenu.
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
  // The search runs from the focused node upwards and ends at the first menu it gets, so the order
  // of the two entries matters as much as their number.
  EXPECT_EQ(asked, (std::vector<PLazyNode>{child, first}));
  EXPECT_EQ(parentMenu.PopupComponent, tree_);
  EXPECT_TRUE(T().HasState(tsPopupMenuShown));
  // At the row's middle, inside the focused cell's content.
  const TTreeRect row = T().GetDisplayRect(child, ColumnNone, false);
  const TTreeRect text = T().GetDisplayRect(child, 0, true);
  // The popup point is in screen coordinates, while the display rectangles are in client ones; it
  // is converted before they are compared.
  POINT p = parentMenu.PopupPoint;
  ScreenToClient(W(), &p);
  EXPECT_EQ(p.y, (row.Top + row.Bottom) / 2);
  EXPECT_GT(p.x, text.Left);
  EXPECT_LT(p.x, text.Right);
  // The context menu that follows the click is the node menu's: swallowed.
  EXPECT_EQ(SendMessageW(W(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(W()), MAKELPARAM(p.x, p.y)), 0);
  SendMessageW(W(), WM_RBUTTONUP, 0, MAKELPARAM(600, 600));  // far outside: nothing to ask for
  // The mark is gone once both messages are through. Left set, it would swallow a later context
  // menu that has nothing to do with this one.
  EXPECT_FALSE(T().HasState(tsPopupMenuShown));

  // A node that keeps its parent out gets no menu.
  askParent = false;
  asked.clear();
  // The showing above left the tree in PopupComponent. Without this reset the null check below
  // could not tell a menu that stayed away from one shown earlier.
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
  // Both top-level nodes are closed, so the second row is the second top-level node. With a row
  // height of 18, for example, y is 22, four pixels into that row.
  const int y = static_cast<int>(T().DefaultNodeHeight()) + 4;  // the second row
  SendMessageW(W(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, y));
  SendMessageW(W(), WM_RBUTTONUP, 0, MAKELPARAM(40, y));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], T().GetNextSibling(T().GetFirst()));
  // Mouse messages carry client coordinates, but the menu opens at a screen point, hence the
  // conversion before comparing.
  POINT expected{40, y};
  ClientToScreen(W(), &expected);
  EXPECT_EQ(nodeMenu.PopupPoint.x, expected.x);
  EXPECT_EQ(nodeMenu.PopupPoint.y, expected.y);
  // With the control's own menu the nodes are not asked.
  tree_->SetPopupMenu(&treeMenu);
  asked.clear();
  SendMessageW(W(), WM_RBUTTONUP, 0, MAKELPARAM(40, y));
  EXPECT_TRUE(asked.empty());
  // treeMenu is a local that dies with the test's body, before TearDown runs, so the tree must let
  // go of it here.
  tree_->SetPopupMenu(nullptr);
}

// The keys × modifiers × options the tree answers, each case on a fresh
// tree: its options and focus set up, the key pressed, its effect checked.
TEST_F(TreeKeys, KeysAndModifiersDoWhatTheTreeSays) {
  // The name is more than a label: the loop below matches it to switch on multi-selection and to
  // count restores, so renaming a case can change what it tests. setUp may be null; check must not
  // be.
  struct Case {
    const char* name;
    WORD key;
    TShiftState shift;
    std::function<void(TLazyStringTree*)> setUp;
    std::function<void(TLazyStringTree*)> check;
  };
  // Nodes with children that are open.
  auto expandedCount = [](TLazyStringTree* t) {
    int n = 0;
    // The walk takes in all levels and leaves out nodes without children, so the result lies
    // between 0 and 2 here: 1 after only the focused node is opened, 2 after FullExpand.
    for (PLazyNode p = t->Core().GetFirst(); p; p = t->Core().GetNext(p))
      n += t->Core().HasChildren(p) && t->Core().GetExpanded(p) ? 1 : 0;
    return n;
  };
  auto misc = [](TLazyStringTree* t, TLTMiscOption o) {
    t->TreeOptions().SetMiscOptions(t->TreeOptions().MiscOptions() + o);
  };
  auto multi = [](TLazyStringTree* t) {
    t->TreeOptions().SetSelectionOptions(t->TreeOptions().SelectionOptions() + toMultiSelect);
  };
  auto wide = [](TLazyStringTree* t) {
    for (int i = 0; i < 3; ++i) t->Header().Columns()[i].SetWidth(600);
  };
  auto columnsOf600To800 = [](TLazyStringTree* t) {
    // Unequal widths tell the average from a neighbour's width: (600 + 700 + 800) / 3 is 700,
    // while the first column alone would give 600 and the last 800.
    for (int i = 0; i < 3; ++i) t->Header().Columns()[i].SetWidth(600 + 100 * i);
  };
  // Both counters are filled by handlers installed in the loop and start at zero for each case.
  int fits = 0, restores = 0;
  const Case cases[] = {
      {"Ctrl+Plus fits the columns", VK_ADD, ssCtrl, nullptr,
       [&](TLazyStringTree* t) {
         EXPECT_EQ(fits, 1);
         EXPECT_EQ(expandedCount(t), 0);
       }},
      {"Ctrl+Minus restores the columns", VK_SUBTRACT, ssCtrl,
       [](TLazyStringTree* t) { t->Header().Columns()[1].SetWidth(70); },
       [&](TLazyStringTree* t) {
         // setUp narrowed the column from 120 to 70. The resize handler is installed only after
         // setUp, so the one counted change is the restore itself.
         EXPECT_EQ(t->Header().Columns()[1].Width(), 120);
         EXPECT_EQ(restores, 1);
       }},
      {"Ctrl+Shift+Plus expands everything", VK_ADD, ssCtrl | ssShift, nullptr,
       [&](TLazyStringTree* t) {
         EXPECT_EQ(expandedCount(t), 2);
         EXPECT_EQ(fits, 0);
       }},
      {"Ctrl+Shift+Minus collapses everything", VK_SUBTRACT, ssCtrl | ssShift,
       [](TLazyStringTree* t) { t->FullExpand(); }, [&](TLazyStringTree* t) { EXPECT_EQ(expandedCount(t), 0); }},
      {"reversed: Ctrl+Shift+Plus fits", VK_ADD, ssCtrl | ssShift,
       [&](TLazyStringTree* t) { misc(t, toReverseFullExpandHotKey); },
       [&](TLazyStringTree* t) {
         EXPECT_EQ(fits, 1);
         EXPECT_EQ(expandedCount(t), 0);
       }},
      {"reversed: Ctrl+Shift+Minus restores", VK_SUBTRACT, ssCtrl | ssShift,
       [&](TLazyStringTree* t) {
         misc(t, toReverseFullExpandHotKey);
         // Opening everything first gives a collapse something to undo: the count of 2 in the
         // check proves that the key only touched the columns.
         t->FullExpand();
         t->Header().Columns()[1].SetWidth(70);
       },
       [&](TLazyStringTree* t) {
         EXPECT_EQ(expandedCount(t), 2);
         EXPECT_EQ(t->Header().Columns()[1].Width(), 120);
       }},
      {"Plus expands the focused node", VK_ADD, 0, nullptr,
       [&](TLazyStringTree* t) { EXPECT_TRUE(t->Core().GetExpanded(t->Core().GetFirst())); }},
      {"Multiply expands the focused node fully", VK_MULTIPLY, 0, nullptr,
       [&](TLazyStringTree* t) { EXPECT_EQ(expandedCount(t), 1); }},
      {"Divide collapses the focused node fully", VK_DIVIDE, 0, [](TLazyStringTree* t) { t->FullExpand(); },
       [&](TLazyStringTree* t) {
         EXPECT_FALSE(t->Core().GetExpanded(t->Core().GetFirst()));
         // The last node of the whole tree is a child of the second top-level node, so its parent
         // is that node. It stays open, because Divide works on the focused node's branch alone.
         EXPECT_TRUE(t->Core().GetExpanded(t->Core().GetLast(nullptr)->Parent));
       }},
      {"Ctrl+Shift+PgDn scrolls right by a client width", VK_NEXT, ssCtrl | ssShift, wide,
       [&](TLazyStringTree* t) {
         // Offsets are zero or negative: scrolling right by a client width of 500, say, takes
         // OffsetX from 0 to -500.
         EXPECT_EQ(t->OffsetX(), -t->ClientWidth());
         EXPECT_EQ(t->FocusedNode(), t->Core().GetFirst());
       }},
      {"Ctrl+Shift+PgUp scrolls back", VK_PRIOR, ssCtrl | ssShift,
       [&](TLazyStringTree* t) {
         wide(t);
         t->SetOffsetXY(-2 * t->ClientWidth(), 0);
       },
       [&](TLazyStringTree* t) { EXPECT_EQ(t->OffsetX(), -t->ClientWidth()); }},
      {"Ctrl+Right scrolls right by the columns' average width", VK_RIGHT, ssCtrl, columnsOf600To800,
       [&](TLazyStringTree* t) {
         EXPECT_EQ(t->OffsetX(), -(600 + 700 + 800) / 3);
         EXPECT_EQ(t->FocusedNode(), t->Core().GetFirst());
       }},
      {"Ctrl+Left scrolls back by the same width", VK_LEFT, ssCtrl,
       [&](TLazyStringTree* t) {
         columnsOf600To800(t);
         // Two average widths of 700 to the right, so one step back ends at -700 and is not cut
         // short at 0.
         t->SetOffsetXY(-1400, 0);
       },
       [&](TLazyStringTree* t) { EXPECT_EQ(t->OffsetX(), -1400 + (600 + 700 + 800) / 3); }},
      {"Ctrl+PgDn scrolls down by a client height and keeps the focus", VK_NEXT, ssCtrl,
       [](TLazyStringTree* t) { t->SetRootNodeCount(200); },
       [&](TLazyStringTree* t) {
         EXPECT_EQ(t->OffsetY(), -static_cast<int64_t>(t->ClientHeight()));
         EXPECT_EQ(t->FocusedNode(), t->Core().GetFirst());
       }},
      {"Shift+Up takes back a range grown downwards", VK_UP, ssShift,
       [&](TLazyStringTree* t) {
         t->FullExpand();
         // The range grows from the first node over its first two children, three nodes in all.
         // The key under test then moves the focus back to the first child and drops the second
         // one, which leaves two.
         Key(VK_DOWN, ssShift);
         Key(VK_DOWN, ssShift);
         ASSERT_EQ(t->Core().SelectedCount(), 3);
       },
       [&](TLazyStringTree* t) {
         PLazyNode first = t->Core().GetFirst(), child = t->Core().GetFirstChild(first);
         EXPECT_EQ(t->FocusedNode(), child);
         EXPECT_EQ(t->Core().SelectedCount(), 2);
         EXPECT_TRUE(t->Selected(first));
         EXPECT_TRUE(t->Selected(child));
       }},
      {"Ctrl+Up scrolls by a row and keeps the focus", VK_UP, ssCtrl,
       [](TLazyStringTree* t) {
         t->SetRootNodeCount(40);
         // Three rows down leaves room to scroll up by one: with rows of 18 pixels the offset goes
         // from -54 to -36. The focused first node is still above the view then and keeps the
         // focus.
         t->SetOffsetXY(0, -3 * static_cast<int64_t>(t->Core().DefaultNodeHeight()));
       },
       [&](TLazyStringTree* t) {
         EXPECT_EQ(t->OffsetY(), -2 * static_cast<int64_t>(t->Core().DefaultNodeHeight()));
         EXPECT_EQ(t->FocusedNode(), t->Core().GetFirst());
       }},
      {"Down moves focus and selection", VK_DOWN, 0, [](TLazyStringTree* t) { t->FullExpand(); },
       [&](TLazyStringTree* t) {
         // With everything open, the row below the first node is its own first child, not the
         // second top-level node.
         PLazyNode second = t->Core().GetFirstChild(t->Core().GetFirst());
         EXPECT_EQ(t->FocusedNode(), second);
         EXPECT_EQ(t->Core().SelectedCount(), 1);
         EXPECT_TRUE(t->Selected(second));
       }},
      {"Shift+Down extends the selection", VK_DOWN, ssShift, [](TLazyStringTree* t) { t->FullExpand(); },
       [&](TLazyStringTree* t) {
         EXPECT_EQ(t->Core().SelectedCount(), 2);
         EXPECT_TRUE(t->Selected(t->Core().GetFirst()));
       }},
      {"Ctrl+A selects every visible node", 'A', ssCtrl, nullptr,
       [&](TLazyStringTree* t) { EXPECT_EQ(t->Core().SelectedCount(), 2); }},
      {"Ctrl+Space no longer toggles the selection", VK_SPACE, ssCtrl, nullptr,
       [&](TLazyStringTree* t) { EXPECT_TRUE(t->Selected(t->Core().GetFirst())); }},
      {"Space goes to the incremental search", VK_SPACE, 0,
       [](TLazyStringTree* t) { t->SetIncrementalSearch(isAll); },
       [&](TLazyStringTree* t) { EXPECT_TRUE(t->Core().HasState(tsIncrementalSearching)); }},
      {"Escape cancels a pending selection rectangle", VK_ESCAPE, 0,
       [&](TLazyStringTree* t) {
         // The three columns of 120 end at x = 360, so the press at 450 lands right of them, where
         // it starts a selection rectangle instead of picking a cell.
         SendMessageW(t->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(450, 100));
         ASSERT_TRUE(t->IsMouseSelecting());
       },
       [&](TLazyStringTree* t) {
         EXPECT_FALSE(t->IsMouseSelecting());
         // Completes the press made in setUp, so that the tree is not torn down with a mouse
         // button still down.
         SendMessageW(t->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(450, 100));
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The framework has already run SetUp once, so each pass first takes down the tree it finds
    // and builds a new one. The last tree is left to the framework's own TearDown. Because tree_
    // changes with each pass, the handlers have to be installed again.
    TearDown();
    SetUp();
    fits = restores = 0;
    tree_->OnBeforeAutoFitColumns = [&](TLTHeader*, TSmartAutoFitType&) { ++fits; };
    tree_->Header().Columns()[1].SetWidth(120);
    // Multi-selection for the cases that extend or band (before any selection:
    // switching it clears the selection).
    const std::string name = k.name;
    // Each name must begin with the given text, so "Ctrl+Shift+PgDn" and its like do not match and
    // run without multi-selection.
    if (name.find("Shift+Down") == 0 || name.find("Shift+Up") == 0 || name.find("Ctrl+A") == 0 || name.find("Ctrl+Space") == 0 ||
        name.find("Escape") == 0)
      multi(tree_);
    tree_->SetFocusedNode(T().GetFirst());
    tree_->SetSelected(T().GetFirst(), true);
    if (k.setUp) k.setUp(tree_);
    if (k.name == std::string("Ctrl+Minus restores the columns") ||
        k.name == std::string("reversed: Ctrl+Shift+Minus restores"))
      tree_->OnColumnResize = [&](TLTHeader*, TColumnIndex c) { restores += c == 1; };
    Key(k.key, k.shift);
    // Plain Space also gets its character message by hand, after the key itself; Ctrl+Space gets
    // none.
    if (k.key == VK_SPACE && !(k.shift & ssCtrl)) SendMessageW(W(), WM_CHAR, L' ', 1);
    k.check(tree_);
  }
}

// A key refused by OnKeyAction has no effect at all, Space on a check box
// and F2 included.
TEST_F(TreeKeys, AKeyTheApplicationRefusesDoesNothing) {
  auto& options = tree_->TreeOptions();
  // Both options must be on, or Space and F2 would do nothing even when allowed and the refusal
  // would prove nothing.
  options.SetMiscOptions(options.MiscOptions() + toCheckSupport + toEditable);
  PLazyNode first = T().GetFirst();
  first->CheckType = ctCheckBox;
  tree_->SetFocusedNode(first);
  bool refuse = true;
  // The flag is captured by reference, so clearing it further down turns this same handler from
  // refusing to allowing.
  tree_->OnKeyAction = [&](TBaseLazyTree*, WORD&, TShiftState&, bool& doDefault) { doDefault = !refuse; };
  // Each key has one visible effect of its own: a check, an editor, a moved focus, an opened node.
  // All four are checked after every key, so an effect that belongs to another key is caught too.
  for (WORD key : {WORD(VK_SPACE), WORD(VK_F2), WORD(VK_DOWN), WORD(VK_ADD)}) {
    Key(key);
    EXPECT_EQ(first->CheckState, csUncheckedNormal) << key;
    EXPECT_FALSE(tree_->IsEditing()) << key;
    EXPECT_EQ(tree_->FocusedNode(), first) << key;
    EXPECT_FALSE(T().GetExpanded(first)) << key;
  }
  // Allowed, Space checks at its release and F2 with Shift still does nothing.
  refuse = false;
  Key(VK_SPACE);
  EXPECT_EQ(first->CheckState, csCheckedNormal);
  Key(VK_F2, ssShift);
  EXPECT_FALSE(tree_->IsEditing());
  Key(VK_F2);
  EXPECT_TRUE(tree_->IsEditing());
  tree_->CancelEditNode();
}

// The middle button selects like the left one only under toMiddleClickSelect.
TEST_F(TreeKeys, TheMiddleButtonSelectsOnlyWhenTheOptionSaysSo) {
  PLazyNode first = T().GetFirst(), second = T().GetNextSibling(first);
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "toMiddleClickSelect" : "without the option");
    auto& options = tree_->TreeOptions();
    options.SetSelectionOptions(on ? options.SelectionOptions() + toMiddleClickSelect
                                   : options.SelectionOptions() - toMiddleClickSelect);
    // The pass before may have moved focus and selection, so both are put back on the first node
    // each time.
    tree_->SetFocusedNode(first);
    T().ClearSelection();
    tree_->SetSelected(first, true);
    const TTreeRect r = T().GetDisplayRect(second, 0, true);
    const LPARAM at = MAKELPARAM(static_cast<int>((r.Left + r.Right) / 2), static_cast<int>((r.Top + r.Bottom) / 2));
    SendMessageW(W(), WM_MBUTTONDOWN, MK_MBUTTON, at);
    SendMessageW(W(), WM_MBUTTONUP, 0, at);
    EXPECT_EQ(tree_->FocusedNode(), on ? second : first);
    EXPECT_EQ(tree_->Selected(second), on);
    // The click replaces the selection instead of adding to it: with the option only the second
    // node is selected, without it only the first.
    EXPECT_EQ(tree_->Selected(first), !on);
  }
}

// Under toAutoBidiColumnOrdering the columns take the order of the tree's
// reading direction whenever it changes; without it the order stays.
TEST_F(TreeKeys, TheColumnOrderFollowsTheReadingDirectionOnlyWhenTheOptionSaysSo) {
  using Order = std::vector<TColumnIndex>;
  TLazyTreeColumns& columns = tree_->Header().Columns();
  // Moving column 0 to position 1 pushes column 1 to the front.
  columns[0].SetPosition(1);  // an order of the user's: 1, 0, 2
  const Order own = columns.PositionToIndex();
  ASSERT_EQ(own, (Order{1, 0, 2}));
  tree_->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(columns.PositionToIndex(), own);
  tree_->SetBiDiMode(bdLeftToRight);
  EXPECT_EQ(columns.PositionToIndex(), own);
  auto& options = tree_->TreeOptions();
  options.SetAutoOptions(options.AutoOptions() + toAutoBidiColumnOrdering);
  tree_->SetBiDiMode(bdRightToLeft);
  // The direction's own order replaces the user's 1, 0, 2, which does not come back: turning to
  // left-to-right again gives 0, 1, 2.
  EXPECT_EQ(columns.PositionToIndex(), (Order{2, 1, 0}));
  EXPECT_EQ(columns[2].Position(), 0u);
  tree_->SetBiDiMode(bdLeftToRight);
  EXPECT_EQ(columns.PositionToIndex(), (Order{0, 1, 2}));
}

TEST_F(TreeKeys, ReleasingTabFocusesTheFirstSelectedNodeElseTheFirstVisible) {
  auto& options = tree_->TreeOptions();
  options.SetSelectionOptions(options.SelectionOptions() + toMultiSelect);
  PLazyNode first = T().GetFirst(), second = T().GetNextSibling(first);
  tree_->SetSelected(second, true);
  // The second node is selected but not focused. Since the first visible node is a different one,
  // the focus set at the release can only come from the selection.
  tree_->SetFocusedNode(nullptr);
  ASSERT_EQ(tree_->FocusedNode(), nullptr);
  SendMessageW(W(), WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ(tree_->FocusedNode(), nullptr);  // not before the release
  // The lParam of a real release: repeat count 1, with the two top bits saying that the key was
  // down and is now going up.
  SendMessageW(W(), WM_KEYUP, VK_TAB, 0xC0000001);
  EXPECT_EQ(tree_->FocusedNode(), second);
  T().ClearSelection();
  tree_->SetFocusedNode(nullptr);
  Key(VK_TAB);
  EXPECT_EQ(tree_->FocusedNode(), first);
}

TEST_F(TreeKeys, TabWithoutCellFocusStillNarrowsTheSelectionToTheFocusedNode) {
  auto& options = tree_->TreeOptions();
  // Extended focus is taken out explicitly, so the narrowing cannot come from the walk between
  // cells.
  options.SetSelectionOptions(options.SelectionOptions() + toMultiSelect - toExtendedFocus);
  PLazyNode first = T().GetFirst(), second = T().GetNextSibling(first);
  tree_->SetSelected(first, true);
  tree_->SetSelected(second, true);
  tree_->SetFocusedNode(second);
  ASSERT_EQ(T().SelectedCount(), 2);
  SendMessageW(W(), WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ(tree_->FocusedNode(), second);
  // Counted between press and release: the press alone takes the selection from two nodes to the
  // focused one.
  EXPECT_EQ(T().SelectedCount(), 1);
  EXPECT_TRUE(tree_->Selected(second));
  SendMessageW(W(), WM_KEYUP, VK_TAB, 0xC0000001);
}
