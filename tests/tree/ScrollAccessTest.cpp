// The tree's accessibility provider rule and announcements, and the rules
// of automatic scrolling near the edges and while panning.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tree/LazyTreesAccessibility.h"
#include "tree/LazyTreesAutoScroll.h"
#include "tree/LazyTreesStyledScrollBars.h"
#include "tree/LazyTreesStringTree.h"

namespace {

// A view without a window: 400 x 180 client, 18-px rows.
class TScrollView : public TLazyTreeView {
 public:
  TScrollView() {
    SetCore(std::make_unique<TLazyStringTreeCore>(this));
    SetViewClientSize(400, 180);
  }
  void NotifyAccessibleStateChange() override { events.push_back("state"); }
  void NotifyAccessibleFocusChange() override { events.push_back("focus"); }
  void NotifyAccessibleNameChange() override { events.push_back("name"); }
  std::vector<std::string> events;
};

struct TTree {};
using TFactory = TLTAccessibilityFactoryOf<TTree, std::shared_ptr<int>>;

// Answers with its own number, or nothing when silent.
class TNumberProvider : public TFactory::ILTAccessibleProvider {
 public:
  TNumberProvider(int number, bool silent = false) : number_(number), silent_(silent) {}
  std::shared_ptr<int> CreateIAccessible(TTree*) override {
    ++calls;
    return silent_ ? nullptr : std::make_shared<int>(number_);
  }
  int calls = 0;

 private:
  int number_;
  bool silent_;
};

int Made(const std::shared_ptr<int>& p) { return p ? *p : 0; }

}  // namespace

TEST(TreeAccessibility, TheFirstProviderMakesTheTreeObjectAndLaterOnesTheItemObject) {
  TTree tree;
  TFactory factory;
  // No provider: nothing, whatever is asked.
  EXPECT_EQ(Made(factory.CreateIAccessible(&tree, false, nullptr)), 0);
  auto p1 = std::make_shared<TNumberProvider>(1);
  factory.RegisterAccessibleProvider(p1);
  factory.RegisterAccessibleProvider(p1);  // registered once
  EXPECT_EQ(factory.ProviderCount(), 1u);
  EXPECT_EQ(Made(factory.CreateIAccessible(nullptr, false, nullptr)), 0);
  // One provider: tree and item object both come from it.
  EXPECT_EQ(Made(factory.CreateIAccessible(&tree, false, nullptr)), 1);
  EXPECT_EQ(Made(factory.CreateIAccessible(&tree, true, nullptr)), 1);
  // Three: the item object from the last one that answers, down to the
  // second, then the first.
  auto p2 = std::make_shared<TNumberProvider>(2);
  auto p3 = std::make_shared<TNumberProvider>(3, true);
  factory.RegisterAccessibleProvider(p2);
  factory.RegisterAccessibleProvider(p3);
  EXPECT_EQ(Made(factory.CreateIAccessible(&tree, false, nullptr)), 1);
  EXPECT_EQ(Made(factory.CreateIAccessible(&tree, true, nullptr)), 2);
  EXPECT_EQ(p3->calls, 1);
  factory.UnRegisterAccessibleProvider(p2.get());
  EXPECT_EQ(Made(factory.CreateIAccessible(&tree, true, nullptr)), 1);
  // An item object already made is kept; nobody is asked.
  const int before = p1->calls + p3->calls;
  EXPECT_EQ(Made(factory.CreateIAccessible(&tree, true, std::make_shared<int>(7))), 7);
  EXPECT_EQ(p1->calls + p3->calls, before);
}

TEST(TreeAccessibility, ChecksTogglesFocusAndTheMainColumnAreAnnounced) {
  TScrollView v;
  TLazyTreeCore& t = v.Core();
  t.SetRootNodeCount(3);
  PLazyNode first = t.GetFirst();
  t.SetChildCount(first, 2);
  v.events.clear();
  t.SetFocusedNode(t.GetNextSibling(first));
  EXPECT_EQ(v.events, (std::vector<std::string>{"focus"}));
  v.events.clear();
  t.ToggleNode(first);
  t.ToggleNode(first);
  EXPECT_EQ(v.events, (std::vector<std::string>{"state", "state"}));
  v.events.clear();
  t.SetCheckType(first, ctCheckBox);
  t.SetCheckState(first, csCheckedNormal);
  EXPECT_EQ(v.events, (std::vector<std::string>{"state"}));
  v.Header().Columns().Add();
  v.Header().Columns().Add();
  v.events.clear();
  v.Header().SetMainColumn(1);
  EXPECT_EQ(v.events, (std::vector<std::string>{"name"}));
}

namespace {
// 100 rows of 18 px (1800 px) in 180 px; columns 1000 px wide in 400.
struct TAutoScrollFixture {
  TAutoScrollFixture() {
    v.Core().SetRootNodeCount(100);
    v.Header().Columns().Add().SetWidth(1000);
    v.UpdateRanges();
    s.AutoScroll = true;
    s.MouseSelecting = true;
  }
  TScrollDirections At(int64_t x, int64_t y, uint32_t now = 5000) { return AutoScrollDirections(v, s, x, y, now); }
  TScrollView v;
  TAutoScrollState s;
};
}  // namespace

