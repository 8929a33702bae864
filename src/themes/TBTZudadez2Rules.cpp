/*
 * Derives the theme's palette from the system colours, picks the state index an item is painted
 * in, and computes the bands of the gradient. The palette is built from system colours and blends,
 * with later entries reusing earlier ones, and a last pass resolves every entry except clNone to
 * an RGB value. The state functions return indexes into that palette's ButtonColors and
 * MenuItemColors arrays. Nothing is kept between calls.
 */
#include "themes/TBTZudadez2Rules.h"

#include <cstddef>

#include "themes/TBTColors.h"

namespace {

TColor Pct(TColor a, TColor b, int w) { return ColorMixPercent(a, b, w); }
TColor Ensure(TColor c, TColor background, int threshold) {
  EnsureColorContrast(c, background, threshold);
  return c;
}
int Channel(TColor c, int shift) { return (c >> shift) & 0xFF; }

}  // namespace

TZudadez2Colors ComputeZudadez2Colors(TColorSnap snap) {
  TZudadez2Colors z{};
  z.MenuBarColor = clBtnFace;
  z.ToolbarColor = clWhite;
  z.PopupColor = clWindow;
  z.DockPanelColor = clWindow;
  const TColor tb = z.ToolbarColor;
  z.PopupFrameColor = Ensure(Pct(clBtnText, clBtnShadow, 20), z.PopupColor, 100);
  const TColor d = Pct(clBtnShadow, clWindow, 90);  // muted text

  const TColor f = Ensure(Pct(clBtnText, clBtnShadow, 15), tb, 120);
  z.WindowColors[0] = {f, clBtnShadow, Ensure(clBtnText, clBtnShadow, 180)};
  z.WindowColors[1] = {f, clBtnFace, Ensure(d, clBtnFace, 120)};
  z.WindowColors[2] = {clBtnShadow, clBtnFace, clBtnText};
  z.WindowColors[3] = {clBtnShadow, clBtnFace, Ensure(d, clBtnFace, 120)};

  const TColor t0 = Ensure(clBtnText, tb, 180);
  // h and m serve as backgrounds themselves: the hot and hot-checked texts are contrasted against
  // them, not the toolbar, so both must be final first.
  const TColor h = Ensure(Pct(clHighlight, clWindow, 30), tb, 50);
  const TColor m = Ensure(Pct(clHighlight, clWindow, 50), tb, 30);
  auto& b = z.ButtonColors;
  b[zbsNormal] = {clNone, t0, clNone};
  b[zbsDisabled] = {clNone, Ensure(d, tb, 80), clNone};
  b[zbsChecked] = {Ensure(Pct(clHighlight, Pct(clBtnFace, clWindow, 50), 10), tb, 5), t0, clHighlight};
  b[zbsPushed] = {Pct(clHighlight, clWindow, 50), clHighlight, clHighlight};
  b[zbsHot] = {h, Ensure(clMenuText, h, 180), Ensure(clHighlight, tb, 100)};
  b[zbsDisabledHot] = {h, d, clHighlight};
  b[zbsHotChecked] = {m, Ensure(clHighlightText, m, 180), Ensure(clHighlight, m, 100)};
  b[zbsOpen] = {tb, t0, z.PopupFrameColor};

  z.MenuItemColors[zmsNormal] = {clNone, Ensure(clWindowText, z.PopupColor, 180), clNone};
  z.MenuItemColors[zmsDisabled] = {clNone, Ensure(Pct(clGrayText, clWindow, 70), z.PopupColor, 80), clNone};
  z.MenuItemColors[zmsHot] = b[zbsHot];
  z.MenuItemColors[zmsDisabledHot] = {z.PopupColor, Pct(clGrayText, clWindow, 70), clHighlight};

  z.MenuSeparatorColor = Ensure(Pct(clBtnShadow, clWindow, 70), tb, 50);
  z.ToolbarSeparatorColor = z.MenuSeparatorColor;

  // clNone must survive this pass, because painters test for it to leave a part undrawn or to
  // substitute another colour.
  auto fix = [&](TColor& c) {
    if (c != clNone) c = snap ? snap(ResolveColor(c)) : ResolveColor(c);
  };
  for (TColor* c : {&z.MenuBarColor, &z.ToolbarColor, &z.PopupColor, &z.DockPanelColor, &z.PopupFrameColor,
                    &z.MenuSeparatorColor, &z.ToolbarSeparatorColor})
    fix(*c);
  for (auto& w : z.WindowColors) {
    fix(w.Frame);
    fix(w.Fill);
    fix(w.Text);
  }
  auto fixItem = [&](TZudadez2ItemColors& c) {
    fix(c.Fill);
    fix(c.Text);
    fix(c.Frame);
  };
  for (auto& c : z.MenuItemColors) fixItem(c);
  for (auto& c : z.ButtonColors) fixItem(c);
  return z;
}

