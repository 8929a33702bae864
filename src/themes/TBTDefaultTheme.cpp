// The Default theme: colours, metrics and margins, backgrounds, docks and
// frames, buttons and the parts of items (captions, arrows, check marks,
// images, check boxes and radio buttons).
#include "themes/TBTDefaultTheme.h"

#include <vssym32.h>

#include <memory>

#include "gui/GdiGuards.h"
#include "themes/TBTDefaultThemeImpl.h"
#include "toolbar/TBImageList.h"

using namespace tbtdefault;

const uint16_t CloseCrossPattern[8] = {0xC6, 0x6C, 0x38, 0x38, 0x6C, 0xC6, 0x00, 0x00};
const uint16_t ToolbarCloseCrossPattern[8] = {0x00, 0xCC, 0x78, 0x30, 0x78, 0xCC, 0x00, 0x00};
const uint16_t HorzChevronPattern[8] = {0xCC, 0x66, 0x33, 0x66, 0xCC, 0x00, 0x00, 0x00};
const uint16_t VertChevronPattern[8] = {0x88, 0xD8, 0x70, 0x20, 0x88, 0xD8, 0x70, 0x20};

namespace {

// Number of startups not yet matched by a shutdown; only the first startup and the last shutdown
// do any work.
int g_defaultStarted = 0;
std::unique_ptr<TFont> g_captionFont;

}  // namespace

void TBTDefaultThemeStartup() {
  if (g_defaultStarted++ > 0) return;
  TBTThemesStartup();
  g_captionFont = std::make_unique<TFont>();
  NONCLIENTMETRICSW ncm{};
  // The system reads the structure's size from this field, so it must be set before the call.
  ncm.cbSize = sizeof ncm;
  // When the query fails, the font keeps the defaults it was made with.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
    g_captionFont->SetHandle(TOwnedFont(CreateFontIndirectW(&ncm.lfSmCaptionFont)));  // SetHandle copies it
}

void TBTDefaultThemeShutdown() {
  // The test for zero comes first, so a surplus shutdown cannot push the count below zero. After
  // two startups the first shutdown only lowers the count to 1, and the second frees the font.
  if (g_defaultStarted == 0 || --g_defaultStarted > 0) return;
  g_captionFont.reset();
  TBTThemesShutdown();
}

TFont* ThemeCaptionFont() {
  // Covers calls outside startup and shutdown with a default font. Startup replaces that object
  // and shutdown deletes it, so the pointer must not be kept across either.
  if (!g_captionFont) g_captionFont = std::make_unique<TFont>();
  return g_captionFont.get();
}

void DrawCloseGlyph(TCanvas* canvas, const RECT& r) {
  DrawGlyphPattern(canvas->Handle(), r, 7, 6, CloseCrossPattern, clBtnText);
}

// ---------------------------------------------------------------------------

TTBTDefaultTheme::TTBTDefaultTheme(const String& name) : TTBTTheme(name) {
  // The destructor has to undo this registration, or notifications would go to a destroyed theme.
  AddSystemChangeNotification(this);
  RefreshColors();
}

TTBTDefaultTheme::~TTBTDefaultTheme() { RemoveSystemChangeNotification(this); }

void TTBTDefaultTheme::Dispatch(TMessage& message) {
  if (message.Msg == MSG_SYSCHANGE && message.WParam == 2) RefreshColors();
}

