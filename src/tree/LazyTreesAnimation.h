#pragma once
// The toggle animation's geometry: which strips of the window slide, which
// way and how far, when a node opens or closes. The window scrolls its
// pixels by this plan; the repaint after the toggle draws the new layout,
// so the animation never decides where anything ends up.
#include <cstdint>

#include "tree/LazyTreesTypes.h"

enum class TStripScroll : uint8_t { ssUp, ssDown, ssNone };

struct TToggleAnimationPlan {
  bool Run = false;
  TTreeRect R1, R2;  // client coordinates
  TStripScroll Mode1 = TStripScroll::ssNone, Mode2 = TStripScroll::ssNone;
  int64_t Distance1 = 0, Distance2 = 0;
  bool RepaintAll = false;  // the advanced moves repaint the whole window afterwards
};

struct TToggleAnimationInput {
  bool Expanding = false;
  int64_t RowTop = 0, RowBottom = 0;  // the toggled node's row (client coordinates)
  int64_t NodeHeight = 0;
  int64_t HeightDelta = 0;  // children's height: positive opening, negative closing
  int ClientWidth = 0, ClientHeight = 0;
  int64_t OffsetY = 0, RangeY = 0;
  bool Advanced = false;            // toAdvancedAnimatedToggle
  bool AutoScrollOnExpand = false;  // toAutoScrollOnExpand
  // Children shown above their parent (LazyTreesAnimationAbove.cpp).
  bool ChildrenAbove = false;  // toChildrenAbove
};

// The strips to slide; R1 always carries the larger distance.
TToggleAnimationPlan PlanToggleAnimation(const TToggleAnimationInput& in);
// Children shown above their parent: the mirrored plan. The part above the
// row slides, and the offset moves by the children's height so that the row
// keeps its place; where the offset cannot move that far, the row and what
// is below it slide by the rest.
TToggleAnimationPlan PlanToggleAnimationAbove(const TToggleAnimationInput& in);

// How far the second strip moves in a step of the first: rounded (half to
// even) with the rounding error carried, so both arrive together.
int64_t SecondStripStep(int64_t stepSize, double scale, double& remainder);