TEST(TreeAutoScroll, EdgeZonesGiveDirectionsOnlyWhereTheContentGoesOn) {
  TAutoScrollFixture f;
  ASSERT_EQ(f.v.RangeY(), 1800);
  ASSERT_EQ(f.v.RangeX(), 1000);
  struct Case {
    int64_t offsetX, offsetY, x, y;
    TScrollDirections expected;
  } cases[] = {
      {0, 0, 200, 90, {}},                  // the middle
      {0, 0, 200, 170, {sdDown}},           // bottom zone (18 px)
      {0, 0, 200, 161, {}},                 // just above it
      {0, 0, 200, 5, {}},                   // top zone, already at the top
      {0, -100, 200, 5, {sdUp}},            // top zone with room above
      {0, -1620, 200, 175, {}},             // bottom zone at the end
      {0, 0, 395, 90, {sdRight}},           // right zone
      {-600, 0, 395, 90, {}},               // right zone at the right end
      {-50, 0, 3, 90, {sdLeft}},            // left zone
      {-50, -100, 3, 3, {sdLeft, sdUp}},    // a corner
  };
  for (const Case& c : cases) {
    f.v.SetOffsetXY(c.offsetX, c.offsetY);
    EXPECT_EQ(f.At(c.x, c.y), c.expected) << c.offsetX << "," << c.offsetY << " at " << c.x << "," << c.y;
  }
  // Without toAutoScroll, or without a selection or a drag, nothing.
  f.v.SetOffsetXY(0, 0);
  f.s.AutoScroll = false;
  EXPECT_TRUE(f.At(200, 170).Empty());
  f.s.AutoScroll = true;
  f.s.MouseSelecting = false;
  EXPECT_TRUE(f.At(200, 170).Empty());
  // Nor while the header is being worked.
  f.s.MouseSelecting = true;
  f.v.Header().States.Include(hsColumnWidthTracking);
  EXPECT_TRUE(f.At(200, 170).Empty());
}

TEST(TreeAutoScroll, ADragScrollsOnlyAfterTheDelayFromItsFirstContact) {
  TAutoScrollFixture f;
  f.s.MouseSelecting = false;
  f.s.DraggingOver = true;
  f.s.AutoScrollDelay = 1000;
  EXPECT_TRUE(f.At(200, 170, 20000).Empty());
  EXPECT_EQ(f.s.DragScrollStart, 20000u);
  EXPECT_TRUE(f.At(200, 170, 20999).Empty());
  EXPECT_EQ(f.At(200, 170, 21000), TScrollDirections{sdDown});
}

TEST(TreeAutoScroll, PanningScrollsPastTheDeadZoneWithTheMouse) {
  TAutoScrollFixture f;
  f.s.MouseSelecting = false;
  f.s.AutoScroll = false;
  f.s.WheelPanning = true;
  f.s.LastClickPos = {200, 90};
  f.v.SetOffsetXY(-100, -200);
  EXPECT_TRUE(f.At(208, 82).Empty());
  EXPECT_EQ(f.At(209, 81), (TScrollDirections{sdRight, sdUp}));
  // 30 px below the origin: 22 px past the dead zone, content moves up.
  TTreePoint d = TimerScrollDelta(f.v, f.s, {sdDown}, {200, 120}, 20, 20);
  EXPECT_EQ(d.Y, -22);
  d = TimerScrollDelta(f.v, f.s, {sdLeft}, {150, 90}, 20, 20);
  EXPECT_EQ(d.X, 42);
}

TEST(TreeAutoScroll, TimerStepsGrowWithTheDistanceOutsideAndStopAtTheEnds) {
  TAutoScrollFixture f;
  struct Case {
    int64_t offsetY;
    TScrollDirections dirs;
    TTreePoint mouse;
    int64_t dy;
  } cases[] = {
      {0, {sdDown}, {200, 170}, -20},      // inside: one increment
      {0, {sdDown}, {200, 182}, -60},      // 3 px below the bottom row: 3 increments
      {-100, {sdUp}, {200, -4}, 80},       // 4 px above: 4 increments
      {0, {sdUp}, {200, -4}, 0},           // at the top: nothing
      {-1620, {sdDown}, {200, 190}, 0},    // at the end: nothing
  };
  for (const Case& c : cases) {
    f.v.SetOffsetXY(0, c.offsetY);
    EXPECT_EQ(TimerScrollDelta(f.v, f.s, c.dirs, c.mouse, 20, 20).Y, c.dy) << c.offsetY << " " << c.mouse.Y;
  }
  // The vertical increment never exceeds the client height.
  f.v.SetViewClientSize(400, 10);
  f.v.SetOffsetXY(0, 0);
  EXPECT_EQ(TimerScrollDelta(f.v, f.s, {sdDown}, {200, 5}, 20, 20).Y, -10);
}

