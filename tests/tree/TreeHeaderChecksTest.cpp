// A header column's own check box under real messages: drawn as the
// column's glyph, advanced by a click on it (which sorts nothing), left
// alone by clicks elsewhere.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "TreeOnForm.h"
#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesWindow.h"

using namespace guitest;

namespace {

// Three 150-px columns; column 1 has a check box; header clicks sort.
class TreeHeaderChecks : public TreeOnForm {
 protected:
  void BeforeShow() override {
    form_->SetBounds(0, 0, 500, 300);
    tree_->Tree().OnGetText = nullptr;  // the tree's own text
    TLazyTreeColumns& columns = tree_->Header().Columns();
    for (int i = 0; i < 3; ++i) {
      TLazyTreeColumn& c = columns.Add();
      c.SetWidth(150);
      c.SetText(L"Column " + std::to_wstring(i));
    }
    columns[1].SetCheckBox(true);
    tree_->Header().SetHeight(24);
    tree_->Header().SetOptions(tree_->Header().Options() + hoVisible + hoShowImages + hoHeaderClickAutoSort);
    tree_->OnHeaderClick = [this](TLTHeader*, const TLTHeaderHitInfo& hit) { clicks_.push_back(hit); };
    tree_->SetRootNodeCount(3);
  }
  TLazyTreeColumn& Column(int i) { return tree_->Header().Columns()[i]; }
  std::unique_ptr<TBitmap> Header() {
    auto bmp = std::make_unique<TBitmap>(500, 24, pf32bit);
    tree_->PaintHeader(bmp->Canvas()->Handle(), 0, 0);
    return bmp;
  }
  // A press and a release at header points (client x, y from the header's top).
  void ClickHeader(int downX, int downY, int upX, int upY) {
    const int h = tree_->Header().Height();
    POINT s{downX, downY - h};
    ClientToScreen(W(), &s);
    SendMessageW(W(), WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(s.x, s.y));
    SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(upX, upY - h));
  }
  POINT BoxCentre() {
    const TTreeRect& r = Column(1).ImageRect;
    return {static_cast<LONG>((r.Left + r.Right) / 2), static_cast<LONG>((r.Top + r.Bottom) / 2)};
  }
  static int Differing(TBitmap* a, TBitmap* b, const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += PixelOf(a, x, y) != PixelOf(b, x, y);
    return n;
  }
  std::vector<TLTHeaderHitInfo> clicks_;
};

}  // namespace

TEST_F(TreeHeaderChecks, TheBoxIsDrawnInItsColumnOnlyAndShowsItsState) {
  auto unchecked = Header();
  ASSERT_TRUE(Column(1).HasImage);
  EXPECT_FALSE(Column(0).HasImage);
  const TTreeRect box = Column(1).ImageRect;
  EXPECT_GE(box.Left, 150);
  EXPECT_LE(box.Right, 300);
  EXPECT_GT(box.Right - box.Left, 8);
  // The same header without the box differs inside the box only.
  Column(1).SetCheckBox(false);
  auto without = Header();
  EXPECT_FALSE(Column(1).HasImage);
  const RECT boxRect{static_cast<LONG>(box.Left), static_cast<LONG>(box.Top), static_cast<LONG>(box.Right),
                     static_cast<LONG>(box.Bottom)};
  EXPECT_GT(Differing(unchecked.get(), without.get(), boxRect), 8);
  EXPECT_EQ(Differing(unchecked.get(), without.get(), {0, 0, 150, 24}), 0);
  // Checked, the box looks different; without hoShowImages there is none.
  Column(1).SetCheckBox(true);
  Column(1).SetCheckState(csCheckedNormal);
  auto checked = Header();
  EXPECT_GT(Differing(unchecked.get(), checked.get(), boxRect), 3);
  tree_->Header().SetOptions(tree_->Header().Options() - hoShowImages);
  Header();
  EXPECT_FALSE(Column(1).HasImage);
}

TEST_F(TreeHeaderChecks, AClickOnTheBoxAdvancesItsStateAndDoesNotSort) {
  Header();
  const POINT box = BoxCentre();
  ClickHeader(box.x, box.y, box.x, box.y);
  EXPECT_EQ(Column(1).CheckState(), csCheckedNormal);
  ASSERT_EQ(clicks_.size(), 1u);
  EXPECT_EQ(clicks_[0].Column, 1);
  EXPECT_TRUE(clicks_[0].HitPosition.Contains(hhiOnColumn));
  EXPECT_TRUE(clicks_[0].HitPosition.Contains(hhiOnIcon));
  EXPECT_TRUE(clicks_[0].HitPosition.Contains(hhiOnCheckbox));
  EXPECT_EQ(tree_->Header().SortColumn(), ColumnNone);
  ClickHeader(box.x, box.y, box.x, box.y);
  EXPECT_EQ(Column(1).CheckState(), csUncheckedNormal);
  EXPECT_EQ(clicks_.size(), 2u);

  // A tri-state box takes the tri-state path: unchecked, checked, unchecked.
  Column(1).SetCheckType(ctTriStateCheckBox);
  ClickHeader(box.x, box.y, box.x, box.y);
  EXPECT_EQ(Column(1).CheckState(), csCheckedNormal);
}

TEST_F(TreeHeaderChecks, ClicksBesideTheBoxSortAndLeaveItAlone) {
  Header();
  const POINT box = BoxCentre();
  // On the caption of the same column: a normal click that sorts.
  ClickHeader(290, 12, 290, 12);
  EXPECT_EQ(Column(1).CheckState(), csUncheckedNormal);
  EXPECT_EQ(tree_->Header().SortColumn(), 1);
  ASSERT_EQ(clicks_.size(), 1u);
  EXPECT_FALSE(clicks_[0].HitPosition.Contains(hhiOnCheckbox));
  // Pressed on the box, released in another column: a click on no column,
  // which neither checks nor sorts.
  ClickHeader(box.x, box.y, 400, 12);
  EXPECT_EQ(Column(1).CheckState(), csUncheckedNormal);
  ASSERT_EQ(clicks_.size(), 2u);
  EXPECT_TRUE(clicks_[1].HitPosition.Contains(hhiNoWhere));
  EXPECT_EQ(clicks_[1].Column, ColumnNone);
  EXPECT_EQ(tree_->Header().SortColumn(), 1);
  // A press on the box does not draw the button pressed.
  const int h = tree_->Header().Height();
  POINT s{box.x, box.y - h};
  ClientToScreen(W(), &s);
  auto up = Header();
  SendMessageW(W(), WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(s.x, s.y));
  EXPECT_TRUE(tree_->Header().Columns().CheckBoxHit);
  auto down = Header();
  EXPECT_EQ(Differing(up.get(), down.get(), {150, 0, 300, 24}), 0);
  SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(box.x, box.y - h));
  EXPECT_FALSE(tree_->Header().Columns().CheckBoxHit);
}
