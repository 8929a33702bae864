// Themed popups as real windows: the theme's frame and the system shadow of
// submenus, context menus placed at their control, and a theme with other
// borders and drawn shadows that follow the popup. Some again under the
// built-in visual style.
#include "gui/Hints.h"
#include "gui/MessageDispatch.h"
#include "themes/TBTDecisions.h"
#include "themes/ThemedHost.h"
#include "themes/ThemesStyleClasses.h"

using namespace themestest;
using guitest::Settle;

namespace {

// Another frame width and drawn shadows around the popup alone.
class TFramedTheme : public TTBTDefaultTheme {
 public:
  using TTBTDefaultTheme::TTBTDefaultTheme;
  // Static because the theme object is made by the registered factory, so a test has no instance
  // to configure. The value outlives a test, which is why UseFramedTheme sets it anew on every
  // call.
  static inline int ShadowType = pstAroundPopup;
  void GetViewBorder(int viewType, POINT& border) override {
    TTBTDefaultTheme::GetViewBorder(viewType, border);
    // The base runs first, so views without the popup bit keep the default theme's border. Popups
    // get 5 where the default gives 3, which lets a test tell the two themes apart by their
    // insets.
    if (viewType & vtPopupClass) border = POINT{5, 5};
  }
  int GetPopupShadowType() override { return ShadowType; }
};

// The zeroed buffer makes a failed call come back as an empty string; a name longer than 63
// characters would be cut.
String ClassOf(HWND w) {
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  return name;
}

RECT WindowRectOf(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r;
}

// The frame widths: the client area's inset on each side.
RECT Insets(HWND w) {
  // A client rectangle starts at 0,0, so adding cr.right to the client origin on screen gives the
  // client's right edge. For a window from 100 to 200 whose client area starts at 103 and is 94
  // wide, the right inset is 200 - (103 + 94) = 3.
  RECT wr = WindowRectOf(w), cr;
  GetClientRect(w, &cr);
  POINT o{0, 0};
  ClientToScreen(w, &o);
  return RECT{o.x - wr.left, o.y - wr.top, wr.right - (o.x + cr.right), wr.bottom - (o.y + cr.bottom)};
}

// A viewer that takes messages: it adds to the hint its window offers.
class TRefiningViewer : public TTBTItemViewer, public TMessageHandler {
 public:
  using TTBTItemViewer::TTBTItemViewer;
  // LParam carries the address of the sender's own record, so the addition is visible to the
  // caller. Because it appends, the window must have written the item's hint before passing the
  // message on.
  void Dispatch(TMessage& m) override {
    if (m.Msg == CM_HINTSHOW) reinterpret_cast<THintInfo*>(m.LParam)->HintStr += L" (refined)";
  }
};

class TRefiningItem : public TTBTItem {
 public:
  using TTBTItem::TTBTItem;
  TTBItemViewerClass GetItemViewerClass(TTBView*) override { return ItemViewerClassOf<TRefiningViewer>(); }
};

class ThemedPopups : public TThemedWindowTest {
 protected:
  // The base fixture comes first, since Form and Bar are used right after it. The menu ends up
  // with five plain entries at indices 0 to 4 and the submenu item at 5.
  void SetUp() override {
    TThemedWindowTest::SetUp();
    Menu = AddThemed<TTBTSubmenuItem>(Form, Bar->Items, L"&Menu");
    for (int i = 0; i < 5; ++i) AddThemed(Form, Menu, (L"Item " + IntToStr(i)).c_str());
    Sub = AddThemed<TTBTSubmenuItem>(Form, Menu, L"More");
    for (int i = 0; i < 3; ++i) AddThemed(Form, Sub, (L"Sub " + IntToStr(i)).c_str());
  }
  void TearDown() override {
    // The popup goes before the theme is switched back and before the base takes down the form its
    // items were created with. A test that deletes Popup itself must assign it again or null it,
    // or this would free it twice.
    delete Popup;
    Popup = nullptr;
    // The active theme is global and would otherwise carry over into the next test.
    if (ActiveThemeName() != L"Default") SetActiveTheme(L"Default");
    TThemedWindowTest::TearDown();
  }
  // The menu at a point, and its submenu beside its item.
  TTBPopupWindow* OpenSubmenu() {
    // The parent is kept in Popup for TearDown to delete. It has to exist first, because the
    // submenu is created from the parent's view and from the viewer of Sub found in it.
    Popup = Menu->CreatePopup(nullptr, nullptr, false, false, false, {200, 150}, tbpaLeft);
    TTBView* v = Popup->View();
    return Sub->CreatePopup(v, v->Find(Sub), true, false, false, {0, 0}, tbpaLeft);
  }
  void UseFramedTheme(int shadowType) {
    // The shadow type is set before the theme becomes active and before a popup asks for it.
    // Registration outlasts a test, so a second test in the same process finds the name taken and
    // skips that step.
    TFramedTheme::ShadowType = shadowType;
    if (!IsThemeAvailable(L"Framed")) RegisterTheme(L"Framed", CreateThemeOf<TFramedTheme>);
    SetActiveTheme(L"Framed");
  }
  TTBTSubmenuItem* Menu = nullptr;
  TTBTSubmenuItem* Sub = nullptr;
  TTBPopupWindow* Popup = nullptr;
};

}  // namespace

