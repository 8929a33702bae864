// Toolbars and the menu bar with real keys and mouse: Alt and its letters,
// the system menu, shortcuts of the active document first, the chevron and
// its hint, the shrink modes, sizing a floating toolbar by its wrap layouts,
// hints, control items, idle action updates, presses that move a toolbar,
// the menu bar's message hook, dialog characters and WM_CANCELMODE.
#include <gtest/gtest.h>

#include "gui/ActnList.h"
#include "gui/GuiTestUtil.h"
#include "gui/Hints.h"
#include "gui/RealPointer.h"
#include "toolbar/TBDockGalleryForm.h"
#include "toolbar/TBDriver.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBToolbarRules.h"

using namespace guitest;
using namespace tbtest;

namespace {

// An item kept at the right end of its line.
struct TRightAligned : TTBCustomItem {
  explicit TRightAligned(TComponent* owner) : TTBCustomItem(owner) {
    FItemStyle = static_cast<TTBItemStyle>(FItemStyle | tbisRightAlign);
  }
};

// Alt with a letter (or alone), as a hand types it.
void AltKey(TDriver& d, WORD vk) {
  d.Key(VK_MENU, false);
  if (vk) d.Key(vk);
  d.KeyUp(VK_MENU);
}

class Toolbars : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeScreen(Settings);
    Settings.Cues = true;
    Form = new TFormDocks(Application);
    Form->AfterConstruction();
    Form->Show();
    SetForegroundWindow(Form->Handle());
    Form->Goto->SetFocus();
    Settle();
  }
  void TearDown() override {
    delete Form;
    Settle();
  }
  bool InLoop() { return (Form->MenuBar->View()->State() & vsModal) != 0; }
  // A top dock on a panel only `width` pixels wide.
  TTBDock* NarrowDock(int width, int height) {
    auto* panel = new TPanel(Form);
    panel->SetParent(Form->Client);
    panel->SetBounds(10, 10, width, height);
    auto* dock = new TTBDock(Form);
    dock->SetParent(panel);
    return dock;
  }
  bool SelectedOnBar(TTBCustomItem* item) {
    TTBItemViewer* s = Form->MenuBar->View()->Selected();
    return s && s->Item() == item;
  }
  void Expect(const std::vector<std::string>& problems) {
    for (auto& p : problems) ADD_FAILURE() << p;
  }
  TTBFixedSettings Settings;
  TTBSettingsScope Scope{&Settings};
  TFormDocks* Form = nullptr;
};

}  // namespace

// The system asks for the key menu itself, with no menu of its own.
TEST(KeyMenu, AltAndAltWithALetterReachTheFormAsKeyMenuCommands) {
  TForm form(Application);
  form.SetBounds(100, 100, 300, 200);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(10, 10, 100, 22);
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  const int token = Application->HookMainWindow([&](TMessage& m) {
    if (m.Msg != CM_APPSYSCOMMAND) return false;
    commands.emplace_back(m.WParam & 0xFFF0, m.LParam);
    m.Result = 1;
    return true;
  });
  form.Show();
  SetForegroundWindow(form.Handle());
  edit->SetFocus();
  Settle();
  auto problems = Drive([&](TDriver& d) {
    AltKey(d, 0);
    d.WaitFor([&] { return commands.size() == 1; }, "Alt");
    AltKey(d, 'F');
    d.WaitFor([&] { return commands.size() == 2; }, "Alt+F");
  });
  Application->UnhookMainWindow(token);
  for (auto& p : problems) ADD_FAILURE() << p;
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0], (std::pair<WPARAM, LPARAM>{SC_KEYMENU, 0}));
  EXPECT_EQ(commands[1], (std::pair<WPARAM, LPARAM>{SC_KEYMENU, L'f'}));
}

