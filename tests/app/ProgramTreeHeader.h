#pragma once
// The program's two trees (the open-disk dialog's disks, the search-result
// list) take the same header settings from their forms but for the height
// and the sort column; and header points to drive them with the mouse.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "gui/GuiTestUtil.h"
#include "gui/ScreenCopy.h"
#include "tree/LazyTreesWindow.h"

namespace programtree {

inline void ExpectFormHeader(TBaseLazyTree& tree, int height) {
  const TLTHeader& h = tree.Header();
  EXPECT_EQ(h.AutoSizeIndex(), 0);
  EXPECT_EQ(h.DefaultHeight(), height);
  EXPECT_EQ(h.Height(), height);
  EXPECT_EQ(h.Options().Bits(),
            (TLTHeaderOptions{hoColumnResize, hoDblClickResize, hoDrag, hoHotTrack, hoShowSortGlyphs, hoVisible}).Bits());
  EXPECT_TRUE(h.ParentFont);
}

// A point at x in the header's middle row (the header lies above the client
// area), in client and in screen coordinates.
inline POINT HeaderClient(TBaseLazyTree& tree, int x) { return {x, -tree.Header().Height() / 2}; }
inline POINT HeaderScreen(TBaseLazyTree& tree, int x) {
  POINT p = HeaderClient(tree, x);
  ClientToScreen(tree.Handle(), &p);
  return p;
}

// A press at x, moves along the header, and the release at the last point.
inline void HeaderMouse(TBaseLazyTree& tree, int press, std::initializer_list<int> moves) {
  const POINT s = HeaderScreen(tree, press);
  SendMessageW(tree.Handle(), WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(s.x, s.y));
  int last = press;
  for (int x : moves) {
    const POINT c = HeaderClient(tree, x);
    SendMessageW(tree.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    last = x;
  }
  const POINT c = HeaderClient(tree, last);
  SendMessageW(tree.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
}

// The mouse moved over a column's button: the header takes it for the hot
// column, and only that button paints another way (the screenshot, when
// KOV_SCREENSHOTS asks for it, shows the window so).
inline void ExpectHotUnderTheMouse(TBaseLazyTree& tree, TColumnIndex column, const wchar_t* screenshot) {
  TLTHeader& h = tree.Header();
  int64_t left = 0, right = 0;
  h.Columns().GetColumnBounds(column, left, right);
  h.Columns().HoverIndex = ColumnNone;  // nothing hot before
  auto paint = [&] {
    auto bmp = std::make_unique<TBitmap>(tree.ClientWidth(), h.Height(), pf32bit);
    tree.PaintHeader(bmp->Canvas()->Handle(), 0, 0);
    return bmp;
  };
  auto before = paint();
  const POINT s = HeaderScreen(tree, static_cast<int>(left + right) / 2);
  SetCursorPos(s.x, s.y);
  guitest::WaitFor([&] {
    POINT c;
    return GetCursorPos(&c) && c.x == s.x && c.y == s.y;
  }, 1000);
  SendMessageW(tree.Handle(), WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(s.x, s.y));
  EXPECT_EQ(h.Columns().HoverIndex, column);
  guitest::SaveScreenshot(GetAncestor(tree.Handle(), GA_ROOT), screenshot);
  auto hot = paint();
  int inside = 0, outside = 0;
  for (int y = 0; y < h.Height(); ++y)
    for (int x = 0; x < before->Width(); ++x)
      if (guitest::PixelOf(before.get(), x, y) != guitest::PixelOf(hot.get(), x, y))
        ++(x >= left && x < right ? inside : outside);
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
}

}  // namespace programtree
