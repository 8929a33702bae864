// The MDI handler in a menu bar of an MDI frame: the system-menu item and
// the window buttons while a child is maximised, the mirrored system menu,
// and the window list of the Window menu.
#include "themes/TBTMDI.h"
#include "themes/ThemedHost.h"

using namespace themestest;
using guitest::Settle;

namespace {

// A menu bar whose view shows the handler's items at its ends.
class TMDIBarView : public tbtest::TTestToolbarView {
 public:
  using TTestToolbarView::TTestToolbarView;
  TTBTMDIHandler* Handler = nullptr;
  TTBCustomItem* GetMDIButtonsItem() override { return Handler ? Handler->ButtonsItem() : nullptr; }
  TTBCustomItem* GetMDISystemMenuItem() override { return Handler ? Handler->SystemMenuItem() : nullptr; }
};

class MDIHandler : public TCanvasTest {
 protected:
  void SetUp() override {
    TCanvasTest::SetUp();
    tbtest::TakeScreen(Settings);
    MenuAnimation->SetAnimationMode(amNone);
    OldMain = Application->MainForm();
    Frame = new TForm(Application);
    Frame->SetFormStyle(fsMDIForm);
    Frame->SetBounds(40, 40, 640, 420);
    Application->SetMainForm(Frame);
    Bar = new TThemedToolbar(Frame, tbvoHorizontal, true);
    delete Bar->View;
    auto* view = static_cast<TMDIBarView*>(ViewClassOf<TMDIBarView>().Create(Bar, nullptr, Bar->Items, Bar, true, false, false));
    view->SetStyle(vsMenuBar | vsUseHiddenAccels);
    Bar->View = view;
    Bar->SetAlign(alTop);
    Bar->FitAlong = false;  // as wide as the frame: the buttons go to its right end
    Bar->SetParent(Frame);
    AddThemed(Frame, Bar->Items, L"&File");
    AddThemed(Frame, Bar->Items, L"&Edit");
    Handler = new TTBTMDIHandler(Frame);
    view->Handler = Handler;
    Handler->SetView(view);
    Frame->Show();
    Settle();
    // A menu bar's line ends at the frame's edge (its dock sets this).
    RECT cr;
    GetClientRect(Bar->Handle(), &cr);
    view->SetWrapOffset(cr.right);
  }
  void TearDown() override {
    delete Handler;
    delete Frame;
    Application->SetMainForm(OldMain);
    Settle();
    TCanvasTest::TearDown();
  }
  TForm* AddChild(const wchar_t* caption) {
    auto* child = new TForm(Application);
    child->SetFormStyle(fsMDIChild);
    child->SetCaption(caption);
    child->Show();
    Settle();
    return child;
  }
  void Maximize(TForm* child) {
    ShowWindow(child->Handle(), SW_MAXIMIZE);
    Settle();
  }
  // Whether the items of the handler are shown (checked to agree with each
  // other) and laid out in the view.
  bool Shown() {
    TTBTMDIButtonsItem* b = Handler->ButtonsItem();
    const bool shown = b->CloseItem()->Visible();
    EXPECT_EQ(Handler->SystemMenuItem()->Visible(), shown);
    EXPECT_EQ(b->MinimizeItem()->Visible(), shown);
    EXPECT_EQ(b->RestoreItem()->Visible(), shown);
    Bar->View->ValidatePositions();
    EXPECT_EQ(Bar->View->Find(b->CloseItem())->Show(), shown);
    EXPECT_EQ(Bar->View->Find(Handler->SystemMenuItem())->Show(), shown);
    return shown;
  }
  TTBFixedSettings Settings;
  TTBSettingsScope Scope{&Settings};
  TCustomForm* OldMain = nullptr;
  TForm* Frame = nullptr;
  TThemedToolbar* Bar = nullptr;
  TTBTMDIHandler* Handler = nullptr;
};

RECT BoundsOf(TTBView* view, TTBCustomItem* item) { return view->Find(item)->BoundsRect(); }

}  // namespace

