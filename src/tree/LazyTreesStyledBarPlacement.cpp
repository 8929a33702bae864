/*
 * Shifts a bar's rectangle by the tree's origin, border width and header height, after any
 * right-to-left adjustment.
 */
#include "tree/LazyTreesStyledBarPlacement.h"

TTreeRect StyledBarWindowRect(const TStyledScrollBar& bar, const TStyledScrollBar& vertical,
                              const TStyledBarFrame& frame) {
  if (!bar.Visible) return {};
  TTreeRect r = bar.Rect;
  const int64_t width = r.Right - r.Left, height = r.Bottom - r.Top;
  if (bar.Vertical) {
    if (frame.RightToLeft) {
      r.Left = frame.Border ? frame.EdgeX : 0;
      r.Right = r.Left + width;
    }
    const int64_t left = frame.Tree.Left + r.Left + frame.BorderWidth;
    const int64_t top = frame.Tree.Top + r.Top + frame.HeaderHeight + frame.BorderWidth;
    const int64_t treeHeight = frame.Tree.Bottom - frame.Tree.Top;
    // The height comes from the tree, not from the bar: 200 high with a header of 20, a border
    // with EdgeY 2 and no BorderWidth leaves 176.
    const int64_t h = treeHeight - frame.HeaderHeight - (frame.Border ? 2 * frame.EdgeY : 0) - frame.BorderWidth;
    return {left, top, left + width, top + h};
  }
  // A hidden vertical bar takes no room, so nothing shifts then.
  if (frame.RightToLeft && vertical.Visible) {
    const int64_t shift = vertical.Rect.Right - vertical.Rect.Left;
    r.Left += shift;
    r.Right += shift;
  }
  const int64_t left = frame.Tree.Left + r.Left + frame.BorderWidth;
  const int64_t top = frame.Tree.Top + r.Top + frame.BorderWidth + frame.HeaderHeight;
  return {left, top, left + (r.Right - r.Left), top + height};
}
