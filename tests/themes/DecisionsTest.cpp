// Decisions of the themed layer: view types, flat menus, low-colour
// displays, snapping, context-menu placement and menu animation modes.
#include <gtest/gtest.h>

#include "themes/TBTDecisions.h"
#include "themes/TBTMenuAnimation.h"
#include "toolbar/TBSettings.h"

namespace {

// RECT is a plain Windows struct without operator==, so EXPECT_EQ cannot compare two of them. The
// tests wrap this in EXPECT_TRUE, and a failure therefore shows no coordinates.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(Decisions, ToolbarViewTypes) {
  // Across the rows 0x0800 comes with floating and 0x0400 with resizable, but only when the bar is
  // docked or floating. 0x0200 depends on transparency: itDisable sets it, itEnable clears it, and
  // itAuto sets it only for a bar that is neither docked nor floating. A menu bar ends in 2
  // instead of 1.
  struct Case {
    bool menuBar, docked, floating, resizable;
    TTBTItemTransparency transparency;
    int expected;
  } cases[] = {
      {false, false, false, false, itAuto, 0x1201},     // placed on a form
      {false, false, false, true, itAuto, 0x1201},      // no frame to size there
      {false, false, false, false, itEnable, 0x1001},
      {false, true, false, false, itAuto, 0x1001},
      {false, true, false, false, itDisable, 0x1201},
      {false, false, true, true, itAuto, 0x1C01},       // floating, resizable
      {false, true, false, true, itAuto, 0x1401},       // docked, resizable once floating
      {true, true, false, false, itAuto, 0x1002},
      {true, false, true, false, itEnable, 0x1802},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToolbarViewType(c.menuBar, c.docked, c.floating, c.resizable, c.transparency), c.expected)
        << std::hex << c.expected;
  EXPECT_EQ(ToolWindowViewType(true, false, false), 0x1004);
  EXPECT_EQ(ToolWindowViewType(true, false, true), 0x1404);
  EXPECT_EQ(ToolWindowViewType(false, true, true), 0x1C04);
  // Neither docked nor floating: the resizable flag is dropped here too, and no 0x0200 appears as
  // it does for a toolbar on a form.
  EXPECT_EQ(ToolWindowViewType(false, false, true), 0x1004);
}

TEST(Decisions, FlatMenuRows) {
  // Two distinct values passed in, so the one row that expects them proves the arguments come back
  // unchanged.
  const TColor face = 0x123456, text = 0x654321;
  struct Case {
    bool system;
    int style;
    bool flat;
    TColor bar, barText;
  } cases[] = {
      {true, 0, true, clMenu, clMenuText},      {true, 2, true, clMenu, clMenuText},
      {true, 1, false, face, text},             {false, 2, true, clWindow, clWindowText},
      {false, 0, false, clMenu, clMenuText},    {false, 1, false, clMenu, clMenuText},
  };
  // The six rows cover both system settings with the three styles: 0 follows the system, 1 is
  // never flat, 2 is always flat. The passed colours are used only when style 1 overrides a flat
  // system, the window colours only when style 2 overrides a classic one.
  for (const Case& c : cases) {
    const TFlatMenuChoice f = ChooseFlatMenus(c.system, c.style, face, text);
    EXPECT_EQ(f.UseFlatMenus, c.flat) << c.system << " " << c.style;
    EXPECT_EQ(f.MenuBarColor, c.bar) << c.system << " " << c.style;
    EXPECT_EQ(f.MenuBarTextColor, c.barText) << c.system << " " << c.style;
  }
}

TEST(Decisions, LowColourDisplays) {
  EXPECT_TRUE(IsLowColorDisplay(8, 1));  // 256 colours
  EXPECT_TRUE(IsLowColorDisplay(4, 1));
  EXPECT_FALSE(IsLowColorDisplay(16, 1));
  EXPECT_FALSE(IsLowColorDisplay(24, 1));
  // The first number alone does not decide: 4 with 1 is low colour, 4 with 3 is not.
  EXPECT_FALSE(IsLowColorDisplay(4, 3));
}

