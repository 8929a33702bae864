// Themed toolbars, tool windows, docks and floating frames on a real form:
// view types, the effective colours of each place, close-button states,
// snapping, theme borders and the margins of another place, the background
// of a tab sheet, and the MDI handler on a themed menu bar.
#include <windows.h>
#include <uxtheme.h>
#include <vssym32.h>

#include "gui/ComCtrls.h"
#include "themes/TBTMDI.h"
#include "themes/TBTToolbar.h"
#include "themes/ThemedHost.h"
#include "toolbar/TBDriver.h"
#include "toolbar/TBGalleryForm.h"

using namespace themestest;
using guitest::Settle;

namespace {

// Another toolbar colour and wider floating frames.
class TTealTheme : public TTBTDefaultTheme {
 public:
  using TTBTDefaultTheme::TTBTDefaultTheme;
  TColor GetViewColor(int viewType) override {
    return (viewType & vtToolbarClass) ? clTeal : TTBTDefaultTheme::GetViewColor(viewType);
  }
  void GetViewBorder(int viewType, POINT& border) override {
    TTBTDefaultTheme::GetViewBorder(viewType, border);
    if ((viewType & vtToolbarClass) && (viewType & vtFloating)) border = POINT{7, 7};
  }
};

// A tab sheet that leaves its background to what it holds (it does not
// erase it).
class TBareSheet : public TTabSheet {
 public:
  using TTabSheet::TTabSheet;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_ERASEBKGND) {
      m.Result = 0;
      return;
    }
    TTabSheet::WndProc(m);
  }
};

void Expect(const std::vector<std::string>& problems) {
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

class ThemedToolbars : public TThemedDocksTest {
 protected:
  void SetUp() override {
    TCanvasTest::SetUp();
    MenuAnimation->SetAnimationMode(amNone);
    MakeForm(60, 60, 700, 480);
    Images = tbtest::MakeGalleryImages(Form);
    Top = AddDock(dpTop);
    Right = AddDock(dpRight);
    Menu = AddBar(Top, 0);
    Menu->SetMenuBar(true);
    Menu->SetCloseButton(false);
    AddThemed<TTBTSubmenuItem>(Form, Menu->Items(), L"&File");
    AddThemed<TTBTSubmenuItem>(Form, Menu->Items(), L"&Edit");
    Standard = AddBar(Top, 1);
    for (int i = 0; i < 5; ++i) AddThemed(Form, Standard->Items(), L"", i);
    Tools = new TTBTToolWindow(Form);
    Tools->SetBounds(0, 0, 120, 160);
    Tools->SetParent(Right);
    Form->Show();
    Settle();
  }
  TTBTToolbar* AddBar(TTBDock* dock, int row) {
    auto* t = new TTBTToolbar(Form);
    t->SetImages(Images);
    t->SetDockRow(row);
    t->SetParent(dock);
    return t;
  }
  TTBCustomImageList* Images = nullptr;
  TTBTDock *Top = nullptr, *Right = nullptr;
  TTBTToolbar *Menu = nullptr, *Standard = nullptr;
  TTBTToolWindow* Tools = nullptr;
};

}  // namespace

TEST_F(ThemedToolbars, ViewTypesOfDockedFloatingAndFormToolbars) {
  // Docked: resizable once floating (the frame that undocking makes).
  EXPECT_EQ(WindowViewTypeOf(Menu), 0x1402);
  EXPECT_EQ(WindowViewTypeOf(Standard), 0x1401);
  EXPECT_EQ(WindowViewTypeOf(Tools), 0x1404);
  Menu->SetResizable(false);
  EXPECT_EQ(WindowViewTypeOf(Menu), 0x1002);
  // On the form itself: the form's colour, and embedded unless items may be
  // transparent.
  auto* onForm = new TTBTToolbar(Form);
  onForm->SetParent(Form);
  Form->SetColor(clInfoBk);
  onForm->UpdateEffectiveColor();
  EXPECT_EQ(WindowViewTypeOf(onForm), 0x1201);
  EXPECT_EQ(onForm->EffectiveColor(), clInfoBk);
  onForm->SetItemTransparency(itEnable);
  EXPECT_EQ(WindowViewTypeOf(onForm), 0x1001);
  // Floating and resizable.
  Standard->SetFloating(true);
  Settle();
  EXPECT_EQ(WindowViewTypeOf(Standard), 0x1C01);
  Standard->SetResizable(false);
  EXPECT_EQ(WindowViewTypeOf(Standard), 0x1801);
}

