// The Zudadez2 theme's portable rules: split gradient bands, item states and
// the colour set derived from the system colours.
#include <gtest/gtest.h>

#include "themes/TBTColors.h"
#include "themes/TBTZudadez2Rules.h"

namespace {

// Packs red into the low byte, as COLORREF does. Nothing is masked, so each channel must lie in 0
// to 255 or it spills into its neighbours.
TColor RgbColor(int r, int g, int b) { return static_cast<TColor>(r | g << 8 | b << 16); }
TColor Grey(int v) { return RgbColor(v, v, v); }

// The mask keeps the index inside the 32 entries: 32 would read entry 0 again.
uint32_t Scheme(const uint32_t* colors, int index) { return colors[index & 31]; }

// The classic scheme, and a dark one whose derived colours must move far.
uint32_t g_classic[32], g_dark[32];
// The colour source receives only an index, so the scheme it reads from is chosen through this
// pointer.
const uint32_t* g_scheme = g_classic;
uint32_t SchemeSource(int index) { return Scheme(g_scheme, index); }

// Entries are indexed as in GetSysColor and hold blue in the high byte, so 0x800000 is navy and
// 0x00FFFF yellow. Each loop must run before the single assignments, which it would otherwise
// overwrite.
void FillSchemes() {
  for (auto& c : g_classic) c = 0x808080;
  g_classic[5] = 0xFFFFFF;   // window
  g_classic[6] = 0;          // window frame
  g_classic[7] = 0;          // menu text
  g_classic[8] = 0;          // window text
  g_classic[13] = 0x800000;  // highlight (navy)
  g_classic[14] = 0xFFFFFF;  // highlight text
  g_classic[15] = 0xC0C0C0;  // button face
  g_classic[16] = 0x808080;  // button shadow
  g_classic[17] = 0x808080;  // grey text
  g_classic[18] = 0;         // button text
  g_classic[20] = 0xFFFFFF;  // button highlight
  for (auto& c : g_dark) c = 0x202020;
  g_dark[5] = 0;
  g_dark[7] = 0xFFFFFF;
  g_dark[8] = 0xFFFFFF;
  g_dark[13] = 0x00FFFF;
  g_dark[14] = 0;
  g_dark[15] = 0x101010;
  g_dark[16] = 0x404040;
  g_dark[17] = 0x00FF00;
  g_dark[18] = 0xF0F0F0;
  g_dark[20] = 0xFFFFFF;
}

class Zudadez2Rules : public ::testing::Test {
 protected:
  // The scheme is set back to the classic one each time because the contrast test leaves the
  // pointer on the dark one.
  void SetUp() override {
    FillSchemes();
    g_scheme = g_classic;
    SetSysColorSource(SchemeSource);
  }
  void TearDown() override { SetSysColorSource(nullptr); }
};

// The braces zero every field, so members without a parameter, such as ItemOptions, start at 0.
TTBTItemInfo Item(bool enabled, TTBTHoverKind hover, bool pushed = false, bool selected = false,
                  bool popupParent = false) {
  TTBTItemInfo i{};
  i.ViewType = vtNormalToolbar;
  i.Enabled = enabled;
  i.HoverKind = hover;
  i.Pushed = pushed;
  i.Selected = selected;
  i.IsPopupParent = popupParent;
  return i;
}

}  // namespace

