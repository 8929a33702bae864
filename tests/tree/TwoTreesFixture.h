#pragma once
// Two string trees side by side on a form, OLE ready: the fixture of the
// Wine tests that drag between trees. Node n reads "node number n".
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <functional>
#include <string>

#include "TreeMouseInput.h"
#include "TreeScreen.h"
#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesWindow.h"

class TwoTrees : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    form_ = new TForm(nullptr);
    form_->SetBounds(20, 20, 560, 320);
    for (int i = 0; i < 2; ++i) {
      TLazyStringTree* t = trees_[i] = new TLazyStringTree(form_);
      t->SetParent(form_);
      t->SetBounds(i * 280, 0, 260, 280);
      t->Tree().OnGetText = [](TLazyTreeCore*, PLazyNode n, TColumnIndex, TVSTTextType, String& text) {
        text = L"node number " + std::to_wstring(n->Index);
      };
      t->Tree().SetRootNodeCount(12);
    }
    a_ = trees_[0];
    b_ = trees_[1];
    form_->Show();
    // Keys typed during a drag (Escape) go to the foreground window: this
    // form, whatever an earlier test left in front.
    SetForegroundWindow(form_->Handle());
    SetFocus(form_->Handle());
    ASSERT_TRUE(guitest::WaitFor([&] { return GetForegroundWindow() == form_->Handle(); }))
        << "the form never came to the front";
    guitest::Settle();
  }
  void TearDown() override {
    delete form_;
    OleUninitialize();
  }
  RECT ClientOnScreen(TBaseLazyTree* t) {
    RECT c{0, 0, t->ClientWidth(), t->ClientHeight()};
    MapWindowPoints(t->Handle(), nullptr, reinterpret_cast<POINT*>(&c), 2);
    return c;
  }
  // The centre of a row's text on the screen.
  POINT RowPoint(TBaseLazyTree* t, int row) {
    const int h = static_cast<int>(t->Core().DefaultNodeHeight());
    return ScreenOf(t, 45, row * h + h / 2);
  }
  // Presses on a row of a, waits until `pressSeen`, and moves past the drag
  // threshold until the class library's drag runs.
  void PressAndDrag(int row, const std::function<bool()>& pressSeen) {
    const POINT press = RowPoint(a_, row);
    MouseTo(press);
    ASSERT_TRUE(PointerAt(press));
    LeftButton(true);
    ASSERT_TRUE(guitest::WaitFor(pressSeen));
    MouseTo({press.x + 12, press.y + 8});
    ASSERT_TRUE(guitest::WaitFor([] { return ControlDragging(); }));
  }
  // Pumps until the system has the pointer at `p`.
  static bool PointerAt(POINT p) {
    return guitest::WaitFor([&] {
      POINT c;
      return GetCursorPos(&c) && c.x == p.x && c.y == p.y;
    });
  }
  // Pumps until this thread has taken the left button's release from its
  // queue (its key state follows the messages it took) and handled it.
  static bool ReleaseHandled() {
    return guitest::WaitFor([] { return !(GetKeyState(VK_LBUTTON) & 0x8000); });
  }
  PLazyNode Row(TLazyStringTree* t, int row) {
    PLazyNode n = t->Core().GetFirst();
    while (row-- > 0) n = n->NextSibling;
    return n;
  }
  TForm* form_ = nullptr;
  TLazyStringTree* trees_[2] = {};
  TLazyStringTree *a_ = nullptr, *b_ = nullptr;
};
