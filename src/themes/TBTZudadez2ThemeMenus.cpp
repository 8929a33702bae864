// The Zudadez2 theme, second half: frames of edit and combo items and their
// buttons, popup menu items, separators, scroll buttons of long popups, the
// borders of toolbars, floating windows and dock panels, and the status bar.
#include "themes/TBTZudadez2Theme.h"

#include "gui/GdiGuards.h"
#include "themes/TBTDefaultThemeImpl.h"

using tbtdefault::DrawRotatedCaption;
using tbtdefault::IsOpaqueToolbar;
using tbtdefault::IsToolbarClassView;
using tbtdefault::Triangle;

namespace {

// The mixed colour is resolved to RGB and then snapped to what dc can show, so on a palette
// display the result depends on the device context passed in.
TColor NearestMix(HDC dc, TColor c1, TColor c2, int w1) {
  return static_cast<TColor>(GetNearestColor(dc, ColorToRGB(ColorMix(c1, c2, w1))));
}

}  // namespace

void TTBTZudadez2Theme::PaintFrame(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& i) {
  HDC dc = canvas->Handle();
  RECT r = rect;
  if (i.Enabled && i.HoverKind != hkNone) FillSplitGradient(dc, r, ItemStateColor(i, zpFill), GradientLightColor, true);
  FrameRectColor(dc, r, ItemStateColor(i, zpFrame), true);
}

// Works from the outside in: the item's own frame, a one-pixel inner frame, the window-coloured
// field, then the button over the right end. The inner frame is clWindow in a toolbar view or for
// an item with a frame colour, and clBtnFace otherwise. A disabled edit gets no field fill.
void TTBTZudadez2Theme::PaintEditFrame(TCanvas* canvas, const RECT& rect, TTBTItemInfo& i,
                                       const TTBTEditInfo& editInfo) {
  HDC dc = canvas->Handle();
  PaintFrame(canvas, rect, i);
  RECT f = rect;
  InflateRect(&f, -1, -1);  // EditFrameWidth
  if (!i.Enabled && !IsOpaqueToolbar(i.ViewType)) FrameRectColor(dc, f, colors_.ButtonColors[zbsDisabled].Text, true);
  // The field keeps two pixels of overlap with the button. For an enabled edit 100 wide with
  // RightBtnWidth 13, f.right goes from 99 to 99 - 11 = 88, while the button starts at 99 - 13 =
  // 86 and is painted later over the shared columns.
  if (editInfo.RightBtnWidth > 0) f.right -= editInfo.RightBtnWidth - 2;
  const bool toolbarView = IsToolbarClassView(i.ViewType);
  const bool noFrame = ItemStateColor(i, zpFrame) == clNone;
  if (i.Enabled) {
    if (toolbarView || !noFrame) {
      canvas->Brush()->SetColor(clWindow);
      canvas->FrameRect(f);
    } else {
      RECT g = f;
      FrameRectColor(dc, g, clBtnFace, true);
    }
  }
  InflateRect(&f, -1, -1);
  if (i.Enabled) {
    FillRectColor(dc, f, clWindow);
    if (!toolbarView && noFrame) {
      RECT g = rect;
      InflateRect(&g, -1, -1);
      FrameRectColor(dc, g, clBtnFace, false);
    }
  }
  if (editInfo.RightBtnWidth > 0) {
    RECT b = rect;
    InflateRect(&b, -1, -1);
    b.left = b.right - editInfo.RightBtnWidth;
    PaintEditButton(canvas, b, i, editInfo.RightBtnInfo);
  }
}