TEST_F(ThemedPopups, ASubmenuHasTheThemesFrameAndTheSystemShadow) {
  TTBPopupWindow* sub = OpenSubmenu();
  HWND h = sub->Handle();
  EXPECT_EQ(WindowViewTypeOf(sub), vtPopupMenu);
  const RECT in = Insets(h);
  EXPECT_EQ(in.left, 3);
  EXPECT_EQ(in.top, 3);
  EXPECT_EQ(in.right, 3);
  EXPECT_EQ(in.bottom, 3);
  EXPECT_EQ(ClassOf(h), L"TTBTPopupWindowS");
  const DWORD style = GetClassLongW(h, GCL_STYLE);
  // The drop shadow is a style of the window class, not of one window, so popups with and without
  // it need separate classes; the framed theme's test expects the other name.
  EXPECT_TRUE(style & CS_DROPSHADOW);
  EXPECT_FALSE(style & CS_DBLCLKS);
  EXPECT_EQ(static_cast<TTBTPopupWindow*>(sub)->Shadows(), nullptr);  // the system draws this one

  // WM_PRINT shows the frame the theme paints.
  const RECT wr = WindowRectOf(h);
  const int w = wr.right - wr.left, hh = wr.bottom - wr.top;
  // The canvas takes the size of the whole window, not of its client area, since WM_PRINT with
  // PRF_NONCLIENT draws the frame too.
  Reset(w, hh);
  SendMessageW(h, WM_PRINT, reinterpret_cast<WPARAM>(Dc()), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
  // The pixels are copied out row by row, (x, y) at y * w + x, because the same canvas is cleared
  // and reused for the theme's reference painting.
  std::vector<COLORREF> printed;
  for (int y = 0; y < hh; ++y)
    for (int x = 0; x < w; ++x) printed.push_back(At(x, y));
  Clear();
  TTBTPopupInfo info{};
  info.WindowHandle = h;
  info.ViewType = vtPopupMenu;
  info.BorderSize = POINT{3, 3};
  ActiveTheme->PaintPopupNCArea(Canvas(), RECT{0, 0, w, hh}, info);
  int frame = 0;
  for (int y = 0; y < hh; ++y)
    for (int x = 0; x < w; ++x) {
      if (x >= 3 && y >= 3 && x < w - 3 && y < hh - 3) continue;
      ++frame;
      ASSERT_EQ(printed[static_cast<size_t>(y * w + x)], At(x, y)) << x << "," << y;
    }
  // Four strips 3 pixels wide count the 3 x 3 corners twice, hence minus 4 x 9 = 36. For 100 x 50:
  // 6 x 150 - 36 = 864, the same as 5000 - 94 x 44.
  EXPECT_EQ(frame, 2 * 3 * (w + hh) - 36);
  // Inside: the theme's menu background.
  EXPECT_EQ(printed[static_cast<size_t>(4 * w + 4)], Rgb(ActiveTheme->GetViewColor(vtPopupMenu)));
}

TEST_F(ThemedPopups, AContextMenuNearTheScreenBottomOpensAboveItsControl) {
  TTBTPopupMenu menu(Form);
  for (int i = 0; i < 6; ++i) AddThemed(Form, menu.Items(), (L"Entry " + IntToStr(i)).c_str());
  auto* root = dynamic_cast<TTBTRootItem*>(menu.Items());
  ASSERT_NE(root, nullptr);
  const RECT work = Settings.WorkArea;
  // The control ends 6 pixels above the bottom of the work area, too little for six entries, so
  // the popup has to flip upwards.
  const RECT control{100, work.bottom - 30, 300, work.bottom - 6};
  Popup = root->CreatePopupEx(false, control, tbpaLeft);
  RECT r = WindowRectOf(Popup->Handle());
  EXPECT_EQ(r.bottom, control.top);
  EXPECT_EQ(r.left, control.left);
  EXPECT_TRUE(RectsEqual(static_cast<TTBTPopupWindow*>(Popup)->ControlRect(), control));
  // Popup is assigned again below, so TearDown frees the second window and not this one.
  delete Popup;
  // With room below: below it, right-aligned for tbpaRight.
  const RECT high{100, 100, 300, 124};
  Popup = root->CreatePopupEx(false, high, tbpaRight);
  r = WindowRectOf(Popup->Handle());
  EXPECT_EQ(r.top, high.bottom);
  EXPECT_EQ(r.right, high.right);
  EXPECT_TRUE(RectIsEmpty(root->PopupControlRect()));  // only during the call
}

TEST_F(ThemedPopups, ThemeBordersAndDrawnShadowsThatFollowAMove) {
  UseFramedTheme(pstAroundPopup);
  TTBPopupWindow* sub = OpenSubmenu();
  HWND h = sub->Handle();
  const RECT in = Insets(h);
  EXPECT_EQ(in.left, 5);
  EXPECT_EQ(in.bottom, 5);
  EXPECT_EQ(ClassOf(h), L"TTBTPopupWindow");
  EXPECT_FALSE(GetClassLongW(h, GCL_STYLE) & CS_DROPSHADOW);
  auto* themed = static_cast<TTBTPopupWindow*>(sub);
  ASSERT_NE(themed->Shadows(), nullptr);
  // Strips along the right and bottom edges, 4 pixels wide.
  auto strips = [&] {
    // Unused slots among the six are skipped. The rectangles are read from the windows on each
    // call, so a second call shows where the strips are by then.
    std::vector<RECT> out;
    for (int i = 0; i < 6; ++i)
      if (TShadow* s = themed->Shadows()->Strip(i)) out.push_back(WindowRectOf(s->Handle()));
    return out;
  };
  const RECT wr = WindowRectOf(h);
  const std::vector<RECT> first = strips();
  ASSERT_FALSE(first.empty());
  bool right = false, bottom = false;
  for (const RECT& s : first) {
    // With the popup's right edge at 300, a strip from 300 to 304 counts. The results are gathered
    // over the strips, so their order does not matter.
    right |= s.left == wr.right && s.right == wr.right + 4;
    bottom |= s.top == wr.bottom && s.bottom == wr.bottom + 4;
    EXPECT_GE(s.left, wr.left);
    EXPECT_GE(s.top, wr.top);
  }
  EXPECT_TRUE(right);
  EXPECT_TRUE(bottom);
  // The window is moved through the system, not through a method of the popup, so the shadows must
  // follow from the window's own messages. These arrive before the call returns, so the strips can
  // be read at once.
  SetWindowPos(h, nullptr, wr.left + 40, wr.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const std::vector<RECT> moved = strips();
  ASSERT_EQ(moved.size(), first.size());
  for (size_t i = 0; i < moved.size(); ++i) {
    EXPECT_EQ(moved[i].left, first[i].left + 40);
    EXPECT_EQ(moved[i].top, first[i].top + 30);
  }
  // Hidden: no shadows left behind.
  sub->SetVisible(false);
  EXPECT_EQ(themed->Shadows(), nullptr);
}

TEST_F(ThemedPopups, AroundItemShadowsKeepTheControlFree) {
  UseFramedTheme(pstAroundItemAndPopup);
  TTBTPopupMenu menu(Form);
  for (int i = 0; i < 4; ++i) AddThemed(Form, menu.Items(), (L"Entry " + IntToStr(i)).c_str());
  const RECT control{100, 100, 400, 124};  // wider than the popup
  Popup = static_cast<TTBTRootItem*>(menu.Items())->CreatePopupEx(false, control, tbpaLeft);
  auto* themed = static_cast<TTBTPopupWindow*>(Popup);
  ASSERT_NE(themed->Shadows(), nullptr);
  // The control's own strip along its right edge, beside the popup's.
  bool controlStrip = false;
  for (int i = 0; i < 6; ++i)
    if (TShadow* s = themed->Shadows()->Strip(i)) {
      const RECT r = WindowRectOf(s->Handle());
      // The popup opens below the control and is narrower, so its own strips start at 124 or
      // lower. One that starts above that, at x = 400, must belong to the control.
      controlStrip |= r.left == control.right && r.top < control.bottom;
    }
  EXPECT_TRUE(controlStrip);
}

// Under the built-in visual style the same structure holds (no pixels).
TEST_F(ThemedPopups, UnderTheVisualStyle) {
  ThemeManager->SetEnableVisualStyles(true);
  if (!VisualStylesUsable()) {
    // GTEST_SKIP returns from the test, so the styles are switched off here as well as at the end.
    ThemeManager->SetEnableVisualStyles(false);
    GTEST_SKIP() << "no visual style is active in this prefix";
  }
  {
    // The inner block ends this object's life before the visual styles are switched off below.
    TStyleClasses classes(ThemeManager->WindowHandle());
    TTBPopupWindow* sub = OpenSubmenu();
    POINT border{};
    // The width depends on the active style, so it is asked of the theme and not written as a
    // number.
    ActiveTheme->GetViewBorder(vtPopupMenu, border);
    EXPECT_EQ(Insets(sub->Handle()).left, border.x);
    EXPECT_EQ(ClassOf(sub->Handle()), L"TTBTPopupWindowS");
    // A hovered button paints differently from a plain one.
    TTBTItem* button = AddThemed(Form, Bar->Items, L"Button");
    // The button was added after the bar was set up; arranging gives it the bounds that size the
    // canvas.
    Bar->Arrange();
    TTBItemViewer* v = Bar->View->Find(button);
    const RECT b = v->BoundsRect();
    Reset(b.right - b.left, b.bottom - b.top);
    v->Paint(Canvas(), RECT{0, 0, Width(), Height()}, false, false, false);
    std::vector<COLORREF> plain;
    for (int x = 0; x < Width(); ++x) plain.push_back(At(x, 0));
    Clear();
    // Just the first flag differs from the call above, and the canvas was cleared in between, so a
    // changed pixel in the top row comes from hovering.
    v->Paint(Canvas(), RECT{0, 0, Width(), Height()}, true, false, false);
    int changed = 0;
    for (int x = 0; x < Width(); ++x) changed += At(x, 0) != plain[static_cast<size_t>(x)];
    EXPECT_GT(changed, 0);
  }
  // The checks in the block are EXPECTs, which do not leave the test when they fail, so this line
  // is still reached.
  ThemeManager->SetEnableVisualStyles(false);
}

// The popup answers for its selected item, and lets the item's viewer have
// the hint record; with nothing selected there is no hint.
TEST_F(ThemedPopups, TheHintIsTheSelectedItemsAndItsViewerMayRefineIt) {
  TTBTItem* plain = Menu->GetItem(1) ? static_cast<TTBTItem*>(Menu->GetItem(1)) : nullptr;
  ASSERT_NE(plain, nullptr);
  plain->SetHint(L"Plain|The plain item");
  // Added before the popup is created, so that its view has a viewer for this item too.
  auto* refining = AddThemed<TRefiningItem>(Form, Menu, L"Refining");
  refining->SetHint(L"Refining|The refining item");
  Popup = Menu->CreatePopup(nullptr, nullptr, false, false, false, {200, 150}, tbpaLeft);
  ASSERT_TRUE(dynamic_cast<TTBTPopupWindow*>(Popup));
  TTBView* v = Popup->View();
  // The record starts with a stale text and rectangle, so a window that left it untouched would
  // fail both the empty-hint check and the comparisons below.
  auto ask = [&](THintInfo& info) {
    info.HintStr = L"left over";
    info.CursorRect = RECT{0, 0, 1, 1};
    return SendMessageW(Popup->Handle(), CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  };
  THintInfo none;
  v->Select(nullptr, false);
  EXPECT_EQ(ask(none), 0);
  EXPECT_TRUE(none.HintStr.empty());
  for (TTBCustomItem* item : {static_cast<TTBCustomItem*>(plain), static_cast<TTBCustomItem*>(refining)}) {
    TTBItemViewer* viewer = v->Find(item);
    ASSERT_NE(viewer, nullptr);
    v->Select(viewer, false);
    THintInfo info;
    EXPECT_EQ(ask(info), 0);
    const String own = viewer->GetHintText();
    EXPECT_FALSE(own.empty());
    // The viewer's own text is the base in both cases; the suffix shows that the message reached a
    // viewer able to take it, while the plain item's hint stays as it was.
    EXPECT_EQ(info.HintStr, item == refining ? own + L" (refined)" : own);
    const RECT b = viewer->BoundsRect();
    EXPECT_TRUE(EqualRect(&info.CursorRect, &b));
  }
}
