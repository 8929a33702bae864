// The window-free rules of toolbars, tool windows and accessibility: view
// settings per place, wrap layouts and sizing by them, keyboard opening,
// the chevron minimum, tool-window content sizes, and what accessibility
// clients are told about an item.
#include <gtest/gtest.h>

#include "toolbar/TBAccRules.h"
#include "toolbar/TBToolbarRules.h"

// The length comes in as one number, and the frame is taken off along the dock's direction: 150
// less the x of 10 gives 140 in a horizontal dock, 150 less the y of 13 gives 137 in a vertical
// one. In a dock, the shrink mode decides whether the rest becomes the chevron or the wrap offset.
// Zero means no limit, so a size of 6 under a frame of 10 must give 0 and not -4.
TEST(ToolbarRules, ViewSettingsForEachPlace) {
  struct {
    const char* what;
    // Filled by position, and fields left off a row keep their defaults, so a new or moved field
    // in the input struct shifts the meaning of these rows.
    TTBViewSettingsInput in;
    TTBViewOrientation orientation;
    int chevron, wrap;
  } cases[] = {
      {"horizontal dock, shrunk", {dkHorizontal, tbsmChevron, 150, MakePoint(10, 4)}, tbvoHorizontal, 140, 0},
      {"vertical dock, shrunk", {dkVertical, tbsmChevron, 150, MakePoint(4, 13)}, tbvoVertical, 137, 0},
      {"not shrunk", {dkHorizontal, tbsmChevron, 0, MakePoint(10, 4)}, tbvoHorizontal, 0, 0},
      {"frame longer than the size", {dkHorizontal, tbsmChevron, 6, MakePoint(10, 4)}, tbvoHorizontal, 0, 0},
      {"wrapping in a dock", {dkHorizontal, tbsmWrap, 0, MakePoint(10, 4), 0, 500}, tbvoHorizontal, 0, 490},
      {"wrapping, vertical", {dkVertical, tbsmWrap, 0, MakePoint(4, 13), 0, 300}, tbvoVertical, 0, 287},
      {"floating", {dkFloating, tbsmChevron, 80, MakePoint(0, 0), 120}, tbvoFloating, 0, 120},
      {"on a form", {dkNone, tbsmChevron, 0, MakePoint(0, 0), 0, 0, true, false, 200}, tbvoHorizontal, 0, 0},
      {"on a form, fixed size", {dkNone, tbsmChevron, 0, MakePoint(0, 0), 0, 0, false, false, 200}, tbvoHorizontal,
       200, 0},
      {"on a form, anchored", {dkNone, tbsmWrap, 0, MakePoint(0, 0), 0, 0, true, true, 180}, tbvoHorizontal, 0, 180},
  };
  for (auto& c : cases) {
    TTBViewSettings s = ToolbarViewSettings(c.in);
    EXPECT_EQ(s.Orientation, c.orientation) << c.what;
    EXPECT_EQ(s.ChevronOffset, c.chevron) << c.what;
    EXPECT_EQ(s.WrapOffset, c.wrap) << c.what;
    EXPECT_EQ(s.ChevronSize, 12) << c.what;
  }
}

namespace {

// Five 23 x 22 buttons between the floating margins (4, 2, 4, 1).
TPoint FiveButtons(int wrap, int& lines) {
  // A wrap of 0 asks for the unwrapped layout. Otherwise the 8 pixels of side margin come off
  // first: 122 leaves 114, room for four buttons. At least one button stays on a line however
  // narrow the request.
  const int perLine = wrap == 0 ? 5 : std::max(1, (wrap - 8) / 23);
  const int n = (5 + perLine - 1) / perLine;
  // Counts the breaks between lines, so a single line reports 0.
  lines = n - 1;
  const int content = 8 + 23 * std::min(5, perLine);
  // The result is as wide as asked unless the buttons need more. Below 31 it comes out wider than
  // the request, which is what ends the search.
  return MakePoint(wrap == 0 ? content : std::max(wrap, content), 3 + 22 * n);
}

}  // namespace

