// The string list item in real popups: rows and scroll bar, the selection
// shown in open viewers, keys, wheel, auto-scroll and the bar's repeat
// driven through their timer messages, painting, and a real click that
// selects an entry and closes the menu.
#include <gtest/gtest.h>

#include <memory>

#include "gui/GuiTestUtil.h"
#include "themes/TBTListItems.h"
#include "themes/ThemedItemsFixture.h"
#include "themes/ThemesTestFixture.h"
#include "toolbar/TBDriver.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBTestHost.h"

using namespace guitest;
using namespace tbtest;
using namespace themestest;

namespace {

// Fixture with a toolbar holding one submenu, and the string list as that submenu's only item.
// Most tests open the list through Open and call its viewer directly. The last two drive real
// input through the menu loop.
class ListItems : public TThemedItemsTest<> {
 protected:
  void SetUp() override {
    TThemedItemsTest<>::SetUp();
    Bar = new TTestToolbar(Form, tbvoHorizontal, true);
    Bar->SetParent(Form);
    Bar->SetBounds(0, 0, 400, 22);
    Menu = new TTBTSubmenuItem(Bar);
    Menu->SetCaption(L"&Widths");
    Bar->Items->Add(Menu);
    List = new TTBTStringList(Bar);
    Menu->Add(List);
    List->OnChange = [this](TObject*) { ++Changes; };
    List->OnClick = [this](TObject*) { ++Clicks; };
    Settle();
  }
  void TearDown() override {
    // The popup shows the items of Menu, which is created with Bar as its owner, so it has to be
    // gone before the bar is deleted.
    Popup.reset();
    delete Bar;
    Settle();
    TCanvasTest::TearDown();
  }
  void Fill(int count) {
    // The number in each text equals the entry's index, so row and index are easy to match while
    // debugging.
    for (int i = 0; i < count; ++i) List->Strings()->Add(L"Entry " + std::to_wstring(i));
  }
  // Opens the list in a popup of its own (no menu loop) and paints it once.
  TTBTCustomListViewer* Open() {
    Popup.reset(Menu->CreatePopup(nullptr, nullptr, false, false, false, TPoint{150, 150}, tbpaLeft));
    EXPECT_EQ(List->ViewerCount(), 1);
    // EXPECT does not leave the function, so a null result is returned and the callers stop on it
    // with ASSERT_NE.
    if (List->ViewerCount() != 1) return nullptr;
    UpdateWindow(Popup->Handle());
    Settle();
    return List->Viewers(0);
  }
  // Paints the viewer alone into a bitmap of its size.
  void PaintViewer(TTBTCustomListViewer* v) {
    const RECT b = v->BoundsRect();
    Reset(b.right - b.left, b.bottom - b.top);
    // Paint is called here outside the view's own painting, so the font has to be selected into
    // the canvas first.
    SelectViewFont(v->View(), Canvas(), List);
    v->Paint(Canvas(), MakeRect(0, 0, b.right - b.left, b.bottom - b.top), false, false, false);
  }
  // Sends the timer message straight to the scroll bar, so a tick happens at a known moment and no
  // test waits for real time. Timer 1 repeats a held button and timer 2 does the auto-scroll.
  static void SendTimer(TTBTScrollBar* bar, int id) { SendMessageW(bar->Handle(), WM_TIMER, id, 0); }

  TTestToolbar* Bar = nullptr;
  TTBTSubmenuItem* Menu = nullptr;
  TTBTStringList* List = nullptr;
  std::unique_ptr<TTBPopupWindow> Popup;
  int Changes = 0, Clicks = 0;
};

}  // namespace

