#pragma once
// Popup show animation: a popup fades in or slides out from the edge
// nearest its parent item. A short-lived worker thread reads the clock and
// the cursor and posts step messages; the popup's own thread paints each
// step. The schedule and the slide geometry are portable.
#include <cstdint>

#include "toolbar/TBPopupPlacement.h"
#include "toolbar/TBTypes.h"

// Messages of the animation: a step (WParam = animation number) and its end.
constexpr unsigned kTBAnimationStepMessage = 2389;
constexpr unsigned kTBAnimationEndMessage = 2390;

struct TTBAnimationSchedule {
  int DurationMs = 0;
  int StartStep = 0;
};
// Fading: 175 ms from step 40; sliding: 150 ms from step 0.
TTBAnimationSchedule AnimationSchedule(bool fade);
// The step (0..254) reached after `elapsedMs`; -1 when the animation is
// over (time ran out or went backwards).
int AnimationStepAt(const TTBAnimationSchedule& schedule, int64_t elapsedMs);
// Where the window image lies at a step of a slide (relative to the window):
// from the left for tbadRight, from the top for tbadDown, the other way for
// tbadLeft and tbadUp.
TPoint SlideOffset(TTBAnimationDirection direction, int width, int height, int step);

#ifdef _WIN32
#include <windows.h>

// Starts the show animation of `wnd` (ends any other first); Fade only when
// the system can blend layered windows.
void StartPopupAnimation(HWND wnd, bool fade, TTBAnimationDirection direction);
// Ends the running animation of `wnd` (any window's for nullptr) and shows
// the window as it is.
void EndPopupAnimation(HWND wnd);
// The window the running animation of this thread shows (nullptr: none).
HWND AnimatingWindow();
// Handles a step message sent to `wnd`; true when it was one.
bool HandlePopupAnimationMessage(HWND wnd, UINT msg, WPARAM wParam);
#endif
