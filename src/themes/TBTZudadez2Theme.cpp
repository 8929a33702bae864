// The Zudadez2 theme: colours, metrics and margins, the split gradient,
// backgrounds and popup borders, buttons and the parts of items.
#include "themes/TBTZudadez2Theme.h"

#include <cstdlib>
#include <vector>

#include "gui/GdiGuards.h"
#include "themes/TBTStartup.h"
#include "toolbar/TBImageList.h"

#include "themes/TBTDefaultThemeImpl.h"

using tbtdefault::DrawRotatedCaption;
using tbtdefault::IsOpaqueToolbar;
using tbtdefault::IsToolbarClassView;
using tbtdefault::Triangle;

const uint8_t Zudadez2CloseCross[8] = {0xC3, 0x66, 0x3C, 0x18, 0x3C, 0x66, 0xC3, 0x00};
const uint8_t Zudadez2HorzChevron[8] = {0xCC, 0x66, 0x33, 0x66, 0xCC, 0x00, 0x00, 0x00};
const uint8_t Zudadez2VertChevron[8] = {0x88, 0xD8, 0x70, 0x20, 0x88, 0xD8, 0x70, 0x20};

// These values hold only until the first instance is built; after that each RefreshColors
// overwrites them for all instances.
TColor GradientDarkColor = clBtnShadow, GradientLightColor = clWhite, GripFaceColor = clBtnFace,
       GripShadeColor = 0x808080, GripLightColor = clWhite, EdgeShadowColor = clBtnShadow;

namespace {

// Owned by the instance count: the first constructor loads the list and the last destructor
// destroys it, so no instance may destroy it on its own.
HIMAGELIST g_glyphs = nullptr;
int g_instances = 0;
int g_zudadez2Started = 0;

bool IsMenuBar(int viewType) { return HasViewBits(viewType, vtMenuBar); }

// Passed to ComputeZudadez2Colors as the snap function. GetNearestColor works on RGB values, hence
// the conversion first.
TColor Nearest(TColor c) { return static_cast<TColor>(GetNearestColor(ScreenPixelDC(), ColorToRGB(c))); }

}  // namespace

HIMAGELIST Zudadez2GlyphImages() { return g_glyphs; }
int Zudadez2ThemeInstanceCount() { return g_instances; }

HBITMAP CreateZudadez2GlyphBitmap(int index) {
  if (!g_glyphs || index < 0 || index >= ImageList_GetImageCount(g_glyphs)) return nullptr;
  // The glyph is the list's transparent part: drawn over a key colour, the
  // pixels still in that colour are the glyph. Copying to monochrome with
  // the key as background colour sets exactly those.
  constexpr COLORREF key = RGB(255, 0, 255);
  // Made compatible with the screen, not with a memory DC: a new memory DC holds a monochrome
  // bitmap, and a bitmap compatible with it would lose the key colour.
  const TOwnedBitmap color(CreateCompatibleBitmap(TScreenDC(), 16, 16));
  TOwnedBitmap mono(CreateBitmap(16, 16, 1, 1, nullptr));
  {
    // The inner block ends the selections before the bitmap is handed out, since a bitmap still
    // selected into a DC can't be selected into another. The DCs are declared before the
    // selections so that they are destroyed after them.
    const TMemoryDC colorDc, monoDc;
    const TSelectedObject selectedColor(colorDc, color), selectedMono(monoDc, mono);
    const RECT all{0, 0, 16, 16};
    FillRectColor(colorDc, all, static_cast<TColor>(key));
    ImageList_Draw(g_glyphs, index, colorDc, 0, 0, ILD_NORMAL);
    SetBkColor(colorDc, key);
    BitBlt(monoDc, 0, 0, 16, 16, colorDc, 0, 0, SRCCOPY);
  }
  return mono.Release();  // the caller's
}

void FillSplitGradient(HDC dc, const RECT& r, TColor a, TColor b, bool vertical) {
  if (a == clNone || b == clNone) return;  // like every fill of clNone: nothing
  const int extent = vertical ? r.bottom - r.top : r.right - r.left;
  // Both colours are resolved first because SplitGradientBands splits them into channel bytes,
  // which a system colour constant does not hold. An empty or inverted rectangle gives no bands,
  // so nothing is drawn.
  const std::vector<TColor> bands = SplitGradientBands(extent, ColorToRGB(a), ColorToRGB(b));
  for (size_t i = 0; i < bands.size(); ++i) {
    RECT band = r;
    if (vertical) {
      band.top = r.top + static_cast<int>(i);
      band.bottom = band.top + 1;
    } else {
      band.left = r.left + static_cast<int>(i);
      band.right = band.left + 1;
    }
    FillRectColor(dc, band, bands[i]);
  }
}