TEST_F(ListItems, TwentyEntriesShowEightRowsAndAScrollBarWithAProportionalThumb) {
  Fill(20);
  TTBTCustomListViewer* v = Open();
  ASSERT_NE(v, nullptr);
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(v->VisibleItems(), 8);
  EXPECT_EQ(RectHeight(v->BoundsRect()), 8 * v->ItemHeight());
  EXPECT_EQ(v->ScrollBarWidth(), bar);
  ASSERT_NE(v->ScrollBar(), nullptr);
  TTBTScrollBar* sb = v->ScrollBar();
  EXPECT_EQ(sb->Width(), bar);
  // The bar's coordinates count from the viewer's left edge, so its right side equals the viewer's
  // width.
  EXPECT_EQ(sb->Right(), RectWidth(v->BoundsRect()));
  EXPECT_EQ(sb->Range(), 20);
  EXPECT_EQ(sb->Window(), 8);
  const int length = sb->Height();
  // The arrow buttons are squares as wide as the bar. If two of them do not fit into the length
  // less 2, each gets half of that instead.
  const int button = 2 * bar >= length - 2 ? (length - 2) / 2 : bar;
  const int track = length - 2 * button;
  const RECT thumb = sb->Zones[sbzHandle];
  // The thumb takes the share of rows in view, 8 of 20, but at least 8 pixels. A track of 100
  // gives a thumb of 40.
  EXPECT_EQ(thumb.bottom - thumb.top, std::max(8, RoundEven(8.0 * track / 20)));
  EXPECT_EQ(thumb.top, button);
}

TEST_F(ListItems, FiveEntriesFitWithoutABarAndTheWidestEntrySetsTheWidth) {
  List->Strings()->Add(L"a");
  List->Strings()->Add(L"a much wider entry than the others");
  for (int i = 0; i < 3; ++i) List->Strings()->Add(L"b");
  TTBTCustomListViewer* v = Open();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->VisibleItems(), 5);
  EXPECT_EQ(v->ScrollBarWidth(), 0);
  EXPECT_EQ(v->ScrollBar(), nullptr);
  TCanvas* c = Canvas();
  // The text must be measured with the font the viewer uses, or the expected width would belong to
  // another font.
  SelectViewFont(v->View(), c, List);
  const int widest = c->TextWidth(L"a much wider entry than the others") + 8;
  // The viewer is 8 pixels wider than its widest entry, and the list's minimum width still applies
  // when the texts are short.
  EXPECT_EQ(RectWidth(v->BoundsRect()), std::max(widest, List->MinWidth()));
}

TEST_F(ListItems, SelectingScrollsOpenViewersAndFiresOnChangeEachTime) {
  Fill(20);
  List->SetItemIndex(15);  // before opening: the first rows shown end with it
  TTBTCustomListViewer* v = Open();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->HoverIndex(), 15);
  // Entry 15 is the last of the 8 rows in view, so the first one is 15 - 8 + 1 = 8.
  EXPECT_EQ(v->Offset(), 8);
  // The selection made before opening is not part of the count that follows.
  Changes = 0;
  List->SetItemIndex(2);
  EXPECT_EQ(v->HoverIndex(), 2);
  // Entry 2 lies above the first row shown, so the list scrolls just far enough to make it the top
  // row.
  EXPECT_EQ(v->Offset(), 2);
  EXPECT_EQ(v->ScrollBar()->Position(), 2);
  List->SetItemIndex(2);
  // A negative index becomes -1, no selection. The three calls since the reset each count as a
  // change, including the one that repeats index 2.
  List->SetItemIndex(-7);
  EXPECT_EQ(List->ItemIndex(), -1);
  EXPECT_EQ(v->HoverIndex(), -1);
  EXPECT_EQ(Changes, 3);
  // The highlighted row is painted in the selection colours, the others not.
  List->SetItemIndex(4);
  PaintViewer(v);
  // This is the middle of the row of entry 4, counted from the first visible row. With an offset
  // of 2 it is the third row, and one ItemHeight further up lies entry 3, which is not
  // highlighted.
  const int y4 = (4 - v->Offset()) * v->ItemHeight() + v->ItemHeight() / 2;
  EXPECT_EQ(At(1, y4), Sys(COLOR_HIGHLIGHT));
  EXPECT_EQ(At(1, y4 - v->ItemHeight()), Sys(COLOR_WINDOW));
  EXPECT_GT(Painted(RECT{RectWidth(v->BoundsRect()) - v->ScrollBarWidth(), 0, RectWidth(v->BoundsRect()),
                         RectHeight(v->BoundsRect())}),
            0);  // the bar
}