// The system colours are set first as fallbacks, and each theme query replaces its own colour only
// when it succeeds. A theme that supplies a fill colour but no text colour therefore still leaves
// a usable pair.
void TTBTDefaultTheme::RefreshColors() {
  toolbarColor_ = clBtnFace;
  toolbarTextColor_ = clBtnText;
  statusBarColor_ = clBtnFace;
  if (VisualStylesActive && VisualStylesApi.GetThemeColor) {
    COLORREF c;
    if (ToolbarTheme && SUCCEEDED(VisualStylesApi.GetThemeColor(ToolbarTheme, 0, 0, TMT_FILLCOLOR, &c)))
      toolbarColor_ = static_cast<TColor>(c);
    if (ToolbarTheme && SUCCEEDED(VisualStylesApi.GetThemeColor(ToolbarTheme, 0, 0, TMT_TEXTCOLOR, &c)))
      toolbarTextColor_ = static_cast<TColor>(c);
    if (StatusTheme && SUCCEEDED(VisualStylesApi.GetThemeColor(StatusTheme, 0, 0, TMT_FILLCOLOR, &c)))
      statusBarColor_ = static_cast<TColor>(c);
  }
  // Has to stay last, since it is mixed from the final toolbar colour.
  dockPanelColor_ = ColorMixNearest(toolbarColor_, clWindow, 64);
}

// ---------------------------------------------------------------------------
// Colours.

TColor TTBTDefaultTheme::GetViewColor(int viewType) {
  if (viewType & vtToolbarClass) return toolbarColor_;
  if (viewType & vtPopupClass) {
    if (HasViewBits(viewType, vtPopupMenu)) return MenuBarColor;
    if (HasViewBits(viewType, vtListPopup)) return clWindow;
    if (HasViewBits(viewType, vtToolboxPopup)) return toolbarColor_;
    if (HasViewBits(viewType, vtChevronPopup)) return MenuBarColor;
    return toolbarColor_;
  }
  if (viewType & vtDockPanelClass) return dockPanelColor_;
  if (viewType & vtSpareClass) return statusBarColor_;
  return clBtnFace;
}

TColor TTBTDefaultTheme::GetItemColor(const TTBTItemInfo& itemInfo) {
  // A highlighted menu item reports the highlight colour only without visual styles; otherwise the
  // view's colour stands.
  if (!VisualStylesActive && IsPopupMenuItem(itemInfo) && itemInfo.HoverKind != hkNone) return clHighlight;
  return GetViewColor(itemInfo.ViewType);
}

TColor TTBTDefaultTheme::GetItemTextColor(const TTBTItemInfo& i) {
  const bool menuBar = IsMenuBar(i), appActive = (i.ItemOptions & ioAppActive) != 0;
  // The order sets the priority: disabled beats everything, and toolbar-style items keep button
  // text even when hovered. A flat menu bar is excluded from that second rule because PaintButton
  // fills its hovered items with the highlight colour, which needs highlight text.
  if (!i.Enabled) return clGrayText;
  if ((i.ItemOptions & ioToolbarStyle) && !(menuBar && UseFlatMenus))
    return menuBar && !appActive ? clGrayText : clBtnText;
  if (i.HoverKind != hkNone) return clHighlightText;
  if (menuBar && !appActive) return clGrayText;
  return MenuBarTextColor;
}

TColor TTBTDefaultTheme::GetItemImageBackground(const TTBTItemInfo& i) {
  // The answer has to agree with what PaintButton fills under flat menus: the highlight colour for
  // a hovered menu bar item, the toolbar colour for a hovered popup menu item. PaintImage judges
  // from it whether the image lies on a dark background.
  const bool a = IsMenuBar(i) && UseFlatMenus;
  const bool b = HasViewBits(i.ViewType, vtChevronPopup) && UseFlatMenus;
  const bool c = IsPopupMenuItem(i) && UseFlatMenus;
  if (a && i.HoverKind != hkNone) return clHighlight;
  if (b || (c && i.HoverKind != hkNone)) return toolbarColor_;
  return GetViewColor(i.ViewType);
}

POINT TTBTDefaultTheme::GetImageOffset(TCanvas*, const TTBTItemInfo& i, TImageList*) {
  return i.Pushed || i.Selected ? POINT{1, 1} : POINT{0, 0};
}

// ---------------------------------------------------------------------------
// Metrics and margins.

