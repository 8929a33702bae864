/*
 * Checks that the edit, button, list, tab, bar, label and group box controls agree with the Win32
 * windows behind them. Each test builds its controls on a fresh form, which is passed as their
 * owner, so the tests delete no control themselves. Input arrives as window messages or as
 * notifications sent to the form, and results are read both from the control object and, in many
 * tests, straight from its window. Handlers are plain lambdas that count calls in locals. Where
 * looks matter, the control is painted into a bitmap and its pixels are counted or compared.
 */
#include <gtest/gtest.h>

#include <functional>

#include "gui/ComCtrls.h"
#include "gui/ComCtrlsToolBar.h"
#include "gui/ExtCtrls.h"
#include "gui/StdCtrls.h"
#include "gui/GuiTestUtil.h"

using namespace guitest;

TEST(Edit, TypedCharactersChangeTheTextAndFireOnChange) {
  TTestForm<> f;
  auto* e = new TEdit(f.get());
  e->SetParent(f.get());
  int changes = 0;
  e->OnChange = [&](TObject*) { ++changes; };
  SendChars(e->Handle(), L"0x1F");
  EXPECT_EQ(e->GetText(), L"0x1F");
  // One change per typed character: four characters, four calls.
  EXPECT_EQ(changes, 4);
  // The handler gets the character by reference, and setting it to zero swallows it. Of "xy" only
  // the y is added, giving "0x1Fy".
  e->OnKeyPress = [](TObject*, wchar_t& c) {
    if (c == L'x') c = 0;
  };
  SendChars(e->Handle(), L"xy");
  EXPECT_EQ(e->GetText(), L"0x1Fy");
}

TEST(Button, ClickAtItsCentreRunsOnClick) {
  TTestForm<> f;
  f->Show();
  auto* b = new TButton(f.get());
  b->SetParent(f.get());
  b->SetCaption(L"Go");
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  // The point is in the button's own client coordinates.
  Click(b->Handle(), b->Width() / 2, b->Height() / 2);
  EXPECT_EQ(clicks, 1);
}