TEST_F(MDIHandler, MaximisingShowsTheIconAndTheButtonsAndRestoringHidesThem) {
  TForm* a = AddChild(L"First");
  EXPECT_FALSE(Shown());
  Maximize(a);
  ASSERT_TRUE(Shown());
  // The system-menu item leads, the buttons close the row.
  TTBView* view = Bar->View;
  EXPECT_EQ(view->Viewers(0)->Item(), Handler->SystemMenuItem());
  EXPECT_EQ(view->Viewers(view->ViewerCount() - 1)->Item(), Handler->ButtonsItem()->CloseItem());
  const RECT icon = BoundsOf(view, Handler->SystemMenuItem());
  EXPECT_EQ(icon.right - icon.left, GetSystemMetrics(SM_CXSMICON) + 2);
  EXPECT_EQ(icon.bottom - icon.top, GetSystemMetrics(SM_CYSMICON) + 2);
  for (TTBCustomItem* b : {static_cast<TTBCustomItem*>(Handler->ButtonsItem()->MinimizeItem()),
                           static_cast<TTBCustomItem*>(Handler->ButtonsItem()->RestoreItem()),
                           static_cast<TTBCustomItem*>(Handler->ButtonsItem()->CloseItem())}) {
    const RECT r = BoundsOf(view, b);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMENUSIZE) - 2);
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYMENUSIZE) - 4);
  }
  // At the right end of the bar.
  RECT cr;
  GetClientRect(Bar->Handle(), &cr);
  EXPECT_GT(BoundsOf(view, Handler->ButtonsItem()->CloseItem()).right, cr.right - 10);
  EXPECT_TRUE(Handler->ButtonsItem()->MinimizeItem()->Enabled());
  // The icon is drawn where the item is.
  auto shot = guitest::Paint(Bar);
  int drawn = 0;
  for (int y = icon.top + 1; y < icon.bottom - 1; ++y)
    for (int x = icon.left + 1; x < icon.right - 1; ++x)
      if (guitest::PixelOf(shot.get(), x, y) != guitest::PixelOf(shot.get(), icon.left, icon.top)) ++drawn;
  EXPECT_GT(drawn, 10);
  ShowWindow(a->Handle(), SW_RESTORE);
  Settle();
  EXPECT_FALSE(Shown());
  delete a;
}

TEST_F(MDIHandler, ClosingAMaximisedChildKeepsThemWhileAnotherIsMaximised) {
  TForm* a = AddChild(L"First");
  TForm* b = AddChild(L"Second");
  Maximize(b);
  ASSERT_TRUE(Shown());
  // Activating the other child carries the maximised state over.
  a->BringToFront();
  Settle();
  ASSERT_TRUE(IsZoomed(a->Handle()));
  delete a;
  Settle();
  ASSERT_EQ(Frame->MDIChildCount(), 1);
  EXPECT_TRUE(Shown());
  delete b;
  Settle();
  EXPECT_FALSE(Shown());
}

TEST_F(MDIHandler, AChildWithoutMinimizeBoxGetsADisabledMinimizeButton) {
  TForm* a = AddChild(L"Fixed");
  SetWindowLongW(a->Handle(), GWL_STYLE, GetWindowLongW(a->Handle(), GWL_STYLE) & ~WS_MINIMIZEBOX);
  Maximize(a);
  ASSERT_TRUE(Shown());
  EXPECT_FALSE(Handler->ButtonsItem()->MinimizeItem()->Enabled());
  EXPECT_TRUE(Handler->ButtonsItem()->RestoreItem()->Enabled());
  EXPECT_TRUE(Handler->ButtonsItem()->CloseItem()->Enabled());
  delete a;
}

TEST_F(MDIHandler, TheButtonsSendTheirCommandsToTheActiveChild) {
  TForm* a = AddChild(L"First");
  Maximize(a);
  Handler->ButtonsItem()->RestoreItem()->Click();
  Settle();
  EXPECT_FALSE(IsZoomed(a->Handle()));
  EXPECT_FALSE(Shown());
  Handler->SetStretchButtons(true);
  EXPECT_TRUE(Handler->ButtonsItem()->CloseItem()->Stretch());
  delete a;
}