TEST_F(Zudadez2Rules, SplitGradientBandsAtSmallExtents) {
  // The division drops the fraction towards zero: -1500 / 8 = -187, hence 13. For extent 5 the
  // first bands go from 200 towards 100, and the rest lie on the line from 13 to 100: 13 + 87 * 2
  // / 4 = 56, 13 + 87 * 3 / 4 = 78, then 100.
  const TColor a = Grey(100), b = Grey(200);  // m = 200 + (-100 * 15) div 8 = 13
  struct Case {
    int extent;
    std::vector<TColor> bands;
  } cases[] = {
      {-1, {}},
      {0, {}},
      {1, {Grey(13)}},  // one band: the middle colour, no division by a zero span
      {2, {Grey(13), Grey(100)}},
      {3, {Grey(200), Grey(56), Grey(100)}},
      {5, {Grey(200), Grey(150), Grey(56), Grey(78), Grey(100)}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitGradientBands(c.extent, a, b), c.bands) << c.extent;
}

TEST_F(Zudadez2Rules, SplitGradientKeepsItsSecondHalfFlatWhenTheFirstColourIsRedder) {
  const TColor a = RgbColor(200, 50, 50), b = Grey(100);
  // The first half still blends from B to A: halfway between (100, 100, 100) and (200, 50, 50)
  // lies (150, 75, 75). After it there is only A.
  EXPECT_EQ(SplitGradientBands(5, a, b), (std::vector<TColor>{Grey(100), RgbColor(150, 75, 75), a, a, a}));
  // Equal red: the second half starts beyond A; channels wrap modulo 256.
  EXPECT_EQ(SplitGradientBands(2, Grey(100), Grey(250)), (std::vector<TColor>{Grey(225), Grey(100)}));
}

TEST_F(Zudadez2Rules, ButtonAndMenuItemStates) {
  // Each row gives one item and the state expected of it as a button and as a menu item. A
  // disabled item turns hot only under the keyboard, an open popup parent wins over pushed, and
  // the menu state ignores pushed and selected altogether.
  struct Case {
    TTBTItemInfo info;
    int button, menu;
  } cases[] = {
      {Item(true, hkNone), zbsNormal, zmsNormal},
      {Item(false, hkNone), zbsDisabled, zmsDisabled},
      {Item(false, hkMouseHover), zbsDisabled, zmsDisabled},
      {Item(false, hkKeyboardHover), zbsDisabledHot, zmsDisabledHot},
      {Item(true, hkNone, true, true, true), zbsOpen, zmsNormal},
      {Item(true, hkMouseHover, true, true), zbsPushed, zmsHot},
      {Item(true, hkNone, false, true), zbsChecked, zmsNormal},
      {Item(true, hkKeyboardHover, false, true), zbsHotChecked, zmsHot},
      {Item(true, hkMouseHover), zbsHot, zmsHot},
  };
  for (const Case& c : cases) {
    // The pointer difference prints the row number when a check fails.
    EXPECT_EQ(Zudadez2ButtonState(c.info), c.button) << &c - cases;
    EXPECT_EQ(Zudadez2MenuItemState(c.info), c.menu) << &c - cases;
  }
  TTBTItemInfo i = Item(true, hkNone);
  i.ViewType = vtPopupMenu;
  EXPECT_TRUE(IsZudadez2PopupMenuItem(i));
  // The view type alone does not decide: the toolbar style option takes an item in a popup out of
  // the menu look.
  i.ItemOptions = ioToolbarStyle;
  EXPECT_FALSE(IsZudadez2PopupMenuItem(i));
  i.ViewType = vtNormalToolbar;
  i.ItemOptions = 0;
  EXPECT_FALSE(IsZudadez2PopupMenuItem(i));
}

TEST_F(Zudadez2Rules, TheColourSetOfTheClassicScheme) {
  const TZudadez2Colors z = ComputeZudadez2Colors(nullptr);
  EXPECT_EQ(z.MenuBarColor, Grey(192));
  EXPECT_EQ(z.ToolbarColor, Grey(255));
  EXPECT_EQ(z.PopupColor, Grey(255));
  EXPECT_EQ(z.ButtonColors[zbsNormal].Fill, clNone);
  EXPECT_EQ(z.ButtonColors[zbsNormal].Frame, clNone);
  // The expected value comes from the same mixing function, so this checks which colours are mixed
  // and how much, not the mixing itself.
  EXPECT_EQ(z.ButtonColors[zbsPushed].Fill, ColorMixPercent(clHighlight, clWindow, 50));
  EXPECT_EQ(z.ButtonColors[zbsPushed].Frame, RgbColor(0, 0, 128));
  EXPECT_EQ(z.MenuItemColors[zmsHot].Fill, z.ButtonColors[zbsHot].Fill);
  EXPECT_EQ(z.MenuItemColors[zmsDisabledHot].Fill, Grey(255));
  EXPECT_EQ(z.ButtonColors[zbsOpen].Frame, z.PopupFrameColor);
  EXPECT_EQ(z.ToolbarSeparatorColor, z.MenuSeparatorColor);
  EXPECT_EQ(z.WindowColors[2].Frame, Grey(128));
}

// Each derived colour lies at least its threshold from its background (a
// little less for rounding to whole channel values), or could not and sits
// at black or white.
TEST_F(Zudadez2Rules, DerivedColoursContrastWithTheirBackgroundsInEveryScheme) {
  for (const uint32_t* scheme : {g_classic, g_dark}) {
    // Must be switched before the colours are computed, since they are read through the source at
    // that moment.
    g_scheme = scheme;
    const TZudadez2Colors z = ComputeZudadez2Colors(nullptr);
    const TColor tb = z.ToolbarColor;
    // These two fills are derived colours and also backgrounds: the text on a hot or hot checked
    // button is measured against the button's own fill, not the toolbar.
    const TColor h = z.ButtonColors[zbsHot].Fill, m = z.ButtonColors[zbsHotChecked].Fill;
    struct Case {
      TColor color, background;
      int threshold;
    } cases[] = {
        {z.PopupFrameColor, z.PopupColor, 100},
        {z.WindowColors[0].Frame, tb, 120},
        {z.WindowColors[0].Text, clBtnShadow, 180},
        {z.WindowColors[1].Text, clBtnFace, 120},
        {z.WindowColors[3].Text, clBtnFace, 120},
        {z.ButtonColors[zbsNormal].Text, tb, 180},
        {z.ButtonColors[zbsDisabled].Text, tb, 80},
        {z.ButtonColors[zbsChecked].Fill, tb, 5},
        {h, tb, 50},
        {z.ButtonColors[zbsHot].Text, h, 180},
        {z.ButtonColors[zbsHot].Frame, tb, 100},
        {m, tb, 30},
        {z.ButtonColors[zbsHotChecked].Text, m, 180},
        {z.ButtonColors[zbsHotChecked].Frame, m, 100},
        {z.MenuItemColors[zmsNormal].Text, z.PopupColor, 180},
        {z.MenuItemColors[zmsDisabled].Text, z.PopupColor, 80},
        {z.MenuSeparatorColor, tb, 50},
    };
    for (const Case& c : cases) {
      const bool atEnd = c.color == clBlack || c.color == clWhite;
      // The allowance of 2 lets a threshold of 100 pass at 98. Black and white are excused because
      // a colour pushed to either end has no room left to move.
      EXPECT_TRUE(atEnd || ColorsContrast(c.color, c.background, true, static_cast<float>(c.threshold) - 2.0f))
          << (scheme == g_dark ? "dark " : "classic ") << &c - cases << " " << std::hex << c.color;
    }
  }
}

TEST_F(Zudadez2Rules, EveryColourGoesThroughTheSnapExceptNone) {
  // This snap sets the lowest bit of every channel, which marks the colours that went through it:
  // 192 becomes 193 and (0, 0, 128) becomes (1, 1, 129), while 255 has the bit already.
  const TZudadez2Colors z = ComputeZudadez2Colors([](TColor c) { return static_cast<TColor>(c | 0x010101); });
  EXPECT_EQ(z.ToolbarColor, Grey(255));
  EXPECT_EQ(z.MenuBarColor, Grey(193));
  EXPECT_EQ(z.ButtonColors[zbsPushed].Frame, RgbColor(1, 1, 129));
  EXPECT_EQ(z.ButtonColors[zbsNormal].Fill, clNone);
  // Looks only for the mark, so the test need not know the fill's actual value.
  EXPECT_EQ(z.WindowColors[2].Fill & 0x010101, 0x010101);
}
