// The Default theme's menus and popups, separators, scroll buttons of long
// popups, edit frames and buttons, the borders of docked toolbars, floating
// windows and dock panels, MDI buttons and the status bar.
#include <vssym32.h>

#include <algorithm>
#include <vector>

#include "themes/TBTDefaultThemeImpl.h"
#include "gui/GdiGuards.h"
#include "toolbar/TBCaptionGlyphs.h"

using namespace tbtdefault;

namespace {

// Pushed wins over hot, so a state with both bits gives 3. The results 1, 2 and 3 are the normal,
// hot and pressed states shared by the toolbar button and small close button theme parts.
int ButtonState(int closeState) {
  if (closeState & cbsPushed) return 3;
  return (closeState & cbsHot) ? 2 : 1;
}

// The face of a close button in a drag handle or caption band: themed, or a
// sunken (pushed) or raised (hot) edge. A pushed button's glyph square C
// moves by (1, 1).
void PaintCloseButtonFace(HDC dc, RECT& c, int closeState) {
  const bool pushed = closeState & cbsPushed;
  if (VisualStylesActive) {
    DrawThemed(ToolbarTheme, dc, TP_BUTTON, ButtonState(closeState), c);
  } else if (pushed || (closeState & cbsHot)) {
    // A copy goes to Edge because C belongs to the caller, which places its glyph by it
    // afterwards.
    RECT e = c;
    Edge(dc, e, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
  // The shift comes after the face is drawn, so the face stays put and only the glyph the caller
  // draws next moves down and right.
  if (pushed) OffsetRect(&c, 1, 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Menus and popups.

void TTBTDefaultTheme::PaintMenuItemFrame(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& i) {
  // IsHot also lets a disabled item through when the keyboard reached it, so keyboard users can
  // see where they are in the menu. An item that is not hot paints nothing.
  if (IsHot(i)) FillRectColor(canvas->Handle(), rect, clHighlight);
}

// Paints from back to front: the highlight, then the combo box part, the submenu arrow and last
// the button face behind the image or check mark. Later steps rely on the highlight having kept
// clear of their areas.
void TTBTDefaultTheme::PaintMenuItem(TCanvas* canvas, const RECT& rect, TTBTItemInfo& i) {
  HDC dc = canvas->Handle();
  const bool showsImage = i.ImageWidth > 0 || i.Selected;
  const bool combo = i.ItemOptions & ioCombo;
  const int w = GetSystemMetrics(SM_CXMENUCHECK);
  RECT r = rect;
  // The highlight leaves out the image column, which gets its own button face at the end. With a
  // PopupMargin of 20 and a MenuImageTextSpace of 1 it starts at rect.left + 21.
  if (showsImage) r.left += MenuImageTextSpace() + i.PopupMargin;
  // Only an enabled combo keeps the highlight out of its drop-down box; on a disabled one reached
  // by keyboard it runs the full width.
  if (combo && i.Enabled) r.right -= w;
  PaintMenuItemFrame(canvas, r, i);
  if (combo) {
    RECT s{rect.right - w, rect.top, rect.right, rect.bottom};
    if (i.Enabled && i.HoverKind != hkNone) {
      Edge(dc, s, BDR_SUNKENOUTER, BF_RECT);
    } else {
      // Here the box is reduced to a dividing line one pixel further left. Hovered enabled items
      // took the branch above, so IsHot is true here only for a disabled item reached by keyboard.
      --s.left;
      Edge(dc, s, IsHot(i) ? BDR_SUNKENOUTER : EDGE_ETCHED, BF_LEFT);
    }
  }
  if (i.ItemOptions & ioSubmenuItem) {
    // Half the bottom coordinate: viewers are painted at (0, 0).
    const int y = rect.bottom / 2, x = rect.right - (2 * w) / 3 - 2;
    // Spans seven rows and four columns with its tip at the right. For rect.right 200 and a w of
    // 15, x is 200 - 10 - 2 = 188 and the tip lies at 191.
    auto arrow = [&](int ax, int ay, TColor c) { Triangle(dc, {ax, ay - 3}, {ax, ay + 3}, {ax + 3, ay}, c); };
    if (i.Enabled) {
      // A hovered combo keeps the normal text colour, since its arrow lies in the box that the
      // highlight leaves free.
      arrow(x, y, i.HoverKind != hkNone && !combo ? clHighlightText : MenuBarTextColor);
    } else {
      // The light copy, one pixel down and right, must come before the shadow-coloured arrow,
      // which covers part of it and so looks engraved. It is left out on the keyboard highlight.
      if (i.HoverKind != hkKeyboardHover) arrow(x + 1, y + 1, clBtnHighlight);
      arrow(x, y, clBtnShadow);
    }
  }
  // A disabled item gets no button face, even when it is selected.
  if (i.Enabled && showsImage && (i.HoverKind != hkNone || i.Selected)) {
    const RECT b{rect.left, rect.top, rect.left + i.PopupMargin, rect.bottom};
    // Puts the toolbar colour under the button first, as a flat menu's own background is
    // MenuBarColor.
    if (UseFlatMenus) FillRectColor(dc, b, toolbarColor_);
    PaintButton(canvas, b, i);
  }
}

void TTBTDefaultTheme::PaintSeparator(TCanvas* canvas, RECT r, TTBTItemInfo i, bool horizontal,
                                      bool lineSeparator) {
  // A disabled separator leaves only the gap.
  if (!i.Enabled) return;
  HDC dc = canvas->Handle();
  // Separators in popups keep the classic etched line even while visual styles are active.
  if (!VisualStylesActive || HasViewBits(i.ViewType, vtPopupMenu)) {
    // The gap at each end of the line: 0 for a plain separator, 1 for a line separator on a
    // floating view, 4 on others.
    const int g = !lineSeparator ? 0 : (i.ViewType & vtFloating) ? 1 : 4;
    if (horizontal) {
      // The etched line is two pixels thick, hence the step back by one: for rows 0 to 6 it starts
      // at 2 and fills rows 2 and 3, the middle of the six.
      r.top = (r.top + r.bottom) / 2 - 1;
      // Outside toolbar style the ends are always inset by 1, whatever g says.
      const int t = (i.ItemOptions & ioToolbarStyle) ? g : 1;
      r.left += t;
      r.right -= t;
      Edge(dc, r, EDGE_ETCHED, BF_TOP);
    } else {
      r.left = (r.left + r.right) / 2 - 1;
      r.top += g;
      r.bottom -= g;
      Edge(dc, r, EDGE_ETCHED, BF_LEFT);
    }
    return;
  }
  // The theme parts are named after the bar and not the line: TP_SEPARATORVERT is the horizontal
  // line used on a vertical toolbar.
  DrawThemed(ToolbarTheme, dc, horizontal ? TP_SEPARATORVERT : TP_SEPARATOR, 1, r);
}

// Works from the outer edge inwards and ends with a ring in the colour of the popup's interior.
// The list popup test comes first, so lists look the same with flat menus on or off, while toolbox
// popups keep the raised edge even with flat menus.
void TTBTDefaultTheme::PaintPopupNCArea(TCanvas* canvas, RECT r, const TTBTPopupInfo& p) {
  HDC dc = canvas->Handle();
  TColor background;
  if (HasViewBits(p.ViewType, vtListPopup)) {
    FrameRectColor(dc, r, clWindowFrame, true);
    FrameRectColor(dc, r, clWindow, true);
    background = clWindow;
  } else if (UseFlatMenus && !HasViewBits(p.ViewType, vtToolboxPopup)) {
    FrameRectColor(dc, r, clBtnShadow, true);
    FrameRectColor(dc, r, MenuBarColor, true);
    background = MenuBarColor;
  } else {
    Edge(dc, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    background = HasViewBits(p.ViewType, vtToolboxPopup) ? toolbarColor_ : MenuBarColor;
  }
  FrameRectColor(dc, r, background, false);
}

void TTBTDefaultTheme::PaintPageScrollButton(TCanvas* canvas, const RECT& rect, int buttonType, bool hot) {
  HDC dc = canvas->Handle();
  if (!VisualStylesActive) {
    static constexpr UINT kKinds[4] = {DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT};
    // The table is indexed by distance from psbUp, so the constants must stay consecutive in the
    // order up, down, left, right. Other values paint nothing.
    if (buttonType >= psbUp && buttonType <= psbRight)
      DrawScrollButton(dc, rect, kKinds[buttonType - psbUp] | (hot ? DFCS_FLAT : 0));
    return;
  }
  // The states are one step up from a toolbar button's: hot when idle and pressed when hovered, so
  // the button shows a face without the mouse.
  DrawThemed(ToolbarTheme, dc, TP_BUTTON, hot ? TS_PRESSED : TS_HOT, rect);
  const int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
  // The arrow has a half base and height of l, and h is about half of that, to centre it. For a 20
  // x 12 rectangle at (0, 0), s is 6, l is 4 and h is 2, so the up arrow has the corners (14, 8),
  // (10, 4) and (6, 8).
  const int s = std::min(x - rect.left, y - rect.top), l = s * 3 / 4, h = s * 3 / 8;
  // When not hot the arrow takes whatever pen colour the caller has set; the brush copies it so
  // that fill and outline match.
  if (hot) canvas->Pen()->SetColor(clBtnText);
  canvas->Brush()->SetColor(canvas->Pen()->Color());
  POINT p[3];
  switch (buttonType) {
    case psbUp:
      p[0] = {x + l, y + h}, p[1] = {x, y + h - l}, p[2] = {x - l, y + h};
      break;
    case psbDown: {
      // The extra -1 makes this the exact mirror of the up arrow. In the 12-row example t is 11 /
      // 2 - 2 = 3, giving rows 3 to 7 against 4 to 8 for up.
      const int t = (rect.top + rect.bottom - 1) / 2 - h;
      p[0] = {x + l, t}, p[1] = {x, t + l}, p[2] = {x - l, t};
      break;
    }
    case psbLeft: {
      const int t = x + h;
      p[0] = {t, y + l}, p[1] = {t - l, y}, p[2] = {t, y - l};
      break;
    }
    case psbRight: {
      // The -1 mirrors the left arrow in the same way as for psbDown.
      const int t = (rect.left + rect.right - 1) / 2 - h;
      p[0] = {t, y + l}, p[1] = {t + l, y}, p[2] = {t, y - l};
      break;
    }
    // An unknown type has already got its button face but no arrow.
    default: return;
  }
  canvas->Polygon(p, 3);
}

// ---------------------------------------------------------------------------
// Edit items.

void TTBTDefaultTheme::PaintEditFrame(TCanvas* canvas, const RECT& rect, TTBTItemInfo& i, const TTBTEditInfo& e) {
  PaintFrame(canvas, rect, i);
  const int frame = EditFrameWidth();
  RECT field = rect;
  InflateRect(&field, -frame, -frame);
  // The field reaches two pixels into the button's rectangle, because the classic button starts
  // two pixels in and draws its dividing line in the field's last column. With an inner right edge
  // of 98 and a button width of 14 the field ends at 86 and the button rectangle starts at 84.
  if (e.RightBtnWidth > 0) field.right -= e.RightBtnWidth - 2;
  // A disabled field is not filled, so what PaintFrame left there stays visible.
  if (i.Enabled) FillRectColor(canvas->Handle(), field, clWindow);
  if (e.RightBtnWidth > 0) {
    RECT b = rect;
    InflateRect(&b, -frame, -frame);
    b.left = b.right - e.RightBtnWidth;
    PaintEditButton(canvas, b, i, e.RightBtnInfo);
  }
}

// Handles drop-down and spin buttons, each either themed or classic; other types paint nothing.
// The helper lambdas read r by reference, so the classic branches must move r.left before calling
// them.
void TTBTDefaultTheme::PaintEditButton(TCanvas* canvas, const RECT& rect, TTBTItemInfo& i, TTBTEditBtnInfo b) {
  HDC dc = canvas->Handle();
  RECT r = rect;
  const bool opaque = IsOpaqueToolbar(i.ViewType);
  const bool disabled = b.ButtonState & ebfDisabled, hot = b.ButtonState & ebfHot;
  const bool upPressed = b.ButtonState & ebfPressed, downPressed = b.ButtonState & ebfDownPressed;
  // The line left of the button: long in the face colour while the button
  // is hot or pressed, short in the field's colour otherwise.
  auto separator = [&](bool lit) {
    // On an opaque toolbar view the short line is clBtnShadow instead of the field's colour.
    if (lit)
      DrawLineColor(dc, r.left - 1, r.top, r.left - 1, r.bottom + 1, toolbarColor_);
    else
      DrawLineColor(dc, r.left - 1, r.top, r.left - 1, r.bottom, opaque ? clBtnShadow : clWindow);
  };
  // Pressed wins over hot. An idle button gets a window-coloured ring, or nothing on an opaque
  // toolbar. BF_ADJUST shrinks the caller's rectangle to the inside of the edge.
  auto buttonEdge = [&](RECT& part, bool pressed) {
    if (pressed)
      Edge(dc, part, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    else if (hot)
      Edge(dc, part, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
    else if (!opaque)
      FrameRectColor(dc, part, clWindow, false);
  };
  // Disabled beats pressed, which beats hot.
  auto themedState = [&](bool pressed) { return disabled ? 4 : pressed ? 3 : hot ? 2 : 1; };
  if (b.ButtonType == ebtDropDown) {
    if (VisualStylesActive) {
      // The hot themed button grows by a pixel on every side, beyond the rectangle it was given.
      if (hot) InflateRect(&r, 1, 1);
      DrawThemed(ComboTheme, dc, CP_DROPDOWNBUTTON, themedState(upPressed), r);
      return;
    }
    // Makes room for the dividing line, which is drawn at r.left - 1.
    r.left += 2;
    if (!disabled) {
      // The fill must precede the edge, which it would otherwise cover.
      if (opaque) FillRectColor(dc, r, clBtnFace);
      separator(upPressed || hot);
      buttonEdge(r, upPressed);
    }
    // After buttonEdge, r may be the area inside the edge, so the arrow is laid out within it. A
    // disabled button consists of this arrow alone.
    PaintDropDownArrow(canvas, r, i);
    return;
  }
  if (b.ButtonType != ebtSpin) return;
  if (VisualStylesActive) {
    if (hot) InflateRect(&r, 1, 1);
    // For rows 0 to 17 both halves meet at 8; for 0 to 18 the upper ends at 8 and the lower starts
    // at 9, leaving one row free.
    DrawThemed(SpinTheme, dc, SPNP_UP, themedState(upPressed), RECT{r.left, r.top, r.right, (r.top + r.bottom - 1) / 2});
    DrawThemed(SpinTheme, dc, SPNP_DOWN, themedState(downPressed),
               RECT{r.left, (r.top + r.bottom) / 2, r.right, r.bottom});
    return;
  }
  r.left += 2;
  // Idle halves meet or share a row: for rows 0 to 18 both give 9, for 0 to 17 they give 9 and 8.
  // Being hot takes a row from each, so their edges do not run into one another.
  RECT up{r.left, r.top, r.right, (r.top + r.bottom + 1) / 2};
  if (hot || upPressed) --up.bottom;
  RECT down{r.left, (r.top + r.bottom) / 2, r.right, r.bottom};
  if (hot || downPressed) ++down.top;
  if (!disabled) {
    separator(hot || upPressed || downPressed);
    buttonEdge(up, upPressed);
    buttonEdge(down, downPressed);
  }
  const int x = (r.left + r.right) / 2;
  // Places the arrows about a quarter in from each end. For rows 0 to 18 upY is 5 and downY is 12,
  // so the triangles fill rows 3 to 5 and 12 to 14, mirror images.
  const int upY = (3 * r.top + r.bottom + 3) / 4, downY = (3 * r.bottom + r.top - 4) / 4;
  const TColor enabledColor = (i.ItemOptions & ioToolbarStyle) ? MenuBarTextColor : clBtnText;
  // Each arrow moves with its pressed half.
  auto arrows = [&](int dx, int dy, TColor c) {
    const int ux = x + dx + (upPressed ? 1 : 0), uy = upY + dy + (upPressed ? 1 : 0);
    const int wx = x + dx + (downPressed ? 1 : 0), wy = downY + dy + (downPressed ? 1 : 0);
    Triangle(dc, {ux - 2, uy}, {ux + 2, uy}, {ux, uy - 2}, c);
    Triangle(dc, {wx - 2, wy}, {wx + 2, wy}, {wx, wy + 2}, c);
  };
  if (disabled) {
    arrows(1, 1, clBtnHighlight);
    arrows(0, 0, clBtnShadow);
  } else {
    arrows(0, 0, enabledColor);
  }
}

// ---------------------------------------------------------------------------
// Borders of docked toolbars, floating windows and dock panels.

void TTBTDefaultTheme::PaintToolbarNCArea(TCanvas* canvas, RECT r, const TTBTToolbarInfo& t) {
  // Uses the brush the caller has set on the canvas as the toolbar's background.
  canvas->FillRect(r);
  HDC dc = canvas->Handle();
  if (t.BorderStyle == tbtBorderSingle) {
    if (VisualStylesActive)
      DrawFrame3D(dc, r, ColorShift(t.EffectiveColor, 24), ColorShift(t.EffectiveColor, -32), false);
    else
      Edge(dc, r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  }
  // A bar that cannot be dragged has neither handle nor close button.
  if (!t.AllowDrag) return;
  const bool horz = !t.IsVertical, close = t.CloseButtonState & cbsVisible;
  // The handle is a band s pixels thick, at the left of a horizontal bar and at the top of a
  // vertical one.
  const int s = GetDragHandleSize(t);
  RECT handle = r;
  if (horz)
    handle.right = handle.left + s;
  else
    handle.bottom = handle.top + s;
  if (t.DragHandleStyle != tbtDragNone) {
    RECT g = handle;
    if (VisualStylesActive) {
      // The close button takes the top of a horizontal bar's handle or the right end of a vertical
      // one's, so the gripper gives up that part.
      if (close) (horz ? g.top += s - 1 : g.right -= s - 1);
      if (horz) {
        g.left = (g.left + g.right - 6) / 2;
        g.right = g.left + 6;
        const int d = g.bottom - g.top;
        // The gripper's length is a multiple of four plus one, roughly centred. A d of 23 leaves
        // the top where it is and gives 20 + 1 = 21; d has to be taken before top and bottom
        // change.
        g.top = g.top + (d & 3) / 2 - 1;
        g.bottom = g.top + (d & ~3) + 1;
      } else {
        g.top = (g.top + g.bottom - 6) / 2;
        g.bottom = g.top + 6;
        const int d = g.right - g.left;
        g.left = g.left + (d & 3) / 2 - 1;
        g.right = g.left + (d & ~3) + 2;
      }
      DrawThemed(RebarTheme, dc, horz ? RP_GRIPPER : RP_GRIPPERVERT, 0, g);
    } else {
      static constexpr int kOffset[2][3] = {{2, 0, 2}, {3, 0, 5}};
      // The row depends on the close button and the column on the handle style; the clamp keeps an
      // unexpected style inside the table.
      const int o = kOffset[close ? 1 : 0][std::clamp(t.DragHandleStyle, 0, 2)];
      if (horz) {
        g.left += o;
        if (close) g.top += s - 2;
        g.right = g.left + 3;
        ++g.top;
        --g.bottom;
      } else {
        g.top += o;
        if (close) g.right -= s - 2;
        g.bottom = g.top + 3;
        ++g.left;
        --g.right;
      }
      const int bars = t.DragHandleStyle == tbtDragDouble ? 2 : 1;
      for (int n = 0; n < bars; ++n) {
        RECT bar = g;
        Edge(dc, bar, BDR_RAISEDINNER, BF_RECT);
        // Repaints the bottom left corner after the edge, so the light side runs the full length
        // of the bar.
        SetPixel(dc, g.left, g.bottom - 1, ColorToRGB(clBtnHighlight));
        if (horz)
          OffsetRect(&g, 3, 0);
        else
          OffsetRect(&g, 0, 3);
      }
    }
  }
  if (!close) return;
  RECT c = GetToolbarCloseButtonRect(t);
  // Trims the button on the bottom and on the right, or on the left for a vertical bar, by one
  // pixel when themed and two when classic.
  const int k = VisualStylesActive ? 1 : 2;
  c.bottom -= k;
  if (horz)
    c.right -= k;
  else
    c.left += k;
  PaintCloseButtonFace(dc, c, t.CloseButtonState);
  DrawGlyphPattern(dc, c, 7, 7, ToolbarCloseCrossPattern, clBtnText);
}

// RedrawPart selects the pieces to repaint. The border comes first, then the caption and the close
// button over it; without a caption the work ends after the border.
void TTBTDefaultTheme::PaintFloatingBorder(TCanvas* canvas, const RECT& r, const TTBTWindowInfo& w) {
  HDC dc = canvas->Handle();
  const POINT b = w.FloatingBorderSize;
  const bool close = w.CloseButtonState & cbsVisible;
  const int smCaption = GetSystemMetrics(SM_CYSMCAPTION);
  if (VisualStylesActive) {
    const int state = w.Active ? 1 : 2;
    if (w.RedrawPart & rpBorder) {
      // The themed caption includes the top border, so the side frames start below it and stop
      // above the bottom frame, and the four pieces do not overlap.
      const int captionBottom = r.top + b.y + smCaption;
      DrawThemed(WindowTheme, dc, WP_SMALLFRAMEBOTTOM, state, RECT{r.left, r.bottom - b.y, r.right, r.bottom});
      DrawThemed(WindowTheme, dc, WP_SMALLCAPTION, state, RECT{r.left, r.top, r.right, captionBottom});
      DrawThemed(WindowTheme, dc, WP_SMALLFRAMELEFT, state, RECT{r.left, captionBottom, r.left + b.x, r.bottom - b.y});
      DrawThemed(WindowTheme, dc, WP_SMALLFRAMERIGHT, state,
                 RECT{r.right - b.x, captionBottom, r.right, r.bottom - b.y});
    }
    if (!w.ShowCaption) return;
    RECT t = r;
    InflateRect(&t, -b.x, -b.y);
    // What remains inside the border above the client area is the caption. A 200 x 120 window with
    // a border of 4 and a ClientHeight of 95 gives rows 4 to 21.
    t.bottom -= w.ClientHeight;
    if (w.RedrawPart & rpCaption) {
      RECT text = t;
      if (close && (w.RedrawPart & rpCloseButton)) text.right -= smCaption;
      canvas->Font()->Assign(*ThemeCaptionFont());
      canvas->Font()->SetColor(w.Active ? clCaptionText : clInactiveCaptionText);
      // A clear brush lets the themed caption show through behind the text; it is set back to
      // solid afterwards for later painting.
      canvas->Brush()->SetStyle(bsClear);
      canvas->TextRect(text, w.Caption ? String(w.Caption) : String(),
                       DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_HIDEPREFIX);
      canvas->Brush()->SetStyle(bsSolid);
    }
    if (close) {
      // Makes a square at the right end, one pixel shorter than the caption, then insets it by
      // two. In the 200 x 120 example it is 16 pixels wide at first and ends as (182, 6) to (194,
      // 18).
      --t.bottom;
      t.left = t.right - (t.bottom - t.top);
      InflateRect(&t, -2, -2);
      DrawThemed(WindowTheme, dc, WP_SMALLCLOSEBUTTON, ButtonState(w.CloseButtonState), t);
    }
    return;
  }
  if (w.RedrawPart & rpBorder) {
    const TSavedDC saved(dc);
    // BF_MIDDLE fills the whole rectangle, so the inside of the window is clipped out to keep
    // caption and client area untouched.
    ExcludeClipRect(dc, r.left + b.x, r.top + b.y, r.right - b.x, r.bottom - b.y);
    RECT edge = r;
    Edge(dc, edge, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
  if (!w.ShowCaption) return;
  BOOL gradientSetting = FALSE;
  // If the system call fails, the caption is drawn without a gradient.
  const bool gradient = SystemParametersInfoW(SPI_GETGRADIENTCAPTIONS, 0, &gradientSetting, 0) && gradientSetting;
  const RECT k = GetCloseButtonRect(w, true, smCaption);
  RECT inner = k;
  InflateRect(&inner, -2, -2);
  if (w.RedrawPart & rpCaption) {
    {
      const TSavedDC saved(dc);
      // Keeps the caption off the button's cell, which is painted separately below.
      if (close) ExcludeClipRect(dc, k.left, k.top, k.right, k.bottom);
      const RECT caption = GetCaptionRect(w, true, close, smCaption);
      DrawCaption(w.ParentHandle, dc, &caption,
                  DC_TEXT | DC_SMALLCAP | (w.Active ? DC_ACTIVE : 0) | (gradient ? DC_GRADIENT : 0));
    }
    // Measured without room for a close button, so the one-pixel line under the caption spans its
    // full width.
    const RECT full = GetCaptionRect(w, true, false, smCaption);
    const RECT below{full.left, full.bottom, full.right, full.bottom + 1};
    FillRect(dc, &below, GetSysColorBrush(COLOR_BTNFACE));
  }
  if (!close) return;
  if (w.RedrawPart & rpCaption) {
    // A gradient caption ends at the right in the gradient colour, so the rim around the button
    // takes that one to blend in.
    const int color = gradient ? (w.Active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION)
                               : (w.Active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    const TSavedDC saved(dc);
    ExcludeClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    FillRect(dc, &k, GetSysColorBrush(color));
  }
  if (w.RedrawPart & rpCloseButton)
    DrawCaptionButton(dc, inner, DFCS_CAPTIONCLOSE | ((w.CloseButtonState & cbsPushed) ? DFCS_PUSHED : 0));
}

void TTBTDefaultTheme::PaintDockPanelNCArea(TCanvas* canvas, RECT r, const TTBTDockPanelInfo& p) {
  HDC dc = canvas->Handle();
  const int h = GetSystemMetrics(SM_CYSMCAPTION);
  const bool vert = p.IsVertical;
  auto fill = [&](const RECT& x) {
    if (VisualStylesActive)
      GradientFillRect(dc, x, ColorShift(toolbarColor_, 12), ColorShift(toolbarColor_, -12), vert ? 1 : 0);
    else
      FillRectColor(dc, x, toolbarColor_);
  };
  FrameRectColor(dc, r, toolbarColor_, true);
  RECT inner = r;
  // The caption takes h pixels from the top of a vertical panel and from the left of a horizontal
  // one.
  if (p.ShowCaption) (vert ? inner.top : inner.left) += h;
  FrameRectColor(dc, inner, clWindow, false);
  if (!p.ShowCaption) return;
  if (vert)
    r.bottom = r.top + h;
  else
    r.right = r.left + h;
  // From here r is the caption strip alone, and BF_ADJUST leaves it just inside the raised edge.
  Edge(dc, r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  if (p.CloseButtonState & cbsVisible) {
    canvas->Brush()->SetColor(toolbarColor_);
    RECT k = r;
    if (vert) {
      // Cuts the button's cell off the end of the strip and shortens r by it, so neither the later
      // fill nor the text touches the button.
      k.left = r.right - h;
      r.right = k.left;
    } else {
      k.top = r.bottom - h;
      r.bottom = k.top;
    }
    fill(k);
    InflateRect(&k, -1, -1);
    // Trims one more pixel on the side facing the text. For an h of 17 on a vertical panel the
    // cell goes from 17 x 15 to 15 x 13 and then to 14 x 13.
    if (vert)
      ++k.left;
    else
      --k.bottom;
    PaintCloseButtonFace(dc, k, p.CloseButtonState);
    // Comes after the face so that the cross follows the shift of a pushed button.
    InflateRect(&k, -2, -2);
    DrawCloseGlyph(canvas, k);
  }
  fill(r);
  if (vert)
    InflateRect(&r, -2, 0);
  else
    InflateRect(&r, 0, -2);
  canvas->Font()->Assign(*ThemeCaptionFont());
  canvas->Font()->SetColor(clBtnText);
  canvas->Brush()->SetStyle(bsClear);
  const String caption = p.Caption ? String(p.Caption) : String();
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (vert)
    canvas->TextRect(r, caption, format);
  else
    DrawRotatedCaption(canvas, caption, r, format);
  canvas->Brush()->SetStyle(bsSolid);
}

// ---------------------------------------------------------------------------
// MDI buttons and the status bar.

void TTBTDefaultTheme::PaintMDIButton(TCanvas* canvas, RECT r, const TTBTItemInfo& i, UINT buttonKind) {
  HDC dc = canvas->Handle();
  if (VisualStylesActive) {
    const int part = buttonKind == DFCS_CAPTIONCLOSE     ? WP_MDICLOSEBUTTON
                     : buttonKind == DFCS_CAPTIONMIN     ? WP_MDIMINBUTTON
                     : buttonKind == DFCS_CAPTIONRESTORE ? WP_MDIRESTOREBUTTON
                                                         : 0;
    // Pushed wins over hovered, and a button kind not listed above is passed as part 0.
    DrawThemed(WindowTheme, dc, part, i.Pushed ? 3 : i.HoverKind != hkNone ? 2 : 1, r);
    return;
  }
  // The system's caption button, whose glyph is a character of its symbol
  // font: drawn here where that font is missing.
  DrawCaptionButton(dc, r, buttonKind | (i.Pushed ? DFCS_PUSHED : 0));
}

void TTBTDefaultTheme::PaintStatusBar(TCanvas* canvas, RECT r, int part) {
  HDC dc = canvas->Handle();
  switch (part) {
    case sbpBackground:
      if (VisualStylesActive)
        DrawThemed(StatusTheme, dc, 0, 0, r);
      else
        FillRectColor(dc, r, statusBarColor_);
      return;
    case sbpPane:
    case sbpGripperPane:
      if (VisualStylesActive) {
        DrawThemed(StatusTheme, dc, part == sbpPane ? SP_PANE : SP_GRIPPERPANE, 0, r);
      } else {
        // A plain pane leaves a two-pixel gap before its neighbour; the gripper pane runs to the
        // end.
        if (part == sbpPane) r.right -= 2;
        DrawFrame3D(dc, r, clBtnShadow, clBtnHighlight, false);
      }
      return;
    case sbpGripper: {
      if (VisualStylesActive) {
        DrawThemed(StatusTheme, dc, SP_GRIPPER, 0, r);
        return;
      }
      // The smaller side decides how many diagonals fit: three groups of two, three or four
      // colours make 6, 9 or 12 lines.
      const int m = std::min(r.right - r.left, r.bottom - r.top);
      std::vector<TColor> group;
      if (m < 9)
        group = {clBtnShadow, clBtnHighlight};
      else if (m < 12)
        group = {statusBarColor_, clBtnShadow, clBtnHighlight};
      else if (m < 15)
        group = {clBtnShadow, clBtnShadow, clBtnHighlight};
      else
        group = {statusBarColor_, clBtnShadow, clBtnShadow, clBtnHighlight};
      int n = 0;
      for (int g = 0; g < 3; ++g)
        for (TColor c : group) {
          // Each line runs at 45 degrees, one pixel further from the bottom right corner than the
          // last, so the colours of a group are listed from the corner outwards.
          DrawLineColor(dc, r.right - n - 2, r.bottom - 2, r.right - 1, r.bottom - n - 3, c);
          ++n;
        }
      canvas->Pen()->SetColor(statusBarColor_);
      // Here n is the total number of diagonals. With 12 the outline covers the bottom row from
      // right - 13 and the last column up to bottom - 14, clearing the corner beside the grip.
      const POINT corner[3] = {{r.right - n - 1, r.bottom - 1}, {r.right - 1, r.bottom - 1},
                               {r.right - 1, r.bottom - n - 2}};
      PolylineColor(dc, corner, 2, statusBarColor_);
      return;
    }
    default:
      return;
  }
}
