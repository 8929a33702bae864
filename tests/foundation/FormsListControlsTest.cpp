/*
 * Checks the refresh limiter, the hook on an MDI form's client window, sorting in the list view,
 * and moving items by mouse in the plain and the checked list box. The controls are real windows
 * on a test form: messages go straight to their handles, and results are read back from the
 * control or from Windows itself. Limiter requests run later from the message loop, so those tests
 * wait before they count. The list tests share fixtures that build the control and its contents
 * before each test.
 */
#include <gtest/gtest.h>

#include "foundation/XmListView.h"
#include "foundation/XmRefreshLimiter.h"
#include "gui/GuiTestUtil.h"

using namespace guitest;

TEST(RefreshLimiter, ManyRequestsWhileBusyGiveOneCallOnceIdle) {
  TRefreshLimiter limiter(nullptr);
  int a = 0;
  // The address of a is the key of the request. Equal keys count as the same request, so these 100
  // merge into one call.
  for (int i = 0; i < 100; ++i) limiter.ScheduleRefresh(&a, [&] { ++a; });
  EXPECT_EQ(a, 0);  // nothing runs while the program is busy
  EXPECT_TRUE(limiter.Pending());
  EXPECT_TRUE(WaitFor([&] { return a > 0; }));
  EXPECT_FALSE(limiter.Pending());
  // The wait above ends at the first call, so the test settles before counting to let surplus
  // calls show up.
  Settle();
  EXPECT_EQ(a, 1);
  // A limiter that has fired takes new requests: the count goes from 1 to 2.
  limiter.ScheduleRefresh(&a, [&] { ++a; });
  EXPECT_TRUE(WaitFor([&] { return a == 2; }));
}

TEST(RefreshLimiter, ARequestForAnotherMethodRunsThePendingOneAtOnce) {
  TRefreshLimiter limiter(nullptr);
  std::vector<char> calls;
  int keyA = 0, keyB = 0;
  limiter.ScheduleRefresh(&keyA, [&] { calls.push_back('A'); });
  limiter.ScheduleRefresh(&keyB, [&] { calls.push_back('B'); });
  // The request under keyB pushed A's call out inside ScheduleRefresh, before any message was
  // handled, so the order of the calls is kept.
  EXPECT_EQ(calls, std::vector<char>{'A'});
  EXPECT_TRUE(limiter.Pending());  // B's own request waits
  EXPECT_TRUE(WaitFor([&] { return calls.size() == 2; }));
  EXPECT_EQ(calls.back(), 'B');
  Settle();
  // A again: B runs at once even though it already ran.
  limiter.ScheduleRefresh(&keyA, [&] { calls.push_back('A'); });
  // The calls are now A, B, B. The new request for A is still waiting and becomes the fourth.
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls.back(), 'B');
  EXPECT_TRUE(WaitFor([&] { return calls.size() == 4; }));
}

namespace {
struct TCountingClient : TMDIClientWindow {
  using TMDIClientWindow::TMDIClientWindow;
  int Seen = 0;
  // Counts the probe message and hands everything on, so the client window keeps its normal
  // behaviour.
  void WindowMessage(TMessage& m) override {
    if (m.Msg == WM_USER + 77) ++Seen;
    TMDIClientWindow::WindowMessage(m);
  }
};
}  // namespace

// A plain form has no MDI client window, so the hook can be made for it but attaches to nothing,
// while a null form is refused with an exception.
TEST(MDIClientWindow, SubclassesOnlyTheClientOfAnMdiForm) {
  TTestForm<> plain;
  plain->HandleNeeded();
  auto* hookPlain = new TCountingClient(plain.get());
  EXPECT_FALSE(hookPlain->Subclassed());
  EXPECT_THROW(TMDIClientWindow(nullptr), EInvalidOperation);

  auto* frame = new TForm(Application);
  // The main form is global to the program, so the old one is kept here and put back at the end.
  TCustomForm* oldMain = Application->MainForm();
  Application->SetMainForm(frame);
  frame->SetFormStyle(fsMDIForm);
  frame->HandleNeeded();
  HWND client = frame->ClientHandle();
  // Read before the hook exists, so that the comparison after its deletion proves the original
  // procedure was put back.
  auto old = GetWindowLongPtrW(client, GWLP_WNDPROC);
  auto* hook = new TCountingClient(frame);
  EXPECT_TRUE(hook->Subclassed());
  SendMessageW(client, WM_USER + 77, 0, 0);
  EXPECT_EQ(hook->Seen, 1);
  // Everything else still reaches the client window's own procedure.
  EXPECT_EQ(SendMessageW(client, WM_MDIGETACTIVE, 0, 0), 0);
  // The hook goes before the frame, while the client window still exists and its procedure can be
  // read.
  delete hook;
  EXPECT_EQ(GetWindowLongPtrW(client, GWLP_WNDPROC), old);
  delete frame;
  Application->SetMainForm(oldMain);
}