TEST_F(ThemedToolbars, ColoursComeFromTheThemeOrTheParentAndGoToTheChildren) {
  EXPECT_EQ(Standard->Color(), clNone);
  EXPECT_EQ(EffectiveColorOf(Standard), ActiveTheme->GetViewColor(0x1001));
  EXPECT_EQ(EffectiveColorOf(Top), EffectiveColorOf(Form));
  Top->SetColor(clAqua);
  EXPECT_EQ(EffectiveColorOf(Top), clAqua);
  // A control placed on the tool window takes its colour.
  auto* box = new TPanel(Form);
  box->SetParentColor(true);
  box->SetParent(Tools);
  Tools->SetColor(clYellow);
  EXPECT_EQ(Tools->EffectiveColor(), clYellow);
  EXPECT_EQ(box->Color(), clYellow);
}

TEST_F(ThemedToolbars, CloseButtonStatesOfToolWindowsAndToolbars) {
  Standard->SetCloseButtonWhenDocked(true);
  Tools->SetCloseButtonWhenDocked(true);
  TTBTToolbarInfo info{};
  Standard->GetToolbarInfo(info);
  EXPECT_EQ(info.CloseButtonState, 1);
  EXPECT_EQ(info.ViewType, 0x1401);
  EXPECT_FALSE(info.IsVertical);
  Tools->GetToolbarInfo(info);
  EXPECT_TRUE(info.IsVertical);  // the right dock
  EXPECT_EQ(info.CloseButtonState, 1);
}

// The close buttons follow the real mouse: hot while it is over them (3),
// pressed while it stays there (a toolbar 5, a tool window 5 + 2 = 7), and
// plain again once it has gone (1); a floating frame's likewise.
TEST_F(ThemedToolbars, CloseButtonsAreHotUnderTheMouseAndPressedWhileHovered) {
  Standard->SetCloseButtonWhenDocked(true);
  Tools->SetCloseButtonWhenDocked(true);
  Settle();
  // The centre of the cells the window's own hit test calls `code`.
  auto spot = [](HWND w, int code) {
    RECT r;
    GetWindowRect(w, &r);
    long sx = 0, sy = 0, n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == code) sx += x, sy += y, ++n;
    return n ? POINT{static_cast<LONG>(sx / n), static_cast<LONG>(sy / n)} : POINT{-1, -1};
  };
  auto stateOf = [](TTBCustomDockableWindow* w) {
    TTBTToolbarInfo info{};
    if (auto* t = dynamic_cast<TTBTToolbar*>(w)) t->GetToolbarInfo(info);
    if (auto* t = dynamic_cast<TTBTToolWindow*>(w)) t->GetToolbarInfo(info);
    return static_cast<intptr_t>(info.CloseButtonState);
  };
  const POINT away = [&] {
    RECT r;
    GetWindowRect(Form->Handle(), &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }();
  std::vector<std::pair<TTBCustomDockableWindow*, intptr_t>> docked{{Standard, 5}, {Tools, 7}};
  Expect(tbtest::Drive([&](tbtest::TDriver& d) {
    for (auto [w, pressed] : docked) {
      const POINT p = d.OnMainPoint([&] { return spot(w->Handle(), kTBHitCloseButton); });
      d.Check(p.x >= 0, "a close button");
      d.MoveTo(p);
      d.WaitFor([&] { return stateOf(w) == 3; }, "hot under the mouse");
      d.LeftDown();
      d.WaitFor([&] { return stateOf(w) == pressed; }, "pressed while hovered");
      // Released elsewhere: nothing closes.
      d.MoveTo(away);
      d.LeftUp();
      d.MoveTo({away.x + 1, away.y});
      d.WaitFor([&] { return stateOf(w) == 1; }, "plain once the mouse is gone");
    }
  }));
  EXPECT_TRUE(Standard->Visible());
  EXPECT_TRUE(Tools->Visible());
  Standard->SetFloating(true);
  Settle();
  auto* frame = dynamic_cast<TTBTFloatingWindowParent*>(Standard->FloatingWindowParent());
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(tbtest::FloatingFrameInFront(Standard));
  Expect(tbtest::Drive([&](tbtest::TDriver& d) {
    const POINT p = d.OnMainPoint([&] { return spot(frame->Handle(), kTBHitCloseButton); });
    d.Check(p.x >= 0, "the frame's close button");
    d.MoveTo(p);
    d.WaitFor([&] { return frame->CloseButtonHover(); }, "the frame's button hot");
    d.MoveTo(away);
    d.WaitFor([&] { return !frame->CloseButtonHover(); }, "not hot once the mouse left");
  }));
  // A move over the button that the frame handles only now, with the pointer
  // away (a late one), leaves it hot only until the leave that follows.
  const POINT button = spot(frame->Handle(), kTBHitCloseButton);
  SendMessageW(frame->Handle(), WM_NCMOUSEMOVE, kTBHitCloseButton, MAKELPARAM(button.x, button.y));
  EXPECT_TRUE(guitest::WaitFor([&] { return !frame->CloseButtonHover(); }, tbtest::kPatience));
}

