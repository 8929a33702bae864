// The drag picture over a tree that repaints under it, on the real screen:
// it stays visible where the mouse is, and once it goes the screen shows
// what the tree paints, without marks of the drag left behind.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <functional>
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
  // a's picture of its row 1 with the mouse at `hotSpot`, drawn by the
  // tree itself: prepared without the data object, so the system's drag
  // helper, where there is one, is not asked to take it.
  bool PreparePicture(POINT hotSpot) {
    a_->Core().AddToSelection(Row(a_, 1));
    data_ = a_->CreateDataObject(false);
    a_->PrepareDragImage(hotSpot, nullptr);
    return !a_->DragImage()->States().Contains(disSystemSupport);
  }
  int RowHeight() { return static_cast<int>(b_->Core().DefaultNodeHeight()); }
  // Pumps until the screen over b and b's own painting agree with `shows`
  // (the windows' pixels reach the screen when the thread looks for
  // messages), or the deadline; the last comparison stays in what `shows`
  // wrote for the assertions.
  void WaitForScreenOverB(const std::function<bool(TBitmap* screen, TBitmap* own)>& shows) {
    WaitFor([&] {
      auto screen = GrabScreen(ClientOnScreen(b_));
      auto own = Paint(b_);
      return shows(screen.get(), own.get());
    });
  }
  // The screen over b is exactly b's painting.
  int DifferencesOverB() {
    int n = -1;
    WaitForScreenOverB([&](TBitmap* screen, TBitmap* own) {
      n = Differences(screen, own, {0, 0, b_->ClientWidth(), b_->ClientHeight()});
      return n == 0;
    });
    return n;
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
  const int h = RowHeight();
  ASSERT_TRUE(PreparePicture({60, h + h / 2}));
  TLTDragImage* image = a_->DragImage();
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(b_->DropTarget()->DragEnter(data_, MK_LBUTTON, ScreenL(b_, 60, h + h / 2), &effect), S_OK);
  ASSERT_TRUE(image->Visible());
  // Down row by row: each step moves the drop target under the picture.
  for (int row = 2; row <= 6; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 60, row * h + h / 2), &effect);
    EXPECT_EQ(b_->Core().DropTargetNode()->Index, static_cast<uint32_t>(row));
    // The picture is on the screen: its rows differ from what the tree paints there.
    const RECT picture = PictureInB();
    RECT row6{0, row * h, b_->ClientWidth(), row * h + h};
    // Outside the picture the screen is the tree's painting: no stale drop mark.
    RECT above{0, 0, b_->ClientWidth(), std::max<LONG>(picture.top, 0)};
    int inRow = 0, outside = -1;
    WaitForScreenOverB([&](TBitmap* screen, TBitmap* own) {
      inRow = Differences(screen, own, row6);
      outside = Differences(screen, own, above);
      return inRow > 200 && outside == 0;
    });
    ASSERT_TRUE(image->Visible());
    EXPECT_GT(inRow, 200) << "the picture is gone from the screen";
    EXPECT_EQ(outside, 0);
  }
  ASSERT_EQ(b_->DropTarget()->DragLeave(), S_OK);
  EXPECT_FALSE(image->Visible());
  // Gone: the screen shows exactly the tree's own painting.
  EXPECT_EQ(DifferencesOverB(), 0);
}

TEST_F(DragPicture, ATreeScrollingUnderThePictureKeepsItAndShowsTheScrolledRowsAfterward) {
  b_->Tree().SetRootNodeCount(60);
  auto options = b_->Tree().AutoOptions();
  options.Include(toAutoScroll);
  b_->Tree().TreeOptions().SetAutoOptions(options);
  b_->AutoScrollDelay = 0;
  Settle();
  const int h = RowHeight();
  ASSERT_TRUE(PreparePicture({60, h + h / 2}));
  TLTDragImage* image = a_->DragImage();
  const int y = b_->ClientHeight() - 4;  // in the lower scroll zone
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(b_->DropTarget()->DragEnter(data_, MK_LBUTTON, ScreenL(b_, 60, y), &effect), S_OK);
  for (int i = 0; i < 4; ++i) {
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 60 + i, y), &effect);
  }
  EXPECT_LT(b_->OffsetY(), -2 * b_->ScrollBarOptions.VerticalIncrement + 1);
  // The picture is still there over the mouse's row.
  const int row = y - y % h;
  int inRow = 0;
  WaitForScreenOverB([&](TBitmap* screen, TBitmap* own) {
    inRow = Differences(screen, own, {0, row - h, b_->ClientWidth(), row});
    return inRow > 200;
  });
  ASSERT_TRUE(image->Visible());
  EXPECT_GT(inRow, 200);
  ASSERT_EQ(b_->DropTarget()->DragLeave(), S_OK);
  EXPECT_EQ(DifferencesOverB(), 0);
  // The frame (with the scroll bar) is what the window draws: the picture's
  // background took it from the window's own printing.
  RECT frame;
  GetWindowRect(b_->Handle(), &frame);
  auto frameAfter = GrabScreen(frame);
  RedrawWindow(b_->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  const RECT client = ClientOnScreen(b_);
  const RECT inner{client.left - frame.left, client.top - frame.top, client.right - frame.left,
                   client.bottom - frame.top};
  int outsideClient = -1;
  WaitFor([&] {
    auto frameBefore = GrabScreen(frame);
    const int all =
        Differences(frameAfter.get(), frameBefore.get(), {0, 0, frameAfter->Width(), frameAfter->Height()});
    outsideClient = all - Differences(frameAfter.get(), frameBefore.get(), inner);
    return outsideClient == 0;
  });
  EXPECT_EQ(outsideClient, 0);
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
  ASSERT_TRUE(PreparePicture({100, 30}));
  TLTDragImage* image = a_->DragImage();
  const int h = RowHeight();
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(b_->DropTarget()->DragEnter(data_, MK_LBUTTON, ScreenL(b_, 40, 3 * h + h / 2), &effect), S_OK);
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  b_->DropTarget()->DragOver(MK_LBUTTON, ScreenL(b_, 41, 1 * h + h / 2), &effect);
  ASSERT_TRUE(WaitFor([&] { return second->States.Contains(vsExpanded); }));
  // Outside the picture the screen is what the tree paints.
  const RECT picture = PictureInB();
  int underPicture = 0, outside = -1;
  WaitForScreenOverB([&](TBitmap* screen, TBitmap* own) {
    underPicture = Differences(screen, own, {0, 10, 100, 40});
    outside = Differences(screen, own, {picture.right, 0, b_->ClientWidth(), b_->ClientHeight()});
    return underPicture > 100 && outside == 0;
  });
  ASSERT_TRUE(image->Visible());
  EXPECT_GT(underPicture, 100);
  EXPECT_EQ(outside, 0);
  ASSERT_EQ(b_->DropTarget()->DragLeave(), S_OK);
  EXPECT_EQ(DifferencesOverB(), 0);
}

}  // namespace