TEST_F(Toolbars, AltSelectsTheFirstItemOfTheMenuBar) {
  Expect(Drive([&](TDriver& d) {
    AltKey(d, 0);
    d.WaitFor([&] { return InLoop() && SelectedOnBar(Form->File); }, "File selected");
    d.Check(d.OnMain([&] { return static_cast<intptr_t>(VisiblePopups()); }) == 0, "nothing opened");
    d.Key(VK_ESCAPE);
    d.WaitFor([&] { return !InLoop(); }, "the loop ended");
  }));
  EXPECT_EQ(Settings.Beeps, 0);
}

TEST_F(Toolbars, AltWithALetterOpensItsMenuAndALetterWithoutAnItemBeeps) {
  Expect(Drive([&](TDriver& d) {
    AltKey(d, 'E');
    d.WaitFor([&] { return VisiblePopups() == 1 && SelectedOnBar(Form->Edit); }, "Edit open");
    d.Key(VK_ESCAPE);
    d.Key(VK_ESCAPE);
    d.WaitFor([&] { return !InLoop() && VisiblePopups() == 0; }, "closed");
    AltKey(d, 'Q');
    d.WaitFor([&] { return Settings.Beeps == 1; }, "a beep for Alt+Q");
  }));
  EXPECT_TRUE(Form->Clicked.empty());
  // "-" is the system's (a document window's own menu): no beep from the bar.
  EXPECT_EQ(SendMessageW(Application->Handle(), CM_APPSYSCOMMAND, SC_KEYMENU, L'-'), 0);
  EXPECT_EQ(Settings.Beeps, 1);
}

TEST_F(Toolbars, AltSpaceOpensTheSystemMenu) {
  bool systemMenu = false;
  auto old = Form->WindowProc;
  Form->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_INITMENUPOPUP && HIWORD(m.LParam)) systemMenu = true;
    old(m);
  };
  Expect(Drive([&](TDriver& d) {
    AltKey(d, VK_SPACE);
    d.WaitFor([&] { return systemMenu; }, "the system menu");
    d.Key(VK_ESCAPE);
    d.Key(VK_ESCAPE);
  }));
  Form->WindowProc = old;
  EXPECT_FALSE(InLoop());
  EXPECT_EQ(Settings.Beeps, 0);
}

namespace {

// An MDI frame with a dock, the program's main form for as long as it lives,
// with the screen's settings in force.
class TMainMDIFrame {
 public:
  TMainMDIFrame() : OldMain(Application->MainForm()) {
    TakeScreen(Settings);
    Frame = new TForm(Application);
    Application->SetMainForm(Frame);
    Frame->SetFormStyle(fsMDIForm);
    Frame->SetBounds(80, 80, 600, 420);
    Dock = new TTBDock(Frame);
    Dock->SetParent(Frame);
  }
  ~TMainMDIFrame() {
    delete Frame;
    Application->SetMainForm(OldMain);
    Settle();
  }
  TMainMDIFrame(const TMainMDIFrame&) = delete;
  TMainMDIFrame& operator=(const TMainMDIFrame&) = delete;

  TTBFixedSettings Settings;
  TTBSettingsScope Scope{&Settings};
  TCustomForm* OldMain;
  TForm* Frame = nullptr;
  TTBDock* Dock = nullptr;
};

}  // namespace