TEST(Decisions, AMovedFrameSnapsToTheWorkAreaWithinTheDistance) {
  const RECT work{0, 0, 1000, 700};
  RECT r{6, 100, 206, 200};  // 6 pixels from the left edge
  EXPECT_TRUE(SnapToWorkArea(r, {200, 100}, true, work, 10));
  // The frame is shifted whole and r is rewritten in place: the width stays 200 and the top, far
  // from any edge, stays 100.
  EXPECT_TRUE(Same(r, {0, 100, 200, 200}));
  r = {11, 100, 211, 200};  // 11 is outside 10
  EXPECT_FALSE(SnapToWorkArea(r, {200, 100}, true, work, 10));
  r = {795, 595, 995, 695};  // right and bottom
  // Both axes snap in one call: 995 is 5 short of 1000 and 695 is 5 short of 700, so the frame
  // moves by 5 each way.
  EXPECT_TRUE(SnapToWorkArea(r, {200, 100}, true, work, 10));
  EXPECT_TRUE(Same(r, {800, 600, 1000, 700}));
  r = {3, 3, 98, 98};  // near all four edges of a small area: left and top win
  EXPECT_TRUE(SnapToWorkArea(r, {95, 95}, true, RECT{0, 0, 100, 100}, 10));
  // Had right and bottom won, the result would be {5, 5, 100, 100}.
  EXPECT_TRUE(Same(r, {0, 0, 95, 95}));
}

TEST(Decisions, NoSnapWhileResizingOrWithoutDistance) {
  const RECT work{0, 0, 1000, 700};
  RECT r{6, 100, 206, 200};
  EXPECT_FALSE(SnapToWorkArea(r, {190, 100}, true, work, 10));  // the size changes
  EXPECT_FALSE(SnapToWorkArea(r, {200, 100}, false, work, 10));
  EXPECT_FALSE(SnapToWorkArea(r, {200, 100}, true, work, 0));
  // The three refused calls share r, so this one check shows that none of them changed it.
  EXPECT_TRUE(Same(r, {6, 100, 206, 200}));
}

TEST(Decisions, AContextMenuNearTheBottomOpensAboveItsControl) {
  const RECT monitor{0, 0, 1280, 1024};
  const RECT control{100, 950, 300, 990};
  int x = control.left, y = control.bottom;
  // x and y go in as the wanted corner and come out adjusted. 990 + 200 passes 1024, so the menu
  // ends at the control's top: 950 - 200 = 750.
  PlaceAtControl(monitor, control, false, 150, 200, x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 750);
  // Room below: stays below; right alignment lines up the right edges.
  x = 100, y = 90;
  PlaceAtControl(monitor, RECT{100, 50, 300, 90}, true, 150, 200, x, y);
  EXPECT_EQ(x, 150);
  EXPECT_EQ(y, 90);
  // Fits neither above nor below: kept on the monitor.
  x = 1250, y = 600;
  // Below needs 600 + 700 = 1300 and above would start at 560 - 700 = -140. So y becomes 1024 -
  // 700 = 324, and x is pulled back to 1280 - 150 = 1130.
  PlaceAtControl(monitor, RECT{1250, 560, 1270, 600}, false, 150, 700, x, y);
  EXPECT_EQ(y, 324);
  EXPECT_EQ(x, 1130);
}

TEST(Decisions, AnimationModesAreLoweredAndResolved) {
  EXPECT_EQ(LowerAnimationMode(amFade, AllAnimationModes, true), amFade);
  const TAnimationModes noFade = AllAnimationModes & ~AnimationModeBit(amFade);
  // A mode missing from the allowed set gives way to a lesser one that is in it, down to amNone.
  EXPECT_EQ(LowerAnimationMode(amFade, noFade, true), amSlide);
  EXPECT_EQ(LowerAnimationMode(amFade, AnimationModeBit(amNone), true), amNone);
  EXPECT_EQ(LowerAnimationMode(amSysDefault, AllAnimationModes, false), amNone);
  EXPECT_EQ(LowerAnimationMode(amSysDefault, AllAnimationModes, true), amSysDefault);

  // With amSysDefault the first flag of the pair switches animation on at all and the second picks
  // fade over slide. An explicit amSlide ignores both.
  EXPECT_EQ(ResolveAnimation(amSysDefault, {false, true}, true, 0), paNone);
  EXPECT_EQ(ResolveAnimation(amSysDefault, {true, true}, true, 0), paFade);
  EXPECT_EQ(ResolveAnimation(amSysDefault, {true, false}, true, 0), paSlide);
  EXPECT_EQ(ResolveAnimation(amNone, {true, true}, true, 0), paNone);
  EXPECT_EQ(ResolveAnimation(amSlide, {false, false}, true, 0), paSlide);
  EXPECT_EQ(ResolveAnimation(amRandom, {true, true}, true, 2), paFade);
  EXPECT_EQ(ResolveAnimation(amRandom, {true, true}, false, 2), paUnfold);  // no fade to pick
}

