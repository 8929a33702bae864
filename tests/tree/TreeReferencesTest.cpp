// What a tree names of other objects (its image lists, its header menu, the
// node under the mouse) is forgotten when that object goes: nothing is
// painted from, unregistered from or reported of a freed object.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "TreeOnForm.h"
#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesWindow.h"

using namespace guitest;

namespace {

constexpr COLORREF Lime = RGB(0, 255, 0);

// A list of `count` 16 x 16 images of one colour.
std::unique_ptr<TImageList> SolidList(COLORREF colour, int count) {
  auto list = std::make_unique<TImageList>(16, 16);
  TBitmap strip(16 * count, 16, pf24bit);
  strip.Canvas()->Brush()->SetColor(static_cast<TColor>(colour));
  strip.Canvas()->FillRect({0, 0, 16 * count, 16});
  list->AddMasked(&strip, clFuchsia);
  return list;
}

class TreeReferences : public TreeOnForm {
 protected:
  void BeforeShow() override {
    form_->SetBounds(0, 0, 400, 300);
    TLazyTreeCore& t = tree_->Tree();
    t.TreeOptions().SetPaintOptions(t.PaintOptions() - toThemeAware);
    t.TreeOptions().SetMiscOptions(t.MiscOptions() + toCheckSupport);
    tree_->Tree().OnGetText = [](TLazyTreeCore*, PLazyNode n, TColumnIndex, TVSTTextType, String& s) {
      s = L"Row " + std::to_wstring(n->Index);
    };
    tree_->OnGetImageIndex = [](TBaseLazyTree*, PLazyNode, TLTImageKind kind, TColumnIndex, bool&, int& index) {
      if (kind == ikState || kind == ikNormal) index = 0;
    };
    tree_->SetRootNodeCount(3);
    for (PLazyNode n = t.GetFirst(); n; n = t.GetNext(n)) t.SetCheckType(n, ctCheckBox);
  }
  int RowY(int row) { return row * static_cast<int>(tree_->Tree().DefaultNodeHeight()) + 5; }
  // Pixels of `colour` in the rows, painted straight into a bitmap.
  int Painted(COLORREF colour) {
    RECT client;
    GetClientRect(W(), &client);
    TBitmap bmp(client.right, client.bottom, pf32bit);
    tree_->PaintTree(bmp.Canvas(), client, {0, 0}, {poBackground, poColumnColor, poDrawSelection});
    return CountColor(&bmp, client, colour);
  }
};

}  // namespace

TEST_F(TreeReferences, AFreedImageListIsForgottenWhereverTheTreeNamedIt) {
  struct Case {
    const char* What;
    std::function<void(TImageList*)> Assign;
    std::function<TImageList*()> Named;
  };
  const Case cases[] = {
      {"Images", [&](TImageList* l) { tree_->SetImages(l); }, [&] { return tree_->Images(); }},
      {"StateImages", [&](TImageList* l) { tree_->SetStateImages(l); }, [&] { return tree_->StateImages(); }},
      {"CustomCheckImages",
       [&](TImageList* l) {
         tree_->SetCustomCheckImages(l);
         tree_->SetCheckImageKind(ckCustom);
       },
       [&] { return tree_->CustomCheckImages(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto list = SolidList(Lime, 25);  // as many as a check image strip holds
    c.Assign(list.get());
    ASSERT_EQ(c.Named(), list.get());
    // Three rows, one 16 x 16 image each.
    EXPECT_EQ(Painted(Lime), 3 * 256);
    list.reset();
    EXPECT_EQ(c.Named(), nullptr);
    EXPECT_EQ(Painted(Lime), 0);
    Settle();  // the repaint it asked for
  }
  // The custom list's end also ends its kind.
  EXPECT_EQ(tree_->CheckImageKind(), ckSystemDefault);
  EXPECT_NE(tree_->CheckImages(), nullptr);
}

TEST_F(TreeReferences, AListServingInTwoPlacesIsHeardOfWhileEitherNamesIt) {
  auto list = SolidList(Lime, 1);
  tree_->SetImages(list.get());
  tree_->SetStateImages(list.get());
  tree_->Header().SetImages(list.get());
  // Letting go of it in two places must not stop the news of its end.
  tree_->SetImages(nullptr);
  tree_->Header().SetImages(nullptr);
  list.reset();
  EXPECT_EQ(tree_->StateImages(), nullptr);
  EXPECT_EQ(Painted(Lime), 0);
}

TEST_F(TreeReferences, AFreedHeaderMenuIsForgotten) {
  auto menu = std::make_unique<TLTHeaderPopupMenu>(nullptr);
  tree_->SetPopupMenu(menu.get());  // the same menu as the tree's own
  tree_->SetHeaderPopupMenu(menu.get());
  tree_->SetHeaderPopupMenu(nullptr);
  tree_->SetHeaderPopupMenu(menu.get());
  menu.reset();
  EXPECT_EQ(tree_->HeaderPopupMenu(), nullptr);
  EXPECT_EQ(tree_->PopupMenu(), nullptr);
}

TEST_F(TreeReferences, AFreedHotNodeIsNeverReportedAsTheOldOne) {
  TLazyTreeCore& t = tree_->Tree();
  t.TreeOptions().SetPaintOptions(t.PaintOptions() + toHotTrack);
  t.TreeOptions().SetSelectionOptions(t.SelectionOptions() + toFullRowSelect);
  std::vector<std::pair<PLazyNode, PLazyNode>> changes;
  tree_->OnHotChange = [&](TBaseLazyTree*, PLazyNode oldNode, PLazyNode newNode) {
    changes.emplace_back(oldNode, newNode);
  };
  struct Case {
    const char* What;
    std::function<void()> Leave;  // what the mouse does after the node went
    size_t Changes;               // the changes reported after it went
  };
  const Case cases[] = {
      {"moving to another row", [&] { SendMessageW(W(), WM_MOUSEMOVE, 0, MAKELPARAM(60, RowY(0))); }, 1},
      {"leaving the tree", [&] { SendMessageW(W(), CM_MOUSELEAVE, 0, 0); }, 0},  // nothing was hot any more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    SendMessageW(W(), CM_MOUSELEAVE, 0, 0);
    tree_->SetRootNodeCount(3);
    PLazyNode last = t.GetLast();
    changes.clear();
    SendMessageW(W(), WM_MOUSEMOVE, 0, MAKELPARAM(60, RowY(2)));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(PLazyNode{}, last));
    t.DeleteNode(last);
    changes.clear();
    c.Leave();
    ASSERT_EQ(changes.size(), c.Changes);
    if (c.Changes) {
      EXPECT_EQ(changes[0], std::make_pair(PLazyNode{}, t.GetFirst()));
    }
  }
}
