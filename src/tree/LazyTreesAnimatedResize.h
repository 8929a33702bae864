#pragma once
// An animated column resize: the header strip right of the column and the
// client strip below it slide by a fixed step, 32 times, before the width
// is set. Portable: the window side scrolls the strips the plan names.
#include <vector>

#include "tree/LazyTreesTypes.h"

struct TLTResizeAnimationStep {
  TTreeRect HeaderStrip, ClientStrip;  // window coordinates
};

struct TLTResizeAnimation {
  static constexpr int Steps = 32;
  int StepSize = 0;  // pixels per step, negative when shrinking
  // Growing: the client pixels the first step uncovers, filled with the
  // tree's colour before scrolling (empty when shrinking).
  TTreeRect Fill;
  std::vector<TLTResizeAnimationStep> Frames;  // empty: nothing to animate
};

// The strips of a column whose right edge is at `columnRight` (window
// coordinates) growing or shrinking from oldWidth to newWidth, under a
// header of `header` (window coordinates) over a client area of
// clientWidth x clientHeight.
TLTResizeAnimation PlanAnimatedResize(int64_t columnRight, const TTreeRect& header, int clientWidth, int clientHeight,
                                      int oldWidth, int newWidth);