TEST_F(ThemedToolbars, AFloatingFrameSnapsToTheWorkAreaWhenMovedNotWhenSized) {
  Standard->SetSnapDistance(-5);
  EXPECT_EQ(Standard->SnapDistance(), 0);
  Standard->SetFloating(true);
  Settle();
  Standard->SetSnapDistance(10);
  auto* frame = dynamic_cast<TTBTFloatingWindowParent*>(Standard->FloatingWindowParent());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->SnapDistance(), 10);
  EXPECT_TRUE(IsWindowVisible(frame->Handle()));
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromWindow(frame->Handle(), MONITOR_DEFAULTTONEAREST), &mi);
  RECT r;
  GetWindowRect(frame->Handle(), &r);
  SetWindowPos(frame->Handle(), nullptr, mi.rcWork.left + 6, mi.rcWork.top + 100, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetWindowRect(frame->Handle(), &r);
  EXPECT_EQ(r.left, mi.rcWork.left);
  EXPECT_EQ(r.top, mi.rcWork.top + 100);
  // Being sized: no snapping.
  SetWindowPos(frame->Handle(), nullptr, mi.rcWork.left + 6, mi.rcWork.top + 100, r.right - r.left + 20,
               r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  GetWindowRect(frame->Handle(), &r);
  EXPECT_EQ(r.left, mi.rcWork.left + 6);
}

TEST_F(ThemedToolbars, AThemedDockWithoutBackgroundDrawsItsPlainColour) {
  ASSERT_FALSE(ActiveTheme->PaintDockBackground());
  EXPECT_FALSE(Top->ThemedBackground());
  EXPECT_FALSE(Top->UsingBackground());
  auto shot = guitest::Paint(Right);
  RECT cr;
  GetClientRect(Right->Handle(), &cr);
  // Below the tool window the dock shows.
  if (Tools->Height() < cr.bottom - 2) {
    EXPECT_EQ(guitest::PixelOf(shot.get(), 1, cr.bottom - 2), Rgb(EffectiveColorOf(Right)));
  }
}

TEST_F(ThemedToolbars, TheFloatingFrameTakesItsBorderFromTheTheme) {
  Standard->SetFloating(true);
  Settle();
  POINT border{0, 0};
  ActiveTheme->GetViewBorder(WindowViewTypeOf(Standard) | vtFloating, border);
  const TPoint got = Standard->GetFloatingBorderSize();
  EXPECT_EQ(got.x, border.x);
  EXPECT_EQ(got.y, border.y);
}

TEST_F(ThemedToolbars, TheMDIHandlerPutsItsItemsIntoTheMenuBar) {
  auto* handler = new TTBTMDIHandler(Form);
  handler->SetToolbar(Menu);
  EXPECT_EQ(Menu->MDIButtonsItem(), handler->ButtonsItem());
  EXPECT_EQ(Menu->MDISystemMenuItem(), handler->SystemMenuItem());
  EXPECT_EQ(Menu->View()->Viewers(0)->Item(), handler->SystemMenuItem());
  handler->SetToolbar(nullptr);
  EXPECT_EQ(Menu->MDIButtonsItem(), nullptr);
  EXPECT_NE(Menu->View()->Viewers(0)->Item(), handler->SystemMenuItem());
  handler->SetToolbar(Menu);
  delete Menu;  // the handler lets go of a toolbar that goes
  Menu = nullptr;
  EXPECT_EQ(handler->Toolbar(), nullptr);
  delete handler;
}

TEST_F(ThemedToolbars, ASwitchRecoloursAndReframesEveryToolbar) {
  Menu->SetFloating(false);
  Standard->SetFloatingPosition(MakePoint(Form->Left() + 300, Form->Top() + 200));
  Standard->SetFloating(true);
  Settle();
  HWND frame = Standard->FloatingWindowParent()->Handle();
  auto leftInset = [](HWND w) {
    RECT wr;
    GetWindowRect(w, &wr);
    POINT o{0, 0};
    ClientToScreen(w, &o);
    return o.x - wr.left;
  };
  const int before = leftInset(frame);
  if (!IsThemeAvailable(L"Teal")) RegisterTheme(L"Teal", CreateThemeOf<TTealTheme>);
  SetActiveTheme(L"Teal");
  Settle();
  EXPECT_EQ(leftInset(frame), 7);
  EXPECT_NE(before, 7);
  EXPECT_EQ(Menu->EffectiveColor(), clTeal);
  EXPECT_EQ(Tools->EffectiveColor(), clTeal);
  // The docked menu bar's client shows the new colour.
  auto shot = guitest::Paint(Menu);
  RECT cr;
  GetClientRect(Menu->Handle(), &cr);
  EXPECT_EQ(guitest::PixelOf(shot.get(), cr.right - 2, cr.bottom / 2), Rgb(clTeal));
  SetActiveTheme(L"Default");
  Settle();
  EXPECT_EQ(leftInset(frame), before);
  EXPECT_EQ(Menu->EffectiveColor(), ActiveTheme->GetViewColor(0x1002));
}

// Undocking sizes the floating frame (its border, the outline) by the view
// type the docked window reports.
TEST_F(ThemedToolbars, DockedResizableWindowsReportResizableAndFloatWithTheBorderTheyPredicted) {
  EXPECT_EQ(WindowViewTypeOf(Standard), 0x1401);
  EXPECT_EQ(WindowViewTypeOf(Tools), 0x1404);
  POINT sizing{}, fixed{};
  ActiveTheme->GetViewBorder(0x1C01, sizing);
  ActiveTheme->GetViewBorder(0x1801, fixed);
  ASSERT_NE(sizing.x, fixed.x) << "the sizing and the fixed frame have one width here";
  for (TTBCustomDockableWindow* w : {static_cast<TTBCustomDockableWindow*>(Standard),
                                     static_cast<TTBCustomDockableWindow*>(Tools)}) {
    SCOPED_TRACE(w == Standard ? "toolbar" : "tool window");
    const TPoint predicted = w->GetFloatingBorderSize();
    EXPECT_EQ(predicted.x, sizing.x);
    EXPECT_EQ(predicted.y, sizing.y);
    w->SetFloating(true);
    Settle();
    HWND frame = w->FloatingWindowParent()->Handle();
    RECT wr;
    GetWindowRect(frame, &wr);
    POINT o{0, 0};
    ClientToScreen(frame, &o);
    EXPECT_EQ(o.x - wr.left, predicted.x);
    w->SetResizable(false);
    EXPECT_EQ(w->GetFloatingBorderSize().x, fixed.x);
  }
}


// The drag loop lays a docked toolbar out as it would float (and a floating
// one as it would dock): each with the margins of that place.
TEST_F(ThemedToolbars, TheLayoutOfAnotherPlaceTakesThatPlacesMargins) {
  TTBTMargins floating{}, docked{};
  ActiveTheme->GetViewMargins(vtNormalToolbar | vtFloating | vtResizable, floating);
  ActiveTheme->GetViewMargins(vtNormalToolbar | vtResizable, docked);
  ASSERT_NE(floating.LeftWidth + floating.RightWidth, docked.LeftWidth + docked.RightWidth);
  auto expectMargins = [](const TRect& m, const TTBTMargins& e) {
    EXPECT_EQ(m.left, e.LeftWidth);
    EXPECT_EQ(m.top, e.TopHeight);
    EXPECT_EQ(m.right, e.RightWidth);
    EXPECT_EQ(m.bottom, e.BottomHeight);
  };
  TRect m;
  Standard->View()->GetMargins(tbvoFloating, m);
  expectMargins(m, floating);
  // The size the drag outline takes is the size the toolbar floats at.
  const TPoint predicted = Standard->ArrangeContents(false, dkHorizontal, true, nullptr);
  Standard->SetFloating(true);
  Settle();
  EXPECT_EQ(predicted.x, Standard->ClientWidth());
  EXPECT_EQ(predicted.y, Standard->ClientHeight());
  Standard->View()->GetMargins(tbvoHorizontal, m);
  expectMargins(m, docked);
  const TPoint back = Standard->ArrangeContents(false, dkFloating, false, Top);
  Standard->SetParent(Top);
  Settle();
  EXPECT_EQ(back.x, Standard->ClientWidth());
  EXPECT_EQ(back.y, Standard->ClientHeight());
}

TEST_F(ThemedToolbars, ASnapDistanceSetWhileDockedReachesTheFloatingFrame) {
  for (TTBCustomDockableWindow* w : {static_cast<TTBCustomDockableWindow*>(Standard),
                                     static_cast<TTBCustomDockableWindow*>(Tools)}) {
    SCOPED_TRACE(w == Standard ? "toolbar" : "tool window");
    if (w == Standard)
      Standard->SetSnapDistance(10);
    else
      Tools->SetSnapDistance(10);
    w->SetFloating(true);
    Settle();
    auto* frame = dynamic_cast<TTBTFloatingWindowParent*>(w->FloatingWindowParent());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->SnapDistance(), 10);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(frame->Handle(), MONITOR_DEFAULTTONEAREST), &mi);
    SetWindowPos(frame->Handle(), nullptr, mi.rcWork.left + 6, mi.rcWork.top + 120, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r;
    GetWindowRect(frame->Handle(), &r);
    EXPECT_EQ(r.left, mi.rcWork.left);
    EXPECT_EQ(r.top, mi.rcWork.top + 120);
  }
}