void BlitGlyphRows(HDC dc, int x, int y, int width, int height, const uint8_t* rows, TColor color) {
  uint16_t words[8];
  // CreateBitmap expects every row to fill a whole number of 16-bit words, so the 8-pixel rows are
  // widened. All eight entries are read even when the height is smaller, so rows must point to at
  // least 8 bytes.
  for (int i = 0; i < 8; ++i) words[i] = rows[i];  // each row word-aligned, high byte first in memory
  BlitMonoInColor(dc, x, y, width, height, TOwnedBitmap(CreateBitmap(8, 8, 1, 1, words)), color);
}

void DrawCloseCross(TCanvas* canvas, const RECT& r, TColor color) {
  HDC dc = canvas->Handle();
  const TSavedDC saved(dc);
  BlitGlyphRows(dc, (r.left + r.right - 7) / 2, (r.top + r.bottom - 7) / 2, 8, 7, Zudadez2CloseCross, color);
}

void TBTZudadez2ThemeStartup() {
  // Only the first of several starts does the work; the others just raise the count, and each
  // needs its own shutdown.
  if (g_zudadez2Started++ > 0) return;
  TBTStartup();
  // The shutdown below has no unregister step of its own, so a start after a full shutdown may
  // find the name still registered; the check prevents a second registration.
  if (!IsThemeAvailable(L"Zudadez2")) RegisterTheme(L"Zudadez2", CreateThemeOf<TTBTZudadez2Theme>);
}

void TBTZudadez2ThemeShutdown() {
  // The zero test comes first so that a surplus shutdown can't push the count below zero. After
  // two starts, the first shutdown goes from 2 to 1 and returns, and the second reaches 0 and
  // calls TBTShutdown.
  if (g_zudadez2Started == 0 || --g_zudadez2Started > 0) return;
  TBTShutdown();
}

// ---------------------------------------------------------------------------

TTBTZudadez2Theme::TTBTZudadez2Theme(const String& name) : TTBTTheme(name) {
  // Tested before the count is raised, so only the first instance loads. If loading fails, the
  // list stays null while instances exist: CreateZudadez2GlyphBitmap then returns nullptr and
  // PaintMDIButton draws the button face alone. White pixels of the resource become the
  // transparent part.
  if (g_instances == 0)
    g_glyphs = ImageList_LoadImageW(GetModuleHandleW(nullptr), L"TBTGLYPHS", 16, 0, RGB(255, 255, 255),
                                    IMAGE_BITMAP, 0);
  ++g_instances;
  AddSystemChangeNotification(this);
  // A virtual call inside a constructor runs this class's version, so a derived theme that
  // overrides RefreshColors must call its own once it is constructed.
  RefreshColors();
}

TTBTZudadez2Theme::~TTBTZudadez2Theme() {
  // Deregistered before anything is torn down, so that no system change message is sent to an
  // object in destruction.
  RemoveSystemChangeNotification(this);
  if (--g_instances == 0 && g_glyphs) {
    ImageList_Destroy(g_glyphs);
    g_glyphs = nullptr;
  }
}

void TTBTZudadez2Theme::Dispatch(TMessage& message) {
  // Only phase 2 of the system change recomputes the colours; other messages end here without
  // being passed to the base class.
  if (message.Msg == MSG_SYSCHANGE && message.WParam == 2) RefreshColors();
}

void TTBTZudadez2Theme::RefreshColors() {
  GradientDarkColor = ColorMixNearest(clBtnShadow, clBtnFace, 48);
  GradientLightColor = clWhite;
  GripFaceColor = clBtnFace;
  GripShadeColor = 0x808080;
  GripLightColor = clWhite;
  // Mixes in the GradientDarkColor computed above, so it must come after that assignment;
  // otherwise it would use the shade from before the change.
  EdgeShadowColor = ColorMixNearest(clBtnShadow, GradientDarkColor, 64);
  colors_ = ComputeZudadez2Colors(Nearest);
}

// ---------------------------------------------------------------------------
// Colours.