// A drop-down is one button; a spin is two halves with separate pressed flags but one shared hot
// flag, so hovering lights both. Other types draw nothing.
void TTBTZudadez2Theme::PaintEditButton(TCanvas* canvas, const RECT& rect, TTBTItemInfo& i,
                                        TTBTEditBtnInfo buttonInfo) {
  HDC dc = canvas->Handle();
  const bool opaque = IsOpaqueToolbar(i.ViewType), toolbarView = IsToolbarClassView(i.ViewType);
  const int s = buttonInfo.ButtonState;
  const bool disabled = (s & ebfDisabled) != 0, hot = (s & ebfHot) != 0;
  RECT b = rect;
  // Growing by one and taking the left back makes the button cover the edit's outer frame on three
  // sides: {86, 1, 99, 21} becomes {86, 0, 100, 22}.
  InflateRect(&b, 1, 1);
  ++b.left;
  // Read before the loop below changes i.Pushed, so both spin arrows get the colour of the state
  // the caller passed in.
  const TColor text = ItemStateColor(i, zpText);
  if (buttonInfo.ButtonType == ebtDropDown) {
    if (!disabled) {
      if ((s & ebfPressed) || hot || opaque) {
        PaintButton(canvas, b, i);
      } else if (toolbarView) {
        b = rect;
        FrameRectColor(dc, b, clWindow, true);
        DrawLineColor(dc, b.left - 1, b.top, b.left - 1, b.bottom, clWindow);
      }
    }
    PaintDropDownArrow(canvas, b, i);
    return;
  }
  if (buttonInfo.ButtonType != ebtSpin) return;
  // i belongs to the caller, so the flag borrowed for the half being painted has to be put back
  // after the loop.
  const bool savedPushed = i.Pushed;
  RECT u = b, w = b;
  // Rounding one half up and the other down keeps both equally high. A button from 0 to 21 gives
  // u.bottom 11 and w.top 10, two halves of 11 rows sharing row 10; from 0 to 22 both are 11 and
  // nothing overlaps.
  u.bottom = (b.top + b.bottom + 1) / 2;
  w.top = (b.top + b.bottom) / 2;
  for (int half = 0; half < 2; ++half) {
    RECT& h = half == 0 ? u : w;
    const bool pressed = (s & (half == 0 ? ebfPressed : ebfDownPressed)) != 0;
    i.Pushed = pressed;
    if (!disabled) {
      if (pressed || hot || opaque) {
        // A pressed half runs the hover gradient backwards. If the view is merely opaque, neither
        // fill applies and only the frame is drawn.
        if (pressed)
          FillSplitGradient(dc, h, GradientLightColor, ButtonStateColor(i, zpFill), true);
        else if (hot)
          FillSplitGradient(dc, h, ButtonStateColor(i, zpFill), GradientLightColor, true);
        RECT fr = h;
        FrameRectColor(dc, fr, ButtonStateColor(i, zpFrame), true);
      } else if (toolbarView) {
        h.left = rect.left;
        h.right = rect.right;
        if (half == 0)
          h.top = rect.top;
        else
          h.bottom = rect.bottom;
        RECT fr = h;
        FrameRectColor(dc, fr, clWindow, true);
        DrawLineColor(dc, h.left - 1, h.top, h.left - 1, h.bottom, clWindow);
      }
    }
  }
  i.Pushed = savedPushed;
  int x = (u.left + u.right) / 2, y = (u.top + u.bottom - 1) / 2;
  Triangle(dc, {x - 2, y + 1}, {x + 2, y + 1}, {x, y - 1}, text);
  x = (w.left + w.right) / 2;
  y = (w.top + w.bottom) / 2;
  Triangle(dc, {x - 2, y - 1}, {x + 2, y - 1}, {x, y + 1}, text);
}

void TTBTZudadez2Theme::PaintMenuItemFrame(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& i) {
  RECT r = rect;
  if (!HasViewBits(i.ViewType, vtToolboxPopup)) {
    r = RECT{rect.left + 1, rect.top, rect.right - 1, rect.bottom};
    canvas->Brush()->SetColor(colors_.ToolbarColor);
  }
  PaintFrame(canvas, r, i);
}

