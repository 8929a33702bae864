// The draw tree: the application paints the content, the tree everything
// around it; widths come from OnGetNodeWidth or twice the text margin.
#include <gtest/gtest.h>
#include <windows.h>

#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesDrawTree.h"

using namespace guitest;

namespace {

// Fixture with three root nodes and no columns, so cells are addressed with ColumnNone. The form
// owns the tree, which is why TearDown deletes the form alone.
class DrawTree : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = new TForm(nullptr);
    form_->SetBounds(0, 0, 400, 300);
    tree_ = new TLazyDrawTree(form_);
    tree_->SetParent(form_);
    tree_->SetAlign(alClient);
    tree_->SetRootNodeCount(3);
    form_->Show();
    tree_->SetFocus();
    Settle();
  }
  void TearDown() override { delete form_; }
  PLazyNode First() { return tree_->Core().GetFirst(); }
  // Takes the vertical middle of the node's whole row, so x alone decides which part of the row is
  // hit.
  THitInfo HitAt(int64_t x, PLazyNode n) {
    THitInfo hit;
    const TTreeRect row = tree_->Core().GetDisplayRect(n, ColumnNone, false);
    tree_->GetHitTestInfoAt(x, (row.Top + row.Bottom) / 2, true, hit);
    return hit;
  }
  TForm* form_ = nullptr;
  TLazyDrawTree* tree_ = nullptr;
};

TEST_F(DrawTree, TheApplicationPaintsTheContentAndTheTreeTheSelectionAroundIt) {
  tree_->SetSelected(First(), true);
  const TTreeRect text = tree_->Core().GetDisplayRect(First(), ColumnNone, true);
  const int y = static_cast<int>((text.Top + text.Bottom) / 2);
  // Without OnDrawNode: the selection over the 8 px content, nothing else.
  auto plain = Paint(tree_);
  // Left + 4 is the middle of the 8 px content, clear of both edges.
  EXPECT_EQ(PixelOf(plain.get(), static_cast<int>(text.Left) + 4, y), ColorToRGB(tree_->Colors.FocusedSelectionColor));
  EXPECT_EQ(CountColor(plain.get(), {0, 0, 400, 300}, RGB(255, 0, 0)), 0);

  std::vector<uint32_t> drawn;
  tree_->OnDrawNode = [&](TBaseLazyTree*, const TLTPaintInfo& info) {
    drawn.push_back(info.Node->Index);
    RECT r = info.ContentRect;
    // Fills 6 of the 8 px, which gives the painted area a width that can be counted exactly.
    r.right = r.left + 6;
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(info.Canvas->Handle(), &r, red);
    DeleteObject(red);
  };
  tree_->Invalidate();
  auto painted = Paint(tree_);
  // One call per node, from top to bottom.
  EXPECT_EQ(drawn, (std::vector<uint32_t>{0, 1, 2}));
  // Node 0 is still selected, so red here means the content goes on top of the selection colour.
  EXPECT_EQ(PixelOf(painted.get(), static_cast<int>(text.Left) + 2, y), RGB(255, 0, 0));
  // The rows without the focus rectangle got 6 red columns of their height.
  const int h = static_cast<int>(tree_->Core().DefaultNodeHeight());
  // Rows 1 and 2 span h to 3 * h. With a height of 18 that makes 2 * 6 * 18 = 216 red pixels.
  EXPECT_EQ(CountColor(painted.get(), {0, h, 400, 3 * h}, RGB(255, 0, 0)), 2 * 6 * h);
  EXPECT_EQ(CountColor(painted.get(), {0, 3 * h, 400, 300}, RGB(255, 0, 0)), 0);
}

TEST_F(DrawTree, ContentWidthsComeFromTheEventOrTwiceTheTextMargin) {
  const int64_t left = tree_->Core().GetDisplayRect(First(), ColumnNone, true).Left;
  EXPECT_EQ(tree_->DoGetNodeWidth(First(), ColumnNone), 2 * tree_->Core().TextMargin());
  EXPECT_TRUE(HitAt(left + 4, First()).HitPositions.Contains(hiOnItemLabel));
  // The content is 8 px wide without a handler, so 4 lies on the label and 20 to the right of it.
  EXPECT_TRUE(HitAt(left + 20, First()).HitPositions.Contains(hiOnItemRight));

  TCanvas* seen = nullptr;
  tree_->OnGetNodeWidth = [&](TBaseLazyTree*, TCanvas* canvas, PLazyNode, TColumnIndex, int& width) {
    // The handler receives the default width and may leave it or replace it.
    EXPECT_EQ(width, 2 * tree_->Core().TextMargin());
    seen = canvas;
    width = 50;
  };
  // With 50 px, the offset 20 that was beyond the label now lies on it and 55 is beyond. The 8 px
  // used before the handler was set must not stick to the node.
  EXPECT_TRUE(HitAt(left + 20, First()).HitPositions.Contains(hiOnItemLabel));
  EXPECT_TRUE(HitAt(left + 55, First()).HitPositions.Contains(hiOnItemRight));
  EXPECT_NE(seen, nullptr);
}

}  // namespace