TEST(Decisions, TheMenuAnimationObjectFollowsTheSystemSetting) {
  TTBFixedSettings settings;
  TTBSettingsScope scope(&settings);
  settings.Animation = settings.Fade = false;
  TTBTMenuAnimation off(amSysDefault);
  EXPECT_EQ(off.AnimationMode(), amNone);
  settings.Animation = settings.Fade = true;
  TTBTMenuAnimation on(amSysDefault);
  EXPECT_EQ(on.AnimationMode(), amSysDefault);
  EXPECT_EQ(on.ResolveAnimation(), paFade);
  // The object stays the same while the setting changes, so ResolveAnimation must read the
  // settings at each call and not keep what it saw when constructed.
  settings.Fade = false;
  EXPECT_EQ(on.ResolveAnimation(), paSlide);
}

TEST(Decisions, PopupViewTypes) {
  EXPECT_EQ(PopupViewType(false, false, false), 0x2001);
  // One kind wins instead of the bits adding up: the first flag beats the third here, and below
  // the third beats the second, giving 0x2004 and not 0x2006.
  EXPECT_EQ(PopupViewType(true, false, true), 0x2008);
  EXPECT_EQ(PopupViewType(false, true, false), 0x2002);
  EXPECT_EQ(PopupViewType(false, true, true), 0x2004);  // a toolbox is no list popup
  EXPECT_EQ(PopupViewType(false, false, true), 0x2004);
}

namespace {

// A W x H popup placed by the framework's rules with the frame alignment
// around them.
TTBPopupPositionRec AlignedPlacement(TTBPopupOrigin origin, const RECT& item, int w, int h) {
  TTBPopupPositionRec rec;
  rec.PositionAsSubmenu = origin == poSubmenu;
  rec.MonitorRect = RECT{0, 0, 1280, 1024};
  rec.ParentItemRect = item;
  rec.NCSizeX = rec.NCSizeY = 3;
  rec.W = w;
  rec.H = h;
  // The order matters: the first position is chosen, adjusted for the frame, fitted to the
  // monitor, and only then adjusted again. Fitting has to work on the already adjusted record.
  FirstPopupPosition(origin, POINT{0, 0}, false, rec);
  AlignPopupFrameBefore(rec);
  bool opposite = false;
  TTBPopupParent parent;
  parent.Exists = true;
  FitPopupPosition(parent, rec, opposite);
  AlignPopupFrameAfter(rec);
  return rec;
}

}  // namespace

TEST(Decisions, AlignedFramesLineUpWithTheParentItem) {
  // A submenu's frame starts at the parent item's right edge and top.
  const RECT menuItem{100, 200, 250, 220};
  TTBPopupPositionRec sub = AlignedPlacement(poSubmenu, menuItem, 120, 300);
  EXPECT_EQ(sub.X, 250);
  EXPECT_EQ(sub.Y, 200);
  EXPECT_EQ(sub.W, 120);
  // The record went in with 3, so the alignment itself took the frame size out.
  EXPECT_EQ(sub.NCSizeX, 0);
  // A drop-down overlaps its button by one pixel, at its full size.
  const RECT button{100, 20, 140, 42};
  TTBPopupPositionRec drop = AlignedPlacement(poBelow, button, 120, 300);
  EXPECT_EQ(drop.X, 100);
  EXPECT_EQ(drop.Y, 41);
  EXPECT_EQ(drop.W, 120);
  EXPECT_EQ(drop.H, 300);
  // Without the alignment the framework keeps the frame off the button.
  TTBPopupPositionRec plain;
  plain.MonitorRect = RECT{0, 0, 1280, 1024};
  plain.ParentItemRect = button;
  plain.W = 120;
  plain.H = 300;
  FirstPopupPosition(poBelow, POINT{0, 0}, false, plain);
  EXPECT_EQ(plain.Y, 42);
}

TEST(Decisions, APopupPlacedAtAControlTakesItAsParentRect) {
  TTBPopupPositionRec rec;
  rec.MonitorRect = RECT{0, 0, 1280, 1000};
  rec.W = 150;
  rec.H = 200;
  const RECT control{300, 900, 500, 930};
  rec.X = control.left;
  rec.Y = control.bottom;
  PlacePopupAtControl(rec, control);
  EXPECT_TRUE(Same(rec.ParentItemRect, control));
  // 930 + 200 passes 1000, so the popup goes above the control: 900 - 200 = 700.
  EXPECT_EQ(rec.Y, 700);
  EXPECT_EQ(rec.X, 300);
  rec.Alignment = tbpaRight;
  // The call before overwrote Y with 700, so the starting point is set again. The right edges then
  // meet at 500 - 150 = 350.
  rec.Y = control.bottom;
  PlacePopupAtControl(rec, control);
  EXPECT_EQ(rec.X, 350);  // right edges aligned
}