TEST_F(MDIHandler, TheSystemMenuItemMirrorsTheChildsSystemMenu) {
  TForm* a = AddChild(L"First");
  Maximize(a);
  TTBTMDISystemMenuItem* sys = Handler->SystemMenuItem();
  EXPECT_EQ(sys->Caption(), L"&-");
  sys->Click();
  HMENU menu = GetSystemMenu(a->Handle(), FALSE);
  ASSERT_EQ(sys->Count(), GetMenuItemCount(menu));
  bool sawClose = false, sawGreyed = false;
  for (int i = 0; i < sys->Count(); ++i) {
    TTBCustomItem* item = sys->GetItem(i);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      EXPECT_NE(dynamic_cast<TTBTSeparatorItem*>(item), nullptr) << i;
      continue;
    }
    EXPECT_EQ(item->Enabled(), !(state & MF_GRAYED)) << i;
    sawGreyed |= (state & MF_GRAYED) != 0;
    const UINT id = GetMenuItemID(menu, i);
    EXPECT_EQ(item->Tag, static_cast<intptr_t>(id));
    if ((id & 0xFFF0) == SC_CLOSE) {
      sawClose = true;
      EXPECT_TRUE(item->Options() & tboDefault);  // drawn bold
      EXPECT_EQ(item->ImageIndex(), 0);
    }
    if ((id & 0xFFF0) == SC_RESTORE) {
      EXPECT_EQ(item->ImageIndex(), 3);
      EXPECT_TRUE(item->Enabled());  // even before the system ever showed the menu
    }
    if ((id & 0xFFF0) == SC_MAXIMIZE) {
      EXPECT_FALSE(item->Enabled());
    }
    if ((id & 0xFFF0) == SC_MINIMIZE) {
      EXPECT_EQ(item->ImageIndex(), 2);
    }
  }
  EXPECT_TRUE(sawClose);
  EXPECT_TRUE(sawGreyed);  // a maximised child cannot be maximised
  // Opening again rebuilds rather than adds.
  const int count = sys->Count();
  sys->Click();
  EXPECT_EQ(sys->Count(), count);
  // An entry sends its command to the child.
  for (int i = 0; i < sys->Count(); ++i)
    if ((sys->GetItem(i)->Tag & 0xFFF0) == SC_RESTORE) sys->GetItem(i)->Click();
  Settle();
  EXPECT_FALSE(IsZoomed(a->Handle()));
  delete a;
}

TEST_F(MDIHandler, TheWindowListChecksTheActiveChildAndActivatesTheChosenOne) {
  auto* list = new TTBTMDIWindowItem(Frame);
  EXPECT_EQ(list->Form(), Frame);
  EXPECT_EQ(list->Caption(), L"(Window List)");
  TForm* a = AddChild(L"Alpha");
  TForm* b = AddChild(L"Beta");
  int updates = 0;
  list->OnUpdate = [&](TObject*) { ++updates; };
  list->InitiateAction();
  EXPECT_EQ(updates, 1);
  ASSERT_EQ(list->Count(), 2);
  int active = -1, other = -1;
  for (int i = 0; i < 2; ++i) {
    const String caption = list->GetItem(i)->Caption();
    EXPECT_NE(caption.find(i == 0 ? L"Alpha" : L"Beta"), String::npos) << i;
    if (list->GetItem(i)->Checked()) active = i;
    else other = i;
  }
  ASSERT_EQ(active, 1);  // Beta came last and is active
  list->SetEnabled(false);
  EXPECT_FALSE(list->GetItem(0)->Enabled());
  list->SetEnabled(true);
  list->GetItem(other)->Click();
  Settle();
  EXPECT_EQ(Frame->ActiveMDIChild(), a);
  list->InitiateAction();
  EXPECT_TRUE(list->GetItem(0)->Checked());
  EXPECT_FALSE(list->GetItem(1)->Checked());
  delete b;
  list->InitiateAction();
  EXPECT_EQ(list->Count(), 1);
  delete a;
  list->InitiateAction();
  EXPECT_EQ(list->Count(), 0);
  delete list;
  EXPECT_EQ(WindowMenu(Frame), nullptr);
}

TEST_F(MDIHandler, AFreedViewIsForgotten) {
  TTBView* shown = Handler->View();
  auto* other = ViewClassOf<TMDIBarView>().Create(Bar, nullptr, Bar->Items, Bar, true, false, false);
  Handler->SetView(other);
  ASSERT_EQ(Handler->View(), other);
  delete other;
  EXPECT_EQ(Handler->View(), nullptr);
  // Letting go of nothing, then taking the bar's view again.
  Handler->SetView(shown);
  EXPECT_EQ(Handler->View(), shown);
}

// The frame goes first (the program's end frees its main form before the
// item): the item learns of it from the form's last destructor, forgets the
// form without reading it, and the frame's Window menu is gone with it.
TEST_F(MDIHandler, TheWindowListForgetsAFrameFreedBeforeIt) {
  auto* list = new TTBTMDIWindowItem(nullptr);
  ASSERT_EQ(list->Form(), Frame);
  ASSERT_NE(WindowMenu(Frame), nullptr);
  const TCustomForm* gone = Frame;
  delete Frame;  // with the handler it owns
  Frame = nullptr;
  Handler = nullptr;
  EXPECT_EQ(list->Form(), nullptr);
  EXPECT_EQ(WindowMenu(gone), nullptr);
  Application->SetMainForm(nullptr);
  list->InitiateAction();  // no form to list
  EXPECT_EQ(list->Count(), 0);
  delete list;
}
