#pragma once
// Where the styled scroll bars' windows go in the tree's parent: over the
// native bars, below a visible header, inside the border; for right to
// left the vertical bar sits at the left edge and the horizontal bar starts
// right of it.
#include "tree/LazyTreesStyledScrollBars.h"

struct TStyledBarFrame {
  TTreeRect Tree;           // the tree's bounds in its parent
  int HeaderHeight = 0;     // 0 without a visible header
  int BorderWidth = 0;      // the tree's BorderWidth
  bool Border = false;      // a border with a client edge
  int EdgeX = 2, EdgeY = 2; // SM_CXEDGE, SM_CYEDGE
  bool RightToLeft = false;
};

// The bar window's rectangle in the parent; empty for a bar not visible.
TTreeRect StyledBarWindowRect(const TStyledScrollBar& bar, const TStyledScrollBar& vertical,
                              const TStyledBarFrame& frame);