TEST_F(ListItems, KeysMoveTheSelectionAndStopAtTheEnds) {
  Fill(20);
  List->SetItemIndex(19);
  TTBTCustomListViewer* v = Open();
  ASSERT_NE(v, nullptr);
  struct {
    // Each step starts from the index the step before it left, so their order matters. The page
    // keys move by the 8 visible rows: 19 - 8 = 11 going up, and 0 + 8 = 8 going down.
    WORD key;
    int want;
  } const steps[] = {{VK_DOWN, 19}, {VK_PRIOR, 11}, {VK_UP, 10}, {VK_HOME, 0}, {VK_UP, 0}, {VK_NEXT, 8}, {VK_END, 19}};
  for (const auto& s : steps) {
    // KeyDown takes the key by reference and sets it to 0 when it has used it, so it needs a copy
    // that can change.
    WORD key = s.key;
    v->KeyDown(key, 0);
    EXPECT_EQ(key, 0) << s.key;  // consumed
    EXPECT_EQ(List->ItemIndex(), s.want) << s.key;
    EXPECT_EQ(v->HoverIndex(), s.want) << s.key;
  }
  // With the last entry selected the final page is shown: 20 - 8 = 12.
  EXPECT_EQ(v->Offset(), 12);
  WORD enter = VK_RETURN;
  v->KeyDown(enter, 0);
  EXPECT_EQ(enter, VK_RETURN);  // the menu clicks the item
}

TEST_F(ListItems, TheWheelScrollsWholeNotches) {
  Fill(20);
  List->SetItemIndex(12);
  TTBTCustomListViewer* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->Offset(), 5);
  bool handled = false;
  // One notch is 120 and moves one row, so 240 scrolls up by two, from 5 to 3.
  v->MouseWheel(240, 5, 5, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(v->Offset(), 3);
  // Half a notch scrolls nothing but is remembered, and the second half below completes the row.
  v->MouseWheel(60, 5, 5, handled);
  EXPECT_EQ(v->Offset(), 3);
  v->MouseWheel(60, 5, 5, handled);
  EXPECT_EQ(v->Offset(), 2);
  v->MouseWheel(-120 * 30, 5, 5, handled);
  EXPECT_EQ(v->Offset(), 12);  // clamped at the last page
}

