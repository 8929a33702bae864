#pragma once
// Automatic scrolling of the tree: near the edges while the mouse selects
// or a drag hovers, and after the origin while the middle button pans. The
// window runs it on its timer; the rules of which way and how far live here.
#include <cstdint>

#include "tree/LazyTreesView.h"

enum class TScrollDirection : uint8_t { sdLeft, sdUp, sdRight, sdDown };
using enum TScrollDirection;
using TScrollDirections = TEnumSet<TScrollDirection, uint8_t>;

// What automatic scrolling needs besides the view.
struct TAutoScrollState {
  bool AutoScroll = false;      // toAutoScroll
  bool MouseSelecting = false;  // a rubber band is being drawn
  bool DraggingOver = false;    // a drag is over this tree
  bool WheelPanning = false;
  TTreePoint LastClickPos;      // the panning origin (client coordinates)
  uint32_t AutoScrollDelay = 1000, AutoScrollInterval = 1;  // ms
  uint32_t DragScrollStart = 0;  // tick of a drag's first edge contact; 0: none
};

// The mouse may move a panned tree this far from the origin before it scrolls.
constexpr int PanningDeadZone = 8;

bool AutoScrollAllowed(TLazyTreeView& view, const TAutoScrollState& state);
// The directions the tree scrolls in with the mouse at (x, y) (client
// coordinates). A drag waits AutoScrollDelay ms from its first contact with
// an edge zone (`now` is a millisecond tick).
TScrollDirections AutoScrollDirections(TLazyTreeView& view, TAutoScrollState& state, int64_t x, int64_t y,
                                       uint32_t now);
// The change of (OffsetX, OffsetY) one timer step makes with the mouse at
// `mouse` (client coordinates): the increment inside the client area, the
// increment per pixel of distance outside it, the distance past the dead
// zone while panning. Directions at their end give nothing.
TTreePoint TimerScrollDelta(TLazyTreeView& view, const TAutoScrollState& state, TScrollDirections directions,
                            TTreePoint mouse, int incrementX, int incrementY);
