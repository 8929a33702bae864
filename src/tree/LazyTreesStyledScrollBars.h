#pragma once
// Styled scroll bars of the tree: drawn over the native bars by a hook when
// the program runs in a custom look, while the native bars keep scrolling.
// Here: the parts of a bar, what lies under the mouse, the hot and pressed
// states, the thumb drag's arithmetic.
#include <cstdint>

#include "gui/StyleElements.h"
#include "tree/LazyTreesColumns.h"


enum class TStyledBarPart : uint8_t { sbpNone, sbpUpButton, sbpDownButton, sbpThumb, sbpTrack };
using enum TStyledBarPart;

enum class TStyledPartLook : uint8_t { splNormal, splHot, splPressed, splDisabled };
using enum TStyledPartLook;

// One bar (client coordinates of the tree, shifted by its border).
struct TStyledScrollBar {
  bool Vertical = true;
  bool Visible = false, Enabled = false;
  TTreeRect Rect, UpButtonRect, DownButtonRect, SliderTrackRect;
  TThemedScrollBar UpButtonState, DownButtonState, SliderState;

  explicit TStyledScrollBar(bool vertical);
  // The bar from the native one: `native` in client coordinates, moved by
  // `offset`; each arrow button is `arrowExtent` pixels along the bar.
  void Calc(TTreeRect native, TTreePoint offset, int arrowExtent, bool visible, bool enabled);
  // The part at `p`; `thumb` is the native thumb rectangle (empty: none).
  TStyledBarPart PartAt(TTreePoint p, const TTreeRect& thumb) const;
  // Looks of the three parts; returns whether any state changed.
  bool SetLooks(TStyledPartLook up, TStyledPartLook down, TStyledPartLook thumb);
  // Hot look on the part under the mouse, normal elsewhere (disabled
  // buttons on a disabled bar).
  bool HotTrack(TStyledBarPart part);
};

// A thumb dragged by the hook: the position follows the cursor by the
// track's share of the range, kept within [min, max] and, with a page, at
// most max - page + 1. Positions of a vertical bar stop at 32767, the most
// a scroll message carries.
struct TThumbDrag {
  bool Active = false;
  float ScrollPos = 0;
  int PrevScrollPos = 0;
  void Start(int position, int cursor);
  // The new position (rounded half to even) after the cursor moved to `cursor`.
  int MoveTo(int cursor, int min, int max, uint32_t page, int trackLength, bool vertical);
};
