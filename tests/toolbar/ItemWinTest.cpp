// The Windows parts of items: actions and their links, image lists and
// their change links, the image list with state images, deferred clicks,
// key messages, control items, hints of viewers without a view, and the
// shared window hooks.
#include <gtest/gtest.h>

#include "gui/ActnList.h"
#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "gui/StdCtrls.h"
#include "toolbar/TBHooks.h"
#include "toolbar/TBImageList.h"
#include "toolbar/TBItem.h"
#include "toolbar/TBViewer.h"

using namespace guitest;

namespace {

// Keeps the action of each change notice in the order they arrive, so a test can compare a whole
// sequence. A registered recorder is called through its own address, so it must be unregistered
// before it goes out of scope.
struct TRecorder {
  std::vector<TTBItemChangedAction> Actions;
  void On(TTBCustomItem*, bool, TTBItemChangedAction a, int, TTBCustomItem*) { Actions.push_back(a); }
  TTBItemChangedProc Proc() { return TBMethod<&TRecorder::On>(this); }
};

// Owner must stay the first member: Root and List are created from it, and members are initialised
// in the order they are declared.
struct ItemWin : ::testing::Test {
  std::unique_ptr<TComponent> Owner = std::make_unique<TComponent>(nullptr);
  TTBRootItem* Root = new TTBRootItem(Owner.get());
  TActionList* List = new TActionList(Owner.get());
  // The item is owned by Owner but listed in Root. Notices of its changes reach the procedures
  // registered with Root.
  TTBCustomItem* NewItem(const wchar_t* caption = L"") {
    auto* i = new TTBCustomItem(Owner.get());
    i->SetCaption(caption);
    Root->Add(i);
    return i;
  }
  TAction* NewAction(const wchar_t* caption) {
    auto* a = new TAction(List);
    a->SetCaption(caption);
    return a;
  }
};

}  // namespace

TEST_F(ItemWin, AnActionGivesItsValuesAndKeepsTheLinkedOnesCurrent) {
  TAction* a = NewAction(L"&Save");
  a->SetShortCut(ShortCut('S', ssCtrl));
  a->SetHint(L"Save|Saves the document");
  a->SetImageIndex(4);
  a->SetHelpContext(12);
  int runs = 0;
  TTBCustomItem* item = NewItem();
  // The sender is the action, not the item, so a handler learns whom it runs for only through
  // ActionComponent.
  a->OnExecute = [&](TObject* s) {
    EXPECT_EQ(s, a);
    EXPECT_EQ(a->ActionComponent, item);  // run on behalf of the item
    ++runs;
  };
  TRecorder rec;
  Root->RegisterNotification(rec.Proc());
  item->SetAction(a);
  EXPECT_EQ(item->Caption(), L"&Save");
  EXPECT_EQ(item->ShortCut(), ShortCut('S', ssCtrl));
  EXPECT_EQ(item->Hint(), L"Save|Saves the document");
  EXPECT_EQ(item->ImageIndex(), 4);
  EXPECT_EQ(item->HelpContext(), 12);
  // Linked values follow the action, and the views hear of it.
  rec.Actions.clear();
  a->SetEnabled(false);
  EXPECT_FALSE(item->Enabled());
  EXPECT_EQ(rec.Actions.front(), tbicInvalidate);
  a->SetEnabled(true);
  a->SetCaption(L"Save &all");
  EXPECT_EQ(item->Caption(), L"Save &all");
  // A value the item changed itself is no longer linked: only the action's
  // change notice copies everything again.
  item->SetImageIndex(7);
  // The item now holds 7 where the action holds 4, so this one value is unlinked, while the
  // caption, equal on both sides, still follows the action.
  EXPECT_FALSE(item->ActionLink()->IsImageIndexLinked());
  EXPECT_TRUE(item->ActionLink()->IsCaptionLinked());
  // Clicking runs the action's handler once, for this item.
  item->Click();
  EXPECT_EQ(runs, 1);
  // A handler of the item's own runs instead of the action.
  int own = 0;
  // This replaces the handler that SetAction had put there, so runs stays at 1 while own goes to
  // 1.
  item->OnClick = [&](TObject*) { ++own; };
  item->Click();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(own, 1);
  Root->UnregisterNotification(rec.Proc());
}