// The order of the layers matters: the row's hover gradient comes first, because it would cover
// the combo divider, the submenu arrow and the selection box if it came later.
void TTBTZudadez2Theme::PaintMenuItem(TCanvas* canvas, const RECT& a, TTBTItemInfo& i) {
  HDC dc = canvas->Handle();
  const int w = GetSystemMetrics(SM_CXMENUCHECK);
  PaintMenuItemFrame(canvas, a, i);
  const TColor t = ItemStateColor(i, zpText);
  if (i.ItemOptions & ioCombo) {
    const int x = a.right - w - 1;
    const TColor pen = !i.Enabled                     ? t
                       : i.HoverKind == hkMouseHover ? ItemStateColor(i, zpFrame)
                                                     : colors_.MenuSeparatorColor;
    DrawLineColor(dc, x, a.top + 1, x, a.bottom - 1, pen);
  }
  if (i.ItemOptions & ioSubmenuItem) {
    // The middle row is taken from the bottom alone, so this expects a row whose top is 0. For
    // a.right 200 and w 15 the arrow's base is at 200 - 10 - 1 = 189 and its tip at 192.
    const int y = a.bottom / 2, x = a.right - (2 * w) / 3 - 1;
    Triangle(dc, {x, y - 3}, {x, y + 3}, {x + 3, y}, t);
  }
  if (i.Selected && i.Enabled) {
    RECT r = a;
    InflateRect(&r, -1, -1);
    // The box marking a selected item lies in the popup margin. For a row {0, 0, 200, 22} and
    // PopupMargin 24, r is {1, 1, 199, 21} and b is {2, 1, 24, 21}.
    RECT b{r.left + 1, r.top, r.left + 1 + i.PopupMargin - 2, r.bottom};
    // A hovered row already has a frame round it, so the box only needs a line at its right end;
    // without hover it needs a full frame.
    if (i.HoverKind == hkNone)
      FrameRectColor(dc, b, ButtonStateColor(i, zpFrame), true);
    else
      DrawLineColor(dc, b.right, b.top, b.right, b.bottom, ButtonStateColor(i, zpFrame));
    FillSplitGradient(dc, b, ButtonStateColor(i, zpFill), GradientLightColor, true);
  }
}

// The position is half of the far edge, bottom for a horizontal line and right for a vertical one,
// so the rectangle has to start at 0 in that direction.
void TTBTZudadez2Theme::PaintSeparator(TCanvas* canvas, RECT r, TTBTItemInfo i, bool horizontal, bool) {
  HDC dc = canvas->Handle();
  if (horizontal) {
    const int y = r.bottom / 2;
    int x0;
    TColor pen;
    if ((i.ItemOptions & ioToolbarStyle) || HasViewBits(i.ViewType, vtToolboxPopup)) {
      pen = colors_.ToolbarSeparatorColor;
      x0 = r.left;
    } else {
      canvas->Brush()->SetColor(colors_.ToolbarColor);
      x0 = r.left + i.PopupMargin + 9;
      pen = colors_.MenuSeparatorColor;
    }
    if (!IsToolbarClassView(i.ViewType)) {
      DrawLineColor(dc, x0, y, r.right - 2, y, pen);
    } else {
      DrawLineColor(dc, x0 + 4, y, r.right - 2, y, clWhite);
      DrawLineColor(dc, x0 + 3, y - 1, r.right - 3, y - 1, GradientDarkColor);
    }
    return;
  }
  // A disabled vertical separator leaves its space blank; the horizontal ones above do not look at
  // Enabled.
  if (!i.Enabled) return;
  const int x = r.right / 2;
  DrawLineColor(dc, x, r.top + 4, x, r.bottom - 2, clWhite);
  DrawLineColor(dc, x - 1, r.top + 3, x - 1, r.bottom - 3, GradientDarkColor);
}

