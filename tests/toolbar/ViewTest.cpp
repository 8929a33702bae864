// Views with real windows: viewers follow the item tree, toolbars lay out,
// popups size, frame, scroll and paint, the show animation, and subclasses
// of item, viewer, view and popup window are called by the framework.
#include <gtest/gtest.h>

#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "gui/RealPointer.h"
#include "toolbar/TBAnimation.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBTestHost.h"
#include "toolbar/TBViewerSize.h"

using namespace guitest;
using namespace tbtest;

namespace {

class TMyPopupWindow;

class ViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeScreen(Settings);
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
  // A popup of a new submenu item's five items shown with the show
  // animation (fading or sliding), the pointer kept away from it.
  TMyPopupWindow* AnimatedPopup(bool fade, POINT at);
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

namespace {

// Subclasses as the themed layer writes them: each override counts its calls.
struct TCalls {
  int CalcSize = 0, Paint = 0, ToolbarStyle = 0, Margins = 0, Font = 0, AutoSize = 0, NCSize = 0, Arrows = 0,
      ViewClass = 0, ViewerClass = 0, WindowClass = 0, Position = 0, DoPopup = 0, Notices = 0;
};
TCalls g_calls;

class TMyViewer : public TTBItemViewer {
 public:
  using TTBItemViewer::TTBItemViewer;
  void CalcSize(TCanvas* c, int& w, int& h) override {
    ++g_calls.CalcSize;
    TTBItemViewer::CalcSize(c, w, h);
    w += 10;  // the layout takes what the subclass says
  }
  void Paint(TCanvas* c, const TRect& r, bool sel, bool pushed, bool shadow) override {
    ++g_calls.Paint;
    TTBItemViewer::Paint(c, r, sel, pushed, shadow);
  }
  bool IsToolbarStyle() override {
    ++g_calls.ToolbarStyle;
    return TTBItemViewer::IsToolbarStyle();
  }
};

class TMyView : public TTBPopupView {
 public:
  using TTBPopupView::TTBPopupView;
  void GetMargins(TTBViewOrientation o, TRect& m) override {
    ++g_calls.Margins;
    m = MakeRect(5, 5, 5, 5);
  }
  TFont* GetFont() override {
    ++g_calls.Font;
    return TTBPopupView::GetFont();
  }
  void AutoSize(int w, int h) override {
    ++g_calls.AutoSize;
    TTBPopupView::AutoSize(w, h);
  }
};

class TMyPopupWindow : public TTBPopupWindow {
 public:
  using TTBPopupWindow::TTBPopupWindow;
  TPoint GetNCSize() override {
    ++g_calls.NCSize;
    return MakePoint(5, 5);
  }
  void PaintScrollArrows() override {
    ++g_calls.Arrows;
    TTBPopupWindow::PaintScrollArrows();
  }
  TTBViewClass GetViewClass() override {
    ++g_calls.ViewClass;
    return ViewClassOf<TMyView>();
  }
  std::vector<WPARAM> Notices;
  // Animation steps that reached the window.
  int Steps = 0;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == kTBPopupWindowNotice) Notices.push_back(m.WParam);
    if (m.Msg == kTBAnimationStepMessage) ++Steps;
    TTBPopupWindow::WndProc(m);
  }
};

class TMyItem : public TTBCustomItem {
 public:
  explicit TMyItem(TComponent* o) : TTBCustomItem(o) { FItemStyle |= tbisSubmenu; }
  TTBItemViewerClass GetItemViewerClass(TTBView*) override {
    ++g_calls.ViewerClass;
    return ItemViewerClassOf<TMyViewer>();
  }
  TTBPopupWindowClass GetPopupWindowClass() override {
    ++g_calls.WindowClass;
    return PopupWindowClassOf<TMyPopupWindow>();
  }
  void GetPopupPosition(TTBView* pv, TTBPopupWindow* w, TTBPopupPositionRec& rec) override {
    ++g_calls.Position;
    TTBCustomItem::GetPopupPosition(pv, w, rec);
    rec.X += 1;  // an adjustment of the subclass's own
  }
  void DoPopup(TTBCustomItem* sender, bool fromLink) override {
    ++g_calls.DoPopup;
    TTBCustomItem::DoPopup(sender, fromLink);
  }
};

TMyPopupWindow* ViewFixture::AnimatedPopup(bool fade, POINT at) {
  Settings.Animation = true;
  Settings.Fade = fade;
  auto* menu = new TMyItem(Form);
  Bar->Items->Add(menu);
  for (int i = 0; i < 5; ++i) AddItem(Form, menu, L"Item");
  SetCursorPos(5, 5);
  return dynamic_cast<TMyPopupWindow*>(OpenPopup(menu, at));
}

}  // namespace