TColor TTBTZudadez2Theme::ButtonStateColor(const TTBTItemInfo& i, int part) const {
  // Zudadez2ButtonState returns 0 to 7, which matches the eight entries of ButtonColors; a new
  // state needs a new entry there.
  TColor c = ItemColorPart(colors_.ButtonColors[static_cast<size_t>(Zudadez2ButtonState(i))], part);
  if (IsOpaqueToolbar(i.ViewType)) {
    if (part == zpFill && c == clNone) c = colors_.ToolbarColor;
    // On an opaque toolbar a button always gets a frame: clWindowFrame when selected, whatever the
    // palette says, and otherwise the state's own frame, or clBtnShadow where the state has none.
    if (part == zpFrame) c = i.Selected ? clWindowFrame : c == clNone ? clBtnShadow : c;
  }
  return c;
}

TColor TTBTZudadez2Theme::ItemStateColor(const TTBTItemInfo& i, int part) const {
  // Popup menu items leave here with the palette value as it is, so their fill and frame may be
  // clNone. Other items go through the button states, but unlike in ButtonStateColor a selected
  // one keeps the frame colour of its state.
  if (IsZudadez2PopupMenuItem(i))
    return ItemColorPart(colors_.MenuItemColors[static_cast<size_t>(Zudadez2MenuItemState(i))], part);
  TColor c = ItemColorPart(colors_.ButtonColors[static_cast<size_t>(Zudadez2ButtonState(i))], part);
  if (IsOpaqueToolbar(i.ViewType) && c == clNone) c = part == zpFill ? colors_.ToolbarColor : part == zpFrame ? clBtnShadow : c;
  return c;
}

TColor TTBTZudadez2Theme::GetItemColor(const TTBTItemInfo& i) {
  const TColor c = ItemStateColor(i, zpFill);
  // An item without a fill shows its view through, so the view's colour is reported as the item's.
  return c == clNone ? GetViewColor(i.ViewType) : c;
}

TColor TTBTZudadez2Theme::GetItemTextColor(const TTBTItemInfo& i) { return ItemStateColor(i, zpText); }

TColor TTBTZudadez2Theme::GetItemImageBackground(const TTBTItemInfo& i) {
  // Uses the button states even for popup menu items. The menu states have no checked entry, while
  // here a selected menu item yields the checked fill, which PaintImage then judges as dark or
  // light.
  const TColor c = ButtonStateColor(i, zpFill);
  return c == clNone ? GetViewColor(i.ViewType) : c;
}

TColor TTBTZudadez2Theme::GetViewColor(int viewType) {
  // The result can be a resolved palette value or, further down, a system colour constant such as
  // clWindow, so a caller that needs channels must resolve it first.
  if (viewType & vtToolbarClass) return IsMenuBar(viewType) ? colors_.MenuBarColor : colors_.ToolbarColor;
  if (viewType & vtPopupClass) return HasViewBits(viewType, vtListPopup) ? clWindow : colors_.PopupColor;
  if (viewType & vtDockPanelClass) return colors_.DockPanelColor;
  return clBtnFace;
}

POINT TTBTZudadez2Theme::GetImageOffset(TCanvas*, const TTBTItemInfo& i, TImageList* imageList) {
  // Lists of this class draw their own states in PaintImage and are not shifted. A null list fails
  // the cast and is treated as an ordinary one.
  const bool stateList = dynamic_cast<TTBCustomImageList*>(imageList) != nullptr;
  if (!stateList && i.Enabled && i.HoverKind != hkNone && !i.Selected && (!i.Pushed || i.IsPopupParent))
    return POINT{-1, -1};
  return POINT{0, 0};
}

// ---------------------------------------------------------------------------
// Metrics and margins.

int TTBTZudadez2Theme::GetIntegerMetrics(int index) {
  switch (index) {
    case tmSplitBtnArrowWidth: return 12;
    case tmDropdownArrowWidth: return 8;
    case tmDropdownArrowMargin: return 3;
    case tmMenuImageTextSpace: return 0;
    case tmMenuLeftCaptionMargin: return 8;
    case tmMenuRightCaptionMargin: return 3;
    case tmMenuSeparatorSize: return 3;
    case tmMenuMDIDW: return 2;
    case tmMenuMDIDH: return 2;
    case tmTlbrSeparatorSize: return -1;
    case tmEditFrameWidth: return 1;
    case tmEditTextMarginHorz: return 2;
    case tmEditTextMarginVert: return 2;
    case tmEditBtnWidth: return 14;
    case tmEditMenuRightIndent: return 1;
    // The toolbar separator size is -1 too, so a caller can't tell an unknown index from that
    // metric by the value alone.
    default: return -1;
  }
}

