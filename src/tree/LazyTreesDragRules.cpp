/*
 * Stateless arithmetic behind a drag: drop effects, the answer to button and Escape state, and the
 * drag picture's alpha and geometry. For a move, TLTDragImage::DragTo gets last minus new from
 * DragDeltas, so a positive delta means left or up. Unless a full recapture is needed, it passes
 * the deltas to ComputeDragStrips.
 */
#include "tree/LazyTreesDragRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// When the preferred effect is not allowed, the whole allowed mask is the fallback and may hold
// several bits: within the same tree, allowed 5 (copy and link) yields 5.
uint32_t ProposeDropEffect(bool sourceIsThisTree, bool ctrl, bool shift, bool alt, uint32_t allowed) {
  uint32_t effect;
  if (sourceIsThisTree)
    effect = (allowed & DropEffectMove) ? DropEffectMove : allowed;
  else
    effect = (allowed & DropEffectCopy) ? DropEffectCopy : allowed;
  uint32_t wanted = DropEffectNone;
  if (ctrl && shift)
    wanted = DropEffectLink;
  else if (ctrl)
    wanted = DropEffectCopy;
  else if (shift)
    wanted = DropEffectMove;
  else if (alt)
    wanted = DropEffectLink;
  if (wanted != DropEffectNone && (allowed & wanted)) effect = wanted;
  return effect;
}

uint32_t AllowedDropEffects(bool copy, bool move, bool link) {
  if (!copy && !move && !link) return DropEffectCopy | DropEffectMove | DropEffectLink;
  return (copy ? DropEffectCopy : 0) | (move ? DropEffectMove : 0) | (link ? DropEffectLink : 0);
}

TDragContinue QueryContinueDrag(bool escapePressed, bool leftDown, bool rightDown) {
  // Must precede the single-button test, which would also accept both buttons down.
  if (escapePressed || (leftDown && rightDown)) return TDragContinue::dcCancel;
  if (leftDown || rightDown) return TDragContinue::dcContinue;
  return TDragContinue::dcDrop;
}

void ComputeAlphaChannel(const uint32_t* source, uint32_t* target, int width, int height, bool hasKey,
                         uint32_t colorKey) {
  if (width <= 0 || height <= 0) return;
  const double size = std::max(width, height);
  const int cx = width / 2, cy = height / 2;
  // The key as a DIB pixel (0x00RRGGBB).
  const uint32_t key = ((colorKey & 0xFF) << 16) | (colorKey & 0xFF00) | ((colorKey >> 16) & 0xFF);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      uint32_t alpha = 0;
      if (!hasKey || (source[i] & 0xFFFFFF) != key) {
        const double dx = (x - cx) / size, dy = (y - cy) / size;
        // Distance is a fraction of the longer side: the centre gets 255, and 0.5 away gives
        // 255·e^-4, rounded to 5.
        alpha = static_cast<uint32_t>(std::lrint(255.0 * std::exp(-8.0 * std::sqrt(dx * dx + dy * dy))));
      }
      // Colour bits stay as the target had them; source serves only the key test.
      target[i] = (target[i] & 0xFFFFFF) | (alpha << 24);
    }
  }
}

TDragStrips ComputeDragStrips(int w, int h, int dx, int dy) {
  TDragStrips s;
  const int adx = std::abs(dx), ady = std::abs(dy);
  if (dx > 0) {
    s.RestoreColumn = {w - dx, 0, dx, h};
    s.CaptureColumn = {0, 0, dx, h};
  } else if (dx < 0) {
    s.RestoreColumn = {0, 0, adx, h};
    s.CaptureColumn = {w - adx, 0, adx, h};
  }
  // Rows skip the column strip so the corner is not handled twice. For 100 × 50 moved by (10, 5),
  // RestoreRow is {0, 45, 90, 5} and CaptureRow {10, 0, 90, 5}.
  const int x0 = dx < 0 ? adx : 0;
  const int x1 = dx > 0 ? dx : 0;
  if (dy > 0) {
    s.RestoreRow = {x0, h - dy, w - adx, dy};
    s.CaptureRow = {x1, 0, w - adx, dy};
  } else if (dy < 0) {
    s.RestoreRow = {x0, 0, w - adx, ady};
    s.CaptureRow = {x1, h - ady, w - adx, ady};
  }
  int left = 0, right = w, top = 0, bottom = h;
  if (dx > 0) right = w - dx;
  if (dx < 0) left = adx;
  if (dy > 0) bottom = h - dy;
  if (dy < 0) top = ady;
  s.ScrollRect = {left, top, right - left, bottom - top};
  return s;
}

void DragDeltas(TLTDragMoveRestriction restriction, int lastX, int lastY, int x, int y, int& deltaX, int& deltaY) {
  deltaX = restriction == dmrVerticalOnly ? 0 : lastX - x;
  deltaY = restriction == dmrHorizontalOnly ? 0 : lastY - y;
}