TEST_F(ViewFixture, TheFrameworkCallsTheOverridesOfSubclasses) {
  g_calls = TCalls();
  auto* menu = new TMyItem(Form);
  Bar->Items->Add(menu);
  auto* sub = new TMyItem(Form);
  sub->SetCaption(L"Sub");
  menu->Add(sub);
  TTBPopupWindow* w = OpenPopup(menu, {200, 200});
  auto* mine = dynamic_cast<TMyPopupWindow*>(w);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(dynamic_cast<TMyView*>(w->View()), nullptr);
  TTBItemViewer* v = w->View()->Viewers(0);
  ASSERT_NE(dynamic_cast<TMyViewer*>(v), nullptr);
  Settle();
  EXPECT_EQ(g_calls.DoPopup, 1);
  EXPECT_EQ(g_calls.WindowClass, 1);
  EXPECT_EQ(g_calls.ViewClass, 1);
  EXPECT_GE(g_calls.ViewerClass, 1);
  EXPECT_GE(g_calls.Position, 1);
  EXPECT_GE(g_calls.CalcSize, 1);
  EXPECT_GE(g_calls.ToolbarStyle, 1);
  EXPECT_GE(g_calls.Margins, 1);
  EXPECT_GE(g_calls.Font, 1);
  EXPECT_GE(g_calls.AutoSize, 1);
  EXPECT_GE(g_calls.NCSize, 1);
  EXPECT_GE(g_calls.Paint, 1);
  EXPECT_GE(g_calls.Arrows, 1);
  // Their answers are used: margins 5, frame 5, the viewer 10 wider, X + 1.
  EXPECT_EQ(v->BoundsRect().left, 5);
  EXPECT_EQ(v->BoundsRect().top, 5);
  RECT wr, cr;
  GetWindowRect(w->Handle(), &wr);
  GetClientRect(w->Handle(), &cr);
  EXPECT_EQ(wr.right - wr.left - cr.right, 10);
  EXPECT_EQ(cr.right, v->BoundsRect().right + 5);
  EXPECT_EQ(wr.left, 201);
  // Shown without animation: notice 3 came.
  EXPECT_EQ(mine->Notices, std::vector<WPARAM>{3});
  delete w;
}

TEST_F(ViewFixture, APopupSlidesInAndEndsShownWhole) {
  TMyPopupWindow* w = AnimatedPopup(false, {300, 300});
  ASSERT_NE(w, nullptr);
  // Asked first (1), then the slide runs and ends (2).
  EXPECT_TRUE(WaitFor([&] { return w->Notices.size() >= 2; }, 3000));
  ASSERT_GE(w->Notices.size(), 2u);
  EXPECT_EQ(w->Notices[0], 1u);
  EXPECT_EQ(w->Notices[1], 2u);
  EXPECT_TRUE(IsWindowVisible(w->Handle()));
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(w->Handle(), rgn), ERROR);  // no region left
  DeleteObject(rgn);
  EXPECT_EQ(AnimatingWindow(), nullptr);
  delete w;
}