TEST_F(ItemWin, ItemsWithTheirOwnValuesKeepThemWhileLoading) {
  TAction* a = NewAction(L"&Action caption");
  a->SetHint(L"From the action");
  TTBCustomItem* item = NewItem(L"&Own caption");
  // Until EndLoading, SetAction fills only values that still have their default. NewItem has set
  // the caption, but nothing has set the hint.
  item->BeginLoading();
  item->SetAction(a);
  EXPECT_EQ(item->Caption(), L"&Own caption");  // not the default: kept
  EXPECT_EQ(item->Hint(), L"From the action");  // the default: taken
  item->EndLoading();
  // Checked a second time because the end of loading must not copy the action's caption either.
  EXPECT_EQ(item->Caption(), L"&Own caption");
}

TEST_F(ItemWin, AutoCheckOfTheActionTogglesItOnce) {
  TAction* a = NewAction(L"&Wrap");
  a->SetAutoCheck(true);
  // The handler does nothing, so a changed check mark can only come from AutoCheck.
  a->OnExecute = [](TObject*) {};
  TTBCustomItem* item = NewItem();
  item->SetAction(a);
  EXPECT_TRUE(item->AutoCheck());
  // If action and item each toggled the mark, the item would go from false to true and back to
  // false within this one click.
  item->Click();
  EXPECT_TRUE(a->Checked());
  EXPECT_TRUE(item->Checked());  // through the link, not toggled twice
  item->Click();
  EXPECT_FALSE(a->Checked());
  EXPECT_FALSE(item->Checked());
}

TEST_F(ItemWin, AFreedActionLeavesTheItemWithoutActionOrHandler) {
  TAction* a = NewAction(L"&Go");
  int runs = 0;
  a->OnExecute = [&](TObject*) { ++runs; };
  TTBCustomItem* item = NewItem();
  item->SetAction(a);
  // The test has set no handler on the item, so this one came with the action. That gives the
  // check after the delete its meaning.
  ASSERT_TRUE(item->OnClick);
  delete a;
  EXPECT_EQ(item->Action(), nullptr);
  EXPECT_EQ(item->ActionLink(), nullptr);
  EXPECT_FALSE(item->OnClick);
  item->Click();
  EXPECT_EQ(runs, 0);
}

TEST_F(ItemWin, TheHintOfAViewerWithoutAViewAndTheActionsVeto) {
  TTBCustomItem* item = NewItem(L"&Open...\tCtrl+O");
  // The item has no hint, so the viewer makes one from the caption: the ampersand and the dots go,
  // and the text behind the tab is put in parentheses if shortcuts are wanted.
  TTBItemViewer viewer(nullptr, item, 0);
  // The flag belongs to the whole application, so it is put back for the tests that follow.
  const bool saved = Application->HintShortCuts;
  Application->HintShortCuts = true;
  EXPECT_EQ(viewer.GetHintText(), L"Open (Ctrl+O)");
  Application->HintShortCuts = false;
  EXPECT_EQ(viewer.GetHintText(), L"Open");
  Application->HintShortCuts = saved;
  TAction* a = NewAction(L"&Open...\tCtrl+O");
  // The handler gets the text after it has been stripped: it compares with "Open", not with the
  // raw caption. Refusing turns the hint into an empty string.
  a->OnHint = [](String& hint, bool& canShow) { canShow = hint != L"Open"; };
  item->SetAction(a);
  Application->HintShortCuts = false;
  EXPECT_EQ(viewer.GetHintText(), L"");
  Application->HintShortCuts = saved;
}

TEST_F(ItemWin, ImageListsReportTheirChangesToTheItems) {
  TTBCustomItem* item = NewItem(L"A");
  auto* small = new TImageList(Owner.get(), 16, 16);
  auto* same = new TImageList(Owner.get(), 16, 16);
  auto* big = new TImageList(Owner.get(), 24, 24);
  TRecorder rec;
  Root->RegisterNotification(rec.Proc());
  item->SetImages(small);  // a list comes: re-measured
  item->SetImages(same);  // the same size: repainted
  item->SetImages(big);
  // From no list to 16 by 16 the size changes, from 16 to 16 it does not, and from 16 to 24 it
  // does again.
  EXPECT_EQ(rec.Actions, (std::vector{tbicInvalidateAndResize, tbicInvalidate, tbicInvalidateAndResize}));
  rec.Actions.clear();
  big->Clear();  // changed, same size
  big->SetSize(32, 32);  // changed size
  EXPECT_EQ(rec.Actions, (std::vector{tbicInvalidate, tbicInvalidateAndResize}));
  rec.Actions.clear();
  Root->SetSubMenuImages(small);
  small->Clear();
  // One notice for setting the list and one for clearing it. The item once used this list too, but
  // has moved on to another, so it adds no third notice.
  EXPECT_EQ(rec.Actions, (std::vector{tbicSubMenuImagesChanged, tbicSubMenuImagesChanged}));
  rec.Actions.clear();
  // The item drops a list that is freed under it, and is measured again because the space for the
  // image is gone.
  delete big;
  EXPECT_EQ(item->Images(), nullptr);
  EXPECT_EQ(rec.Actions, std::vector{tbicInvalidateAndResize});
  delete small;
  EXPECT_EQ(Root->SubMenuImages(), nullptr);
  Root->UnregisterNotification(rec.Proc());
}

