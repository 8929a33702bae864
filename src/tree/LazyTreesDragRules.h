#pragma once
// The rules of dragging that need no window: the drop effect a drag
// proposes, what a drop source answers, the alpha channel of the drag
// image and the strips it restores and captures as it moves.
#include <cstdint>

#include "tree/LazyTreesTypes.h"

// DROPEFFECT_*.
inline constexpr uint32_t DropEffectNone = 0, DropEffectCopy = 1, DropEffectMove = 2, DropEffectLink = 4;

// The effect proposed over a tree: a move within the same tree, a copy from
// elsewhere; Ctrl copies, Shift moves, Ctrl+Shift or Alt link, each only
// when allowed.
uint32_t ProposeDropEffect(bool sourceIsThisTree, bool ctrl, bool shift, bool alt, uint32_t allowed);

// The allowed effects of a drag's operations (copy, move, link); none
// chosen allows all three.
uint32_t AllowedDropEffects(bool copy, bool move, bool link);

// QueryContinueDrag: 0 continue, 1 drop, 2 cancel.
enum class TDragContinue : uint8_t { dcContinue, dcDrop, dcCancel };
TDragContinue QueryContinueDrag(bool escapePressed, bool leftDown, bool rightDown);

enum class TLTDragMoveRestriction : uint8_t { dmrNone, dmrHorizontalOnly, dmrVerticalOnly };
using enum TLTDragMoveRestriction;

// Fills the alpha byte of every pixel of `target` (32-bit BGRA, w × h):
// pixels of the key colour (0x00BBGGRR; none when !hasKey) get 0, the
// others fade out from the centre.
void ComputeAlphaChannel(const uint32_t* source, uint32_t* target, int width, int height, bool hasKey,
                         uint32_t colorKey);

// A strip in image coordinates; empty when Width or Height is 0.
struct TDragStrip {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool Empty() const { return Width <= 0 || Height <= 0; }
  bool operator==(const TDragStrip&) const = default;
};

// The flicker-free move of a W × H image by (deltaX, deltaY) = last − new
// position: the strips it leaves (restored on the screen from the saved
// background), the part of the background that scrolls, and the strips it
// enters (captured from the screen). Only for moves smaller than the image.
struct TDragStrips {
  TDragStrip RestoreColumn, RestoreRow;
  TDragStrip ScrollRect;  // left, top as X, Y
  TDragStrip CaptureColumn, CaptureRow;
};
TDragStrips ComputeDragStrips(int width, int height, int deltaX, int deltaY);

// The deltas a drag image moves by under a restriction (last − new).
void DragDeltas(TLTDragMoveRestriction restriction, int lastX, int lastY, int x, int y, int& deltaX, int& deltaY);
// Whether a move by the deltas needs the whole background recaptured.
inline bool DragNeedsFullRecapture(int width, int height, int deltaX, int deltaY, bool forceRepaint) {
  return forceRepaint || (deltaX < 0 ? -deltaX : deltaX) >= width || (deltaY < 0 ? -deltaY : deltaY) >= height;
}

// Where a drop lands relative to the node under the mouse.
enum class TDropMode : uint8_t { dmNowhere, dmAbove, dmOnNode, dmBelow };
using enum TDropMode;
enum class TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };
using enum TDragState;
enum class TDragOperation : uint8_t { doCopy, doMove, doLink };
using enum TDragOperation;
using TDragOperations = TEnumSet<TDragOperation, uint8_t>;