// A theme whose floating toolbars have a colour of their own.
class TOliveFloatingTheme : public TTealTheme {
 public:
  using TTealTheme::TTealTheme;
  TColor GetViewColor(int viewType) override {
    return (viewType & vtToolbarClass) && (viewType & vtFloating) ? clOlive : TTealTheme::GetViewColor(viewType);
  }
};

// Made by code (never loaded), a toolbar or tool window takes the colour of
// each place it is put in at once, and hands it to its children, also to a
// control placed on it before.
TEST_F(ThemedToolbars, ToolbarsTakeTheColourOfEachPlaceTheyArePutIn) {
  if (!IsThemeAvailable(L"OliveFloating")) RegisterTheme(L"OliveFloating", CreateThemeOf<TOliveFloatingTheme>);
  SetActiveTheme(L"OliveFloating");
  Settle();
  auto* bar = new TTBTToolbar(Form);
  auto* box = new TPanel(Form);
  box->SetParentColor(true);
  box->SetParent(bar);
  EXPECT_EQ(box->Color(), bar->EffectiveColor());
  bar->SetParent(Top);
  EXPECT_EQ(bar->EffectiveColor(), clTeal);
  EXPECT_EQ(box->Color(), clTeal);
  bar->SetFloating(true);
  Settle();
  EXPECT_EQ(bar->EffectiveColor(), clOlive);
  EXPECT_EQ(box->Color(), clOlive);
  auto* tools = new TTBTToolWindow(Form);
  tools->SetParent(Right);
  EXPECT_EQ(tools->EffectiveColor(), clTeal);
  tools->SetFloating(true);
  Settle();
  EXPECT_EQ(tools->EffectiveColor(), clOlive);
  // Put on the form itself it takes the form's.
  Form->SetColor(clInfoBk);
  bar->SetParent(Form);
  EXPECT_EQ(bar->EffectiveColor(), clInfoBk);
  EXPECT_EQ(box->Color(), clInfoBk);
}