TEST_F(ListItems, DraggingBelowTheRowsAutoScrollsFasterFartherAway) {
  Fill(20);
  TTBTCustomListViewer* v = Open();
  ASSERT_NE(v, nullptr);
  TTBTScrollBar* sb = v->ScrollBar();
  ASSERT_NE(sb, nullptr);
  bool onMenu = false;
  // Auto-scroll belongs to a drag, so the button goes down inside the first row before the mouse
  // leaves the list.
  v->MouseDown(0, 10, 5, onMenu);
  const int h = RectHeight(v->BoundsRect());
  // The distance below the last pixel row, h - 1, sets the speed. At 5 the list moves 1 row every
  // 150 ms and at 15 one every 100 ms. Farther out the interval stays at 100 and the step grows to
  // 2 rows, then 4.
  struct {
    int y, direction, interval;
  } const cases[] = {{h - 1 + 5, 1, 150}, {h - 1 + 15, 1, 100}, {h - 1 + 40, 2, 100}, {h - 1 + 60, 4, 100}};
  for (const auto& c : cases) {
    v->MouseMove(10, c.y);
    EXPECT_TRUE(sb->AutoScrolling) << c.y;
    EXPECT_EQ(sb->AutoScrollDirection, c.direction) << c.y;
    EXPECT_EQ(sb->AutoScrollInterval, c.interval) << c.y;
    EXPECT_EQ(v->HoverIndex(), -1) << c.y;
  }
  // 4 rows a step until the end: 0, 4, 8, 12 and the timer stops there.
  for (int want : {4, 8, 12}) {
    ASSERT_TRUE(sb->AutoScrolling);
    SendTimer(sb, 2);
    EXPECT_EQ(v->Offset(), want);
  }
  EXPECT_FALSE(sb->AutoScrolling);
  // Nothing more below: moving there starts nothing; above scrolls back.
  v->MouseMove(10, h + 60);
  EXPECT_FALSE(sb->AutoScrolling);
  v->MouseMove(10, -15);
  EXPECT_TRUE(sb->AutoScrolling);
  EXPECT_EQ(sb->AutoScrollDirection, -1);
  // Back inside the rows: it stops and the row under the mouse is hot.
  v->MouseMove(10, v->ItemHeight() + 1);
  EXPECT_FALSE(sb->AutoScrolling);
  // The mouse is in the second visible row while the offset is 12, so the hot entry is 12 + 1 =
  // 13.
  EXPECT_EQ(v->HoverIndex(), 13);
}

TEST_F(ListItems, HoldingTheDownArrowStepsAtOnceThenRepeats) {
  Fill(20);
  TTBTCustomListViewer* v = Open();
  ASSERT_NE(v, nullptr);
  TTBTScrollBar* sb = v->ScrollBar();
  ASSERT_NE(sb, nullptr);
  const RECT down = sb->Zones[sbzNext];
  // Starts as true so that the check below shows MouseDown clearing it.
  bool onMenu = true;
  v->MouseDown(0, sb->Left() + 2, down.top + 2, onMenu);
  EXPECT_FALSE(onMenu);
  EXPECT_EQ(sb->MouseDownZone, sbzNext);
  EXPECT_EQ(v->Offset(), 1);  // at once
  int interval = 0;
  // TimerElapsed is called directly to see the interval it hands back through its argument: the
  // first tick changes the delay to 100 ms for the repeats that follow.
  sb->TimerElapsed(1, interval);  // the first repeat (after 500 ms)
  EXPECT_EQ(interval, 100);
  EXPECT_EQ(v->Offset(), 2);
  SendTimer(sb, 1);
  EXPECT_EQ(v->Offset(), 3);
  v->MouseUp(sb->Left() + 2, down.top + 2, false);
  EXPECT_EQ(sb->MouseDownZone, sbzEmpty);
  interval = 0;
  sb->TimerElapsed(1, interval);  // a late tick after the release does nothing
  EXPECT_EQ(interval, 0);
  EXPECT_EQ(v->Offset(), 3);
}

TEST_F(ListItems, DraggingTheThumbScrollsTheRows) {
  Fill(20);
  TTBTCustomListViewer* v = Open();
  ASSERT_NE(v, nullptr);
  TTBTScrollBar* sb = v->ScrollBar();
  const RECT thumb = sb->Zones[sbzHandle];
  // The track is all that lies between the two arrow buttons: both page zones and the thumb.
  const int track = sb->Zones[sbzPageNext].bottom - sb->Zones[sbzPagePrev].top;
  bool onMenu = false;
  v->MouseDown(0, sb->Left() + 2, thumb.top + 2, onMenu);
  EXPECT_EQ(sb->MouseDownZone, sbzHandle);
  v->MouseMove(sb->Left() + 2, thumb.top + 2 + track / 4);
  // The thumb was gripped 2 pixels below its top and the same 2 are in the new position, so it
  // moved by exactly track / 4. The full track stands for 20 rows, so a quarter is about 5.
  EXPECT_EQ(v->Offset(), RoundEven(static_cast<double>(track / 4) * 20 / track));
  v->MouseMove(sb->Left() + 2, thumb.top + 2 + track);
  // Moving by the whole track would mean 20 rows, but the offset stops at 20 - 8 = 12.
  EXPECT_EQ(v->Offset(), 12);
  v->MouseUp(sb->Left() + 2, thumb.top + 2 + track, false);
}