TEST(CheckBox, ClicksCycleTheStateAndProgramChangesFireOnClick) {
  TTestForm<> f;
  auto* c = new TCheckBox(f.get());
  c->SetParent(f.get());
  int clicks = 0;
  c->OnClick = [&](TObject*) { ++clicks; };
  SendMessageW(c->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(c->Checked());
  EXPECT_EQ(SendMessageW(c->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageW(c->Handle(), BM_CLICK, 0, 0);
  EXPECT_FALSE(c->Checked());
  c->AllowGrayed = true;
  // Setting the state from the program counts as a click too. The total of 4 below is two clicks,
  // this call and the click that moves on from checked to grayed.
  c->SetChecked(true);
  SendMessageW(c->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(c->State(), cbGrayed);
  EXPECT_EQ(clicks, 4);
}

TEST(RadioGroup, OneButtonPerItemAndTheChoiceFollowsClicks) {
  TTestForm<> f;
  auto* g = new TRadioGroup(f.get());
  g->SetParent(f.get());
  g->SetCaption(L"Byte order");
  g->Items().SetCommaText(L"Little,Big,Native");
  g->ItemsChanged();
  // Chosen before OnClick is assigned, so the count below holds only the click on the third
  // button.
  g->SetItemIndex(0);
  int clicks = 0;
  g->OnClick = [&](TObject*) { ++clicks; };
  SendMessageW(g->Buttons(2)->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(g->ItemIndex(), 2);
  EXPECT_FALSE(g->Buttons(0)->Checked());
  EXPECT_EQ(clicks, 1);
  EXPECT_GT(g->Buttons(1)->Top(), g->Buttons(0)->Top());
}

TEST(ComboBox, ItemsSurviveRecreationAndSelectionChangesAreReported) {
  TTestForm<> f;
  auto* c = new TComboBox(f.get());
  c->SetParent(f.get());
  c->Items().SetCommaText(L"ANSI,OEM,EBCDIC");
  // Chosen while the window still has its first style, so the index has to be carried over to the
  // new window along with the three items.
  c->SetItemIndex(1);
  c->SetStyle(csDropDownList);  // re-creates the window
  EXPECT_EQ(SendMessageW(c->Handle(), CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(c->ItemIndex(), 1);
  int selects = 0;
  c->OnSelect = [&](TObject*) { ++selects; };
  // CB_SETCURSEL makes the combo box send no CBN_SELCHANGE, so the notification a user's choice
  // would cause is sent to the parent by hand. The code goes in the high word of wParam and the
  // combo box's handle in lParam.
  SendMessageW(c->Handle(), CB_SETCURSEL, 2, 0);
  SendMessageW(f->Handle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c->Handle()));
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(c->GetText(), L"EBCDIC");
}

TEST(ListBox, ItemAtPosUsesTheItemRectangles) {
  TTestForm<> f;
  f->Show();
  auto* l = new TListBox(f.get());
  l->SetParent(f.get());
  for (int i = 0; i < 5; ++i) l->Items().Add(L"Item " + IntToStr(i));
  RECT r = l->ItemRect(3);
  EXPECT_EQ(l->ItemAtPos({r.left + 2, r.top + 1}, true), 3);
  // The last client row lies below the five items. With true as the second argument such a point
  // gives -1, with false it gives the item count, 5. This relies on the list being taller than its
  // five rows.
  EXPECT_EQ(l->ItemAtPos({2, l->ClientHeight() - 1}, true), -1);
  EXPECT_EQ(l->ItemAtPos({2, l->ClientHeight() - 1}, false), 5);
  Click(l->Handle(), r.left + 2, r.top + 1);
  EXPECT_EQ(l->ItemIndex(), 3);
}

TEST(CheckListBox, ClickOnTheBoxTogglesAndMovesKeepTheChecks) {
  TTestForm<> f;
  f->Show();
  auto* l = new TCheckListBox(f.get());
  l->SetParent(f.get());
  l->Items().SetCommaText(L"a,b,c");
  int toggles = 0;
  l->OnClickCheck = [&](TObject*) { ++toggles; };
  RECT r = l->ItemRect(1);
  Click(l->Handle(), r.left + 4, (r.top + r.bottom) / 2);
  EXPECT_TRUE(l->Checked(1));
  Click(l->Handle(), r.right - 4, (r.top + r.bottom) / 2);  // on the text: selects only
  EXPECT_TRUE(l->Checked(1));
  EXPECT_EQ(toggles, 1);
  // The order a, b, c becomes a, c, b. The check belongs to b, so it must travel from index 1 to
  // index 2 and leave c, now at index 1, unchecked.
  l->Items().Move(1, 2);
  EXPECT_TRUE(l->Checked(2));
  EXPECT_FALSE(l->Checked(1));
  auto bmp = Paint(l);
  // The checked box shows a mark that the unchecked one lacks.
  auto boxInk = [&](int i) {
    // Counts the pixels that are not white inside a square at the row's left, as wide as the row
    // is high and inset by 3 on each side. A row 16 high gives a 10 by 10 square, so 90 white
    // pixels would mean an ink of 10.
    RECT r = l->ItemRect(i);
    int side = r.bottom - r.top;
    RECT box{r.left + 3, r.top + 3, r.left + side - 3, r.bottom - 3};
    return (box.right - box.left) * (box.bottom - box.top) - CountColor(bmp.get(), box, RGB(255, 255, 255));
  };
  // The margin of 3 pixels keeps a tiny drawing difference from passing as a mark.
  EXPECT_GT(boxInk(2), boxInk(0) + 3);
}

TEST(ListView, OwnerDataRowsComeFromOnData) {
  TTestForm<> f;
  f->Show();
  auto* lv = new TListView(f.get());
  lv->SetParent(f.get());
  lv->SetBounds(0, 0, 300, 200);
  lv->AddColumn(L"Offset", 80);
  lv->AddColumn(L"Value", 80);
  lv->SetOwnerData(true);
  lv->OnData = [](TObject*, TListItem* item) {
    item->SetCaption(IntToHex(item->Index() * 16, 8));
    item->SubItems().Add(IntToStr(item->Index() * 7));
  };
  // Only the count is set; no row is added. The texts read below come from OnData: row 10 gives 10
  // * 16 = 160, which is A0 in hex, and 10 * 7 = 70.
  lv->Items().SetCount(1000);
  EXPECT_EQ(ListView_GetItemCount(lv->Handle()), 1000);
  wchar_t buf[64] = {};
  ListView_GetItemText(lv->Handle(), 10, 0, buf, 64);
  EXPECT_STREQ(buf, L"000000A0");
  ListView_GetItemText(lv->Handle(), 10, 1, buf, 64);
  EXPECT_STREQ(buf, L"70");
  int columns = 0;
  // One is added to the index so that 0 still means the handler never ran; the second column,
  // index 1, gives 2.
  lv->OnColumnClick = [&](TObject*, TListColumn* c) { columns = c->Index() + 1; };
  // A header click as the list view would report it to its parent: hwndFrom names the control,
  // iSubItem the column, and iItem is -1 because no row is involved.
  NMLISTVIEW nm{};
  nm.hdr = {lv->Handle(), 0, static_cast<UINT>(LVN_COLUMNCLICK)};
  nm.iItem = -1;
  nm.iSubItem = 1;
  SendMessageW(f->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
  EXPECT_EQ(columns, 2);
}

TEST(PageControl, ShowsOnlyTheActiveSheetInItsDisplayArea) {
  TTestForm<> f;
  f->Show();
  auto* pc = new TPageControl(f.get());
  pc->SetParent(f.get());
  pc->SetBounds(0, 0, 300, 200);
  auto* a = new TTabSheet(f.get());
  a->SetCaption(L"General");
  a->SetPageControl(pc);
  auto* b = new TTabSheet(f.get());
  b->SetCaption(L"Colors");
  b->SetPageControl(pc);
  EXPECT_EQ(TabCtrl_GetItemCount(pc->Handle()), 2);
  // The first sheet added becomes the active one without being chosen, and adding the second does
  // not change that.
  EXPECT_EQ(pc->ActivePage(), a);
  EXPECT_TRUE(IsWindowVisible(a->Handle()));
  pc->SetActivePageIndex(1);
  EXPECT_FALSE(IsWindowVisible(a->Handle()));
  EXPECT_TRUE(IsWindowVisible(b->Handle()));
  RECT d = pc->DisplayRect();
  EXPECT_EQ(b->Left(), d.left);
  EXPECT_EQ(b->Top(), d.top);
  EXPECT_EQ(b->Width(), d.right - d.left);
  EXPECT_EQ(TabCtrl_GetCurSel(pc->Handle()), 1);
}

TEST(ImageLists, AFreedListIsForgottenByTheControlsShowingIt) {
  // Each control with its list getter and the list its window holds now.
  struct Case {
    // Names the control in the trace of a failed check.
    const char* What;
    // Creates the control on the form and gives it the list.
    std::function<TWinControl*(TForm*, TImageList*)> Make;
    std::function<TImageList*(TWinControl*)> Named;
    // Asks the window by message, so a handle left behind there shows even when the control object
    // has already dropped its pointer.
    std::function<HIMAGELIST(TWinControl*)> InWindow;
  };
  const Case cases[] = {
      {"tab control",
       [](TForm* f, TImageList* l) {
         auto* c = new TTabControl(f);
         c->SetParent(f);
         c->Tabs().Add(L"One");
         c->SetImages(l);
         return c;
       },
       [](TWinControl* c) { return static_cast<TTabControl*>(c)->Images(); },
       [](TWinControl* c) { return reinterpret_cast<HIMAGELIST>(SendMessageW(c->Handle(), TCM_GETIMAGELIST, 0, 0)); }},
      {"list view",
       [](TForm* f, TImageList* l) {
         auto* c = new TListView(f);
         c->SetParent(f);
         c->SetSmallImages(l);
         return c;
       },
       [](TWinControl* c) { return static_cast<TListView*>(c)->SmallImages(); },
       [](TWinControl* c) {
         return reinterpret_cast<HIMAGELIST>(SendMessageW(c->Handle(), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
       }},
      {"tool bar",
       [](TForm* f, TImageList* l) {
         auto* c = new TToolBar(f);
         c->SetParent(f);
         c->SetImages(l);
         return c;
       },
       [](TWinControl* c) { return static_cast<TToolBar*>(c)->Images(); },
       [](TWinControl* c) { return reinterpret_cast<HIMAGELIST>(SendMessageW(c->Handle(), TB_GETIMAGELIST, 0, 0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Declared inside the loop, so each control goes with its form before the next case starts.
    TTestForm<> f;
    f->Show();
    auto* list = new TImageList(16, 16);
    TWinControl* control = c.Make(f.get(), list);
    ASSERT_EQ(c.Named(control), list);
    EXPECT_EQ(c.InWindow(control), list->Handle());
    // The list goes while the control is still alive. Both the object's pointer and the window's
    // handle must then be null, or later painting would use a destroyed image list.
    delete list;
    EXPECT_EQ(c.Named(control), nullptr);
    EXPECT_EQ(c.InWindow(control), nullptr);
  }
}

TEST(StatusBar, PanelsTakeTheirWidthsAndTexts) {
  TTestForm<> f;
  f->Show();
  auto* s = new TStatusBar(f.get());
  s->SetParent(f.get());
  s->AddPanel(100, L"Offset: 0");
  s->AddPanel(80, L"Overwrite");
  s->AddPanel(50);
  int edges[3] = {};
  EXPECT_EQ(SendMessageW(s->Handle(), SB_GETPARTS, 3, reinterpret_cast<LPARAM>(edges)), 3);
  // SB_GETPARTS reports right edges, not widths, so the second panel ends at 100 + 80 = 180.
  EXPECT_EQ(edges[0], 100);
  EXPECT_EQ(edges[1], 180);
  wchar_t buf[64] = {};
  SendMessageW(s->Handle(), SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, L"Overwrite");
  EXPECT_EQ(s->Top() + s->Height(), f->ClientHeight());
}

TEST(ProgressBar, PositionIsClampedToTheRangeAndKeptOverRecreation) {
  TTestForm<> f;
  auto* p = new TProgressBar(f.get());
  p->SetParent(f.get());
  p->SetMax(300);
  p->SetPosition(150);
  EXPECT_EQ(SendMessageW(p->Handle(), PBM_GETPOS, 0, 0), 150);
  // Beyond the maximum of 300, so the position stops there; that clamped value must also outlive
  // the window's re-creation.
  p->SetPosition(1000);
  EXPECT_EQ(p->Position(), 300);
  p->RecreateWnd();
  EXPECT_EQ(p->Position(), 300);
}

TEST(Label, AutoSizeFitsTheTextAndPaintingDrawsIt) {
  TTestForm<> f;
  f->SetColor(clWhite);
  auto* l = new TLabel(f.get());
  l->SetParent(f.get());
  l->SetLeft(10);
  l->Font()->SetColor(clBlack);
  l->SetCaption(L"&Offset");
  SIZE s{};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, l->Font()->Handle());
  // The ampersand only marks the shortcut letter and takes no room, so the expected size is that
  // of the six letters of "Offset" in the label's own font.
  GetTextExtentPoint32W(dc, L"Offset", 6, &s);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(l->Width(), s.cx);
  EXPECT_EQ(l->Height(), s.cy);
  auto bmp = Paint(f.get());
  EXPECT_GT(CountColor(bmp.get(), l->BoundsRect(), RGB(0, 0, 0)), 5);
  // Black pixels right of the label would mean text drawn outside its bounds. The white form keeps
  // the background out of both counts.
  EXPECT_EQ(CountColor(bmp.get(), {l->Left() + l->Width() + 2, 0, 300, 60}, RGB(0, 0, 0)), 0);
}

TEST(GroupBox, FrameStartsAtHalfTheTextHeight) {
  TTestForm<> f;
  auto* g = new TGroupBox(f.get());
  g->SetParent(f.get());
  g->SetBounds(10, 10, 150, 80);
  auto bmp = Paint(g);
  int h = FontTextHeight(g->Font());
  // The frame's left edge runs from half the text height down; above it is background.
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  // All three points lie in column 0, where the left edge runs. For a text height of 13, h / 2 is
  // 6, so rows 4, 16 and 60 are read: one above the frame and two on it.
  EXPECT_EQ(PixelOf(bmp.get(), 0, h / 2 - 2), face);
  EXPECT_NE(PixelOf(bmp.get(), 0, h / 2 + 10), face);
  EXPECT_NE(PixelOf(bmp.get(), 0, 60), face);
}
