#pragma once
// Where a popup goes: its first position beside, below or at its parent
// item (or at a point), then the fitting onto its monitor (flipping above or
// to the left, keeping off the parent item) and the direction its show
// animation comes from. Portable.
#include <cstdint>
#include <vector>

#include "toolbar/TBItem.h"
#include "toolbar/TBTypes.h"

enum TTBAnimationDirectionFlag : uint8_t { tbadLeft = 1, tbadRight = 2, tbadDown = 4, tbadUp = 8 };
using TTBAnimationDirection = uint8_t;

// In-out data of the placement (filled by CreatePopup, fitted by GetPopupPosition).
struct TTBPopupPositionRec {
  bool PositionAsSubmenu = false;
  TTBPopupAlignment Alignment = tbpaLeft;
  bool Opposite = false;  // the parent popup opened to the left
  TRect MonitorRect = MakeRect(0, 0, 0, 0);
  TRect ParentItemRect = MakeRect(0, 0, 0, 0);  // screen
  int NCSizeX = 0, NCSizeY = 0;
  int X = 0, Y = 0, W = 0, H = 0;
  TTBAnimationDirection AnimDir = 0;
  bool PlaySound = true;
};

// The parent view as the placement sees it.
struct TTBPopupParent {
  bool Exists = false;  // there is a parent view
  bool Vertical = false;  // its orientation is vertical
  bool IsToolbar = false;
  // Screen rectangles of its shown viewers (a place that covers fewer of
  // them is better).
  std::vector<TRect> ShownViewers;
};

// What kind of first position a popup takes.
enum class TTBPopupOrigin {
  poAtPoint,  // no parent view: at the point, by the alignment
  poSubmenu,  // right of the parent item
  poChevronVertical,  // a vertical toolbar's chevron: left of it
  poChevronHorizontal,  // below the chevron, right-aligned
  poBesideVertical,  // a vertical toolbar's item: left of it, top-aligned
  poBelow  // below the item (right-aligned when menus drop to the right)
};
using enum TTBPopupOrigin;

// The first position (X, Y) before fitting; W and H must be set.
void FirstPopupPosition(TTBPopupOrigin origin, TPoint point, bool dropRightAligned, TTBPopupPositionRec& rec);
// Fits the popup onto its monitor and chooses the animation direction;
// `oppositePopup` becomes true when a submenu opened to the left.
void FitPopupPosition(const TTBPopupParent& parent, TTBPopupPositionRec& rec, bool& oppositePopup);
