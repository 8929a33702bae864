/*
 * Places a popup by arithmetic on screen rectangles. FirstPopupPosition writes a wished-for X and
 * Y into the record from the popup's width and the parent item, and FitPopupPosition corrects the
 * same record: vertically, then sideways, then it reads the animation direction off the final
 * place. The sideways step compares overlaps at the Y already settled, so the two cannot be
 * swapped.
 */
#include "toolbar/TBPopupPlacement.h"

#include <algorithm>

void FirstPopupPosition(TTBPopupOrigin origin, TPoint point, bool dropRightAligned, TTBPopupPositionRec& rec) {
  const TRect& r = rec.ParentItemRect;
  switch (origin) {
    case poAtPoint:
      rec.X = point.x;
      if (rec.Alignment == tbpaRight)
        rec.X -= rec.W;
      else if (rec.Alignment == tbpaCenter)
        rec.X -= rec.W / 2;
      rec.Y = point.y;
      break;
    case poSubmenu:
      // Taking the frame off puts the content, not the frame, level with the item: right 200, top
      // 50 and a frame of 3 give 197, 47.
      rec.X = r.right - rec.NCSizeX;
      rec.Y = r.top - rec.NCSizeY;
      break;
    case poChevronVertical:
    case poBesideVertical:
      rec.X = r.left - rec.W;
      rec.Y = r.top;
      break;
    case poChevronHorizontal:
      rec.X = r.right - rec.W;
      rec.Y = r.bottom;
      break;
    case poBelow:
      rec.X = dropRightAligned ? r.right - rec.W : r.left;
      rec.Y = r.bottom;
      break;
  }
}

namespace {

// Counts the viewers touched, not the area covered.
int Covered(const TTBPopupParent& parent, int x, int y, int w, int h) {
  TRect p = MakeRect(x, y, x + w, y + h);
  int n = 0;
  for (const TRect& v : parent.ShownViewers)
    if (RectsOverlap(p, v)) ++n;
  return n;
}

bool OverlapsItem(const TTBPopupPositionRec& rec) {
  return RectsOverlap(MakeRect(rec.X, rec.Y, rec.X + rec.W, rec.Y + rec.H), rec.ParentItemRect);
}

}  // namespace

void FitPopupPosition(const TTBPopupParent& parent, TTBPopupPositionRec& rec, bool& oppositePopup) {
  const TRect& m = rec.MonitorRect;
  const TRect& r = rec.ParentItemRect;
  // 1. Below the monitor: above the item when it fits there.
  if (rec.Y + rec.H > m.bottom && !(parent.Exists && parent.Vertical)) {
    int flipped = rec.PositionAsSubmenu ? r.bottom + rec.NCSizeY - rec.H : r.top - rec.H;
    if (flipped >= m.top) rec.Y = flipped;
  }
  // The top edge wins when the popup is taller than the monitor: height 900 on 0 to 768 gives
  // -132, then 0.
  rec.Y = std::max<int>(std::min<int>(rec.Y, m.bottom - rec.H), m.top);

  if (rec.PositionAsSubmenu) {
    // 2. Submenus continue to the left once one opened there, until there
    // is no room; then back to the right.
    const int firstX = rec.X;
    // Runs at most twice, since the second pass starts with Opposite cleared. Item left 100, frame
    // 3 and width 150 give -47, so on a monitor starting at 0 the popup returns to firstX.
    for (;;) {
      if (rec.Opposite || rec.X + rec.W > m.right) {
        int x = (parent.Exists ? r.left + rec.NCSizeX : r.left) - rec.W;
        if (rec.Opposite && x < m.left) {
          rec.Opposite = false;
          rec.X = firstX;
          continue;
        }
        rec.X = x;
        oppositePopup = true;
      }
      break;
    }
    rec.X = std::max<int>(rec.X, m.left);
  } else {
    // 3. Drop-downs and popups at a point.
    if (!parent.Exists && rec.Alignment == tbpaRight && rec.X < m.left) rec.X += rec.W;
    // A left-aligned popup without a parent flips to the other side of its point, others slide: X
    // 1000, width 100 and right edge 1024 give 900 or 924.
    if (rec.X + rec.W > m.right) rec.X = (parent.Exists || rec.Alignment != tbpaLeft) ? m.right - rec.W : rec.X - rec.W;
    rec.X = std::max<int>(rec.X, m.left);
    if (parent.Exists && parent.Vertical) {
      // A tie keeps the present place, unless that overlaps the item.
      if (r.right + rec.W <= m.right &&
          (Covered(parent, r.right, rec.Y, rec.W, rec.H) < Covered(parent, rec.X, rec.Y, rec.W, rec.H) ||
           OverlapsItem(rec)))
        rec.X = r.right;
      if (OverlapsItem(rec)) {
        rec.Y = r.bottom + rec.H > m.bottom ? r.top - rec.H : r.bottom;
        rec.Y = std::max<int>(rec.Y, m.top);
      }
    } else {
      if (r.top - rec.H >= m.top &&
          (Covered(parent, rec.X, r.top - rec.H, rec.W, rec.H) < Covered(parent, rec.X, rec.Y, rec.W, rec.H) ||
           OverlapsItem(rec)))
        rec.Y = r.top - rec.H;
      if (OverlapsItem(rec)) {
        rec.X = r.right + rec.W > m.right ? r.left - rec.W : r.right;
        rec.X = std::max<int>(rec.X, m.left);
      }
    }
  }

  // 4. The direction the show animation comes from.
  rec.AnimDir = 0;
  if (rec.PositionAsSubmenu) {
    rec.AnimDir = (rec.X + rec.W / 2 < (r.left + r.right) / 2) ? tbadLeft : tbadRight;
  } else {
    // The axes are tested separately, so two flags can combine; overlap on both leaves 0.
    if (rec.Y + rec.H <= r.top)
      rec.AnimDir |= tbadUp;
    else if (rec.Y >= r.bottom)
      rec.AnimDir |= tbadDown;
    if (rec.X >= r.right)
      rec.AnimDir |= tbadRight;
    else if (rec.X + rec.W <= r.left)
      rec.AnimDir |= tbadLeft;
  }
}