TEST(TreeStyledScrollBars, ABarSplitsIntoButtonsAndTrackAndTellsItsParts) {
  TStyledScrollBar v(true), h(false);
  v.Calc({380, 0, 397, 200}, {2, 2}, 17, true, true);
  EXPECT_EQ(v.Rect, (TTreeRect{382, 2, 399, 202}));
  EXPECT_EQ(v.UpButtonRect, (TTreeRect{382, 2, 399, 19}));
  EXPECT_EQ(v.DownButtonRect, (TTreeRect{382, 185, 399, 202}));
  EXPECT_EQ(v.SliderTrackRect, (TTreeRect{382, 19, 399, 185}));
  h.Calc({0, 180, 380, 197}, {}, 17, true, true);
  EXPECT_EQ(h.UpButtonRect, (TTreeRect{0, 180, 17, 197}));
  EXPECT_EQ(h.SliderTrackRect, (TTreeRect{17, 180, 363, 197}));
  const TTreeRect thumb{382, 40, 399, 80};
  struct Case {
    TTreePoint p;
    TStyledBarPart part;
  } cases[] = {{{390, 2}, sbpUpButton},  {{390, 18}, sbpUpButton}, {{390, 19}, sbpTrack},
               {{390, 40}, sbpThumb},    {{390, 79}, sbpThumb},    {{390, 80}, sbpTrack},
               {{390, 201}, sbpDownButton}, {{390, 202}, sbpNone}, {{381, 50}, sbpNone}};
  for (const Case& c : cases) EXPECT_EQ(v.PartAt(c.p, thumb), c.part) << c.p.X << "," << c.p.Y;
  // A disabled bar has no thumb to grab; a hidden one has nothing at all.
  v.Calc({380, 0, 397, 200}, {2, 2}, 17, true, false);
  EXPECT_EQ(v.PartAt({390, 50}, thumb), sbpTrack);
  v.Calc({380, 0, 397, 200}, {2, 2}, 17, false, false);
  EXPECT_EQ(v.PartAt({390, 50}, thumb), sbpNone);
}

TEST(TreeStyledScrollBars, HotPressedAndDisabledLooksFollowTheMouse) {
  TStyledScrollBar v(true), h(false);
  EXPECT_EQ(v.UpButtonState, tsArrowBtnUpNormal);
  EXPECT_EQ(h.DownButtonState, tsArrowBtnRightNormal);
  EXPECT_EQ(h.SliderState, tsThumbBtnHorzNormal);
  v.Calc({0, 0, 17, 100}, {}, 17, true, true);
  EXPECT_TRUE(v.HotTrack(sbpThumb));
  EXPECT_EQ(v.SliderState, tsThumbBtnVertHot);
  EXPECT_FALSE(v.HotTrack(sbpThumb));  // nothing changed: no repaint
  EXPECT_TRUE(v.HotTrack(sbpDownButton));
  EXPECT_EQ(v.SliderState, tsThumbBtnVertNormal);
  EXPECT_EQ(v.DownButtonState, tsArrowBtnDownHot);
  v.SetLooks(splPressed, splNormal, splNormal);
  EXPECT_EQ(v.UpButtonState, tsArrowBtnUpPressed);
  // A click on a disabled bar shows the disabled arrows.
  h.Calc({0, 0, 100, 17}, {}, 17, true, false);
  h.HotTrack(sbpUpButton);
  EXPECT_EQ(h.UpButtonState, tsArrowBtnLeftDisabled);
  EXPECT_EQ(h.DownButtonState, tsArrowBtnRightDisabled);
  EXPECT_EQ(h.SliderState, tsThumbBtnHorzNormal);
}

TEST(TreeStyledScrollBars, TheDraggedThumbCoversTheRangeOverTheTrack) {
  struct Case {
    int start, min, max;
    uint32_t page;
    int track, move;
    bool vertical;
    int expected;
  } cases[] = {
      {0, 0, 1000, 101, 200, 200, true, 900},   // the whole track: max - page + 1
      {0, 0, 1000, 0, 200, 200, true, 1000},    // no page: max
      {0, 0, 1000, 101, 200, 100, true, 500},   // half way
      {500, 0, 1000, 101, 200, -400, true, 0},  // past the start: min
      {0, 0, 100000, 1, 200, 200, true, 32767}, // a scroll message carries no more
      {0, 0, 100000, 1, 200, 200, false, 100000},
      {0, 0, 3, 0, 200, 25, true, 0},           // 0.375 rounds to 0
      {0, 0, 3, 0, 200, 100, true, 2},          // 1.5 rounds half to even
  };
  for (const Case& c : cases) {
    TThumbDrag d;
    d.Start(c.start, 50);
    EXPECT_EQ(d.MoveTo(50 + c.move, c.min, c.max, c.page, c.track, c.vertical), c.expected)
        << c.max << " " << c.move;
    EXPECT_EQ(d.PrevScrollPos, 50 + c.move);
  }
  // Small steps add up instead of rounding away.
  TThumbDrag d;
  d.Start(0, 0);
  int pos = 0;
  for (int y = 1; y <= 200; ++y) pos = d.MoveTo(y, 0, 1000, 101, 200, true);
  EXPECT_EQ(pos, 900);
}