// A toolbar on a tab sheet that does not erase shows the sheet's body: the
// visual style's tab body where the class library draws visual styles,
// else the sheet's colour.
TEST_F(ThemedToolbars, AToolbarOnATabSheetShowsTheSheetsBody) {
  auto* pages = new TPageControl(Form);
  pages->SetParent(Form);
  pages->SetBounds(10, 150, 320, 180);
  auto* sheet = new TBareSheet(Form);
  sheet->SetPageControl(pages);
  pages->SetActivePage(sheet);
  auto* bar = new TTBTToolbar(Form);
  bar->SetParent(sheet);
  bar->SetBounds(40, 50, 150, 30);
  Settle();
  RECT sr, cr;
  GetClientRect(sheet->Handle(), &sr);
  GetClientRect(bar->Handle(), &cr);
  ASSERT_GT(cr.right, 0);
  // The body of the whole sheet, drawn by the sheet's own rule.
  TBitmap whole(sr.right, sr.bottom, pf32bit);
  HTHEME tab = IsAppThemed() && IsThemeActive() ? OpenThemeData(sheet->Handle(), L"TAB") : nullptr;
  SCOPED_TRACE(tab ? "visual styles" : "no visual styles");
  if (tab) {
    DrawThemeBackground(tab, whole.Canvas()->Handle(), TABP_BODY, 0, &sr, nullptr);
    CloseThemeData(tab);
  } else {
    FillRectColor(whole.Canvas()->Handle(), sr, EffectiveColorOf(sheet));
  }
  TBitmap got(cr.right, cr.bottom, pf32bit);
  PaintParentBackground(bar, got.Canvas()->Handle(), cr);
  // Also what the toolbar erases its client with.
  TBitmap erased(cr.right, cr.bottom, pf32bit);
  SendMessageW(bar->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(erased.Canvas()->Handle()), 0);
  GdiFlush();
  POINT o{0, 0};
  MapWindowPoints(bar->Handle(), sheet->Handle(), &o, 1);
  int differ = 0, differErased = 0;
  for (int y = 0; y < cr.bottom; ++y)
    for (int x = 0; x < cr.right; ++x) {
      const auto want = reinterpret_cast<const uint32_t*>(whole.ScanLine(y + o.y))[x + o.x] & 0xFFFFFF;
      differ += (reinterpret_cast<const uint32_t*>(got.ScanLine(y))[x] & 0xFFFFFF) != want;
      differErased += (reinterpret_cast<const uint32_t*>(erased.ScanLine(y))[x] & 0xFFFFFF) != want;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(differErased, 0);
}