// An MDI frame with a toolbar and a document window with one: the
// document's toolbar answers its shortcuts first.
TEST(ProcessShortCuts, CtrlOInAnEditRunsTheActionOnceAndTheActiveDocumentsToolbarFirst) {
  TMainMDIFrame mdi;
  TForm* frame = mdi.Frame;
  auto* frameBar = new TTBToolbar(frame);
  frameBar->SetName(L"FrameBar");
  frameBar->SetProcessShortCuts(true);
  int frameClicks = 0, childClicks = 0, executed = 0;
  AddItem(frame, frameBar->Items(), L"&Open", ShortCut('O', ssCtrl))->OnClick = [&](TObject*) { ++frameClicks; };
  frameBar->SetParent(mdi.Dock);
  frame->Show();
  SetForegroundWindow(frame->Handle());
  auto* child = new TForm(frame);
  child->SetFormStyle(fsMDIChild);
  child->SetBounds(10, 10, 300, 200);
  auto* childDock = new TTBDock(child);
  childDock->SetParent(child);
  auto* childBar = new TTBToolbar(child);
  childBar->SetName(L"ChildBar");
  childBar->SetProcessShortCuts(true);
  auto* list = new TActionList(child);
  auto* action = new TAction(list);
  action->SetCaption(L"&Open");
  action->OnExecute = [&](TObject*) { ++executed; };
  TTBCustomItem* childOpen = AddItem(child, childBar->Items(), L"");
  childOpen->SetAction(action);
  // The item's own shortcut (the action has none, so the form's action
  // list does not take the key first).
  childOpen->SetShortCut(ShortCut('O', ssCtrl));
  childOpen->OnClick = [&, old = childOpen->OnClick](TObject* s) {
    ++childClicks;
    if (old) old(s);
  };
  childBar->SetParent(childDock);
  auto* edit = new TEdit(child);
  edit->SetParent(child);
  edit->SetBounds(10, 60, 120, 22);
  child->Show();
  edit->SetFocus();
  Settle();
  auto ctrlO = [](TDriver& d) {
    d.Key(VK_CONTROL, false);
    d.Key('O');
    d.KeyUp(VK_CONTROL);
  };
  auto problems = Drive([&](TDriver& d) {
    ctrlO(d);
    d.WaitFor([&] { return childClicks + frameClicks > 0; }, "Ctrl+O ran");
  });
  for (auto& p : problems) ADD_FAILURE() << p;
  EXPECT_EQ(childClicks, 1);
  EXPECT_EQ(frameClicks, 0);
  EXPECT_EQ(executed, 1);
  // Without the document's toolbar taking part, the frame's answers.
  childBar->SetProcessShortCuts(false);
  problems = Drive([&](TDriver& d) {
    ctrlO(d);
    d.WaitFor([&] { return frameClicks > 0; }, "the frame's Ctrl+O");
  });
  for (auto& p : problems) ADD_FAILURE() << p;
  EXPECT_EQ(frameClicks, 1);
  EXPECT_EQ(childClicks, 1);
}

TEST_F(Toolbars, TheMenuBarTakesAFullRowAndWrapsAndAToolbarAgainSharesARow) {
  TTBToolbar* m = Form->MenuBar;
  EXPECT_TRUE(m->FullSize());
  EXPECT_EQ(m->ShrinkMode(), tbsmWrap);
  EXPECT_FALSE(m->CloseButton());
  EXPECT_TRUE(m->ProcessShortCuts());
  EXPECT_TRUE(m->View()->Style() & vsMenuBar);
  m->SetMenuBar(false);
  EXPECT_FALSE(m->FullSize());
  EXPECT_EQ(m->ShrinkMode(), tbsmChevron);
  EXPECT_TRUE(m->CloseButton());
  EXPECT_FALSE(m->ProcessShortCuts());
  EXPECT_LT(m->Width(), Form->TopDock->ClientWidth());
}

// A full-size bar lays its items out along the dock's whole length: an item
// aligned to the right end (as a maximised MDI child's buttons are) follows
// that end whether the dock grows or shrinks.
TEST_F(Toolbars, AMenuBarsRightAlignedItemFollowsTheDocksEnd) {
  TTBToolbar* m = Form->MenuBar;
  auto* item = new TRightAligned(Form);
  item->SetCaption(L"End");
  m->Items()->Add(item);
  Settle();
  auto gap = [&] { return m->ClientWidth() - m->View()->Find(item)->BoundsRect().right; };
  const int before = gap();
  EXPECT_GE(before, 0);
  EXPECT_LT(before, RectWidth(m->View()->Find(item)->BoundsRect()));
  for (const int grow : {300, -150, 200}) {
    SCOPED_TRACE(grow);
    const int width = m->Width();
    Form->SetBounds(Form->Left(), Form->Top(), Form->Width() + grow, Form->Height());
    Settle();
    ASSERT_EQ(m->Width(), width + grow);
    EXPECT_EQ(gap(), before);
  }
}