int TTBTDefaultTheme::GetIntegerMetrics(int index) {
  switch (index) {
    case tmSplitBtnArrowWidth: {
      if (!VisualStylesActive) return 11;
      SIZE size{};
      if (ToolbarTheme && VisualStylesApi.GetThemePartSize &&
          SUCCEEDED(VisualStylesApi.GetThemePartSize(ToolbarTheme, ScreenPixelDC(), TP_SPLITBUTTONDROPDOWN,
                                                     TS_NORMAL, nullptr, TS_TRUE, &size)))
        return size.cx + 2;
      return 11;
    }
    case tmDropdownArrowWidth: return 8;
    case tmDropdownArrowMargin: return 3;
    case tmMenuImageTextSpace: return 1;
    case tmMenuLeftCaptionMargin: return 2;
    case tmMenuRightCaptionMargin: return 2;
    // The same value as for an unknown index, so a caller cannot tell the two apart.
    case tmMenuSeparatorSize: return -1;
    case tmMenuMDIDW: return 2;
    case tmMenuMDIDH: return 4;
    case tmTlbrSeparatorSize: return 6;
    case tmEditFrameWidth: return 2;
    case tmEditTextMarginHorz: return 2;
    case tmEditTextMarginVert: return 1;
    case tmEditBtnWidth: return 13;
    case tmEditMenuRightIndent: return 0;
    default: return -1;
  }
}

bool TTBTDefaultTheme::GetBooleanMetrics(int index) {
  return index == tbmPaintDockBackground && VisualStylesActive;
}

void TTBTDefaultTheme::GetMargins(int marginId, TTBTMargins& margins) {
  // An id not handled below yields zero margins, not whatever the caller had in the record.
  margins = TTBTMargins{};
  switch (marginId) {
    case midToolbarItem: {
      margins = TTBTMargins{2, 2, 2, 2};
      MARGINS m{};
      // Only a successful query replaces the classic margins; the order of the values is left,
      // right, top, bottom.
      if (VisualStylesActive && ToolbarTheme && VisualStylesApi.GetThemeMargins &&
          SUCCEEDED(VisualStylesApi.GetThemeMargins(ToolbarTheme, WorkBitmap32()->Canvas()->Handle(), TP_BUTTON,
                                                    TS_HOT, TMT_CAPTIONMARGINS, nullptr, &m)))
        margins = TTBTMargins{m.cxLeftWidth, m.cxRightWidth, m.cyTopHeight, m.cyBottomHeight};
      break;
    }
    case midMenuItem:
      margins = TTBTMargins{0, 0, 2, 2};
      break;
    case midStatusPane: {
      margins = TTBTMargins{1, 3, 1, 1};
      if (!VisualStylesActive) break;
      // A probe rectangle: the theme's content area is measured against it, and the differences
      // are the margins. Content from (3, 2) to (95, 97) gives left 3, right 5, top 2 and bottom
      // 3.
      const RECT r{0, 0, 100, 100};
      RECT c{};
      if (StatusTheme && VisualStylesApi.GetThemeBackgroundContentRect &&
          SUCCEEDED(VisualStylesApi.GetThemeBackgroundContentRect(StatusTheme, WorkBitmap32()->Canvas()->Handle(),
                                                                  SP_PANE, 0, &r, &c)))
        margins = TTBTMargins{c.left - r.left, r.right - c.right, c.top - r.top, r.bottom - c.bottom};
      break;
    }
  }
}

void TTBTDefaultTheme::GetViewBorder(int viewType, POINT& border) {
  if (viewType & vtPopupClass) {
    const int s = HasViewBits(viewType, vtListPopup) ? 1 : 3;
    border = POINT{s, s};
  } else if (viewType & (vtToolbarClass | vtDockPanelClass)) {
    // Docked views have a fixed border, while a floating one uses the system's frame sizes, which
    // differ between sizable and fixed windows.
    if (!(viewType & vtFloating))
      border = POINT{2, 2};
    else if (viewType & vtResizable)
      border = POINT{GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)};
    else
      border = POINT{GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYFIXEDFRAME)};
  } else {
    border = POINT{0, 0};
  }
}