bool TTBTZudadez2Theme::GetBooleanMetrics(int index) {
  return index == tbmPaintDockBackground || index == tbmSolidToolbarNCArea || index == tbmSolidToolbarClientArea;
}

void TTBTZudadez2Theme::GetMargins(int marginId, TTBTMargins& m) {
  switch (marginId) {
    case midToolbarItem: m = {2, 2, 2, 2}; break;
    case midMenuItem: m = {1, 1, 3, 3}; break;
    case midStatusPane: m = {3, 3, 1, 1}; break;
    default: m = {0, 0, 0, 0};
  }
}

void TTBTZudadez2Theme::GetViewMargins(int, TTBTMargins& m) { m = {0, 0, 0, 0}; }

int TTBTZudadez2Theme::GetPopupShadowType() { return pstAroundPopup; }

void TTBTZudadez2Theme::GetViewBorder(int viewType, POINT& border) {
  if (viewType & (vtToolbarClass | vtDockPanelClass)) {
    if (viewType & vtFloating) {
      const bool resizable = (viewType & vtResizable) != 0;
      // One pixel less than the system's frame; a fixed frame of 3 pixels gives a border of 2.
      border.x = GetSystemMetrics(resizable ? SM_CXFRAME : SM_CXFIXEDFRAME) - 1;
      border.y = GetSystemMetrics(resizable ? SM_CYFRAME : SM_CYFIXEDFRAME) - 1;
    } else {
      border = POINT{2, 2};
    }
  } else if (HasViewBits(viewType, vtPopupMenu)) {
    // Tested before the general popup class, so a view with both kinds of bits gets the 1-pixel
    // sides of a menu.
    border = POINT{1, 2};
  } else if (viewType & vtPopupClass) {
    border = POINT{2, 2};
  } else {
    border = POINT{0, 0};
  }
}

// ---------------------------------------------------------------------------
// Backgrounds and popup borders.

void TTBTZudadez2Theme::PaintBackgnd(TCanvas* canvas, const RECT& dockRect, const RECT& rect, const RECT& clipRect,
                                     TColor color, bool transparent, int viewType) {
  if (transparent) return;
  RECT c;
  if (!IntersectRect(&c, &rect, &clipRect)) return;
  HDC dc = canvas->Handle();
  const bool normalToolbar = HasViewBits(viewType, vtNormalToolbar);
  if ((normalToolbar && !(viewType & vtEmbedded)) || HasViewBits(viewType, vtToolWindow)) {
    bool horizontal;
    if (IsRectEmpty(&dockRect) && dockRect.left == 0 && dockRect.top == 0)
      horizontal = rect.right > rect.bottom;
    else  // the painted rectangle picks the direction
      horizontal = std::abs(c.right - c.left) > std::abs(c.bottom - c.top);
    // The last argument means that the colour changes from row to row. A horizontal bar therefore
    // shades from top to bottom, and a vertical one from left to right.
    FillSplitGradient(dc, c, GradientDarkColor, GradientLightColor, horizontal);
    return;
  }
  FillRectColor(dc, c, ColorToRGB(color));
  if (normalToolbar || IsMenuBar(viewType) || HasViewBits(viewType, vtChevronPopup) ||
      HasViewBits(viewType, vtToolboxPopup))
    return;
  // Views that get this far, popup menus among them, have a gradient column 24 pixels wide laid
  // over the plain fill at the left, shading from left to right.
  RECT band = c;
  band.right = c.left + 24;
  FillSplitGradient(dc, band, GradientDarkColor, GradientLightColor, false);
}

void TTBTZudadez2Theme::PaintDock(TCanvas* canvas, const RECT&, const RECT& dockRect, int) {
  canvas->Pen()->SetWidth(0);
  canvas->Brush()->SetColor(clBtnFace);
  canvas->Brush()->SetStyle(bsSolid);
  // Grown by a pixel on each side so that the pen's outline falls outside the dock: for 0 to 100
  // the outline lies at -1 and 100, and the brush covers 0 to 99.
  canvas->Rectangle(dockRect.left - 1, dockRect.top - 1, dockRect.right + 1, dockRect.bottom + 1);
}