namespace {
// A list view with a text column and a number column. Compares counts the calls of the comparison
// handler.
struct ListViewFixture : ::testing::Test {
  TTestForm<> Form;
  TXmListView* L = nullptr;
  int Compares = 0;
  void SetUp() override {
    L = new TXmListView(Form.get());
    L->SetParent(Form.get());
    L->AddColumn(L"Name", 80);
    L->AddColumn(L"Size", 80);
    // Column 0 compares captions without regard to case. Column 1 compares the first subitem as a
    // number, so 4 comes before 30, which a text comparison would reverse.
    L->OnCompareEx = [this](TObject*, TListItem* a, TListItem* b, TListColumn* c, int& r) {
      ++Compares;
      r = c->Index() == 0 ? CompareText(a->Caption(), b->Caption())
                          : static_cast<int>(StrToInt(a->SubItems()[0]) - StrToInt(b->SubItems()[0]));
    };
  }
  void Add(const wchar_t* name, int size) {
    TListItem* it = L->Items().Add();
    it->SetCaption(name);
    it->SubItems().Add(IntToStr(size));
  }
  // Joins the captions from top to bottom, with a space after each one, the last included.
  String Order() {
    String s;
    for (int i = 0; i < L->Items().Count(); ++i) s += L->Items()[i]->Caption() + L" ";
    return s;
  }
};
}  // namespace

TEST_F(ListViewFixture, SortsByColumnBothWaysAndShowsTheArrow) {
  Add(L"delta", 4);
  Add(L"alpha", 30);
  Add(L"charlie", 2);
  Add(L"bravo", 10);
  L->Sort(L->Column(0), TXmSortDirection::sdAscending);
  EXPECT_EQ(Order(), L"alpha bravo charlie delta ");
  L->Sort(L->Column(0), TXmSortDirection::sdDescending);
  EXPECT_EQ(Order(), L"delta charlie bravo alpha ");
  // The sizes 2, 4, 10, 30 belong to charlie, delta, bravo, alpha. Sorted as text they would run
  // 10, 2, 30, 4.
  L->Sort(L->Column(1), TXmSortDirection::sdAscending);
  EXPECT_EQ(Order(), L"charlie delta bravo alpha ");
  String before = Order();
  // Sorting with no direction leaves the items where they are.
  L->Sort(L->Column(1), TXmSortDirection::sdNone);
  EXPECT_EQ(Order(), before);
  // The window shows the moved texts.
  wchar_t buf[32] = {};
  ListView_GetItemText(L->Handle(), 0, 0, buf, 32);
  EXPECT_STREQ(buf, L"charlie");

  // The arrow is read from the format flags of the header's own items. It belongs to the sort
  // column alone, so choosing column 0 must also take it off column 1.
  L->SetSortColumn(L->Column(1));
  L->SetSortDirection(TXmSortDirection::sdDescending);
  HWND header = L->HeaderHandle();
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  Header_GetItem(header, 1, &item);
  EXPECT_TRUE(item.fmt & HDF_SORTDOWN);
  Header_GetItem(header, 0, &item);
  EXPECT_FALSE(item.fmt & (HDF_SORTUP | HDF_SORTDOWN));
  L->SetSortColumn(L->Column(0));
  Header_GetItem(header, 1, &item);
  EXPECT_FALSE(item.fmt & HDF_SORTDOWN);
}

// The list view holds a pointer to its sort column, which must become null when the columns are
// cleared, or it would point to a freed column.
TEST_F(ListViewFixture, ClearedColumnsTakeTheSortColumnWithThem) {
  L->SetSortColumn(L->Column(1));
  L->SetSortDirection(TXmSortDirection::sdAscending);
  ASSERT_EQ(L->SortColumn(), L->Column(1));
  L->ClearColumns();
  EXPECT_EQ(L->SortColumn(), nullptr);
  // New columns show no arrow, also after the window is made again.
  L->AddColumn(L"Name", 80);
  L->SetSortDirection(TXmSortDirection::sdDescending);
  // A new window gets its header from the stored state, so a leftover sort column would show up as
  // an arrow here.
  L->RecreateWnd();
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  Header_GetItem(L->HeaderHandle(), 0, &item);
  EXPECT_FALSE(item.fmt & (HDF_SORTUP | HDF_SORTDOWN));
}