void TTBTDefaultTheme::GetViewMargins(int viewType, TTBTMargins& margins) {
  if (HasViewBits(viewType, vtToolbarClass | vtFloating))
    margins = TTBTMargins{4, 4, 2, 1};
  else
    margins = TTBTMargins{};
}

int TTBTDefaultTheme::GetPopupShadowType() { return pstSystem; }

// ---------------------------------------------------------------------------
// Backgrounds, docks and frames.

void TTBTDefaultTheme::PaintBackgnd(TCanvas* canvas, const RECT&, const RECT& rect, const RECT& clipRect,
                                    TColor color, bool transparent, int) {
  if (transparent) return;
  RECT r;
  // IntersectRect answers zero when the two do not overlap, and then nothing is filled.
  if (IntersectRect(&r, &rect, &clipRect)) FillRectColor(canvas->Handle(), r, color);
}

void TTBTDefaultTheme::PaintDock(TCanvas* canvas, const RECT&, const RECT& dockRect, int dockPosition) {
  // Agrees with GetBooleanMetrics, which reports a painted dock background only with visual
  // styles.
  if (!VisualStylesActive) return;
  RECT r = dockRect;
  if (dockPosition == dpCodeLeft || dockPosition == dpCodeRight) ++r.bottom;
  DrawThemed(RebarTheme, canvas->Handle(), 0, 0, r);
}