TEST(ToolbarRules, WrapSizesKeepTheNarrowestWidthOfEachLineCount) {
  std::vector<TTBWrapSize> sizes = GetWrapSizes(8, FiveButtons);
  ASSERT_EQ(sizes.size(), 4u);
  // Three buttons a line need 8 + 69 = 77, the narrowest width that still gives two lines, so 100
  // with four a line is not listed. Two a line need 54 and give three lines, one a line needs 31
  // and gives five. No width yields four lines, hence four entries.
  const int expected[][2] = {{123, 25}, {77, 47}, {54, 69}, {31, 113}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sizes[i].Size.x, expected[i][0]) << i;
    EXPECT_EQ(sizes[i].Size.y, expected[i][1]) << i;
    EXPECT_EQ(sizes[i].Unwrapped, i == 0);
  }
  // A narrower result jumps the search to it; a wider one ends it.
  int calls = 0;
  std::vector<TTBWrapSize> jump = GetWrapSizes(0, [&](int w, int& lines) {
    ++calls;
    lines = w == 0 ? 0 : 1;
    if (w == 0) return MakePoint(100, 20);
    return w >= 60 ? MakePoint(60, 40) : MakePoint(w + 1, 40);
  });
  ASSERT_EQ(jump.size(), 2u);
  EXPECT_EQ(jump[1].Size.x, 60);
  EXPECT_EQ(calls, 4);  // 0, 99 (gives 60), 60, 59 (wider: ends)
}

TEST(ToolbarRules, SizingSnapsToWholeLayoutsWithADeadZoneAtTheStart) {
  std::vector<TTBWrapSize> wrap = GetWrapSizes(8, FiveButtons);
  // 123 + 6 by 25 + 22 gives the 129 x 47 of this rectangle.
  const TRect start = MakeRect(100, 100, 229, 147);  // the unwrapped layout plus a (6, 22) frame
  // The sizes kept for the drag include the frame: 129 x 47, 83 x 69, 60 x 91 and 37 x 135.
  TTBSizeData d = BeginToolbarSizing(twshRight, start, 3, wrap, MakePoint(6, 22));
  ASSERT_EQ(d.Sizes.size(), 4u);
  EXPECT_EQ(d.Sizes[0].Size.x, 129);
  EXPECT_EQ(d.Sizes[3].Size.x, 37);
  EXPECT_EQ(d.DeadZone, 12);
  TRect r = start;
  // Within the dead zone nothing changes.
  TrackToolbarSizing(d, r, MakePoint(220, 0));
  EXPECT_TRUE(RectsEqual(r, start));
  EXPECT_EQ(d.NewFloatingWidth, 0);
  // Past it: the widest layout that fits the cursor.
  TrackToolbarSizing(d, r, MakePoint(210, 0));
  // The cursor at 210 asks for a width of 110, and 83 x 69 is the widest layout within it. The
  // floating width is reported without the frame, 83 - 6 = 77, and as 0 for the unwrapped layout.
  EXPECT_TRUE(RectsEqual(r, MakeRect(100, 100, 183, 169)));
  EXPECT_EQ(d.NewFloatingWidth, 77);
  // Back near the start: no dead zone any more until the start is crossed.
  TrackToolbarSizing(d, r, MakePoint(225, 0));
  EXPECT_EQ(r.right, 183);
  // Beyond the start size: the smallest layout still larger (here the start).
  TrackToolbarSizing(d, r, MakePoint(240, 0));
  EXPECT_TRUE(RectsEqual(r, start));
  EXPECT_EQ(d.NewFloatingWidth, 0);
  // The left edge measures from the right.
  TTBSizeData l = BeginToolbarSizing(twshLeft, start, 3, wrap, MakePoint(6, 22));
  // Tracking changes both the rectangle and the sizing data, so each edge starts with fresh copies
  // of the two.
  r = start;
  TrackToolbarSizing(l, r, MakePoint(160, 0));
  // The cursor at 160 leaves 229 - 160 = 69, which the 60 x 91 layout fits; the right edge stays
  // at 229 and the left one moves to 169.
  EXPECT_TRUE(RectsEqual(r, MakeRect(169, 100, 229, 191)));
  // The bottom edge goes by heights: the smallest layout taller than the cursor.
  TTBSizeData b = BeginToolbarSizing(twshBottom, start, 3, wrap, MakePoint(6, 22));
  // For a vertical edge the tallest layout comes first: 113 + 22 = 135.
  EXPECT_EQ(b.Sizes[0].Size.y, 135);
  r = start;
  TrackToolbarSizing(b, r, MakePoint(0, 180));
  // The cursor asks for a height of 80, between 69 and 91, and the taller one is taken.
  EXPECT_TRUE(RectsEqual(r, MakeRect(100, 100, 160, 191)));
}

