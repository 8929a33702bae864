#pragma once
// The shared start of the owner-event tests: a 420 x 300 form with a string
// tree filling it, `columns` columns `width` px wide, a 24-px visible header
// and `rows` rows; the header's mouse driven by messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include <string>
#include <vector>

#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesWindow.h"

class TreeOwnerEventsFixture : public ::testing::Test {
 protected:
  void Build(int columns, int width, TLTHeaderOptions options, uint32_t rows) {
    form_ = new TForm(nullptr);
    form_->SetBounds(0, 0, 420, 300);
    tree_ = new TLazyStringTree(form_);
    tree_->SetParent(form_);
    tree_->SetAlign(alClient);
    tree_->SetColor(clWhite);
    for (int i = 0; i < columns; ++i) tree_->Header().Columns().Add().SetWidth(width);
    tree_->Header().SetHeight(24);
    tree_->Header().SetOptions(tree_->Header().Options() + hoVisible + options);
    tree_->SetRootNodeCount(rows);
    form_->Show();
    guitest::Settle();
  }
  void TearDown() override { delete form_; }
  HWND W() { return tree_->Handle(); }
  int RowHeight() { return static_cast<int>(tree_->Tree().DefaultNodeHeight()); }
  TLazyTreeColumns& Columns() { return tree_->Header().Columns(); }
  // A header point at x, in the header's middle, on the screen.
  POINT HeaderScreen(int x) {
    POINT p{x, -12};
    ClientToScreen(W(), &p);
    return p;
  }
  void HeaderDown(int x, bool doubleClick = false) {
    const POINT s = HeaderScreen(x);
    SendMessageW(W(), doubleClick ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(s.x, s.y));
  }
  void HeaderMoveTo(int x) { SendMessageW(W(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, -12)); }
  void HeaderUp(int x) { SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(x, -12)); }
  // The header painted into a bitmap 400 px wide.
  std::unique_ptr<TBitmap> PaintHeaderBitmap() {
    auto bmp = std::make_unique<TBitmap>(400, tree_->Header().Height(), pf32bit);
    tree_->PaintHeader(bmp->Canvas()->Handle(), 0, 0);
    return bmp;
  }
  // The cursor the tree sets with the mouse at a client point (the header
  // at negative y): the header's is a border hit, the rows' a client one.
  HCURSOR CursorAt(int x, int y) {
    POINT s{x, y};
    ClientToScreen(W(), &s);
    SetCursorPos(s.x, s.y);
    EXPECT_TRUE(guitest::WaitFor([&] {
      POINT c;
      return GetCursorPos(&c) && c.x == s.x && c.y == s.y;
    }, 1000));
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(W(), WM_SETCURSOR, reinterpret_cast<WPARAM>(W()), MAKELPARAM(y < 0 ? HTBORDER : HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  }

  TForm* form_ = nullptr;
  TLazyStringTree* tree_ = nullptr;
  std::vector<std::string> log_;
};