void TTBTZudadez2Theme::PaintPopupNCArea(TCanvas* canvas, RECT r, const TTBTPopupInfo& popupInfo) {
  HDC dc = canvas->Handle();
  FrameRectColor(dc, r, colors_.PopupFrameColor, true);
  FillRectColor(dc, r, colors_.PopupColor);
  RECT p = popupInfo.ParentRect;
  if (IsRectEmpty(&p)) return;
  const TColor pen = colors_.ToolbarColor;
  // The popup counts as attached only when its edge meets the parent's exactly. The shared stretch
  // of the parent's edge is then overdrawn in the toolbar colour, so that the open button and its
  // popup look joined.
  const bool below = p.bottom == r.top, above = !below && p.top == r.bottom;
  if (below || above) {
    // Trims the line to the part both rectangles share. With a parent from 10 to 50 and a popup
    // from 20 to 200, p.left becomes 19 and the line runs from 20 to 49.
    if (r.left >= p.left) p.left = r.left - 1;
    if (p.right >= r.right) p.right = r.right + 1;
    const int y = below ? p.bottom - 1 : p.top;
    DrawLineColor(dc, p.left + 1, y, p.right - 1, y, pen);
  }
  const bool right = p.right == r.left, left = !right && p.left == r.right;
  // The same joint for a popup at the side of its parent, with rows and columns exchanged.
  if (right || left) {
    if (r.top >= p.top) p.top = r.top - 1;
    if (p.bottom >= r.bottom) p.bottom = r.bottom + 1;
    const int x = right ? p.right - 1 : p.left;
    DrawLineColor(dc, x, p.top + 1, x, p.bottom - 1, pen);
  }
}

// ---------------------------------------------------------------------------
// Buttons and the parts of items.

void TTBTZudadez2Theme::PaintButton(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& i) {
  HDC dc = canvas->Handle();
  RECT r = rect;
  // The face inside the frame; a vertical split button's left part paints
  // its gradient as wide as the whole button.
  RECT g = rect;
  InflateRect(&g, -1, -1);
  // The 12 equals tmSplitBtnArrowWidth, the width of the arrow part; the two have to change
  // together.
  if (i.IsVertical && i.ComboPart == cpSplitLeft) g.right += 12;
  const bool vertical = !i.IsVertical;  // gradient rows run across a horizontal bar
  if ((i.ItemOptions & ioDesigning) && !i.Selected) {
    canvas->Brush()->SetColor(
        static_cast<TColor>(GetNearestColor(dc, ColorToRGB(ColorMix(clBtnShadow, clBtnFace, 100)))));
    // The arrow part reaches one pixel to the left, so that its edge falls on the border of the
    // main part and doesn't double it.
    if (i.ComboPart == cpSplitRight) --r.left;
    canvas->FrameRect(r);
  } else {
    FrameRectColor(dc, r, ButtonStateColor(i, zpFrame), true);
    if (i.ComboPart == cpSplitRight) --r.left;
    const bool toolbarView = IsToolbarClassView(i.ViewType);
    if (i.Selected && toolbarView) {
      FillSplitGradient(dc, g, ButtonStateColor(i, zpFill), GradientLightColor, vertical);
    } else if (i.HoverKind == hkNone || !(i.ViewType & (vtToolbarClass | vtPopupClass))) {
      // Without hover the fill is flat. Where the state's fill is clNone nothing is painted and
      // the toolbar's gradient stays visible.
      FillRectColor(dc, r, ButtonStateColor(i, zpFill));
    } else if (i.Pushed) {
      // The colours are swapped for a pushed button: it starts dark and runs to light. As the
      // light colour has more red than the dark one, the second half of the gradient stays at
      // plain light.
      FillSplitGradient(dc, g, GradientLightColor, GradientDarkColor, vertical);
    } else if (i.IsVertical && i.ComboPart == cpSplitRight) {
      // Only the dividing line is drawn, because the main part has already spread its gradient
      // over this area. The main part therefore has to be painted first; painted later, it would
      // cover the arrow.
      canvas->MoveTo(r.left, r.top);
      canvas->LineTo(r.left, r.bottom);
    } else {
      FillSplitGradient(dc, g, ButtonStateColor(i, zpFill), GradientLightColor, vertical);
    }
  }
  if (i.ComboPart == cpSplitRight) PaintDropDownArrow(canvas, r, i);
}

