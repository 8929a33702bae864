// Selection moves, accelerator keys, what keys do in each kind of view, and
// wheel steps.
#include <gtest/gtest.h>

#include "toolbar/TBNavigation.h"
#include "toolbar/TBSettings.h"

namespace {

// Fields not set here keep the defaults of TTBNavViewer. The tests rely on those defaults making
// an item visible, shown and selectable, so each test switches off only what it is about.
TTBNavViewer Item(const wchar_t* caption, bool enabled = true) {
  TTBNavViewer v;
  v.Caption = caption;
  v.Enabled = enabled;
  return v;
}

}  // namespace

TEST(Navigation, NextSelectableSkipsWhatCannotBeSelectedAndWraps) {
  std::vector<TTBNavViewer> v{Item(L"A"), Item(L"-"), Item(L"B"), Item(L"C"), Item(L"D")};
  // Three of the five items are ruled out, each by a different flag, which leaves 0 and 2 as the
  // only stops. From 0 a forward step passes 1 and lands on 2; from 2 it passes 3 and 4 and wraps
  // to 0.
  v[1].Selectable = false;  // a separator
  v[3].ItemVisible = false;
  v[4].ShownOrClipped = false;
  EXPECT_EQ(NextSelectable(v, 0, true), 2);
  EXPECT_EQ(NextSelectable(v, 2, true), 0);  // wraps
  EXPECT_EQ(NextSelectable(v, 0, false), 2);
  // An index of -1 means nothing is selected yet: a forward search then begins at the first item
  // and a backward one at the last. Backward from the end passes 4, which is clipped, and 3, which
  // is hidden, and stops at 2.
  EXPECT_EQ(NextSelectable(v, -1, true), 0);
  EXPECT_EQ(NextSelectable(v, -1, false), 2);
  v[4].ShownOrClipped = true;
  v[4].Enabled = false;  // disabled items can be selected
  EXPECT_EQ(NextSelectable(v, 2, true), 4);
  std::vector<TTBNavViewer> one{Item(L"A")};
  EXPECT_EQ(NextSelectable(one, 0, true), 0);  // a full round comes back
  one[0].Selectable = false;
  EXPECT_EQ(NextSelectable(one, 0, true), -1);
  // With no items at all the search must end with -1 and not go round forever.
  EXPECT_EQ(NextSelectable({}, -1, true), -1);
}

TEST(Navigation, FirstSelectableAvoidsItemsThatRefuseToBeFirst) {
  std::vector<TTBNavViewer> v{Item(L"A"), Item(L"B")};
  v[0].DontSelectFirst = true;
  EXPECT_EQ(FirstSelectable(v), 1);
  // DontSelectFirst is a preference and not a ban: when every item refuses, the first selectable
  // one is taken after all.
  v[1].DontSelectFirst = true;
  EXPECT_EQ(FirstSelectable(v), 0);
}

TEST(Navigation, AcceleratorKeys) {
  std::vector<TTBNavViewer> v{Item(L"&Open"), Item(L"Ou&tput"), Item(L"&Options"), Item(L"E&xit"),
                              Item(L"Close"), Item(L"&Zoom", false), Item(L"&Undo", false), Item(L"&Undo all")};
  struct Row {
    int From;
    wchar_t Key;
    bool Primary;
    int Found;
    bool Only;
  };
  // Found is an index into v, or -1 for no match. Only tells whether the key may execute the item
  // at once instead of just selecting it. For 'u', items 6 and 7 share the letter, but 6 is
  // disabled, so 7 is found and still counts as the only one.
  const Row rows[] = {
      {-1, L'o', false, 0, false},  // shared by Open and Options
      {0, L'O', false, 2, false},   // case does not matter; the next one
      {2, L'o', false, 0, false},   // wraps
      {-1, L'x', false, 3, true},   // unique: executes
      {-1, L't', false, 1, true},
      {-1, L'c', false, 4, true},   // no accelerator: the first letter
      {-1, L'c', true, -1, false},  // ... unless only accelerators count
      {-1, L'e', false, -1, false}, // E&xit has an accelerator: no first-letter match
      {-1, L'z', false, 5, true},   // a disabled match is always "only"
      {-1, L'u', false, 7, true},   // enabled ones first
      {-1, L' ', false, -1, false},
      {-1, L'q', false, -1, false},
  };
  for (const Row& r : rows) {
    // Starts out as the opposite of what is expected, so a call that forgets to set it fails the
    // check below.
    bool only = !r.Only;
    EXPECT_EQ(NextSelectableWithAccel(v, r.From, r.Key, r.Primary, only), r.Found) << char(r.Key) << r.From;
    // Without a match the value of only is left open, so it is not checked.
    if (r.Found >= 0) {
      EXPECT_EQ(only, r.Only) << char(r.Key);
    }
  }
  // Hidden captions and invisible items do not count.
  v[3].CaptionShown = false;
  bool only;
  EXPECT_EQ(NextSelectableWithAccel(v, -1, L'x', false, only), -1);
  // A space never works as a first letter, even for a caption that begins with one.
  std::vector<TTBNavViewer> spaces{Item(L" first")};
  EXPECT_EQ(NextSelectableWithAccel(spaces, -1, L' ', false, only), -1);
}