TEST_F(ViewFixture, APopupFadesInAndEndsOpaqueAndWhole) {
  TMyPopupWindow* w = AnimatedPopup(true, {300, 300});
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(AnimatingWindow(), w->Handle());
  EXPECT_TRUE(GetWindowLongW(w->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_TRUE(WaitFor([&] { return w->Notices.size() >= 2; }, 3000));
  EXPECT_EQ(w->Notices, (std::vector<WPARAM>{1, 2}));
  EXPECT_TRUE(IsWindowVisible(w->Handle()));
  EXPECT_FALSE(GetWindowLongW(w->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_EQ(AnimatingWindow(), nullptr);
  delete w;
}

// The user is already in the popup: the animation ends at the worker's next
// look at the cursor, so no step after the first can come (the first may
// have been posted before the pointer moved; this thread takes none until
// then).
TEST_F(ViewFixture, ThePointerEnteringAnAnimatingPopupEndsTheAnimation) {
  TMyPopupWindow* w = AnimatedPopup(false, {300, 300});
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(AnimatingWindow(), w->Handle());
  RECT cr;
  GetClientRect(w->Handle(), &cr);
  MapWindowPoints(w->Handle(), nullptr, reinterpret_cast<POINT*>(&cr), 2);
  MovePointerTo(POINT{(cr.left + cr.right) / 2, (cr.top + cr.bottom) / 2});
  EXPECT_TRUE(WaitFor([&] { return w->Notices.size() >= 2; }, 3000));
  EXPECT_EQ(AnimatingWindow(), nullptr);
  EXPECT_LE(w->Steps, 2);  // at most the first step and the end
  EXPECT_TRUE(IsWindowVisible(w->Handle()));
  delete w;
}

// A second popup's animation ends the first one's at once: the first shows
// whole (no region left) and hears that its animation ended.
TEST_F(ViewFixture, ASecondAnimationEndsTheFirst) {
  TMyPopupWindow* a = AnimatedPopup(false, {200, 200});
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(AnimatingWindow(), a->Handle());
  TMyPopupWindow* b = AnimatedPopup(false, {400, 200});
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(AnimatingWindow(), b->Handle());
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(a->Handle(), rgn), ERROR);  // the slide's region is gone
  DeleteObject(rgn);
  EXPECT_TRUE(WaitFor([&] { return a->Notices.size() >= 2 && b->Notices.size() >= 2; }, 3000));
  EXPECT_EQ(a->Notices, (std::vector<WPARAM>{1, 2}));
  EXPECT_EQ(b->Notices, (std::vector<WPARAM>{1, 2}));
  EXPECT_TRUE(IsWindowVisible(a->Handle()));
  delete b;
  delete a;
}

TEST(CommonWin, HalftoneFramesInvertAndMoveWithoutTouchingTheRest) {
  TBitmap bmp(60, 60);
  bmp.Canvas()->Brush()->SetColor(clWhite);
  bmp.Canvas()->FillRect({0, 0, 60, 60});
  HDC dc = bmp.Canvas()->Handle();
  const RECT a{10, 10, 40, 40}, b{12, 14, 42, 44};
  const SIZE three{3, 3};
  auto changed = [&] { return 60 * 60 - CountColor(&bmp, {0, 0, 60, 60}, RGB(255, 255, 255)); };
  DrawHalftoneInvertRect(dc, &a, nullptr, three, three);
  const int frame = changed();
  EXPECT_GT(frame, 0);
  EXPECT_EQ(PixelOf(&bmp, 25, 25), RGB(255, 255, 255));  // inside the frame
  EXPECT_EQ(PixelOf(&bmp, 5, 5), RGB(255, 255, 255));  // outside
  // Moving it in one pass equals erasing and drawing it anew.
  DrawHalftoneInvertRect(dc, &b, &a, three, three);
  TBitmap expected(60, 60);
  expected.Canvas()->Brush()->SetColor(clWhite);
  expected.Canvas()->FillRect({0, 0, 60, 60});
  DrawHalftoneInvertRect(expected.Canvas()->Handle(), &b, nullptr, three, three);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(PixelOf(&bmp, x, y), PixelOf(&expected, x, y)) << x << "," << y;
  DrawHalftoneInvertRect(dc, nullptr, &b, three, three);
  EXPECT_EQ(changed(), 0);
}

TEST(CommonWin, RemovingMessagesKeepsAQuitAndItsCode) {
  HWND w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  PostMessageW(w, WM_CHAR, 'a', 0);
  PostQuitMessage(7);
  PostMessageW(w, WM_CHAR, 'b', 0);
  RemoveMessages(WM_CHAR, WM_CHAR);
  MSG msg{};
  // The quit stopped the removal and is queued again with its code.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  RemoveMessages(WM_CHAR, WM_CHAR);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_CHAR, WM_CHAR, PM_NOREMOVE));
  DestroyWindow(w);
}

namespace {
// Notes the font the DC holds when each viewer paints.
std::vector<std::pair<String, LONG>> g_paintFonts;
class TFontProbeViewer : public TTBItemViewer {
 public:
  using TTBItemViewer::TTBItemViewer;
  void Paint(TCanvas* c, const TRect& r, bool sel, bool pushed, bool shadow) override {
    TTBItemViewer::Paint(c, r, sel, pushed, shadow);
    LOGFONTW lf{};
    GetObjectW(GetCurrentObject(c->Handle(), OBJ_FONT), sizeof lf, &lf);
    g_paintFonts.emplace_back(lf.lfFaceName, lf.lfHeight);
  }
};
class TFontProbeItem : public TTBCustomItem {
 public:
  using TTBCustomItem::TTBCustomItem;
  TTBItemViewerClass GetItemViewerClass(TTBView*) override { return ItemViewerClassOf<TFontProbeViewer>(); }
};
}  // namespace

TEST_F(ViewFixture, EveryViewerPaintsInTheViewsFont) {
  for (const wchar_t* c : {L"&One", L"&Two", L"T&hree"}) {
    auto* i = new TFontProbeItem(Form);
    i->SetCaption(c);
    Bar->Items->Add(i);
  }
  g_paintFonts.clear();
  auto bmp = Paint(Bar);
  ASSERT_EQ(g_paintFonts.size(), 3u);
  TFont* f = Bar->View->GetFont();
  LOGFONTW want{};
  GetObjectW(f->Handle(), sizeof want, &want);
  for (auto& p : g_paintFonts) {
    EXPECT_EQ(p.first, String(want.lfFaceName));
    EXPECT_EQ(p.second, want.lfHeight);
  }
}