namespace {

// A list of `count` images of one colour.
TImageList* SolidList(TComponent* owner, TColor color, int count = 2) {
  auto* list = new TImageList(owner, 8, 8);
  // The strip is cut into squares of 8, so a count of 2 needs 16 by 8 pixels.
  TBitmap strip(8 * count, 8, pf24bit);
  strip.Canvas()->Brush()->SetColor(color);
  strip.Canvas()->FillRect({0, 0, 8 * count, 8});
  // The mask colour does not occur in the strip unless it is passed as the colour, so the images
  // stay opaque and a pixel read back shows the list it came from.
  list->AddMasked(&strip, clFuchsia);
  return list;
}

}  // namespace

TEST_F(ItemWin, StateImagesDrawTheLookOfEachState) {
  auto* images = new TTBCustomImageList(Owner.get(), 8, 8);
  TBitmap strip(16, 8, pf24bit);
  strip.Canvas()->Brush()->SetColor(clBlue);
  strip.Canvas()->FillRect({0, 0, 16, 8});
  images->SetImagesBitmap(&strip);
  EXPECT_EQ(images->Count(), 2);
  TImageList* disabled = SolidList(Owner.get(), clGray);
  TImageList* checked = SolidList(Owner.get(), clGreen);
  TImageList* hot = SolidList(Owner.get(), clRed);
  int changes = 0;
  images->OnChange = [&](TObject*) { ++changes; };
  images->SetDisabledImages(disabled);
  images->SetCheckedImages(checked);
  images->SetHotImages(hot);
  images->SetHotImages(images);  // itself counts as none
  EXPECT_EQ(images->HotImages(), nullptr);
  images->SetHotImages(hot);
  // Disabled, checked, hot, hot back to none by way of the list itself, and hot once more make
  // five.
  EXPECT_EQ(changes, 5);
  hot->Clear();  // a state list's change is this list's change
  EXPECT_EQ(changes, 6);
  // The cleared list has no image 1 left to draw, so a filled one takes its place.
  hot = SolidList(Owner.get(), clRed);
  images->SetHotImages(hot);
  struct Row {
    bool Enabled, Selected, Checked;
    COLORREF Color;
  };
  // The rows fix the precedence: disabled wins over checked and selected, checked wins over
  // selected, and with none of them the list's own blue image is drawn.
  const Row rows[] = {{true, false, false, RGB(0, 0, 255)},  {false, true, true, RGB(128, 128, 128)},
                      {true, true, true, RGB(0, 128, 0)},   {true, true, false, RGB(255, 0, 0)}};
  for (const Row& r : rows) {
    TBitmap target(8, 8);
    images->DrawState(target.Canvas(), 0, 0, 1, r.Enabled, r.Selected, r.Checked);
    EXPECT_EQ(PixelOf(&target, 4, 4), r.Color) << r.Enabled << r.Selected << r.Checked;
  }
  delete disabled;
  EXPECT_EQ(images->DisabledImages(), nullptr);
}

TEST_F(ItemWin, APostedClickComesLaterAndNotAfterTheItemIsGone) {
  TTBCustomItem* a = NewItem(L"A");
  TTBCustomItem* b = NewItem(L"B");
  std::vector<String> clicked;
  for (TTBCustomItem* i : {a, b}) i->OnClick = [&clicked, i](TObject*) { clicked.push_back(i->Caption()); };
  a->PostClick();
  b->PostClick();
  a->PostClick();
  EXPECT_TRUE(clicked.empty());
  // One of these clicks was posted before b's and one after it, so cancelling must pick out a's
  // clicks and leave the one between them.
  delete a;  // its two clicks are cancelled
  Settle();
  EXPECT_EQ(clicked, std::vector<String>{L"B"});
  b->PostClick();
  Settle();
  EXPECT_EQ(clicked, (std::vector<String>{L"B", L"B"}));
}