void TTBTZudadez2Theme::PaintDropDownArrow(TCanvas* canvas, const RECT& r, const TTBTItemInfo& i) {
  const TColor c = ItemStateColor(i, zpText);
  // For a 12 x 20 part the centre is (6, 10). The horizontal case joins (4, 9), (8, 9) and (6,
  // 11), pointing down; the vertical one joins (6, 11), (6, 7) and (4, 9), pointing left.
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  if (i.IsVertical)
    Triangle(canvas->Handle(), {x, y + 1}, {x, y - 3}, {x - 2, y - 1}, c);
  else
    Triangle(canvas->Handle(), {x - 2, y - 1}, {x + 2, y - 1}, {x, y + 1}, c);
}

void TTBTZudadez2Theme::PaintChevron(TCanvas* canvas, RECT r, const TTBTItemInfo& i) {
  PaintButton(canvas, r, i);
  HDC dc = canvas->Handle();
  const TColor c = ItemStateColor(i, zpText);
  if (i.IsVertical)
    BlitGlyphRows(dc, r.right - 9, r.top + 2, 5, 8, Zudadez2VertChevron, c);
  else
    BlitGlyphRows(dc, r.left + 2, 4, 8, 5, Zudadez2HorzChevron, c);
}

void TTBTZudadez2Theme::PaintCaption(TCanvas* canvas, const RECT& rect, const TTBTItemInfo& i,
                                     const String& caption, UINT format, bool rotated) {
  // A clear brush keeps the text from painting a box over the gradient behind it. The brush is set
  // back to solid at the end for whatever is drawn next on this canvas.
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(ItemStateColor(i, zpText));
  if (rotated) {
    DrawRotatedCaption(canvas, caption, rect, format);
  } else {
    RECT r = rect;
    canvas->TextRect(r, caption, format);
  }
  canvas->Brush()->SetStyle(bsSolid);
}

void TTBTZudadez2Theme::PaintCheckMark(TCanvas* canvas, RECT r, const TTBTItemInfo& i) {
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  // The tick runs out along one line and back one row lower, which makes it two pixels thick. In a
  // 16 x 16 rectangle it goes (4, 7), (6, 9), (10, 5) and returns by (10, 6), (6, 10), (4, 8).
  const POINT p[7] = {{x - 4, y - 1}, {x - 2, y + 1}, {x + 2, y - 3}, {x + 2, y - 2},
                      {x - 2, y + 2}, {x - 4, y},     {x - 4, y - 1}};
  PolylineColor(canvas->Handle(), p, 6, ButtonStateColor(i, zpText));
}

void TTBTZudadez2Theme::PaintImage(TCanvas* canvas, RECT r, const TTBTItemInfo& i, TImageList* imageList,
                                   int imageIndex) {
  if (auto* list = dynamic_cast<TTBCustomImageList*>(imageList)) {
    list->DrawState(canvas, r.left, r.top, imageIndex, i.Enabled, i.HoverKind != hkNone, i.Selected);
    return;
  }
  // The background's luminance decides how the image is adapted: below 80 it counts as dark, which
  // also rules out the faded and shaded variants for plain and disabled items.
  const bool dark = ColorLuminance(GetItemImageBackground(i)) < 80;
  if (i.Enabled && (i.Selected || i.Pushed || i.HoverKind != hkNone)) {
    // A hovered item, or one whose popup is open, looks raised: for an image at 10 the shadow is
    // drawn at 10 and 11 and the image itself at 9. Selected or merely pushed items stay flat.
    if (!i.Selected && (!i.Pushed || i.IsPopupParent)) {
      DrawImageShaded(canvas, r, imageList, imageIndex, 1);
      RECT s = r;
      OffsetRect(&s, 1, 1);
      DrawImageShaded(canvas, s, imageList, imageIndex, 1);
      OffsetRect(&r, -1, -1);
    }
    DrawImageForBackground(canvas, r, imageList, imageIndex, dark);
  } else if (i.Enabled) {
    if (!dark && !WhiteButtonFace && !LowColorDisplay)
      DrawImageFaded(canvas, r, imageList, imageIndex, clWindow, 255);
    else
      DrawImageForBackground(canvas, r, imageList, imageIndex, dark);
  } else if (dark) {
    DrawImageDarkSilhouette(canvas, r, imageList, imageIndex, clBtnShadow);
  } else {
    DrawImageShaded(canvas, r, imageList, imageIndex, 0);
  }
}