void TTBTDefaultTheme::PaintFrame(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& i) {
  HDC dc = canvas->Handle();
  RECT r = rect;
  const bool hot = IsHot(i);
  // Design mode counts as active so that the box can be seen while a form is being edited.
  const bool active = i.Pushed || i.Selected || hot || (i.ItemOptions & ioDesigning);
  const bool opaque = IsOpaqueToolbar(i.ViewType);
  if (VisualStylesActive) {
    // The same rectangle is shrunk and grown between the steps: for a box from 0 to 20 the first
    // ring lies at 1 to 19, the themed frame covers 0 to 20, and the last ring lies at 2 to 18.
    // The window-coloured ring must follow the themed frame, which would otherwise paint over it.
    InflateRect(&r, -1, -1);
    FrameRectColor(dc, r, opaque ? clBtnShadow : toolbarColor_, false);
    InflateRect(&r, 1, 1);
    if (active) DrawThemed(ComboTheme, dc, 0, 0, r);
    InflateRect(&r, -2, -2);
    FrameRectColor(dc, r, clWindow, false);
  } else if (opaque) {
    if (i.Pushed || i.Selected || hot) {
      Edge(dc, r, EDGE_SUNKEN, BF_RECT);
    } else {
      InflateRect(&r, -1, -1);
      Edge(dc, r, BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
    }
  } else {
    if (active) Edge(dc, r, BDR_SUNKENOUTER, BF_RECT);
    InflateRect(&r, -1, -1);
    FrameRectColor(dc, r, toolbarColor_, true);
    FrameRectColor(dc, r, clWindow, false);
  }
}

// ---------------------------------------------------------------------------
// Buttons and item parts.

void TTBTDefaultTheme::PaintButton(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& i) {
  HDC dc = canvas->Handle();
  RECT r = rect;
  const bool menuBar = IsMenuBar(i), hot = IsHot(i), opaque = IsOpaqueToolbar(i.ViewType);
  // A disabled button is not drawn as pressed by the classic code below, even when it is selected.
  const bool down = (i.Pushed || i.Selected) && i.Enabled;
  if (VisualStylesActive && !menuBar) {
    // Indexed by the combo part, so the entries must stay in the order of that enumeration.
    static constexpr int kParts[4] = {TP_BUTTON, TP_DROPDOWNBUTTON, TP_SPLITBUTTON, TP_SPLITBUTTONDROPDOWN};
    const int part = kParts[static_cast<int>(i.ComboPart)];
    int state;
    if (i.Enabled)
      state = i.Pushed ? TS_PRESSED : i.Selected ? (hot ? TS_HOTCHECKED : TS_CHECKED) : (hot ? TS_HOT : TS_NORMAL);
    else
      state = i.HoverKind == hkKeyboardHover ? TS_HOT : TS_DISABLED;
    if ((opaque || (i.ItemOptions & ioDesigning)) && ToolbarTheme && VisualStylesApi.GetThemeBackgroundRegion) {
      RECT outline = r;
      // The right half's outline starts one column early, over the last column of a left half that
      // adjoins it, so that the halves share one line and do not show two.
      if (i.ComboPart == cpSplitRight) --outline.left;
      HRGN made = nullptr;
      // The region is asked for in the hot state whatever the button's real state, which keeps the
      // outline the same shape throughout.
      if (SUCCEEDED(VisualStylesApi.GetThemeBackgroundRegion(ToolbarTheme, dc, part, TS_HOT, &outline, &made)) &&
          made) {
        // The region returned belongs to the caller; the guard deletes it when the block ends.
        const TOwnedRegion rgn(made);
        if (opaque) FillRgn(dc, rgn, TOwnedBrush(CreateColorBrush(toolbarColor_)));
        FrameRgn(dc, rgn, GetSysColorBrush(COLOR_BTNSHADOW), 1, 1);
      }
    }
    // Drawn after the fill and outline, which would otherwise cover it. The themed split part
    // brings its own arrow, so this path returns before PaintDropDownArrow.
    DrawThemed(ToolbarTheme, dc, part, state, r);
    return;
  }
  if (menuBar && UseFlatMenus) {
    // A flat menu bar item has no edges at all; the fill alone shows its state.
    if (down || hot) FillRectColor(dc, r, clHighlight);
    return;
  }
  if (i.ComboPart == cpSplitRight && !menuBar && !VisualStylesActive) r.right -= 2;
  if (UseFlatMenus && (down || hot)) FillRectColor(dc, r, toolbarColor_);
  if (opaque) {
    UINT flags = BF_RECT | BF_MIDDLE | BF_ADJUST;
    // Only an enabled, hovered button that is neither pushed nor selected gets the full raised
    // edge; all others get the flat one.
    if (!(hot && i.Enabled && !i.Pushed && !i.Selected)) flags |= BF_FLAT;
    // At rest the left half is drawn one pixel wider, so its right border falls on the first
    // column of the right half: a half ending at 30 is drawn to 31. The width is put back straight
    // afterwards.
    const bool widen = i.ComboPart == cpSplitLeft && !hot && !i.Pushed;
    if (widen) ++r.right;
    Edge(dc, r, EDGE_RAISED, flags);
    if (widen) --r.right;
    // BF_MIDDLE has already filled the interior, so the pattern marking a selected button must
    // come after the edge. Hovering removes the pattern.
    if (i.Selected && i.Enabled && i.HoverKind == hkNone) FillRectDither(dc, r, toolbarColor_, clBtnHighlight);
  } else if (down) {
    Edge(dc, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    // Since the button is down, this is true only for one that is selected without being pushed or
    // hovered.
    if (!(i.Pushed || i.HoverKind != hkNone)) FillRectDither(dc, r, toolbarColor_, clBtnHighlight);
  } else if (hot || (i.ItemOptions & ioDesigning)) {
    Edge(dc, r, BDR_RAISEDINNER, BF_RECT);
  }
  // Comes last so that no fill or edge covers the arrow.
  if (i.ComboPart == cpSplitRight) PaintDropDownArrow(canvas, r, i);
}

void TTBTDefaultTheme::PaintDropDownArrow(TCanvas* canvas, const RECT& r, const TTBTItemInfo& i) {
  HDC dc = canvas->Handle();
  // The centre of the rectangle, one pixel up to balance the arrow's height. For 13 by 22 at the
  // origin this is (6, 10), and the arrow runs from (4, 10) and (8, 10) to its tip at (6, 12).
  int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2 - 1;
  // The arrow moves with the pressed button, except on the right half of a split button, where it
  // stays in place.
  if ((i.Pushed || i.Selected) && i.ComboPart != cpSplitRight) {
    ++x;
    ++y;
  }
  auto arrow = [&](int cx, int cy, TColor color) {
    // On a vertical toolbar the tip is at the left, so the arrow points left instead of down.
    if (i.IsVertical)
      Triangle(dc, {cx, cy + 2}, {cx, cy - 2}, {cx - 2, cy}, color);
    else
      Triangle(dc, {cx - 2, cy}, {cx + 2, cy}, {cx, cy + 2}, color);
  };
  if (i.Enabled) {
    arrow(x, y, (i.ItemOptions & ioToolbarStyle) ? MenuBarTextColor : clBtnText);
  } else {
    // The light copy goes first, one pixel down and right; the dark one over it leaves only a rim,
    // which gives the engraved look of a disabled part.
    arrow(x + 1, y + 1, clBtnHighlight);
    arrow(x, y, clBtnShadow);
  }
}

void TTBTDefaultTheme::PaintChevron(TCanvas* canvas, RECT r, const TTBTItemInfo& i) {
  PaintButton(canvas, r, i);
  HDC dc = canvas->Handle();
  // The glyph sits in a strip five pixels thick at a fixed distance from one edge: the right edge
  // when vertical, the top when horizontal. Width and height are swapped along with the pattern.
  RECT box = i.IsVertical ? RECT{r.right - 9, r.top, r.right - 4, r.bottom}
                          : RECT{r.left, r.top + 4, r.right, r.top + 9};
  const uint16_t* pattern = i.IsVertical ? VertChevronPattern : HorzChevronPattern;
  const int w = i.IsVertical ? 5 : 8, h = i.IsVertical ? 8 : 5;
  if (i.Pushed) OffsetRect(&box, 1, 1);
  if (i.Enabled) {
    DrawGlyphPattern(dc, box, w, h, pattern, clBtnText);
  } else {
    RECT shifted = box;
    OffsetRect(&shifted, 1, 1);
    DrawGlyphPattern(dc, shifted, w, h, pattern, clBtnHighlight);
    DrawGlyphPattern(dc, box, w, h, pattern, clBtnShadow);
  }
}

void TTBTDefaultTheme::PaintCaption(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& i, const String& caption,
                                    UINT format, bool rotated) {
  TColor color = canvas->Font()->Color();
  // clNone in the font means that the theme chooses; any other colour is the caller's. The drawing
  // below leaves its last colour in the font, so a caller must set the colour again before the
  // next caption.
  if (color == clNone) color = GetItemTextColor(i);
  // The clear style keeps the text from painting a box over the background already drawn; the
  // solid style is set again at the end.
  canvas->Brush()->SetStyle(bsClear);
  auto draw = [&](RECT r, TColor c) {
    canvas->Font()->SetColor(c);
    if (rotated)
      DrawRotatedCaption(canvas, caption, r, format);
    else
      canvas->TextRect(r, caption, format);
  };
  RECT r = rect;
  // A disabled menu item under the keyboard selection is drawn once and in place, without the
  // engraved double that would be drawn below.
  if (!(i.ItemOptions & ioToolbarStyle) && !i.Enabled && i.HoverKind == hkKeyboardHover) {
    draw(r, color);
  } else if (i.Enabled) {
    // The caption follows the pressed button by one pixel, as the image does. Flat menu bar items
    // are left out because they are only filled and have no edge that sinks.
    if ((i.ItemOptions & ioToolbarStyle) && (i.Pushed || i.Selected) && !(IsMenuBar(i) && UseFlatMenus))
      OffsetRect(&r, 1, 1);
    draw(r, color);
  } else if (VisualStylesActive) {
    draw(r, color);
  } else {
    RECT shifted = r;
    OffsetRect(&shifted, 1, 1);
    draw(shifted, clBtnHighlight);
    draw(r, clBtnShadow);
  }
  canvas->Brush()->SetStyle(bsSolid);
}

void TTBTDefaultTheme::PaintCheckMark(TCanvas* canvas, RECT r, const TTBTItemInfo& i) {
  HDC dc = canvas->Handle();
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  const TColor c = i.Enabled ? clBtnText : clGrayText;
  if (i.ItemOptions & ioRadio) {
    // The half-mixed outline goes first and softens the corners of the dot painted over it. With
    // black text on white highlight, a weight of 128 gives about 127 in each channel.
    RoundRectColor(dc, x - 3, y - 3, x + 3, y + 3, 2, 2, ColorMix(c, clBtnHighlight, 128), clNone);
    RoundRectColor(dc, x - 3, y - 3, x + 3, y + 3, 6, 6, c, c);
    if (i.Enabled) RoundRectColor(dc, x - 4, y - 4, x + 4, y + 4, 6, 6, clBtnHighlight, clNone);
    return;
  }
  // A closed outline whose last point repeats the first. Around a centre of (8, 8) it runs from
  // (5, 7) down to (7, 9) and up to (11, 5), then back one pixel lower, which makes the stroke
  // thicker.
  const POINT mark[7] = {{x - 3, y - 1}, {x - 1, y + 1}, {x + 3, y - 3}, {x + 3, y - 2},
                         {x - 1, y + 2}, {x - 3, y},     {x - 3, y - 1}};
  PolylineColor(dc, mark, 6, c);
  if (i.Enabled) {
    // A light edge one pixel outside the mark, along its left and lower sides; a disabled mark
    // goes without it.
    const POINT light[5] = {{x - 4, y - 1}, {x - 4, y}, {x - 1, y + 3}, {x + 4, y - 2}, {x + 4, y - 4}};
    PolylineColor(dc, light, 4, clBtnHighlight);
  }
}

void TTBTDefaultTheme::PaintImage(TCanvas* canvas, RECT r, const TTBTItemInfo& i, TImageList* imageList,
                                  int imageIndex) {
  if (i.Pushed || i.Selected) OffsetRect(&r, 1, 1);
  // The framework's list may hold its own images for each state.
  if (auto* l = dynamic_cast<TTBCustomImageList*>(imageList)) {
    // The list receives the state itself, so the shading and dark background handling below apply
    // only to plain image lists.
    l->DrawState(canvas, r.left, r.top, imageIndex, i.Enabled, i.HoverKind != hkNone, i.Selected);
    return;
  }
  const bool popupItem = IsPopupMenuItem(i);
  const TColor background = GetItemImageBackground(i);
  if ((popupItem && UseFlatMenus) || (!popupItem && VisualStylesActive)) {
    // Popup menu items are never treated as dark in this branch, whatever their background colour.
    const bool dark = !popupItem && ColorIsDark(background, 100);
    if (!i.Enabled)
      DrawImageShaded(canvas, r, imageList, imageIndex, 0);
    else if (!i.Selected && !i.Pushed && i.HoverKind == hkNone && !dark && !WhiteButtonFace && !LowColorDisplay)
      DrawImageFaded(canvas, r, imageList, imageIndex, clWindow, 178);
    else
      DrawImageForBackground(canvas, r, imageList, imageIndex, dark);
    return;
  }
  // The luminance weights add up to 256, so a grey has its own channel value as luminance: 79
  // counts as dark and 80 does not.
  const bool dark = ColorLuminance(background) < 80;
  if (!i.Enabled) {
    if (dark)
      DrawImageDarkSilhouette(canvas, r, imageList, imageIndex, clBtnShadow);
    else
      DrawImageShaded(canvas, r, imageList, imageIndex, 0);
  } else {
    DrawImageForBackground(canvas, r, imageList, imageIndex, dark);
  }
}

void TTBTDefaultTheme::PaintFrameControl(TCanvas* canvas, RECT r, int kind, int state, void*) {
  HDC dc = canvas->Handle();
  const bool checked = state & fcsChecked, mixed = state & fcsMixed, disabled = state & fcsDisabled;
  const bool hot = state & fcsHot, pushed = state & fcsPushed;
  if (VisualStylesActive) {
    const int part = kind == fckCheckBox ? BP_CHECKBOX : BP_RADIOBUTTON;
    // The theme numbers its states in groups of four, starting at 1 for unchecked, 5 for checked
    // and 9 for mixed, each in the order normal, hot, pressed, disabled. A hot mixed box is 9 + 1
    // = 10 and a pushed checked one 5 + 2 = 7. Checked wins when both bits are set, and a radio
    // button ignores the mixed bit.
    int s = checked ? 5 : (kind == fckCheckBox && mixed) ? 9 : 1;
    s += disabled ? 3 : pushed ? 2 : hot ? 1 : 0;
    DrawThemed(ButtonTheme, dc, part, s, r);
    return;
  }
  // Without visual styles the system draws the raised control only while it is hovered or pushed;
  // at rest and when disabled the flat form below is used.
  if (!disabled && (hot || pushed)) {
    UINT flags;
    // Here mixed is tested before checked. The three-state style needs the checked flag as well to
    // show the grey mark.
    if (kind == fckCheckBox)
      flags = DFCS_BUTTONCHECK | (mixed ? DFCS_BUTTON3STATE | DFCS_CHECKED : checked ? DFCS_CHECKED : 0);
    else
      flags = DFCS_BUTTONRADIO | (checked ? DFCS_CHECKED : 0);
    if (pushed) flags |= DFCS_PUSHED;
    DrawFrameControl(dc, &r, DFC_BUTTON, flags);
    return;
  }
  if (kind == fckCheckBox) {
    InflateRect(&r, -1, -1);
    FrameRectColor(dc, r, clBtnShadow, true);
    // The interior must be filled before the mark is drawn on it. The dither pattern tells a mixed
    // box from a checked one.
    if (disabled || pushed)
      FillRectColor(dc, r, clBtnFace);
    else if (mixed)
      FillRectDither(dc, r, clWindow, clBtnFace);
    else
      FillRectColor(dc, r, clWindow);
    if (checked || mixed) {
      // The centre is moved one pixel left because the mark reaches four pixels to its right but
      // only two to its left.
      const int x = (r.left + r.right) / 2 - 1, y = (r.top + r.bottom) / 2;
      const TColor c = disabled ? clGrayText : mixed ? clBtnShadow : clBtnText;
      const POINT p[7] = {{x - 2, y + 1}, {x, y + 3},     {x + 4, y - 1}, {x + 4, y - 3},
                          {x, y + 1},     {x - 2, y - 1}, {x - 2, y + 1}};
      PolygonColor(dc, p, 6, c, c);
    }
    return;
  }
  const TColor face = disabled || pushed ? clBtnFace : clWindow;
  InflateRect(&r, -1, -1);
  // Taking one column from the left and one row from the bottom keeps a square square: 13 by 13 at
  // the origin becomes (2, 1) to (12, 11), a circle 10 across.
  ++r.left;
  --r.bottom;
  RoundRectColor(dc, r.left, r.top, r.right, r.bottom, r.right - r.left - 2, r.bottom - r.top - 2, clBtnShadow, face);
  if (checked) {
    // Three pixels in from the circle on each side, so a circle 10 across holds a dot 4 across.
    // Corners as large as the rectangle itself make the dot round.
    InflateRect(&r, -3, -3);
    RoundRectColor(dc, r.left, r.top, r.right, r.bottom, r.right - r.left, r.bottom - r.top, clBtnText, clBtnText);
  }
}