// One item needs no comparison. Without a handler two items stay as added; sorted by caption,
// "another" would come first.
TEST_F(ListViewFixture, NothingToSortCallsNoComparison) {
  Add(L"only", 1);
  L->Sort(L->Column(0), TXmSortDirection::sdAscending);
  EXPECT_EQ(Compares, 0);
  L->OnCompareEx = nullptr;
  Add(L"another", 2);
  L->Sort(L->Column(0), TXmSortDirection::sdAscending);
  EXPECT_EQ(Order(), L"only another ");
}

namespace {
// One fixture for both list box types: four items, dragging switched on, and the form shown.
template <class T>
struct DragFixture : ::testing::Test {
  TTestForm<> Form;
  T* L = nullptr;
  void SetUp() override {
    L = new T(Form.get());
    L->SetParent(Form.get());
    L->SetBounds(10, 10, 150, 150);
    L->Items().SetCommaText(L"zero,one,two,three");
    L->SetDragDropEnabled(true);
    Form->Show();
  }
  // The centre of the item now at index i, in client coordinates as the mouse messages expect.
  POINT ItemPoint(int i) {
    RECT r = L->ItemRect(i);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The mouse messages are sent, not posted, so each step is finished before the next line looks
  // at the list. Down and Move report the left button as held, Up as released.
  void Down(POINT p) { SendMessageW(L->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
  void Move(POINT p) { SendMessageW(L->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
  void Up(POINT p) { SendMessageW(L->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
};
using ListBoxDrag = DragFixture<TXmListBox>;
using CheckListBoxDrag = DragFixture<TXmCheckListBox>;
}  // namespace

TEST_F(ListBoxDrag, DraggingMovesTheItemLiveAndCancellingPutsItBack) {
  struct Case {
    const char* How;
    int FinalIndex;
  };
  // Each round restores the list and starts the drag at index 0, so a cancelled drag must end with
  // "zero" at 0 again.
  for (Case c : {Case{"inside", 2}, Case{"outside", 0}, Case{"escape", 0}}) {
    L->Items().SetCommaText(L"zero,one,two,three");
    Down(ItemPoint(0));
    Move(ItemPoint(1));
    Move(ItemPoint(2));
    EXPECT_EQ(L->Items()[2], L"zero") << c.How;  // follows the mouse
    String how = Utf8ToString(c.How);
    if (how == L"inside") Up(ItemPoint(2));
    // A point left of and above the client area; releasing there cancels the move.
    if (how == L"outside") Up({-20, -20});
    if (how == L"escape") {
      SendKey(L->Handle(), VK_ESCAPE);
      // The button is still down after Escape. Its release over item 2 must not move the item
      // again.
      Up(ItemPoint(2));
    }
    EXPECT_EQ(L->Items()[c.FinalIndex], L"zero") << c.How;
    EXPECT_EQ(L->ItemIndex(), c.FinalIndex) << c.How;
    EXPECT_FALSE(L->Dragging());
  }
}

// A press and release on the same item still selects it. With dragging off, even a full drag from
// 0 to 3 leaves the order alone.
TEST_F(ListBoxDrag, APressWithoutMovingOrWithDraggingOffMovesNothing) {
  Down(ItemPoint(1));
  Up(ItemPoint(1));
  EXPECT_EQ(L->ItemIndex(), 1);
  EXPECT_EQ(L->Items().Text(), L"zero\r\none\r\ntwo\r\nthree\r\n");
  L->SetDragDropEnabled(false);
  Down(ItemPoint(0));
  Move(ItemPoint(3));
  Up(ItemPoint(3));
  EXPECT_EQ(L->Items()[0], L"zero");
}

// The mark belongs to the item and not to the row: after "zero" moves from 0 to 3, row 3 is
// checked and row 0 is not.
TEST_F(CheckListBoxDrag, TheCheckMarkTravelsWithTheItem) {
  L->SetChecked(0, true);
  POINT start = ItemPoint(0);
  Down({start.x + 30, start.y});  // on the text, not the box
  Move(ItemPoint(1));
  Move(ItemPoint(3));
  Up(ItemPoint(3));
  EXPECT_EQ(L->Items()[3], L"zero");
  EXPECT_TRUE(L->Checked(3));
  EXPECT_FALSE(L->Checked(0));
}