void TTBTZudadez2Theme::PaintMDIButton(TCanvas* canvas, RECT r, const TTBTItemInfo& i, UINT buttonKind) {
  PaintButton(canvas, r, i);
  // Any other button kind keeps -1, so no glyph is made and the button shows just its face. The
  // glyph indexes follow the order of the image list, in which 1 is not used here.
  int index = -1;
  if (buttonKind == DFCS_CAPTIONCLOSE) index = 0;
  else if (buttonKind == DFCS_CAPTIONMIN) index = 2;
  else if (buttonKind == DFCS_CAPTIONRESTORE) index = 3;
  const TOwnedBitmap glyph(index < 0 ? nullptr : CreateZudadez2GlyphBitmap(index));
  if (!glyph) return;
  BlitMonoInColor(canvas->Handle(), (r.left + r.right - 16) / 2, (r.top + r.bottom - 16) / 2, 16, 16, glyph,
                  ItemStateColor(i, zpText));
}

void TTBTZudadez2Theme::PaintFrameControl(TCanvas* canvas, RECT r, int kind, int state, void*) {
  const bool disabled = (state & fcsDisabled) != 0, pushed = (state & fcsPushed) != 0, hot = (state & fcsHot) != 0,
             mixed = (state & fcsMixed) != 0;
  const auto& b = colors_.ButtonColors;
  // The pen ignores the mixed state, while the mark ranks mixed above hot: a hovered mixed box
  // gets the hot frame and fill but a grey mark.
  const TColor pen = disabled ? clBtnShadow : pushed ? b[zbsPushed].Frame : hot ? b[zbsHot].Frame : clBtnShadow;
  TColor mark;
  if (disabled) mark = b[zbsDisabled].Text;
  else if (pushed) mark = b[zbsPushed].Text;
  else if (mixed) mark = clBtnShadow;
  else if (hot) mark = b[zbsHot].Text;
  else mark = b[zbsNormal].Text;
  canvas->Pen()->SetColor(pen);
  canvas->Pen()->SetStyle(psSolid);
  // Declared out here because shape uses the brush later; it must stay alive until the drawing is
  // done.
  TOwnedBrush dither;
  if (!disabled && (pushed || hot)) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(pushed ? b[zbsPushed].Fill : b[zbsHot].Fill);
  } else if (!disabled && mixed) {
    dither = CreateDitherBrush(clWindow, clBtnFace);
  } else {
    canvas->Brush()->SetStyle(bsClear);
  }
  InflateRect(&r, -1, -1);
  HDC dc = canvas->Handle();
  auto shape = [&] {
    if (dither) {
      // The raw GDI calls below use whatever is selected in the DC, so the canvas first selects
      // its pen and brush, and the dither brush then replaces the latter. In the reverse order the
      // canvas brush would win.
      canvas->SelectObjects();
      const TSelectedObject selected(dc, dither);
      if (kind == fckCheckBox)
        ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
      else
        ::Ellipse(dc, r.left, r.top, r.right, r.bottom);
    } else if (kind == fckCheckBox) {
      canvas->Rectangle(r);
    } else {
      canvas->Ellipse(r.left, r.top, r.right, r.bottom);
    }
  };
  if (kind == fckCheckBox) {
    shape();
    canvas->Brush()->SetStyle(bsSolid);
    // Checked and mixed boxes share the same tick and differ only in the colour of the mark and
    // the fill.
    if (state & (fcsChecked | fcsMixed)) {
      const int x = (r.left + r.right) / 2 - 1, y = (r.top + r.bottom) / 2;
      const POINT p[7] = {{x - 2, y + 1}, {x, y + 3}, {x + 4, y - 1}, {x + 4, y - 3},
                          {x, y + 1},     {x - 2, y - 1}, {x - 2, y + 1}};
      PolygonColor(dc, p, 6, mark, mark);
    }
  } else if (kind == fckRadioButton) {
    shape();
    canvas->Brush()->SetStyle(bsSolid);
    if (state & fcsChecked) {
      // The dot is the circle shrunk by 3 pixels on each side: a 13-pixel control has a circle
      // from 1 to 12 and a dot from 4 to 9. A mixed radio button gets no dot unless it is also
      // checked.
      InflateRect(&r, -3, -3);
      canvas->Pen()->SetColor(mark);
      canvas->Brush()->SetColor(mark);
      canvas->Ellipse(r.left, r.top, r.right, r.bottom);
    }
  }
}