void TTBTZudadez2Theme::PaintPageScrollButton(TCanvas* canvas, const RECT& rect, int buttonType, bool hot) {
  HDC dc = canvas->Handle();
  const auto& b = colors_.ButtonColors;
  RECT r = rect;
  FrameRectColor(dc, r, hot ? b[zbsHot].Frame : clBtnShadow, true);
  FillRectColor(dc, r, hot ? b[zbsHot].Fill : clBtnFace);
  const TColor c = hot ? b[zbsHot].Text : b[zbsNormal].Text;
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  // Sized from the shorter half so that the arrow fits a long, flat button. With 20 by 12 pixels
  // left in r, s is 6, l is 4 and h is 2: the up arrow has its base at y = 8 and its tip at y = 4.
  const int s = std::min(x - r.left, y - r.top), l = s * 3 / 4, h = s * 3 / 8;
  switch (buttonType) {
    case psbUp: Triangle(dc, {x + l, y + h}, {x, y + h - l}, {x - l, y + h}, c); break;
    case psbDown: {
      // Taking one off before halving makes this the mirror image of the up arrow for an even
      // height: with r from 0 to 12, t is 5 - 2 = 3 and the tip is at 7.
      const int t = (r.top + r.bottom - 1) / 2 - h;
      Triangle(dc, {x + l, t}, {x, t + l}, {x - l, t}, c);
      break;
    }
    case psbLeft: {
      const int t = x + h;
      Triangle(dc, {t, y + l}, {t - l, y}, {t, y - l}, c);
      break;
    }
    case psbRight: {
      const int t = (r.left + r.right - 1) / 2 - h;
      Triangle(dc, {t, y + l}, {t + l, y}, {t, y - l}, c);
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Borders and the status bar.

void TTBTZudadez2Theme::PaintGripDot(TCanvas* canvas, int x, int y) {
  // A dot covers a 3 by 3 block less two opposite corners: four pixels at the upper left mix the
  // face with the shade colour, three at the lower right with the light one.
  HDC dc = canvas->Handle();
  auto k = [&](int n) { return NearestMix(dc, GripFaceColor, GripShadeColor, n); };
  auto l = [&](int n) { return NearestMix(dc, GripFaceColor, GripLightColor, n); };
  canvas->SetPixel(x, y, k(64));
  canvas->SetPixel(x, y + 1, k(32));
  canvas->SetPixel(x + 1, y, k(48));
  canvas->SetPixel(x + 1, y + 1, k(16));
  canvas->SetPixel(x + 1, y + 2, l(72));
  canvas->SetPixel(x + 2, y + 2, l(128));
  canvas->SetPixel(x + 2, y + 1, l(96));
}

// The background's direction comes from the shape of r, while the grip and the close button follow
// t.IsVertical. Comparing right with bottom compares width with height only for a rectangle that
// starts at 0, 0.
void TTBTZudadez2Theme::PaintToolbarNCArea(TCanvas* canvas, RECT r, const TTBTToolbarInfo& t) {
  HDC dc = canvas->Handle();
  if (HasViewBits(t.ViewType, vtNormalToolbar) || HasViewBits(t.ViewType, vtToolWindow)) {
    if (r.right > r.bottom) {
      FillSplitGradient(dc, r, GradientDarkColor, GradientLightColor, true);
      FillSplitGradient(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, EdgeShadowColor, clBtnFace, true);
      DrawLineColor(dc, r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1, EdgeShadowColor);
      canvas->SetPixel(r.left, r.top, clBtnFace);
      canvas->SetPixel(r.right - 2, r.top, clBtnFace);
      canvas->SetPixel(r.right - 1, r.bottom - 1, GradientDarkColor);
    } else {
      FillSplitGradient(dc, r, GradientDarkColor, GradientLightColor, false);
      FillSplitGradient(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, EdgeShadowColor, GradientDarkColor,
                        false);
      DrawLineColor(dc, r.right - 1, r.top + 1, r.right - 1, r.bottom - 1, EdgeShadowColor);
      canvas->SetPixel(r.left, r.top, GradientDarkColor);
      canvas->SetPixel(r.left, r.bottom - 2, GradientDarkColor);
      canvas->SetPixel(r.left, r.bottom - 1, GradientDarkColor);
      canvas->SetPixel(r.right - 1, r.bottom - 1, GradientDarkColor);
    }
  } else {
    canvas->Brush()->SetColor(colors_.MenuBarColor);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(r);
  }
  InflateRect(&r, -2, -2);
  if (!t.AllowDrag) return;
  const int s = GetDragHandleSize(t);
  const bool close = (t.CloseButtonState & cbsVisible) != 0;
  RECT handle = r;
  if (!t.IsVertical)
    handle.right = r.left + s;
  else
    handle.bottom = r.top + s;
  canvas->Brush()->SetColor(GripFaceColor);
  if (t.DragHandleStyle != tbtDragNone) {
    RECT g = handle;
    if (!t.IsVertical) {
      g.top += 4;
      g.bottom -= 2;
      g.left += 1;
      if (close) {
        // The close button sits at the top of the handle, so the dots start below it. With r.top 2
        // and s 14 the first dot moves from y = 6 to y = 18.
        g.top += s - 2;
        g.left += 4;
        g.right -= 4;
      }
      // A dot is three rows high and repeats every four. Stopping at bottom - 3 keeps the last one
      // inside: with top 6 and bottom 22, dots start at 6, 10, 14 and 18.
      for (int y = g.top; y < g.bottom - 3; y += 4) {
        PaintGripDot(canvas, g.left, y);
        if (t.DragHandleStyle == tbtDragDouble) PaintGripDot(canvas, g.left + 4, y);
      }
    } else {
      g.left += 4;
      g.right -= 2;
      g.top += 1;
      if (close) {
        g.right -= s - 2;
        g.top += 4;
        g.bottom -= 4;
      }
      for (int x = g.left; x < g.right - 3; x += 4) {
        PaintGripDot(canvas, x, g.top);
        if (t.DragHandleStyle == tbtDragDouble) PaintGripDot(canvas, x, g.top + 4);
      }
    }
  }
  if (close) {
    RECT c = handle;
    if (!t.IsVertical) {
      --c.right;
      c.bottom = c.top + (c.right - c.left);
    } else {
      --c.bottom;
      c.left = c.right - (c.bottom - c.top);
    }
    const int state = (t.CloseButtonState & cbsPushed) ? zbsPushed : (t.CloseButtonState & cbsHot) ? zbsHot : zbsNormal;
    const auto& set = colors_.ButtonColors[static_cast<size_t>(state)];
    FrameRectColor(dc, c, set.Frame, true);
    FillRectColor(dc, c, set.Fill);
    DrawCloseCross(canvas, c, set.Text);
  }
}

void TTBTZudadez2Theme::PaintFloatingBorder(TCanvas* canvas, const RECT& rect, const TTBTWindowInfo& w) {
  HDC dc = canvas->Handle();
  const int a = w.Active ? 0 : 1;
  const bool panel = (w.ViewType & vtDockPanelClass) != 0;
  const TZudadez2WindowColors& set = colors_.WindowColors[static_cast<size_t>(panel ? 2 + a : a)];
  // The caller's brush colour is an input, used for the inner outline and the lines at the
  // caption. It has to be read before the brush is changed further down.
  const TColor c0 = canvas->Brush()->Color();
  RECT r = rect;
  const POINT fb = w.FloatingBorderSize;
  if (w.RedrawPart & rpBorder) {
    // Cutting the inside out of the clip region leaves just the border ring to be filled. The
    // saved state must come back at the end of this block, or the caption and close button below
    // would be clipped away.
    const TSavedDC saved(dc);
    ExcludeClipRect(dc, r.left + fb.x, r.top + fb.y, r.right - fb.x, r.bottom - fb.y);
    FillRectColor(dc, r, set.Frame);
  }
  InflateRect(&r, -fb.x, -fb.y);
  if (w.RedrawPart & rpBorder) {
    if (panel) {
      const POINT p[7] = {{r.left, r.top - 1},     {r.right - 1, r.top - 1}, {r.right, r.top}, {r.right, r.bottom},
                          {r.left - 1, r.bottom}, {r.left - 1, r.top},      {r.left, r.top - 1}};
      PolylineColor(dc, p, 6, c0);
    } else {
      const POINT p[9] = {{r.left, r.top - 1},       {r.right - 1, r.top - 1}, {r.right, r.top},
                          {r.right, r.bottom - 1},   {r.right - 1, r.bottom},  {r.left, r.bottom},
                          {r.left - 1, r.bottom - 1}, {r.left - 1, r.top},      {r.left, r.top - 1}};
      PolylineColor(dc, p, 8, c0);
    }
  }
  if (!w.ShowCaption) return;
  const int h = GetSystemMetrics(SM_CYSMCAPTION);
  // These are window coordinates with the origin at 0, 0. For borders of 3, ClientWidth 200 and h
  // 18, k is {3, 3, 203, 20}, and the caption's last row, 20, is left for the dividing line.
  RECT k{fb.x, fb.y, fb.x + w.ClientWidth, fb.y + h - 1};
  const RECT caption = k;
  const bool closeVisible = (w.CloseButtonState & cbsVisible) != 0;
  if (w.RedrawPart & rpCaption) {
    DrawLineColor(dc, k.left, k.bottom, k.right, k.bottom, c0);
    // The caption gives way to the button only if that is redrawn too: 203 becomes 186, precisely
    // where the button's square begins.
    if (closeVisible && (w.RedrawPart & rpCloseButton)) k.right -= h - 1;
    canvas->Brush()->SetColor(set.Fill);
    FillSplitGradient(dc, k, GradientDarkColor, GradientLightColor, true);
    InflateRect(&k, -2, 0);
    canvas->Font()->Assign(*SmallCaptionFont());
    canvas->Font()->SetColor(set.Text);
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextRect(k, w.Caption ? String(w.Caption) : String(),
                     DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_HIDEPREFIX);
    canvas->Brush()->SetStyle(bsSolid);
  }
  // RedrawPart is not asked here, so a visible button is painted on each call that gets this far.
  // It has to follow the caption, which may have run under it.
  if (closeVisible) {
    RECT b = caption;
    b.left = b.right - (b.bottom - b.top);
    DrawLineColor(dc, b.left - 1, b.bottom, b.right, b.bottom, c0);
    FillSplitGradient(dc, b, GradientDarkColor, GradientLightColor, true);
    // An inactive window shows the disabled look even when the button is pushed or hot; otherwise
    // pushed beats hot.
    const int state = !w.Active                             ? zbsDisabled
                      : (w.CloseButtonState & cbsPushed) ? zbsPushed
                      : (w.CloseButtonState & cbsHot)    ? zbsHot
                                                          : zbsNormal;
    const auto& bs = colors_.ButtonColors[static_cast<size_t>(state)];
    FrameRectColor(dc, b, bs.Frame, true);
    const TColor cross = FillRectColor(dc, b, bs.Fill) ? bs.Text : set.Text;
    DrawCloseCross(canvas, b, cross);
  }
}

// A vertical panel has its caption across the top, a horizontal one down the left side with
// rotated text. As in PaintFloatingBorder, the brush colour on entry is an input.
void TTBTZudadez2Theme::PaintDockPanelNCArea(TCanvas* canvas, RECT r, const TTBTDockPanelInfo& p) {
  HDC dc = canvas->Handle();
  const TColor c0 = canvas->Brush()->Color();
  const bool vert = p.IsVertical;
  const int lum = ColorLuminance(ColorToRGB(clBtnFace));
  const RECT entry = r;
  // This captures r by reference, so the pixels go to the corners r has when the lambda is called,
  // not to those it has here.
  auto corners = [&](TColor c) {
    canvas->SetPixel(r.left, r.top, c);
    if (vert)
      canvas->SetPixel(r.right - 1, r.top, c);
    else
      canvas->SetPixel(r.left, r.bottom - 1, c);
  };
  // The plain border needs enough colours and a face that is neither very dark nor nearly white;
  // otherwise a dithered ring is added to set the edge off.
  if (!LowColorDisplay && lum >= 64 && lum <= 250) {
    FrameRectColor(dc, r, clBtnFace, true);
    FrameRectColor(dc, r, c0, true);
    corners(clBtnFace);
  } else {
    FrameRectColor(dc, r, c0, true);
    FrameRect(dc, &r, TOwnedBrush(CreateDitherBrush(c0, lum > 63 ? clBtnShadow : clWhite)));
    corners(c0);
    InflateRect(&r, -1, -1);
    FrameRectColor(dc, r, c0, true);
  }
  RECT k = entry;
  InflateRect(&k, -p.BorderSize.x, -p.BorderSize.y);
  const int h = GetSystemMetrics(SM_CYSMCAPTION);
  if (vert) {
    k.bottom = k.top + h - 1;
    DrawLineColor(dc, k.left, k.bottom, k.right, k.bottom, c0);
    FillSplitGradient(dc, RECT{k.left, k.top, k.right, k.bottom + 1}, GradientDarkColor, GradientLightColor, true);
  } else {
    k.right = k.left + h - 1;
    DrawLineColor(dc, k.right, k.top, k.right, k.bottom, c0);
    FillSplitGradient(dc, RECT{k.left, k.top, k.right + 1, k.bottom}, GradientDarkColor, GradientLightColor, false);
  }
  if (p.CloseButtonState & cbsVisible) {
    RECT b = k;
    if (vert) {
      // The button is a square of h - 1 at the far end, and the caption is cut back so that its
      // text cannot run under it. With h 18 and k.right 103, both meet at 86.
      b.left = k.right - h + 1;
      k.right = b.left;
    } else {
      b.top = k.bottom - h + 1;
      k.bottom = b.top;
    }
    const int state = (p.CloseButtonState & cbsPushed) ? zbsPushed : (p.CloseButtonState & cbsHot) ? zbsHot : zbsNormal;
    const auto& bs = colors_.ButtonColors[static_cast<size_t>(state)];
    FrameRectColor(dc, b, bs.Frame, true);
    FillRectColor(dc, b, bs.Fill);
    DrawCloseCross(canvas, b, bs.Text);
  }
  if (vert)
    InflateRect(&k, -4, 0);
  else
    InflateRect(&k, 0, -4);
  canvas->Font()->Assign(*SmallCaptionFont());
  canvas->Font()->SetColor(clBtnText);
  canvas->Brush()->SetColor(clBtnFace);
  canvas->Brush()->SetStyle(bsClear);
  const String caption = p.Caption ? String(p.Caption) : String();
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_HIDEPREFIX;
  if (vert)
    canvas->TextRect(k, caption, format);
  else
    DrawRotatedCaption(canvas, caption, k, format);
  canvas->Brush()->SetStyle(bsSolid);
}

void TTBTZudadez2Theme::PaintStatusBar(TCanvas* canvas, RECT r, int part) {
  HDC dc = canvas->Handle();
  switch (part) {
    case sbpBackground: {
      FillRectColor(dc, r, clBtnFace);
      const int top[5] = {200, 128, 64, 32, 12};
      for (int k = 0; k < 5; ++k)
        DrawLineColor(dc, r.left, r.top + k, r.right, r.top + k, ColorMixNearest(clBtnShadow, clBtnFace, top[k]));
      const int bottom[3] = {8, 16, 24};
      for (int k = 0; k < 3; ++k)
        DrawLineColor(dc, r.left, r.bottom - 3 + k, r.right, r.bottom - 3 + k,
                      ColorMixNearest(clBtnShadow, clBtnFace, bottom[k]));
      break;
    }
    case sbpPane:
    case sbpGripperPane:
      // A plain pane pulls its divider in: right 100 puts the shadow line at 97 and the highlight
      // at 98. A gripper pane's lines stand at 100 and 101, beyond its own rectangle.
      if (part == sbpPane) r.right -= 3;
      DrawLineColor(dc, r.right, r.top + 4, r.right, r.bottom - 3, clBtnShadow);
      DrawLineColor(dc, r.right + 1, r.top + 5, r.right + 1, r.bottom - 2, clBtnHighlight);
      break;
    case sbpGripper: {
      // Six dots, four pixels apart, form a triangle in the lower right corner: three in the
      // bottom row, then two, then one. Each has the seven-pixel shape of PaintGripDot, but in the
      // system button colours.
      const POINT dots[6] = {{r.right - 12, r.bottom - 4}, {r.right - 8, r.bottom - 4}, {r.right - 4, r.bottom - 4},
                             {r.right - 8, r.bottom - 8},  {r.right - 4, r.bottom - 8}, {r.right - 4, r.bottom - 12}};
      auto d = [&](int n) { return NearestMix(dc, clBtnFace, clBtnShadow, n); };
      auto e = [&](int n) { return NearestMix(dc, clBtnFace, clBtnHighlight, n); };
      for (const POINT& p : dots) {
        canvas->SetPixel(p.x, p.y, d(16));
        canvas->SetPixel(p.x, p.y + 1, d(32));
        canvas->SetPixel(p.x + 1, p.y, d(48));
        canvas->SetPixel(p.x + 1, p.y + 1, d(64));
        canvas->SetPixel(p.x + 1, p.y + 2, e(72));
        canvas->SetPixel(p.x + 2, p.y + 2, e(128));
        canvas->SetPixel(p.x + 2, p.y + 1, e(96));
      }
      break;
    }
    default: break;
  }
}
