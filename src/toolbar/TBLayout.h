#pragma once
// The layout of a view: which viewers show, where each one goes (rows or
// columns, wrapping, separators as line breaks, the chevron, tall popups
// with scroll arrows). Portable: the view measures its viewers and passes
// plain descriptors; tests pass descriptors of their own.
#include <cstdint>
#include <vector>

#include "toolbar/TBTypes.h"

enum class TTBViewOrientation { tbvoHorizontal, tbvoVertical, tbvoFloating };
using enum TTBViewOrientation;

// Height of the bands at the top and bottom of a tall popup that hold its
// scroll arrows.
constexpr int kTBScrollArrowBand = 19;
// Thickness of a separator that became a line break, and the size of an
// empty view.
constexpr int kTBLineSepThickness = 6;
constexpr int kTBEmptyViewWidth = 23, kTBEmptyViewHeight = 22;

struct TTBLayoutViewer {
  // In: passes the item rules (visible item, shown control, in a chevron
  // popup hidden behind the chevron, not an embedded group's own viewer).
  bool Candidate = true;
  bool Separator = false;  // tbisSeparator
  bool IsChevron = false;  // the view's chevron item
  bool IsControl = false;  // a control item (does not enable the chevron)
  bool ToolbarSize = false;  // IsToolbarSize
  bool UsesSameWidth = false;
  uint16_t ItemStyle = 0;  // tbisNoLineBreak, tbisRightAlign, tbisStretch are read
  int Width = 0, Height = 0;  // measured size
  // In: the previous result (for the change test); out: the new one.
  TRect BoundsRect = MakeRect(0, 0, 0, 0);
  bool Show = false, OffEdge = false, Clipped = false, LineSep = false;
};

struct TTBLayoutParams {
  TTBViewOrientation Orientation = tbvoHorizontal;
  bool IsPopup = false;
  bool IsToolbar = false;
  bool ChevronPopup = false;  // a chevron's popup: wraps without stretching
  int WrapOffset = 0;  // 0: no wrapping
  int ChevronOffset = 0, ChevronSize = 0;
  TRect Margins = MakeRect(0, 0, 0, 0);
  int MaxHeight = 0;  // popups: 0 = no limit
  int ScrollOffset = 0;
  // The size the view starts from (a toolbar's minimum row size).
  TPoint StartSize = MakePoint(0, 0);
  // Viewer indexes, highest priority first (empty: display order).
  std::vector<int> PriorityOrder;
  bool UsePriorityList = false;
};

struct TTBLayoutResult {
  TPoint BaseSize = MakePoint(0, 0);
  TPoint TotalSize = MakePoint(0, 0);
  // TotalSize with the lines as long as their items make them, not
  // stretched to the wrap width.
  TPoint ContentSize = MakePoint(0, 0);
  // Height of everything laid out, before a popup's height limit.
  int ContentHeight = 0;
  int WrappedLines = 0;
  bool ShowUpArrow = false, ShowDownArrow = false;
  int ScrollOffset = 0;
  // Some viewer went behind the chevron; ChevronEnabled: one of them is not
  // a control item.
  bool ChevronUsed = false, ChevronEnabled = false;
};

// Lays out `viewers` in place; true when any viewer's bounds, shown or
// line-separator state changed.
bool CalculatePositions(std::vector<TTBLayoutViewer>& viewers, const TTBLayoutParams& params,
                        TTBLayoutResult& result);

// The scroll offset after one step of a tall popup: down, the first viewer
// cut at the bottom band ends at its edge; up, the last viewer cut at the top
// band starts at its edge. `contentRects` are the laid-out viewers without
// scrolling; the result is clamped to 0..contentHeight - maxHeight.
int ScrollStepOffset(const std::vector<TRect>& contentRects, int contentHeight, int maxHeight, int offset,
                     bool down);
// The offset that brings one viewer (content coordinates) into the part
// between the arrow bands; `offset` when it is there already.
int ScrollIntoViewOffset(const TRect& contentRect, int contentHeight, int maxHeight, int offset);