TEST(Navigation, KeysByKindOfView) {
  TTBKeyContext bar;
  bar.IsToolbar = true;
  // Each context is copied from an earlier one and differs in a single fact, so a different
  // command for the same key can be put down to that fact.
  TTBKeyContext vbar = bar;
  vbar.Orientation = tbvoVertical;
  TTBKeyContext popupOfBar;
  popupOfBar.IsPopup = popupOfBar.ParentIsHorizontalToolbar = popupOfBar.HasToolbarAbove = true;
  TTBKeyContext subOfBar = popupOfBar;
  // One level deeper: the direct parent is now a popup, but HasToolbarAbove stays true from the
  // copy. Left therefore closes to the parent and no longer goes to the previous top-level item.
  subOfBar.ParentIsHorizontalToolbar = false;
  TTBKeyContext subWithSubmenu = subOfBar;
  subWithSubmenu.SelectedOpensSubmenu = true;
  TTBKeyContext contextMenu;
  contextMenu.IsPopup = true;
  struct Row {
    const char* What;
    const TTBKeyContext* Context;
    uint16_t Key;
    bool Shift;
    TTBKeyCommand Command;
  };
  // The arrows depend on the view. Along a bar they move the selection and across it they open the
  // submenu, so Down opens on a horizontal bar but selects the next item on a vertical one.
  const Row rows[] = {
      {"bar Left", &bar, kTBKeyLeft, false, kcSelectPrevious},
      {"bar Right", &bar, kTBKeyRight, false, kcSelectNext},
      {"bar Down", &bar, kTBKeyDown, false, kcOpenSubmenu},
      {"bar Up", &bar, kTBKeyUp, false, kcOpenSubmenu},
      {"vertical bar Down", &vbar, kTBKeyDown, false, kcSelectNext},
      {"vertical bar Right", &vbar, kTBKeyRight, false, kcOpenSubmenu},
      {"vertical bar Left", &vbar, kTBKeyLeft, false, kcOpenSubmenu},
      {"popup Down", &popupOfBar, kTBKeyDown, false, kcSelectNext},
      {"popup Up", &popupOfBar, kTBKeyUp, false, kcSelectPrevious},
      {"popup of bar Left", &popupOfBar, kTBKeyLeft, false, kcPreviousTopLevel},
      {"popup of bar Right", &popupOfBar, kTBKeyRight, false, kcNextTopLevel},
      {"submenu Left", &subOfBar, kTBKeyLeft, false, kcCloseToParent},
      {"submenu Right on a submenu item", &subWithSubmenu, kTBKeyRight, false, kcOpenSubmenu},
      {"context menu Right", &contextMenu, kTBKeyRight, false, kcNone},
      {"Tab", &contextMenu, kTBKeyTab, false, kcSelectNext},
      {"Shift+Tab", &contextMenu, kTBKeyTab, true, kcSelectPrevious},
      {"Enter", &contextMenu, kTBKeyReturn, false, kcExecuteSelected},
      {"Esc", &contextMenu, kTBKeyEscape, false, kcCloseToParent},
      {"Alt", &bar, kTBKeyMenu, false, kcEndLoop},
      {"F10", &contextMenu, kTBKeyF10, false, kcEndLoop},
      {"Home", &bar, kTBKeyHome, false, kcSelectFirst},
      {"End", &contextMenu, kTBKeyEnd, false, kcSelectLast},
      {"F1", &contextMenu, kTBKeyF1, false, kcHelp},
      {"A", &contextMenu, 'A', false, kcNone},
  };
  for (const Row& r : rows) EXPECT_EQ(ViewKeyCommand(r.Key, r.Shift, *r.Context), r.Command) << r.What;
}

TEST(Navigation, WheelSteps) {
  struct Row {
    int StartAccumulator, Delta;
    uint32_t Lines;
    int Steps;
    bool Page;
    int Accumulator;
  };
  // A step costs 120 div Lines of wheel travel, and what is left over waits in the accumulator.
  // With 3 lines a step costs 40: a delta of 60 gives one step and keeps 20, and the next 60 makes
  // 80, which is two steps and nothing left.
  const Row rows[] = {
      {0, 120, 3, 3, false, 0},         // one notch, three lines
      {0, -120, 3, -3, false, 0},
      {0, 60, 3, 1, false, 20},         // half a notch: one step, the rest kept
      {20, 60, 3, 2, false, 0},
      {0, 120, 7, 7, false, 1},         // 120 div 7 = 17 per step
      {50, 120, 0, 0, false, 0},        // no lines: nothing, and nothing kept
      {0, 240, kWheelPageScroll, 2, true, 0},
      {0, -100, kWheelPageScroll, 0, true, -100},
      {0, 120, 240, 240, false, 0},     // many lines: the notch is given back whole
      {0, 120, 1000000000, 100000, false, 0},
  };
  for (const Row& r : rows) {
    // WheelSteps changes the accumulator it is given, so each row works on its own copy and the
    // remainder is checked afterwards.
    int acc = r.StartAccumulator;
    TTBWheelSteps s = WheelSteps(acc, r.Delta, r.Lines);
    EXPECT_EQ(s.Steps, r.Steps) << r.Delta << " " << r.Lines;
    EXPECT_EQ(s.Page, r.Page) << r.Delta << " " << r.Lines;
    EXPECT_EQ(acc, r.Accumulator) << r.Delta << " " << r.Lines;
  }
}