TEST_F(ListItems, AClickOnAnEntrySelectsItAndClosesTheMenu) {
  Fill(20);
  Expect(Drive([&](TDriver& d) {
    d.Click(Center(Bar->ItemRect(Menu)));
    d.WaitFor([&] { return List->ViewerCount() == 1 && IsWindowVisible(List->Viewers(0)->View()->Window()->Handle()); },
              "the list open");
    // The viewer is read on the main thread, where the window lives, and the driver gets back only
    // the finished point.
    const POINT p = d.OnMainPoint([&] {
      TTBTCustomListViewer* v = List->Viewers(0);
      RECT r = v->BoundsRect();
      // A RECT is passed as two points, which turns both corners from client into screen
      // coordinates in one call.
      MapWindowPoints(v->View()->Window()->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
      return POINT{r.left + 10, r.top + 2 * v->ItemHeight() + v->ItemHeight() / 2};
    });
    d.MoveTo(p);
    // The click waits until entry 2 is hot, so the move has been handled by then. Checking the
    // count first keeps Viewers(0) from being read when the list is not open.
    d.WaitFor([&] { return List->ViewerCount() == 1 && List->Viewers(0)->HoverIndex() == 2; }, "entry 2 hot");
    d.Click(p);
    d.WaitFor([&] { return List->ViewerCount() == 0 && !(Bar->View->State() & vsModal); }, "the menu closed");
  }));
  EXPECT_EQ(List->ItemIndex(), 2);
  EXPECT_EQ(Clicks, 1);
}

TEST_F(ListItems, AClickOnTheScrollBarScrollsAndKeepsTheMenuOpen) {
  Fill(20);
  int offsetAfterClick = -1;
  Expect(Drive([&](TDriver& d) {
    d.Click(Center(Bar->ItemRect(Menu)));
    d.WaitFor([&] { return List->ViewerCount() == 1 && List->Viewers(0)->ScrollBar(); }, "the list open with its bar");
    const POINT p = d.OnMainPoint([&] {
      TTBTCustomListViewer* v = List->Viewers(0);
      TTBTScrollBar* sb = v->ScrollBar();
      // Zone rectangles count from the bar and the bar from the viewer, so the offsets are added
      // up before the point is turned into screen coordinates.
      POINT q{v->BoundsRect().left + sb->Left() + sb->Width() / 2, v->BoundsRect().top + sb->Zones[sbzNext].top + 2};
      ClientToScreen(v->View()->Window()->Handle(), &q);
      return q;
    });
    d.Click(p);
    d.WaitFor([&] { return List->ViewerCount() == 1 && List->Viewers(0)->Offset() == 1; }, "one row down");
    // Settling gives a wrongly closing menu or an extra scroll step time to show before the offset
    // is read.
    d.Settle();
    // If the list has closed meanwhile, -1 is stored and the check after the drive fails.
    offsetAfterClick = static_cast<int>(d.OnMain([&] { return List->ViewerCount() == 1 ? List->Viewers(0)->Offset() : -1; }));
    d.Key(VK_ESCAPE);
    d.WaitFor([&] { return List->ViewerCount() == 0; }, "closed by Escape");
    // The first Escape closes only the list's popup. The toolbar is still in its menu loop and
    // needs a second one to leave it.
    d.Key(VK_ESCAPE);
    d.WaitFor([&] { return !(Bar->View->State() & vsModal); }, "the menu loop ended");
  }));
  EXPECT_EQ(offsetAfterClick, 1);
  EXPECT_EQ(List->ItemIndex(), -1);  // nothing chosen
  EXPECT_EQ(Clicks, 0);
}
