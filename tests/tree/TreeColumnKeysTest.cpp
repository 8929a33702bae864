// Keys that move by column (Home, End, Shift+Alt+Page Up/Down) and the
// backspace character in an incremental search, under real messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "TreeOnForm.h"
#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesWindow.h"

using namespace guitest;

namespace {

// Six 100-px columns (wider than the client), five rows of words.
class TreeColumnKeys : public TreeOnForm {
 protected:
  void BeforeShow() override {
    form_->SetBounds(0, 0, 360, 300);
    tree_->Tree().OnGetText = [this](TLazyTreeCore*, PLazyNode n, TColumnIndex, TVSTTextType, String& s) {
      s = words_[n->Index];
    };
    for (int i = 0; i < 6; ++i) tree_->Header().Columns().Add().SetWidth(100);
    tree_->Header().SetOptions(tree_->Header().Options() + hoVisible);
    auto& options = tree_->TreeOptions();
    options.SetSelectionOptions(options.SelectionOptions() + toExtendedFocus);
    tree_->SetRootNodeCount(static_cast<uint32_t>(words_.size()));
  }
  TLazyTreeCore& T() { return tree_->Core(); }
  PLazyNode Row(unsigned i) {
    PLazyNode n = T().GetFirst();
    while (n && i--) n = T().GetNextSibling(n);
    return n;
  }
  void Key(WORD vk, TShiftState shift = 0) {
    TModifiers m(shift);
    SendMessageW(W(), (shift & ssAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, (shift & ssAlt) ? (1 | (1 << 29)) : 1);
  }
  // Typing as the keyboard does: the key, then its character.
  void Type(const wchar_t* text) {
    for (; *text; ++text) {
      const WORD vk = *text == L'\b' ? VK_BACK : LOBYTE(VkKeyScanW(*text));
      SendMessageW(W(), WM_KEYDOWN, vk, 1);
      SendMessageW(W(), WM_CHAR, *text, 1);
    }
  }
  void Grid(bool on) {
    auto& options = tree_->TreeOptions();
    options.SetMiscOptions(on ? options.MiscOptions() + toGridExtensions : options.MiscOptions() - toGridExtensions);
  }
  std::vector<String> words_{L"alpha", L"beta", L"alpine", L"gamma", L"delta"};
};

}  // namespace

TEST_F(TreeColumnKeys, HomeAndEndMoveByRowOrByColumnAsTheGridOptionSays) {
  struct Step {
    bool grid;
    WORD key;
    TShiftState shift;
    unsigned row;          // focused row afterwards
    TColumnIndex column;   // focused column afterwards
  } steps[] = {
      {false, VK_END, 0, 4, 2},         // a plain tree: the last row, the column stays
      {false, VK_HOME, 0, 0, 2},
      {true, VK_END, 0, 0, 5},          // the grid: the row stays, the last column
      {true, VK_HOME, 0, 4, 0},
      {true, VK_END, ssCtrl, 4, 5},     // the grid with Ctrl: both
      {true, VK_HOME, ssCtrl, 0, 0},
  };
  for (const Step& s : steps) {
    tree_->FocusNodeAndColumn(Row(0), 2);
    if (s.key == VK_HOME) tree_->FocusNodeAndColumn(Row(4), 2);
    Grid(s.grid);
    Key(s.key, s.shift);
    EXPECT_EQ(tree_->FocusedNode(), Row(s.row)) << s.grid << " " << s.key << " " << s.shift;
    EXPECT_EQ(tree_->FocusedColumn(), s.column) << s.grid << " " << s.key << " " << s.shift;
  }
}

TEST_F(TreeColumnKeys, CtrlHomeAndCtrlEndScrollAcrossAndLeaveTheFocus) {
  tree_->FocusNodeAndColumn(Row(2), 1);
  Key(VK_END, ssCtrl);
  EXPECT_EQ(tree_->FocusedNode(), Row(2));
  EXPECT_EQ(tree_->OffsetX(), -(600 - static_cast<int64_t>(tree_->ClientWidth())));
  Key(VK_HOME, ssCtrl);
  EXPECT_EQ(tree_->FocusedNode(), Row(2));
  EXPECT_EQ(tree_->OffsetX(), 0);
}

TEST_F(TreeColumnKeys, EndSkipsColumnsThatRefuseTheFocus) {
  Grid(true);
  tree_->Tree().OnFocusChanging = [](TLazyTreeCore*, PLazyNode, PLazyNode, TColumnIndex, TColumnIndex newColumn,
                                     bool& allowed) { allowed = newColumn != 5; };
  tree_->FocusNodeAndColumn(Row(1), 0);
  Key(VK_END);
  EXPECT_EQ(tree_->FocusedColumn(), 4);
}

TEST_F(TreeColumnKeys, ShiftAltPageKeysMoveTheFocusOnePageOfColumns) {
  // As many whole columns as the client area holds beyond the focused one.
  const int page = std::min(5, (tree_->ClientWidth() - 1) / 100);
  ASSERT_GE(page, 1);
  tree_->FocusNodeAndColumn(Row(1), 0);
  Key(VK_NEXT, ssShift | ssAlt);
  EXPECT_EQ(tree_->FocusedColumn(), page);
  EXPECT_EQ(tree_->FocusedNode(), Row(1));
  Key(VK_NEXT, ssShift | ssAlt);
  EXPECT_EQ(tree_->FocusedColumn(), std::min(5, 2 * page));
  Key(VK_PRIOR, ssShift | ssAlt);
  Key(VK_PRIOR, ssShift | ssAlt);
  EXPECT_EQ(tree_->FocusedColumn(), 0);
  EXPECT_EQ(tree_->FocusedNode(), Row(1));
}

TEST_F(TreeColumnKeys, BackspaceShortensTheSearchAndLooksBackwards) {
  tree_->SetIncrementalSearch(isVisibleOnly);
  T().IncrementalSearchTimeout = 60000;
  Type(L"alpi");
  ASSERT_EQ(tree_->FocusedNode(), Row(2));  // "alpine"
  // "alp": found before the focused row, the selection moving with it.
  Type(L"\b");
  EXPECT_EQ(tree_->FocusedNode(), Row(0));
  EXPECT_TRUE(tree_->Selected(Row(0)));
  EXPECT_FALSE(tree_->Selected(Row(2)));
  // The search goes on from the shortened text; this key's timeout is short.
  T().IncrementalSearchTimeout = 0;
  Type(L"i");
  EXPECT_EQ(tree_->FocusedNode(), Row(2));
  // Once the search has timed out, Backspace is the parent key again and
  // the character searches nothing.
  Settle();
  EXPECT_FALSE(T().HasState(tsIncrementalSearching));
  EXPECT_TRUE(T().SearchBuffer().empty());
  Type(L"\b");
  EXPECT_EQ(tree_->FocusedNode(), Row(2));
}

TEST_F(TreeColumnKeys, TypedKeysSearchBackwardsAndTheSearchEndsOnTimeoutAndFocusLoss) {
  tree_->SetIncrementalSearch(isAll);
  T().IncrementalSearchDirection = sdBackward;
  T().IncrementalSearchTimeout = 60000;
  tree_->SetFocusedNode(Row(4));
  Type(L"a");
  EXPECT_EQ(tree_->FocusedNode(), Row(2));  // "alpine", the first "a" above "delta"
  Type(L"lp");
  EXPECT_EQ(tree_->FocusedNode(), Row(2));  // still "alpine"
  // Ctrl alone makes a shortcut: its character is not typed text, even
  // after a key without a character of its own (Delete).
  SendMessageW(W(), WM_KEYDOWN, VK_DELETE, 1);
  {
    TModifiers ctrl(ssCtrl);
    SendMessageW(W(), WM_KEYDOWN, 'H', 1);
  }
  SendMessageW(W(), WM_CHAR, L'h', 1);
  EXPECT_EQ(T().SearchBuffer(), L"alp");
  EXPECT_EQ(tree_->FocusedNode(), Row(2));
  Type(L"h");
  EXPECT_EQ(tree_->FocusedNode(), Row(0));  // "alpha"
  EXPECT_EQ(T().SearchBuffer(), L"alph");
  // The focus leaving ends the search.
  SendMessageW(W(), WM_KILLFOCUS, 0, 0);
  EXPECT_FALSE(T().HasState(tsIncrementalSearching));
  EXPECT_TRUE(T().SearchBuffer().empty());
  // The search timer, a real one, ends it too.
  T().IncrementalSearchDirection = sdForward;
  T().IncrementalSearchTimeout = 50;
  Type(L"g");
  EXPECT_EQ(tree_->FocusedNode(), Row(3));
  EXPECT_TRUE(T().HasState(tsIncrementalSearching));
  EXPECT_TRUE(WaitFor([&] { return !T().HasState(tsIncrementalSearching); }));
  EXPECT_TRUE(T().SearchBuffer().empty());
}

TEST_F(TreeColumnKeys, ShiftWithPageAndEndKeysTogglesTheRangeTheFocusCrosses) {
  auto& options = tree_->TreeOptions();
  options.SetSelectionOptions(options.SelectionOptions() + toMultiSelect);
  auto selection = [&] {
    std::vector<unsigned> out;
    for (unsigned i = 0; i < 5; ++i)
      if (tree_->Selected(Row(i))) out.push_back(i);
    return out;
  };
  // Row 2 is the anchor; row 0 was added on its own.
  tree_->SetFocusedNode(Row(2));
  tree_->SetSelected(Row(2), true);
  tree_->SetSelected(Row(0), true);
  Key(VK_END, ssShift);
  EXPECT_EQ(tree_->FocusedNode(), Row(4));
  EXPECT_EQ(selection(), (std::vector<unsigned>{0, 2, 3, 4}));
  // Back over the anchor: the rows below it leave, those above it toggle
  // (row 0 off, row 1 on), and the focused row is selected.
  Key(VK_HOME, ssShift);
  EXPECT_EQ(tree_->FocusedNode(), Row(0));
  EXPECT_EQ(selection(), (std::vector<unsigned>{0, 1, 2}));
  Key(VK_NEXT, ssShift);
  EXPECT_EQ(tree_->FocusedNode(), Row(4));
  EXPECT_EQ(selection(), (std::vector<unsigned>{2, 3, 4}));
}
