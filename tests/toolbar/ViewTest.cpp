// Views with real windows: viewers follow the item tree, toolbars lay out,
// popups size, frame, scroll and paint, the show animation, and subclasses
// of item, viewer, view and popup window are called by the framework.
#include <gtest/gtest.h>

#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBTestHost.h"
#include "toolbar/TBViewerSize.h"

using namespace guitest;
using namespace tbtest;

namespace {

class ViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    Settings.WorkArea = work;
    Settings.Screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    Form = new TForm(Application);
    Form->SetBounds(50, 50, 500, 300);
    Bar = new TTestToolbar(Form);
    Bar->SetParent(Form);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    delete Form;
    Settle();
  }
  // A popup of `item`'s subitems at a point, without a menu loop.
  TTBPopupWindow* OpenPopup(TTBCustomItem* item, POINT at) {
    return item->CreatePopup(nullptr, nullptr, false, false, false, at, tbpaLeft);
  }
  TTBFixedSettings Settings;
  TTBSettingsScope Scope{&Settings};
  TForm* Form = nullptr;
  TTestToolbar* Bar = nullptr;
};

}  // namespace

TEST_F(ViewFixture, ViewersFollowTheItemTree) {
  TTBCustomItem* a = AddItem(Form, Bar->Items, L"A");
  TTBCustomItem* c = AddItem(Form, Bar->Items, L"C");
  TTBView* v = Bar->View;
  ASSERT_EQ(v->ViewerCount(), 2);
  auto* b = new TTBCustomItem(Form);
  b->SetCaption(L"B");
  Bar->Items->Insert(1, b);
  ASSERT_EQ(v->ViewerCount(), 3);
  EXPECT_EQ(v->Viewers(1)->Item(), b);
  // Laid out in order along the bar, the toolbar as long as its items.
  EXPECT_EQ(v->Viewers(0)->BoundsRect().right, v->Viewers(1)->BoundsRect().left);
  EXPECT_EQ(Bar->Width(), v->Viewers(2)->BoundsRect().right);
  const int before = Bar->Width();
  b->SetCaption(L"A much longer caption");
  EXPECT_GT(Bar->Width(), before);
  b->SetVisible(false);
  EXPECT_FALSE(v->Find(b)->Show());
  EXPECT_EQ(Bar->Width(), v->Viewers(2)->BoundsRect().right);
  delete a;
  EXPECT_EQ(v->ViewerCount(), 2);
  EXPECT_EQ(v->Viewers(1)->Item(), c);
  try {
    v->Find(a);
    ADD_FAILURE() << "no error";
  } catch (const ETBItemError& e) {
    EXPECT_EQ(e.Message, L"An item viewer associated the specified item could not be found");
  }
  // A rebuilt item list (a submenu filled again) shows the new items.
  Bar->Items->Clear();
  EXPECT_EQ(v->ViewerCount(), 0);
  EXPECT_EQ(Bar->Width(), 23);
  EXPECT_EQ(Bar->Height(), 22);
}

TEST_F(ViewFixture, ATallPopupScrollsBetweenItsArrowBands) {
  TTBCustomItem* menu = AddSubmenu(Form, Bar->Items, L"Menu");
  for (int i = 0; i < 500; ++i) AddItem(Form, menu, (L"Item " + IntToStr(i)).c_str());
  RECT work = Settings.WorkArea;
  TTBPopupWindow* w = OpenPopup(menu, {work.left + 10, work.top + 10});
  TTBView* v = w->View();
  RECT wr;
  GetWindowRect(w->Handle(), &wr);
  EXPECT_EQ(wr.bottom - wr.top, work.bottom - work.top);  // as tall as the work area
  EXPECT_FALSE(v->ShowUpArrow());
  EXPECT_TRUE(v->ShowDownArrow());
  EXPECT_EQ(v->ScrollOffset(), 0);
  RECT cr;
  GetClientRect(w->Handle(), &cr);
  // The last shown item ends above the bottom band.
  int lastShown = -1;
  for (int i = 0; i < v->ViewerCount(); ++i)
    if (v->Viewers(i)->Show()) lastShown = i;
  ASSERT_GT(lastShown, 10);
  EXPECT_LE(v->Viewers(lastShown)->BoundsRect().bottom, cr.bottom - 19);
  EXPECT_TRUE(v->Viewers(lastShown + 1)->Clipped());
  // One step down: the first cut item ends at the band, the up arrow shows.
  ASSERT_TRUE(v->Scroll(true));
  EXPECT_GT(v->ScrollOffset(), 0);
  EXPECT_TRUE(v->ShowUpArrow());
  EXPECT_EQ(v->Viewers(lastShown + 1)->BoundsRect().bottom, cr.bottom - 19);
  EXPECT_TRUE(v->Viewers(lastShown + 1)->Show());
  // A wheel notch with 3 lines: three more steps.
  const int offset = v->ScrollOffset();
  const int itemHeight = RectHeight(v->Viewers(0)->BoundsRect());
  v->MouseWheel(-WHEEL_DELTA, 0, 0);
  EXPECT_EQ(v->ScrollOffset(), offset + 3 * itemHeight);
  // No wheel lines: nothing.
  Settings.WheelLines = 0;
  v->MouseWheel(-WHEEL_DELTA, 0, 0);
  EXPECT_EQ(v->ScrollOffset(), offset + 3 * itemHeight);
  // Up to the start again: no up arrow.
  while (v->Scroll(false)) {
  }
  EXPECT_EQ(v->ScrollOffset(), 0);
  EXPECT_FALSE(v->ShowUpArrow());
  delete w;
}