TEST(ToolbarRules, TheDeadZoneShrinksToTheNeighbouringLayouts) {
  std::vector<TTBWrapSize> wrap{{MakePoint(100, 20), true}, {MakePoint(93, 40), false}, {MakePoint(60, 60), false}};
  TTBSizeData d = BeginToolbarSizing(twshRight, MakeRect(0, 0, 93, 40), 0, wrap, MakePoint(0, 0));
  // The nearest layout is 100 - 93 = 7 away, so the usual 12 drops to 6 and the neighbour stays
  // within reach.
  EXPECT_EQ(d.DeadZone, 6);
  TTBSizeData e = BeginToolbarSizing(twshRight, MakeRect(0, 0, 101, 40), 0, wrap, MakePoint(0, 0));
  EXPECT_EQ(e.DeadZone, 12);  // not one of the layouts
}

TEST(ToolbarRules, KeyboardOpening) {
  struct {
    wchar_t key;
    // When the letter belongs to several items, only a menu bar enters the loop for it; another
    // toolbar leaves the key alone.
    bool found, enabled, only, menuBar;
    TTBKeyboardOpen action;
  } cases[] = {
      {0, true, true, false, false, koEnterLoop},    {0, false, true, false, false, koNothing},
      {L'f', false, true, true, true, koNothing},    {L'f', true, false, true, true, koNothing},
      {L'f', true, true, true, false, koEnterLoopExecute}, {L'f', true, true, false, true, koEnterLoop},
      {L'f', true, true, false, false, koNothing},
  };
  for (auto& c : cases)
    EXPECT_EQ(KeyboardOpenAction(c.key, c.found, c.enabled, c.only, c.menuBar), c.action)
        << int(c.key) << c.found << c.enabled << c.only << c.menuBar;
}

TEST(ToolbarRules, TheChevronMinimumIsTheFirstItemPlusFrameAndChevron) {
  // 23 for the item, 10 for the frame and 12 for the chevron; without an item the last two remain.
  EXPECT_EQ(ToolbarMinShrinkSize(23, 10), 45);
  EXPECT_EQ(ToolbarMinShrinkSize(0, 10), 22);
}

TEST(ToolbarRules, ToolWindowContentSizes) {
  TTBToolWindowSizeInput in;
  in.BarSize = MakePoint(120, 80);
  in.MinClientSize = MakePoint(32, 40);
  in.DockClientSize = MakePoint(600, 400);
  in.OwnFrame = MakePoint(10, 4);
  struct {
    TTBDockKind kind;
    bool full, stretch;
    int x, y;
  } cases[] = {{dkNone, true, false, 120, 80},      {dkFloating, true, false, 120, 80},
               {dkHorizontal, false, false, 120, 80}, {dkHorizontal, true, false, 590, 80},
               {dkVertical, true, false, 120, 396},  {dkHorizontal, false, true, 32, 80},
               {dkVertical, false, true, 120, 40}};
  // One input serves all rows, so each row must set all three varying fields. Full size fills the
  // dock less the frame (600 - 10 = 590, 400 - 4 = 396) and has no effect outside a dock; stretch
  // falls back to the minimum along the dock's direction and keeps the other size.
  for (auto& c : cases) {
    in.Kind = c.kind;
    in.FullSize = c.full;
    in.Stretch = c.stretch;
    TPoint s = ToolWindowContentSize(in);
    EXPECT_EQ(s.x, c.x) << static_cast<int>(c.kind) << c.full << c.stretch;
    EXPECT_EQ(s.y, c.y) << static_cast<int>(c.kind) << c.full << c.stretch;
  }
}

