// The drag picture over a tree that repaints under it, on the real screen:
// it stays visible where the mouse is, and once it goes the screen shows
// what the tree paints, without marks of the drag left behind.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <string>

#include "TwoTreesFixture.h"

using namespace guitest;

namespace {

// Pixels that differ between the screen (from its top-left corner) and a
// painting, inside `r` (painting coordinates).
int Differences(TBitmap* screen, TBitmap* painting, RECT r) {
  int n = 0;
  for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, painting->Height()); ++y)
    for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, painting->Width()); ++x)
      if (PixelOf(screen, x, y) != PixelOf(painting, x, y)) ++n;
  return n;
}

// Lets the windows' pixels reach the screen.
void LetTheScreenCatchUp() { WaitFor([] { return false; }, 300); }

class DragPicture : public TwoTrees {
 protected:
  void SetUp() override {
    TwoTrees::SetUp();
    b_->OnDragOver = [](TBaseLazyTree*, TBaseLazyTree*, TShiftState, TDragState, POINT, TDropMode, DWORD&,
                        bool& accept) { accept = true; };
    // The row under the picture is the drop target: in the selection's
    // colour, as by default, it would look like the picture of a's
    // selected row.
    b_->Colors.DropTargetColor = clYellow;
    b_->Colors.DropTargetBorderColor = clYellow;
  }
  // a's picture of its row 1 with the mouse at `hotSpot`; false when the
  // system's helper draws it instead.
  bool PreparePicture(POINT hotSpot) {
    a_->Core().AddToSelection(Row(a_, 1));
    data_ = a_->CreateDataObject(false);
    a_->PrepareDragImage(hotSpot, data_);
    return !a_->DragImage()->States().Contains(disSystemSupport);
  }
  void TearDown() override {
    a_->DragImage()->EndDrag();
    if (data_) data_->Release();
    TwoTrees::TearDown();
  }
  // The picture's rectangle in b's client coordinates.
  RECT PictureInB() {
    RECT r = a_->DragImage()->GetDragImageRect();
    MapWindowPoints(nullptr, b_->Handle(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  IDataObject* data_ = nullptr;
};

TEST_F(DragPicture, StaysOverATreeThatRepaintsUnderItAndLeavesNoDropMarkBehind) {
  if (!PreparePicture({60, 18 + 9})) GTEST_SKIP() << "the system's helper draws the picture here";
  TLTDragImage* image = a_->DragImage();
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(b_->DropTarget()->DragEnter(data_, MK_LBUTTON, ScreenL(b_, 60, 18 + 9), &effect), S_OK);
  ASSERT_TRUE(image->Visible());
  // Down row by row: each step moves the drop target under the picture.
  for (int row = 2; row <= 6; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 60, row * 18 + 9), &effect);
    EXPECT_EQ(b_->Core().DropTargetNode()->Index, static_cast<uint32_t>(row));
    LetTheScreenCatchUp();
    ASSERT_TRUE(image->Visible());
    // The picture is on the screen: its rows differ from what the tree paints there.
    const RECT picture = PictureInB();
    RECT row6{0, row * 18, b_->ClientWidth(), row * 18 + 18};
    auto screen = GrabScreen(ClientOnScreen(b_));
    auto own = Paint(b_);
    EXPECT_GT(Differences(screen.get(), own.get(), row6), 200) << "the picture is gone from the screen";
    // Outside the picture the screen is the tree's painting: no stale drop mark.
    RECT above{0, 0, b_->ClientWidth(), std::max<LONG>(picture.top, 0)};
    EXPECT_EQ(Differences(screen.get(), own.get(), above), 0);
  }
  ASSERT_EQ(b_->DropTarget()->DragLeave(), S_OK);
  EXPECT_FALSE(image->Visible());
  LetTheScreenCatchUp();
  // Gone: the screen shows exactly the tree's own painting.
  auto screen = GrabScreen(ClientOnScreen(b_));
  auto own = Paint(b_);
  EXPECT_EQ(Differences(screen.get(), own.get(), {0, 0, b_->ClientWidth(), b_->ClientHeight()}), 0);
}

TEST_F(DragPicture, ATreeScrollingUnderThePictureKeepsItAndShowsTheScrolledRowsAfterward) {
  b_->Tree().SetRootNodeCount(60);
  auto options = b_->Tree().AutoOptions();
  options.Include(toAutoScroll);
  b_->Tree().TreeOptions().SetAutoOptions(options);
  b_->AutoScrollDelay = 0;
  Settle();
  if (!PreparePicture({60, 18 + 9})) GTEST_SKIP() << "the system's helper draws the picture here";
  TLTDragImage* image = a_->DragImage();
  const int y = b_->ClientHeight() - 4;  // in the lower scroll zone
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(b_->DropTarget()->DragEnter(data_, MK_LBUTTON, ScreenL(b_, 60, y), &effect), S_OK);
  for (int i = 0; i < 4; ++i) {
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 60 + i, y), &effect);
  }
  EXPECT_LT(b_->OffsetY(), -2 * b_->ScrollBarOptions.VerticalIncrement + 1);
  LetTheScreenCatchUp();
  ASSERT_TRUE(image->Visible());
  // The picture is still there over the mouse's row.
  const int row = y - y % 18;
  auto screen = GrabScreen(ClientOnScreen(b_));
  auto own = Paint(b_);
  EXPECT_GT(Differences(screen.get(), own.get(), {0, row - 18, b_->ClientWidth(), row}), 200);
  ASSERT_EQ(b_->DropTarget()->DragLeave(), S_OK);
  LetTheScreenCatchUp();
  screen = GrabScreen(ClientOnScreen(b_));
  own = Paint(b_);
  EXPECT_EQ(Differences(screen.get(), own.get(), {0, 0, b_->ClientWidth(), b_->ClientHeight()}), 0);
  // The frame (with the scroll bar) is what the window draws: the picture's
  // background took it from the window's own printing.
  RECT frame;
  GetWindowRect(b_->Handle(), &frame);
  auto frameAfter = GrabScreen(frame);
  RedrawWindow(b_->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  LetTheScreenCatchUp();
  auto frameBefore = GrabScreen(frame);
  const RECT client = ClientOnScreen(b_);
  const RECT inner{client.left - frame.left, client.top - frame.top, client.right - frame.left,
                   client.bottom - frame.top};
  const int all = Differences(frameAfter.get(), frameBefore.get(), {0, 0, frameAfter->Width(), frameAfter->Height()});
  EXPECT_EQ(all - Differences(frameAfter.get(), frameBefore.get(), inner), 0);
}