TEST_F(ViewFixture, PopupsPrintTheirFrameAndArrowBands) {
  TTBCustomItem* menu = AddSubmenu(Form, Bar->Items, L"Menu");
  for (int i = 0; i < 200; ++i) AddItem(Form, menu, (L"Item " + IntToStr(i)).c_str());
  RECT work = Settings.WorkArea;
  TTBPopupWindow* w = OpenPopup(menu, {work.left + 20, work.top + 20});
  TTBView* v = w->View();
  ASSERT_TRUE(v->Scroll(true));  // both arrows
  RECT wr;
  GetWindowRect(w->Handle(), &wr);
  const int W = wr.right - wr.left, H = wr.bottom - wr.top;
  TBitmap bmp(W, H);
  bmp.Canvas()->Brush()->SetColor(clFuchsia);
  bmp.Canvas()->FillRect({0, 0, W, H});
  SendMessageW(w->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(bmp.Canvas()->Handle()),
               PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
  const int mid = H / 2;
  // A raised edge and a face ring: 3 pixels, then the menu's own colour.
  EXPECT_EQ(PixelOf(&bmp, 0, mid), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(PixelOf(&bmp, 1, mid), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(PixelOf(&bmp, 2, mid), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(PixelOf(&bmp, W - 1, mid), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(PixelOf(&bmp, W - 2, mid), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(PixelOf(&bmp, W - 3, mid), GetSysColor(COLOR_BTNFACE));
  // The arrow bands: 19 pixels of menu colour with a menu-text triangle in
  // the middle; the items lie between them.
  const COLORREF menuColor = GetSysColor(COLOR_MENU), text = GetSysColor(COLOR_MENUTEXT);
  const int cx = 3 + (W - 6) / 2;
  EXPECT_EQ(PixelOf(&bmp, cx, 3 + 9), text);  // up arrow
  EXPECT_EQ(PixelOf(&bmp, cx, H - 3 - 10), text);  // down arrow
  EXPECT_EQ(PixelOf(&bmp, 3 + 2, 3 + 9), menuColor);
  EXPECT_EQ(PixelOf(&bmp, 3 + 2, H - 3 - 10), menuColor);
  for (int i = 0; i < v->ViewerCount(); ++i) {
    const TTBItemViewer* x = v->Viewers(i);
    if (!x->Show()) continue;
    EXPECT_GE(x->BoundsRect().top, 19);
    EXPECT_LE(x->BoundsRect().bottom, H - 6 - 19);
  }
  delete w;
}

TEST_F(ViewFixture, PopupsAtTheScreenCornersStayOnTheMonitor) {
  TTBCustomItem* menu = AddSubmenu(Form, Bar->Items, L"Menu");
  for (int i = 0; i < 5; ++i) AddItem(Form, menu, (L"Item " + IntToStr(i)).c_str());
  RECT work = Settings.WorkArea;
  for (POINT at : {POINT{work.left, work.top}, POINT{work.right - 1, work.top}, POINT{work.left, work.bottom - 1},
                   POINT{work.right - 1, work.bottom - 1}}) {
    TTBPopupWindow* w = OpenPopup(menu, at);
    RECT r;
    GetWindowRect(w->Handle(), &r);
    // The same place as the portable placement gives.
    TTBPopupPositionRec rec;
    rec.MonitorRect = work;
    rec.ParentItemRect = {at.x, at.y, at.x, at.y};
    rec.W = r.right - r.left;
    rec.H = r.bottom - r.top;
    FirstPopupPosition(poAtPoint, at, false, rec);
    bool opposite = false;
    FitPopupPosition(TTBPopupParent{}, rec, opposite);
    EXPECT_EQ(r.left, rec.X) << at.x << "," << at.y;
    EXPECT_EQ(r.top, rec.Y) << at.x << "," << at.y;
    EXPECT_GE(r.left, work.left);
    EXPECT_LE(r.right, work.right);
    EXPECT_GE(r.top, work.top);
    EXPECT_LE(r.bottom, work.bottom);
    delete w;
  }
}
