// The images, cursors and formats all trees share.
#include <gtest/gtest.h>

#include <memory>

#include "gui/Forms.h"
#include "rtl/FreshProcess.h"
#include "tree/LazyTreesResources.h"
#include "tree/LazyTreesWindow.h"

namespace {

TEST(Resources, SetUpOnceForAllTrees) {
  // The first tree of a process loads the strips (an earlier test may have
  // been that tree here).
  rtltest::InAProcessOfItsOwn([] {
    InitializeTreeViewGlobals();
    EXPECT_EQ(SharedImageStripLoads(), 7);
  });
  InitializeTreeViewGlobals();
  int loads = SharedImageStripLoads();
  ASSERT_NE(CheckImagesLight, nullptr);
  for (TImageList* list : {CheckImagesLight, CheckImagesDark, TickImagesLight, TickImagesDark, CheckImagesFlat,
                           CheckImagesXP})
    EXPECT_EQ(list->Count(), 25);
  EXPECT_EQ(SharedUtilityImages->Count(), 9);
  EXPECT_EQ(CheckImagesSystem->Count(), 25);
  EXPECT_EQ(CheckImagesSystemFlat->Count(), 25);
  EXPECT_NE(CF_VIRTUALTREEREFERENCE, 0u);
  EXPECT_EQ(CF_VIRTUALTREEREFERENCE, RegisterClipboardFormatW(L"Virtual Tree Reference"));
  // A second tree: nothing is loaded again.
  TImageList* before = CheckImagesDark;
  InitializeTreeViewGlobals();
  EXPECT_EQ(SharedImageStripLoads(), loads);
  EXPECT_EQ(CheckImagesDark, before);
  // A system colour change reloads the remapped strips only.
  ReloadSharedImageStrips();
  EXPECT_EQ(SharedImageStripLoads(), loads + 6);
}

// What starts the reload: a system colour change reaching a tree (through its
// form, as the system sends it to top-level windows).
TEST(Resources, ASystemColourChangeReloadsTheRemappedStrips) {
  auto* form = new TForm(nullptr);
  auto* tree = new TLazyStringTree(form);
  tree->SetParent(form);
  form->Show();
  const int loads = SharedImageStripLoads();
  SendMessageW(form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(SharedImageStripLoads(), loads + 6);
  delete form;
}

TEST(Resources, CursorsAndMissingImages) {
  InitializeTreeViewGlobals();
  HINSTANCE self = GetModuleHandleW(nullptr);
  EXPECT_NE(LoadCursorW(self, L"LT_HEADERSPLIT"), nullptr);
  EXPECT_NE(LoadCursorW(self, L"LT_VERTSPLIT"), nullptr);
  TImageList list;
  try {
    LoadResourceImageStrip(&list, L"LT_NOTHERE", true);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message.rfind(L"Internal image \"LT_NOTHERE\" is missing or corrupt.", 0), 0u);
  }
}

// The check strip's images differ by state, and the empty image 0 is empty.
TEST(Resources, CheckStripsShowTheirStates) {
  InitializeTreeViewGlobals();
  auto draw = [](TImageList* list, int index) {
    auto bmp = std::make_unique<TBitmap>(16, 16, pf24bit);
    bmp->Canvas()->Brush()->SetColor(clFuchsia);
    bmp->Canvas()->FillRect({0, 0, 16, 16});
    ImageList_Draw(list->Handle(), index, bmp->Canvas()->Handle(), 0, 0, ILD_TRANSPARENT);
    return bmp;
  };
  auto differing = [](TBitmap* a, TBitmap* b) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) n += a->Canvas()->Pixel(x, y) != b->Canvas()->Pixel(x, y);
    return n;
  };
  TBitmap blank(16, 16, pf24bit);
  blank.Canvas()->Brush()->SetColor(clFuchsia);
  blank.Canvas()->FillRect({0, 0, 16, 16});
  for (TImageList* list : {CheckImagesLight, CheckImagesXP, CheckImagesSystem}) {
    EXPECT_EQ(differing(draw(list, 0).get(), &blank), 0);
    auto unchecked = draw(list, 9), checked = draw(list, 13), mixed = draw(list, 17), radio = draw(list, 5);
    EXPECT_GT(differing(unchecked.get(), &blank), 50);
    EXPECT_GT(differing(checked.get(), unchecked.get()), 5);
    EXPECT_GT(differing(mixed.get(), checked.get()), 5);
    EXPECT_GT(differing(radio.get(), checked.get()), 5);
  }
}

}  // namespace
