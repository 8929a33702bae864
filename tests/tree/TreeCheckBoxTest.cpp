// Check boxes on screen: the image a box shows, a click and Space pressing
// it until the release, releases elsewhere, vetoes and disabled nodes.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include "TreeOnForm.h"
#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesWindow.h"

using namespace guitest;

namespace {

// Three check-box nodes "Box <index>" on a 400 x 300 form, the tree focused.
class TreeCheckBoxes : public TreeOnForm {
 protected:
  String RowText(PLazyNode n, TColumnIndex) override { return L"Box " + std::to_wstring(n->Index); }
  void BeforeShow() override {
    form_->SetBounds(0, 0, 400, 300);
    tree_->Tree().OnChecked = [this](TLazyTreeCore*, PLazyNode n) { checked_.push_back(n->Index); };
    tree_->TreeOptions().SetMiscOptions(tree_->Tree().MiscOptions() + toCheckSupport);
    tree_->SetCheckImageKind(ckDarkCheck);
    tree_->SetRootNodeCount(3);
    for (PLazyNode n = tree_->Tree().GetFirst(); n; n = tree_->Tree().GetNextSibling(n))
      tree_->Tree().SetCheckType(n, ctCheckBox);
  }
  void SetUp() override {
    TreeOnForm::SetUp();
    tree_->SetFocus();
    Settle();
  }
  PLazyNode Node(uint32_t index) {
    PLazyNode n = tree_->Tree().GetFirst();
    while (n && n->Index != index) n = tree_->Tree().GetNextSibling(n);
    return n;
  }
  // The centre of a node's check box, in client coordinates.
  POINT BoxCentre(PLazyNode n) {
    const TTreeRect text = tree_->Tree().GetDisplayRect(n, ColumnNone, true);
    return {static_cast<LONG>(text.Left - 18 + 8), static_cast<LONG>((text.Top + text.Bottom) / 2)};
  }
  void Down(POINT p) { SendMessageW(W(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
  void Up(POINT p) { SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
  // Whether the tree shows image `index` of its check strip in the node's slot.
  bool ShowsImage(PLazyNode n, int index) {
    auto shot = Paint(tree_);
    const TTreeRect text = tree_->Tree().GetDisplayRect(n, ColumnNone, true);
    const TTreeRect row = tree_->Tree().GetDisplayRect(n, ColumnNone, false);
    int vAlign = 0, buttonTop = 0;
    tree_->ComputeVerticalAlignment(n, false, false, vAlign, buttonTop);
    const int x = static_cast<int>(text.Left) - 18, y = static_cast<int>(row.Top) + vAlign - 8;
    TBitmap expected(16, 16, pf32bit);
    expected.Canvas()->Brush()->SetColor(clWindow);
    expected.Canvas()->FillRect({0, 0, 16, 16});
    ImageList_Draw(tree_->CheckImages()->Handle(), index, expected.Canvas()->Handle(), 0, 0, ILD_TRANSPARENT);
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i)
        if (PixelOf(shot.get(), x + i, y + j) != PixelOf(&expected, i, j)) return false;
    return true;
  }

  std::vector<uint32_t> checked_;
};

TEST_F(TreeCheckBoxes, AClickShowsTheBoxPressedAndChecksItAtTheRelease) {
  PLazyNode n = Node(1);
  // A pointer a test before left over the box would show its hot image.
  tree_->Tree().SetCurrentHotNode(nullptr);
  EXPECT_TRUE(ShowsImage(n, 9));  // unchecked, enabled
  EXPECT_FALSE(ShowsImage(n, 13));
  const POINT p = BoxCentre(n);
  Down(p);
  EXPECT_EQ(n->CheckState, csUncheckedPressed);
  EXPECT_TRUE(ShowsImage(n, 11));
  EXPECT_TRUE(checked_.empty());
  Up(p);
  EXPECT_EQ(n->CheckState, csCheckedNormal);
  EXPECT_EQ(checked_, std::vector<uint32_t>{1});
  tree_->Tree().SetCurrentHotNode(nullptr);
  EXPECT_TRUE(ShowsImage(n, 13));
  // The click on the box neither selects nor focuses the node.
  EXPECT_FALSE(tree_->Selected(n));
  // A second click unchecks.
  Down(p);
  Up(p);
  EXPECT_EQ(n->CheckState, csUncheckedNormal);
}

TEST_F(TreeCheckBoxes, AReleaseElsewhereAVetoOrADisabledNodeChangesNothing) {
  PLazyNode n = Node(0);
  Down(BoxCentre(n));
  Up(BoxCentre(Node(2)));
  EXPECT_EQ(n->CheckState, csUncheckedNormal);
  EXPECT_EQ(Node(2)->CheckState, csUncheckedNormal);
  EXPECT_TRUE(checked_.empty());

  tree_->Tree().OnChecking = [](TLazyTreeCore*, PLazyNode, TCheckState&, bool& allowed) { allowed = false; };
  Down(BoxCentre(n));
  EXPECT_EQ(n->CheckState, csUncheckedNormal);  // not even pressed
  Up(BoxCentre(n));
  EXPECT_EQ(n->CheckState, csUncheckedNormal);
  tree_->Tree().OnChecking = nullptr;

  n->States.Include(vsDisabled);
  Down(BoxCentre(n));
  Up(BoxCentre(n));
  EXPECT_EQ(n->CheckState, csUncheckedNormal);
  tree_->Tree().SetCurrentHotNode(nullptr);
  EXPECT_TRUE(ShowsImage(n, 12));  // the disabled box
  EXPECT_TRUE(checked_.empty());
}

TEST_F(TreeCheckBoxes, SpaceTogglesAtTheKeyUpAndAnotherKeyRestoresTheLook) {
  PLazyNode n = Node(0);
  tree_->SetFocusedNode(n);
  SendMessageW(W(), WM_KEYDOWN, VK_SPACE, 1);
  EXPECT_EQ(n->CheckState, csUncheckedPressed);
  SendMessageW(W(), WM_CHAR, L' ', 1);
  SendMessageW(W(), WM_KEYUP, VK_SPACE, 0xC0000001);
  EXPECT_EQ(n->CheckState, csCheckedNormal);
  EXPECT_EQ(checked_, std::vector<uint32_t>{0});

  // Down before Space is released: the old look comes back, nothing changes.
  SendMessageW(W(), WM_KEYDOWN, VK_SPACE, 1);
  EXPECT_EQ(n->CheckState, csCheckedPressed);
  SendMessageW(W(), WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(n->CheckState, csCheckedNormal);
  SendMessageW(W(), WM_KEYUP, VK_SPACE, 0xC0000001);
  EXPECT_EQ(n->CheckState, csCheckedNormal);
  EXPECT_EQ(checked_.size(), 1u);
}

TEST_F(TreeCheckBoxes, ATriStateParentFollowsAClickOnAChild) {
  tree_->Clear();
  PLazyNode parent = tree_->Tree().AddChild(nullptr);
  tree_->Tree().SetCheckType(parent, ctTriStateCheckBox);
  PLazyNode a = tree_->Tree().AddChild(parent);
  PLazyNode b = tree_->Tree().AddChild(parent);
  tree_->Tree().SetCheckType(a, ctCheckBox);
  tree_->Tree().SetCheckType(b, ctCheckBox);
  tree_->TreeOptions().SetAutoOptions(tree_->Tree().AutoOptions() + toAutoTristateTracking);
  tree_->FullExpand();
  Settle();
  Down(BoxCentre(a));
  Up(BoxCentre(a));
  EXPECT_EQ(a->CheckState, csCheckedNormal);
  EXPECT_EQ(parent->CheckState, csMixedNormal);
  tree_->Tree().SetCurrentHotNode(nullptr);
  EXPECT_TRUE(ShowsImage(parent, 17));  // mixed
  Down(BoxCentre(parent));
  Up(BoxCentre(parent));
  EXPECT_EQ(b->CheckState, csCheckedNormal);
}

}  // namespace
