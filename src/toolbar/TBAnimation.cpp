/*
 * Pure arithmetic for the popup animation, mapping elapsed time to a step and a step to the
 * image's offset.
 */
#include "toolbar/TBAnimation.h"

TTBAnimationSchedule AnimationSchedule(bool fade) {
  TTBAnimationSchedule s;
  s.DurationMs = fade ? 175 : 150;
  s.StartStep = fade ? 40 : 0;
  return s;
}

int AnimationStepAt(const TTBAnimationSchedule& s, int64_t elapsedMs) {
  if (elapsedMs < 0 || elapsedMs >= s.DurationMs || s.DurationMs <= 0) return -1;
  // Halfway through a slide, 75 * 255 / 150 gives step 127. A fade starts at 40, so it passes 254
  // at 148 ms and ends there.
  int64_t step = s.StartStep + elapsedMs * 255 / s.DurationMs;
  if (step < 0 || step > 254) return -1;
  return static_cast<int>(step);
}

TPoint SlideOffset(TTBAnimationDirection d, int width, int height, int step) {
  TPoint p = MakePoint(0, 0);
  if (d & tbadRight)
    p.x = width * step / 255 - width;
  else if (d & tbadLeft)
    p.x = width - width * step / 255;
  if (d & tbadDown)
    p.y = height * step / 255 - height;
  else if (d & tbadUp)
    p.y = height - height * step / 255;
  return p;
}