int Zudadez2ButtonState(const TTBTItemInfo& i) {
  // The order of the tests is the priority: a disabled item never shows as open, pushed or
  // checked, and only keyboard hover marks it. A pushed item that is also selected counts as
  // pushed.
  if (!i.Enabled) return i.HoverKind == hkKeyboardHover ? zbsDisabledHot : zbsDisabled;
  if (i.IsPopupParent) return zbsOpen;
  if (i.Pushed) return zbsPushed;
  if (i.Selected) return i.HoverKind != hkNone ? zbsHotChecked : zbsChecked;
  return i.HoverKind != hkNone ? zbsHot : zbsNormal;
}

bool IsZudadez2PopupMenuItem(const TTBTItemInfo& i) {
  return HasViewBits(i.ViewType, vtPopupMenu) && !(i.ItemOptions & ioToolbarStyle);
}

int Zudadez2MenuItemState(const TTBTItemInfo& i) {
  if (!i.Enabled) return i.HoverKind == hkKeyboardHover ? zmsDisabledHot : zmsDisabled;
  return i.HoverKind != hkNone ? zmsHot : zmsNormal;
}

std::vector<TColor> SplitGradientBands(int extent, TColor a, TColor b) {
  if (extent <= 0) return {};
  int ca[3], cb[3], cm[3];
  for (int k = 0; k < 3; ++k) {
    ca[k] = Channel(a, 8 * k);
    cb[k] = Channel(b, 8 * k);
    // Overshoots A by seven eighths of the distance from B: with B = 200 and A = 120 the middle is
    // 200 - 150 = 50.
    cm[k] = cb[k] + (ca[k] - cb[k]) * 15 / 8;
  }
  // Only the lowest byte, red, decides. If A has more red than B, the middle becomes A and the
  // second half stays flat at A.
  if (ca[0] > cb[0])
    for (int k = 0; k < 3; ++k) cm[k] = ca[k];
  auto make = [](const int* c) {
    return static_cast<TColor>((c[0] & 0xFF) | (c[1] & 0xFF) << 8 | (c[2] & 0xFF) << 16);
  };
  const int n = extent - 1, h = n / 2;
  std::vector<TColor> bands;
  bands.reserve(static_cast<size_t>(extent));
  // A one-pixel extent has no span to divide: its single band is the middle colour.
  if (n == 0) {
    bands.push_back(make(cm));
    return bands;
  }
  int c[3];
  for (int i = 0; i < h; ++i) {
    for (int k = 0; k < 3; ++k) c[k] = cb[k] + (ca[k] - cb[k]) * i / h;
    bands.push_back(make(c));
  }
  // i still counts from the start of the extent, so this half begins about midway between cm and
  // A. For 9 pixels with B = 200 and A = 120, band 3 is 140, band 4 is 85 and band 8 is 120. For 2
  // pixels h is 0 and only this loop runs.
  for (int i = h; i <= n; ++i) {
    for (int k = 0; k < 3; ++k) c[k] = cm[k] + (ca[k] - cm[k]) * i / n;
    bands.push_back(make(c));
  }
  return bands;
}