TEST_F(ItemWin, KeyMessagesFindTheirShortCut) {
  TTBCustomItem* item = NewItem(L"&Find");
  item->SetShortCut(ShortCut('F', ssCtrl));
  int clicks = 0;
  item->OnClick = [&](TObject*) { ++clicks; };
  TMessage plain{WM_KEYDOWN, 'F', 1, 0};
  EXPECT_FALSE(Root->IsShortCut(plain));
  // Both messages have the same content. Only the modifier state set here differs, so IsShortCut
  // must take Ctrl from the keyboard state and not from the message.
  TModifiers ctrl(ssCtrl);
  TMessage withCtrl{WM_KEYDOWN, 'F', 1, 0};
  EXPECT_TRUE(Root->IsShortCut(withCtrl));
  // IsShortCut does more than look the key up: when it finds the item it also clicks it.
  EXPECT_EQ(clicks, 1);
}

TEST_F(ItemWin, ControlItemsFreeTheirControlUnlessToldNot) {
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  auto* item = new TTBControlItem(Owner.get(), edit);
  EXPECT_FALSE(item->ItemStyle() & tbisSelectable);
  EXPECT_TRUE(item->ItemStyle() & tbisClicksTransparent);
  delete edit;  // freed elsewhere: the item forgets it
  EXPECT_EQ(item->Control(), nullptr);
  auto* kept = new TEdit(&form);
  item->SetControl(kept);
  item->SetDontFreeControl(true);
  delete item;
  // The first edit has been deleted, so the one left is the kept control, which now belongs to the
  // form alone.
  EXPECT_EQ(form.ComponentCount(), 1);  // still there
  auto* owned = new TEdit(&form);
  delete new TTBControlItem(Owner.get(), owned);
  EXPECT_EQ(form.ComponentCount(), 1);  // freed with its item
}

namespace {
// The hook procedure gets no pointer to its user, so the calls are gathered in globals and cleared
// before each part of the test.
std::vector<std::pair<int, HWND>> g_hookCalls;
int g_activates = 0;
void RecordHook(TTBHookKind kind, void* wnd, uintptr_t, intptr_t) {
  g_hookCalls.emplace_back(kind, static_cast<HWND>(wnd));
}
LRESULT CALLBACK CountingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  // Counts what the window really received. The test compares the hook with this number because
  // Windows may send activations besides the test's own.
  if (m == WM_ACTIVATE) ++g_activates;
  return DefWindowProcW(w, m, wp, lp);
}
HWND NewWindow() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TBHookTestWindow";
  // The class stays registered, so later calls fail here and the window is made from the class of
  // the first call.
  RegisterClassExW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
}
// Counts by window too, since the hooks may also report other windows.
int Calls(int kind, HWND w) {
  int n = 0;
  for (auto& c : g_hookCalls) n += c.first == kind && c.second == w;
  return n;
}
}  // namespace

TEST(HooksWin, SharedHooksSeeActivationAndDestruction) {
  int user1 = 0, user2 = 0;
  // The address of a local variable serves as the user's identity, and the same one must be given
  // to uninstall.
  InstallHookProc(&user1, RecordHook, hkActivate | hkPreDestroy);
  InstallHookProc(&user2, RecordHook, hkActivate | hkPreDestroy);
  g_hookCalls.clear();
  g_activates = 0;
  HWND w = NewWindow();
  SendMessageW(w, WM_ACTIVATE, WA_ACTIVE, 0);
  DestroyWindow(w);
  // One procedure, called once per message though two users share it.
  EXPECT_GE(g_activates, 1);
  // A procedure called once for each user would give twice this number.
  EXPECT_EQ(Calls(hkActivate, w), g_activates);
  EXPECT_EQ(Calls(hkPreDestroy, w), 1);
  UninstallHookProc(&user1, RecordHook);
  g_hookCalls.clear();
  w = NewWindow();
  DestroyWindow(w);
  EXPECT_EQ(Calls(hkPreDestroy, w), 1);  // the other user keeps it
  UninstallHookProc(&user2, RecordHook);
  g_hookCalls.clear();
  w = NewWindow();
  DestroyWindow(w);
  // With the last user gone, creating and destroying a window must record nothing, whatever the
  // kind.
  EXPECT_TRUE(g_hookCalls.empty());
}