TEST_F(DragPicture, ANodeOpeningUnderThePictureKeepsItAndShowsItsChildrenAfterward) {
  // b's row 1 has children; the drag opens it after a short delay.
  PLazyNode second = Row(b_, 1);
  b_->Core().SetChildCount(second, 4);
  auto options = b_->Tree().AutoOptions();
  options.Include(toAutoDropExpand);
  b_->Tree().TreeOptions().SetAutoOptions(options);
  b_->AutoExpandDelay = 50;
  Settle();
  // The picture reaches past b's left and top edges.
  if (!PreparePicture({100, 30})) GTEST_SKIP() << "the system's helper draws the picture here";
  TLTDragImage* image = a_->DragImage();
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(b_->DropTarget()->DragEnter(data_, MK_LBUTTON, ScreenL(b_, 40, 3 * 18 + 9), &effect), S_OK);
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 41, 1 * 18 + 9), &effect);
  ASSERT_TRUE(WaitFor([&] { return second->States.Contains(vsExpanded); }));
  LetTheScreenCatchUp();
  ASSERT_TRUE(image->Visible());
  auto screen = GrabScreen(ClientOnScreen(b_));
  auto own = Paint(b_);
  EXPECT_GT(Differences(screen.get(), own.get(), {0, 10, 100, 40}), 100);
  // Outside the picture the screen is what the tree paints.
  const RECT picture = PictureInB();
  EXPECT_EQ(Differences(screen.get(), own.get(), {picture.right, 0, b_->ClientWidth(), b_->ClientHeight()}), 0);
  ASSERT_EQ(b_->DropTarget()->DragLeave(), S_OK);
  LetTheScreenCatchUp();
  screen = GrabScreen(ClientOnScreen(b_));
  own = Paint(b_);
  EXPECT_EQ(Differences(screen.get(), own.get(), {0, 0, b_->ClientWidth(), b_->ClientHeight()}), 0);
}

}  // namespace
