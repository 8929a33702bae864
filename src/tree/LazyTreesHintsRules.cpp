/*
 * Stateless arithmetic on rectangles and flags: none of these functions calls another of them or
 * touches a window, so each result depends on the arguments alone.
 */
#include "tree/LazyTreesHintsRules.h"

#include <algorithm>

bool TooltipTextCutOff(const TTreeRect& text, TTreePoint margin, int64_t columnLeft, int64_t columnRight,
                       int clientWidth, int clientHeight) {
  // The right limit is inclusive: with columnRight 100 in a wide client area, text ending at 95
  // with a margin of 5 reaches 100 > 99 and counts as cut off.
  return text.Right + margin.X > std::min<int64_t>(columnRight - 1, clientWidth) ||
         text.Left < std::max<int64_t>(columnLeft, 0) || text.Bottom + margin.Y > clientHeight || text.Top < 0;
}

TTreeRect KeepHintInDesktop(TTreeRect r, const TTreeRect& desktop) {
  const int64_t w = r.Right - r.Left, h = r.Bottom - r.Top;
  if (r.Bottom > desktop.Bottom) r.Top = desktop.Bottom - h;
  if (r.Right > desktop.Right) r.Left = desktop.Right - w;
  // Top and left are clamped last, so a hint larger than the desktop keeps its top-left corner in
  // view and overflows at the bottom right.
  r.Top = std::max(r.Top, desktop.Top);
  r.Left = std::max(r.Left, desktop.Left);
  return {r.Left, r.Top, r.Left + w, r.Top + h};
}

THintAnimationType ResolveHintAnimation(THintAnimationType wanted, bool animationOn, bool fadeOn, bool canBlend) {
  if (wanted == hatSystemDefault) wanted = !animationOn ? hatNone : fadeOn ? hatFade : hatSlide;
  // Tested after the default is resolved, so a system fade can become a slide too.
  if (wanted == hatFade && !canBlend) wanted = hatSlide;
  return wanted;
}

TTreeRect MultiLineTooltipRect(const TTreeRect& measured, int textMargin, bool rightToLeft,
                               bool useColumns, int nodeHeight, int columnWidth, int clientWidth, int clientHeight) {
  TTreeRect r = measured;
  if (rightToLeft) r.Left = measured.Left - textMargin + 1;
  else r.Right = measured.Right + textMargin;
  r.Bottom = measured.Bottom;
  r.Right += 1;
  if (useColumns && r.Bottom - r.Top <= nodeHeight + 2 && r.Right - r.Left <= columnWidth + 2 && r.Left >= 0 &&
      r.Top >= 0 && r.Right <= clientWidth + 3 && r.Bottom <= clientHeight + 3)
    return {};
  return r;
}