TEST(AccRules, StateBits) {
  TTBAccViewerFacts f;
  f.ShownOrClipped = true;
  f.ViewCanTakeInput = true;
  f.EnabledAndSelectable = true;
  EXPECT_EQ(AccViewerState(f), kAccStateFocusable);
  f.Selected = true;
  f.ViewModal = true;
  f.MouseOverSelectedWithCapture = true;
  f.Submenu = true;
  f.Checked = true;
  EXPECT_EQ(AccViewerState(f), kAccStateHotTracked | kAccStateFocused | kAccStatePressed | kAccStateHasPopup |
                                   kAccStateFocusable | kAccStateChecked);
  // Relies on every fact being false by default.
  TTBAccViewerFacts hidden;
  EXPECT_EQ(AccViewerState(hidden), kAccStateInvisible | kAccStateUnavailable);
  TTBAccViewerFacts shownNoInput;
  shownNoInput.ShownOrClipped = true;
  shownNoInput.EnabledAndSelectable = true;
  // An enabled item in a view that takes no input is neither focusable nor unavailable.
  EXPECT_EQ(AccViewerState(shownNoInput), 0u);
}

TEST(AccRules, NamesInMenusCarryTheShortcutAndOnToolbarsNot) {
  // The shortcut is in the caption and in the last argument, yet must appear once.
  EXPECT_EQ(AccViewerName(L"&Open\tCtrl+O", false, L"Ctrl+O"), L"Open\tCtrl+O");
  EXPECT_EQ(AccViewerName(L"&Open\tCtrl+O", true, L"Ctrl+O"), L"Open");
  EXPECT_EQ(AccViewerName(L"Save && &close", false, L""), L"Save & close");
}

TEST(AccRules, KeyboardShortcutsAreTheLowerCaseAccelerator) {
  EXPECT_EQ(AccViewerKeyboardShortcut(L"&File", true, true, L"Alt"), L"f");
  EXPECT_EQ(AccViewerKeyboardShortcut(L"&File", true, false, L"Alt"), L"Alt+f");
  // The doubled "&" is a literal character and must not be taken for the accelerator mark.
  EXPECT_EQ(AccViewerKeyboardShortcut(L"Fish && &Chips", true, false, L"Alt"), L"Alt+c");
  EXPECT_EQ(AccViewerKeyboardShortcut(L"Fish && Chips", true, false, L"Alt"), L"");
  EXPECT_EQ(AccViewerKeyboardShortcut(L"&File", false, false, L"Alt"), L"");
}

TEST(AccRules, DefaultActions) {
  // The first argument overrules the rest: without it there is no action, even with the last one
  // set.
  EXPECT_EQ(AccViewerDefaultAction(false, false, false, true), adNone);
  EXPECT_EQ(AccViewerDefaultAction(true, true, true, true), adClose);
  EXPECT_EQ(AccViewerDefaultAction(true, false, true, false), adOpen);
  EXPECT_EQ(AccViewerDefaultAction(true, false, false, true), adExecute);
  EXPECT_EQ(AccViewerDefaultAction(true, false, false, false), adPress);
  EXPECT_EQ(AccDefaultActionText(adPress), L"Press");
  EXPECT_EQ(AccDefaultActionText(adNone), L"");
}
