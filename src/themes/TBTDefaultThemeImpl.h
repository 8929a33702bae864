#pragma once
// Shared by the two halves of the Default theme: the notation of its rules
// and a few drawing shorthands.
#include "themes/TBTDefaultTheme.h"
#include "toolbar/TBCommonWin.h"
#include "themes/TBTUtils.h"

namespace tbtdefault {

// Enabled and hovered, or disabled and reached by keyboard.
inline bool IsHot(const TTBTItemInfo& i) {
  return (i.Enabled && i.HoverKind != hkNone) || (!i.Enabled && i.HoverKind == hkKeyboardHover);
}
inline bool IsMenuBar(const TTBTItemInfo& i) { return HasViewBits(i.ViewType, vtMenuBar); }
inline bool IsPopupMenuItem(const TTBTItemInfo& i) {
  return HasViewBits(i.ViewType, vtPopupMenu) && !(i.ItemOptions & ioToolbarStyle);
}
inline bool IsOpaqueToolbar(int viewType) { return HasViewBits(viewType, vtToolbarClass | vtEmbedded); }
inline bool IsToolbarClassView(int viewType) { return (viewType & vtToolbarClass) != 0; }

// DrawThemeBackground over R with no clip rectangle.
inline void DrawThemed(HTHEME theme, HDC dc, int part, int state, const RECT& r) {
  if (theme && VisualStylesApi.DrawThemeBackground) VisualStylesApi.DrawThemeBackground(theme, dc, part, state, &r, nullptr);
}

// A triangle filled and outlined in one colour.
inline void Triangle(HDC dc, POINT a, POINT b, POINT c, TColor color) {
  const POINT p[3] = {a, b, c};
  PolygonColor(dc, p, 2, color, color);
}

inline void Edge(HDC dc, RECT& r, UINT edge, UINT flags) { DrawEdge(dc, &r, edge, flags); }

// Text turned for a vertical bar in the canvas's font and font colour, with
// a transparent background.
inline void DrawRotatedCaption(TCanvas* canvas, const String& text, const RECT& r, UINT format) {
  HDC dc = canvas->Handle();
  HGDIOBJ oldFont = SelectObject(dc, canvas->Font()->Handle());
  const COLORREF oldColor = SetTextColor(dc, ColorToRGB(canvas->Font()->Color()));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  DrawRotatedText(dc, text, r, format);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColor);
  SelectObject(dc, oldFont);
}

}  // namespace tbtdefault