TEST_F(Toolbars, ATooLongToolbarKeepsItsFirstItemAndTheChevronListsTheRest) {
  TTBDock* dock = NarrowDock(40, 100);
  auto* bar = new TTBToolbar(Form);
  bar->SetName(L"Long");
  bar->SetImages(Form->Images);
  std::vector<TTBCustomItem*> buttons;
  for (int i = 0; i < 5; ++i) {
    buttons.push_back(AddItem(Form, bar->Items(), L""));
    buttons.back()->SetImageIndex(i);
    buttons.back()->SetHint(L"Button " + IntToStr(i));
    buttons.back()->OnClick = [&, i](TObject*) { Form->Clicked.push_back(IntToStr(i)); };
  }
  bar->SetParent(dock);
  Settle();
  // New items come first: the last one added is the one kept.
  TTBView* v = bar->View();
  std::vector<TTBCustomItem*> shown;
  for (int i = 0; i < v->ViewerCount(); ++i)
    if (v->Viewers(i)->Show() && v->Viewers(i)->Item() != bar->ChevronItem()) shown.push_back(v->Viewers(i)->Item());
  ASSERT_EQ(shown, std::vector<TTBCustomItem*>{buttons[4]});
  const int itemWidth = RectWidth(v->Find(buttons[4])->BoundsRect());
  EXPECT_EQ(bar->Width(), itemWidth + bar->NonClientWidth() + 12);
  EXPECT_TRUE(v->Find(bar->ChevronItem())->Show());
  auto at = [&](TTBItemViewer* viewer) {
    RECT r = viewer->BoundsRect();
    MapWindowPoints(viewer->View()->Window()->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return Center(r);
  };
  std::vector<TTBCustomItem*> listed;
  Expect(Drive([&](TDriver& d) {
    d.Click(d.OnMainPoint([&] { return at(v->Find(bar->ChevronItem())); }));
    d.WaitFor([&] { return VisiblePopups() == 1; }, "the chevron's menu");
    d.OnMain([&] {
      TTBView* p = FirstPopupView();
      for (int i = 0; p && i < p->ViewerCount(); ++i)
        if (p->Viewers(i)->Show()) listed.push_back(p->Viewers(i)->Item());
      return 0;
    });
    d.Click(d.OnMainPoint([&] { return at(FirstPopupView()->Find(buttons[1])); }));
    d.WaitFor([&] { return !Form->Clicked.empty(); }, "Button 1 ran");
  }));
  EXPECT_EQ(listed, (std::vector<TTBCustomItem*>{buttons[0], buttons[1], buttons[2], buttons[3]}));
  EXPECT_EQ(Form->Clicked, std::vector<String>{L"1"});
  // It has the first place now.
  EXPECT_TRUE(v->Find(buttons[1])->Show());
  EXPECT_FALSE(v->Find(buttons[4])->Show());
}

TEST_F(Toolbars, TheWrapLayoutsOfAFloatingToolbarAreThoseOfEveryWidthLaidOut) {
  TTBToolbar* pal = Form->Palette;
  // Groups that wrap as a whole and an item wider than the rest.
  AddSeparator(Form, pal->Items());
  Form->Item(pal->Items(), L"A much wider caption");
  Form->Button(pal, L"Colour 9", 1);
  AddSeparator(Form, pal->Items());
  Form->Button(pal, L"Colour 10", 2);
  auto* view = static_cast<TTBToolbarView*>(pal->View());
  TRect margins = MakeRect(0, 0, 0, 0);
  view->GetMargins(tbvoFloating, margins);
  // Every width from the unwrapped one down, each laid out (the search
  // never jumps: a layout comes out as wide as the width asked).
  const std::vector<TTBWrapSize> everyWidth =
      GetWrapSizes(margins.left + margins.right, [&](int width, int& lines) {
        TTBViewSettings s;
        s.Orientation = tbvoFloating;
        s.WrapOffset = width;
        return view->LayoutSizeFor(s, MakePoint(0, 0), lines);
      });
  std::vector<TTBWrapSize> layouts;
  pal->GetWrapSizes(layouts);
  ASSERT_GE(everyWidth.size(), 4u);
  ASSERT_EQ(layouts.size(), everyWidth.size());
  for (size_t i = 0; i < layouts.size(); ++i) {
    EXPECT_EQ(layouts[i].Size.x, everyWidth[i].Size.x) << i;
    EXPECT_EQ(layouts[i].Size.y, everyWidth[i].Size.y) << i;
    EXPECT_EQ(layouts[i].Unwrapped, everyWidth[i].Unwrapped) << i;
  }
}

TEST_F(Toolbars, SizingAFloatingToolbarMovesBetweenWholeWrapLayouts) {
  TTBToolbar* pal = Form->Palette;
  std::vector<TTBWrapSize> layouts;
  pal->GetWrapSizes(layouts);
  ASSERT_GE(layouts.size(), 3u);
  auto isLayout = [&](int clientWidth, int clientHeight) {
    for (const TTBWrapSize& l : layouts)
      if (l.Size.x == clientWidth && l.Size.y == clientHeight) return true;
    return false;
  };
  // A wrap width between two layouts gives a size of its own; sizing
  // starts from one of the layouts.
  pal->SetFloatingWidth(layouts[1].Size.x);
  ASSERT_TRUE(isLayout(pal->Width(), pal->Height())) << pal->Width() << " x " << pal->Height();
  ASSERT_TRUE(FloatingFrameInFront(pal));
  HWND frame = pal->FloatingWindowParent()->Handle();
  auto rightEdge = [&] {
    RECT r;
    GetWindowRect(frame, &r);
    return POINT{r.right - 2, (r.top + r.bottom) / 2};
  };
  const int widthBefore = pal->Width();
  Expect(Drive([&](TDriver& d) {
    const POINT from = d.OnMainPoint(rightEdge);
    d.MoveTo(from);
    // The press goes where the system finds the frame's edge: nothing else
    // in front of it there (a hint, the form) and the frame's own answer.
    d.WaitForHit([&] { return frame; }, from, kTBHitRight, "the frame's right edge under the pointer",
                 [&] { pal->UpdateVisibility(); });
    d.LeftDown();
    d.WaitFor([&] { return GetCapture() == frame; }, "sizing started");
    // Within the dead zone: nothing changes.
    d.MoveTo({from.x + 5, from.y});
    d.Check(d.OnMain([&] { return static_cast<intptr_t>(pal->Width()); }) == widthBefore, "dead zone");
    d.Glide(from, {from.x + 200, from.y}, 4);
    // Released once the frame has followed the pointer.
    d.WaitFor([&] { return pal->Width() > widthBefore; }, "the frame wider");
    d.LeftUp();
    d.WaitFor([&] { return GetCapture() == nullptr; }, "sizing ended");
  }));
  EXPECT_GT(pal->Width(), widthBefore);
  EXPECT_TRUE(isLayout(pal->Width(), pal->Height())) << pal->Width() << " x " << pal->Height();
  RECT cr;
  GetClientRect(frame, &cr);
  EXPECT_EQ(cr.right, pal->Width());
  EXPECT_EQ(pal->FloatingWidth() == 0, pal->Width() == layouts[0].Size.x);
}

TEST_F(Toolbars, TheHintIsTheItemsUnderTheMouseWithItsRectangle) {
  TTBToolbar* bar = Form->Standard;
  bar->SetShowHint(true);
  EXPECT_TRUE(bar->View()->Style() & vsAlwaysShowHints);
  TTBItemViewer* v = bar->View()->Viewers(1);
  THintInfo info;
  info.HintControl = bar;
  info.CursorPos = Center(v->BoundsRect());
  EXPECT_EQ(bar->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.HintStr, L"Tool 2");
  EXPECT_TRUE(EqualRect(&info.CursorRect, &v->BoundsRect()));
  // Off the items (the menu bar's row beyond its last item): no hint.
  TTBToolbar* menu = Form->MenuBar;
  menu->SetShowHint(true);
  info.HintControl = menu;
  info.CursorPos = {menu->ClientWidth() - 2, menu->ClientHeight() / 2};
  ASSERT_EQ(menu->View()->ViewerFromPoint(MakePoint(info.CursorPos.x, info.CursorPos.y)), nullptr);
  EXPECT_NE(menu->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 0);
}

TEST_F(Toolbars, ControlsPlacedOnAToolbarGetControlItemsThatGoWhenTheyGo) {
  TTBToolbar* bar = Form->ViewBar;
  const int count = bar->Items()->Count();
  auto* extra = new TEdit(Form);
  extra->SetWidth(50);
  extra->SetParent(bar);
  ASSERT_EQ(bar->Items()->Count(), count + 1);
  auto* ci = dynamic_cast<TTBControlItem*>(bar->Items()->GetItem(count));
  ASSERT_NE(ci, nullptr);
  EXPECT_EQ(ci->Control(), extra);
  extra->SetParent(Form);
  EXPECT_EQ(bar->Items()->Count(), count);
  EXPECT_EQ(extra->Parent(), Form);  // the control stays
}

// On idle the toolbars ask their items' actions to update, unless told not
// to; an action in no list of the form is reached only that way.
TEST_F(Toolbars, OnIdleAToolbarUpdatesItsItemsActionsUnlessToldNotTo) {
  TTBToolbar* bar = Form->Navigator;
  auto* action = new TAction(Form);
  action->SetCaption(L"&Go");
  int updates = 0;
  action->OnUpdate = [&](TObject*) {
    ++updates;
    action->SetEnabled(false);
  };
  TTBCustomItem* item = AddItem(Form, bar->Items(), L"");
  item->SetAction(action);
  Settle();
  ASSERT_TRUE(bar->UpdateActions());
  updates = 0;
  Application->DoIdle();
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(item->Enabled());  // the update reached the item
  bar->SetUpdateActions(false);
  Application->DoIdle();
  EXPECT_EQ(updates, 1);
  // A hidden toolbar is no client either.
  bar->SetUpdateActions(true);
  bar->SetVisible(false);
  Application->DoIdle();
  EXPECT_EQ(updates, 1);
  bar->SetVisible(true);
  Application->DoIdle();
  EXPECT_EQ(updates, 2);
}

// A double click on an empty spot of a docked toolbar floats it; the press
// ends there even when an item of the floating toolbar now lies under it.
TEST_F(Toolbars, APressThatMovesTheToolbarClicksNothingAtItsNewPlace) {
  TTBToolbar* bar = Form->Navigator;
  auto* right = new TRightAligned(Form);
  right->SetCaption(L"End");
  right->OnClick = [&](TObject*) { Form->Clicked.push_back(L"End"); };
  int selected = 0;
  right->OnSelect = [&](TTBCustomItem*, TTBItemViewer*, bool selecting) { selected += selecting; };
  bar->Items()->Add(right);
  bar->SetFullSize(true);
  bar->SetFloatingWidth(330);
  // Where the item sits once floating, and that the place is empty docked.
  bar->SetFloating(true);
  Settle();
  const RECT floating = bar->View()->Find(right)->BoundsRect();
  bar->SetParent(Form->TopDock);
  Settle();
  ASSERT_FALSE(bar->Floating());
  const POINT p = Center(floating);
  ASSERT_LT(p.x, bar->ClientWidth());
  ASSERT_LT(p.y, bar->ClientHeight());
  ASSERT_EQ(bar->View()->ViewerFromPoint(MakePoint(p.x, p.y)), nullptr) << "the spot must be empty while docked";
  ASSERT_TRUE(bar->DblClickUndock());
  // The pointer far away: nothing is selected by hovering.
  const POINT corner{GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1};
  guitest::MovePointerTo(corner);
  ASSERT_TRUE(guitest::PointerArrivedAt(corner));
  Settle();
  selected = 0;
  // The release follows the double click, as the mouse gives it.
  PostMessageW(bar->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  SendMessageW(bar->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  Settle();
  EXPECT_TRUE(bar->Floating());
  EXPECT_EQ(selected, 0);  // the item now under the press was not taken up
  EXPECT_FALSE(bar->View()->State() & vsModal);
  EXPECT_TRUE(Form->Clicked.empty());
}

// The menu bar's message hook: Alt+letter met by the empty MDI client, and
// Alt+"-" met by a document window, go to the main form; other keys of a
// document window stay there, and nothing moves while the mouse is captured
// or without a menu bar.
TEST(MenuBarHook, SysCharsOfTheMDIClientAndDashesOfItsChildrenGoToTheMainForm) {
  TMainMDIFrame mdi;
  TForm* frame = mdi.Frame;
  auto* menu = new TTBToolbar(frame);
  menu->SetMenuBar(true);
  AddSubmenu(frame, menu->Items(), L"&File");
  menu->SetParent(mdi.Dock);
  frame->Show();
  auto* child = new TForm(frame);
  child->SetFormStyle(fsMDIChild);
  child->SetBounds(10, 10, 300, 200);
  child->Show();
  Settle();
  std::vector<std::pair<char, wchar_t>> seen;  // 'f'rame or 'c'hild, and the character
  auto record = [&](TForm* f, char who) {
    f->WindowProc = [&seen, who, old = f->WindowProc](TMessage& m) {
      if (m.Msg == WM_SYSCHAR) {
        seen.emplace_back(who, static_cast<wchar_t>(m.WParam));
        return;  // no key menu for the test
      }
      old(m);
    };
  };
  record(frame, 'f');
  record(child, 'c');
  HWND client = frame->ClientHandle();
  ASSERT_NE(client, nullptr);
  auto post = [&](HWND to, wchar_t ch) {
    seen.clear();
    PostMessageW(to, WM_SYSCHAR, ch, 1 << 29);
    Settle();
    return seen;
  };
  using Seen = std::vector<std::pair<char, wchar_t>>;
  EXPECT_EQ(post(client, L'q'), (Seen{{'f', L'q'}}));
  EXPECT_EQ(post(child->Handle(), L'-'), (Seen{{'f', L'-'}}));
  EXPECT_EQ(post(child->Handle(), L'q'), (Seen{{'c', L'q'}}));
  // With the mouse captured the key stays where it was sent.
  SetCapture(child->Handle());
  EXPECT_EQ(post(child->Handle(), L'-'), (Seen{{'c', L'-'}}));
  ReleaseCapture();
  // Without a menu bar nobody redirects.
  menu->SetMenuBar(false);
  EXPECT_EQ(post(child->Handle(), L'-'), (Seen{{'c', L'-'}}));
  EXPECT_EQ(post(client, L'q'), Seen{});
}

// The dialog-character notice opens a toolbar's item by its accelerator:
// one of a kind runs at once, a shared one does not open, and the menu bar
// leaves the notice to its Alt handling.
TEST_F(Toolbars, ADialogCharacterRunsTheToolbarItemWithThatAccelerator) {
  TTBToolbar* nav = Form->Navigator;
  EXPECT_NE(nav->Perform(CM_DIALOGCHAR, L'x', 0), 0);  // Ne&xt
  Settle();
  EXPECT_EQ(Form->Clicked, std::vector<String>{L"Ne&xt"});
  Form->Item(nav->Items(), L"&Loop");  // "L" is now shared with "&Last"
  Settle();
  EXPECT_EQ(nav->Perform(CM_DIALOGCHAR, L'l', 0), 0);
  EXPECT_EQ(nav->Perform(CM_DIALOGCHAR, L'z', 0), 0);  // no such accelerator
  EXPECT_EQ(Form->MenuBar->Perform(CM_DIALOGCHAR, L'f', 0), 0);
  nav->SetEnabled(false);
  EXPECT_EQ(nav->Perform(CM_DIALOGCHAR, L'x', 0), 0);
  Settle();
  EXPECT_EQ(Form->Clicked, std::vector<String>{L"Ne&xt"});
  EXPECT_FALSE(nav->View()->State() & vsModal);
}

TEST_F(Toolbars, TheChevronsHintAndCaptionComeFromChevronHint) {
  TTBToolbar* bar = Form->Standard;
  EXPECT_EQ(bar->ChevronHint(), L"More Buttons|");
  EXPECT_EQ(bar->ChevronItem()->Caption(), L"More Buttons");
  bar->SetChevronHint(L"Fish & chips|Everything else");
  EXPECT_EQ(bar->ChevronHint(), L"Fish & chips|Everything else");
  EXPECT_EQ(bar->ChevronItem()->Hint(), L"Fish & chips|Everything else");
  EXPECT_EQ(bar->ChevronItem()->Caption(), L"Fish && chips");  // the short part, "&" doubled
}

// Changing the shrink mode of a docked toolbar re-arranges its dock at once:
// the items that do not fit go behind the chevron, onto more lines, or past
// the dock's end.
TEST_F(Toolbars, ShrinkModeRearrangesTheDockAtOnce) {
  TTBDock* dock = NarrowDock(70, 200);
  auto* bar = new TTBToolbar(Form);
  bar->SetImages(Form->Images);
  std::vector<TTBCustomItem*> buttons;
  for (int i = 0; i < 5; ++i) buttons.push_back(Form->Button(bar, L"", i));
  bar->SetParent(dock);
  Settle();
  ASSERT_EQ(bar->ShrinkMode(), tbsmChevron);
  TTBView* v = bar->View();
  auto shown = [&] {
    int n = 0;
    for (TTBCustomItem* b : buttons) n += v->Find(b)->Show();
    return n;
  };
  const int rowHeight = bar->Height();
  EXPECT_LT(shown(), 5);
  EXPECT_TRUE(v->Find(bar->ChevronItem())->Show());
  bar->SetShrinkMode(tbsmWrap);
  EXPECT_EQ(shown(), 5);
  EXPECT_FALSE(v->Find(bar->ChevronItem())->Show());
  EXPECT_GT(bar->Height(), rowHeight);  // more lines
  EXPECT_LE(bar->Width(), dock->ClientWidth());
  bar->SetShrinkMode(tbsmNone);
  EXPECT_EQ(shown(), 5);
  EXPECT_EQ(bar->Height(), rowHeight);  // one line past the dock's end
  EXPECT_GT(bar->Width(), dock->ClientWidth());
}

// WM_CANCELMODE ends a running toolbar loop and closes its menus.
TEST_F(Toolbars, CancelModeEndsTheMenuLoop) {
  Expect(Drive([&](TDriver& d) {
    AltKey(d, 'E');
    d.WaitFor([&] { return VisiblePopups() == 1 && InLoop(); }, "Edit open");
    d.OnMain([&] { return SendMessageW(Form->MenuBar->Handle(), WM_CANCELMODE, 0, 0); });
    d.WaitFor([&] { return !InLoop() && VisiblePopups() == 0; }, "the loop ended");
  }));
  EXPECT_TRUE(Form->Clicked.empty());
}
