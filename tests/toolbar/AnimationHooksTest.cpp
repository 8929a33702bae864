// The animation schedule and slide geometry, the shared hook registry and
// the deferred-click slots.
#include <gtest/gtest.h>

#include "toolbar/TBAnimation.h"
#include "toolbar/TBDeferred.h"
#include "toolbar/TBHooks.h"

// The step grows in proportion to the time, rounded down: 75 of 150 ms is half of 255, so 127. A
// fade starts at 40 instead of 0. A result of -1 means no step: the time is negative or the value
// has passed 254.
TEST(Animation, Schedule) {
  TTBAnimationSchedule fade = AnimationSchedule(true), slide = AnimationSchedule(false);
  EXPECT_EQ(fade.DurationMs, 175);
  EXPECT_EQ(slide.DurationMs, 150);
  EXPECT_EQ(AnimationStepAt(fade, 0), 40);
  EXPECT_EQ(AnimationStepAt(slide, 0), 0);
  EXPECT_EQ(AnimationStepAt(slide, 75), 127);
  EXPECT_EQ(AnimationStepAt(slide, 149), 253);
  EXPECT_EQ(AnimationStepAt(slide, 150), -1);
  EXPECT_EQ(AnimationStepAt(slide, -1), -1);
  EXPECT_EQ(AnimationStepAt(fade, 150), -1);  // 40 + 218 passes 254
}

// Step 0 is the full offset and step 255 none. Moving down at step 51, 204/255 of the height of 50
// remains: 40, negative because the window comes from above. Combined directions move on both axes
// at once.
TEST(Animation, SlideOffsets) {
  struct Row {
    TTBAnimationDirection Dir;
    int Step, X, Y;
  };
  const Row rows[] = {
      {tbadRight, 0, -100, 0},  {tbadRight, 255, 0, 0},  {tbadLeft, 0, 100, 0},
      {tbadDown, 51, 0, -40},   {tbadUp, 51, 0, 40},     {tbadDown | tbadRight, 0, -100, -50},
  };
  for (const Row& r : rows) {
    TPoint p = SlideOffset(r.Dir, 100, 50, r.Step);
    EXPECT_EQ(p.x, r.X) << int(r.Dir) << " " << r.Step;
    EXPECT_EQ(p.y, r.Y) << int(r.Dir) << " " << r.Step;
  }
}

namespace {
// Shared by the hook procedures, which are plain functions and can capture nothing. A test must
// clear it before dispatching.
std::vector<std::pair<int, void*>> g_calls;
void ProcA(TTBHookKind k, void* w, uintptr_t, intptr_t) { g_calls.push_back({k, w}); }
void ProcB(TTBHookKind k, void*, uintptr_t, intptr_t) {
  // Adding 100 tells these calls from ProcA's in the common log.
  g_calls.push_back({100 + k, nullptr});
  throw 1;  // swallowed
}
}  // namespace

TEST(Hooks, TwoUsersOfOneProcedureInstallEachHookOnce) {
  TTBHookRegistry reg;
  std::vector<std::pair<bool, int>> log;  // (install?, hook)
  reg.InstallHook = [&](TTBHookType h) {
    log.push_back({true, h});
    return true;
  };
  reg.RemoveHook = [&](TTBHookType h) { log.push_back({false, h}); };
  int user1 = 0, user2 = 0;
  // Activation needs the window procedure hook and destruction the CBT hook, so these two kinds
  // cost two hooks. The second user only raises their counts.
  reg.Install(&user1, ProcA, hkActivate | hkPreDestroy);
  reg.Install(&user2, ProcA, hkActivate | hkPreDestroy);
  reg.Install(&user1, ProcA, hkActivate);  // nothing new for it
  EXPECT_EQ(log, (std::vector<std::pair<bool, int>>{{true, htCallWndProc}, {true, htCBT}}));
  EXPECT_EQ(reg.HookCount(htCallWndProc), 2);
  EXPECT_EQ(reg.HookCount(htCBT), 2);
  EXPECT_EQ(reg.HookCount(htGetMessage), 0);
  reg.Uninstall(&user1, ProcA);
  EXPECT_EQ(log.size(), 2u);  // the other user keeps them
  reg.Uninstall(&user1, ProcA);  // not registered any more: ignored
  EXPECT_EQ(reg.HookCount(htCBT), 1);
  reg.Uninstall(&user2, ProcA);
  // The last user's leaving removes both hooks: two installs plus two removals make four entries.
  EXPECT_EQ(log.size(), 4u);
  EXPECT_TRUE(reg.Empty());
  EXPECT_EQ(reg.HookCount(htCallWndProc), 0);
}

TEST(Hooks, DispatchReachesTheKindsAsked) {
  TTBHookRegistry reg;
  int u = 0;
  reg.Install(&u, ProcA, hkActivateApp | hkGetMessage);
  reg.Install(&u, ProcB, hkActivateApp);
  g_calls.clear();
  // Only its address matters, as a recognisable window handle.
  int wnd;
  reg.Dispatch(hkActivateApp, &wnd, 1, 0);
  // Neither procedure asked for this kind, so it leaves no entry. ProcB's exception before it does
  // not stop later dispatches.
  reg.Dispatch(hkPreDestroy, &wnd, 0, 0);
  reg.Dispatch(hkGetMessage, nullptr, 1, 0);
  EXPECT_EQ(g_calls, (std::vector<std::pair<int, void*>>{{hkActivateApp, &wnd}, {100 + hkActivateApp, nullptr},
                                                          {hkGetMessage, nullptr}}));
  reg.RemoveAll();
  EXPECT_TRUE(reg.Empty());
}

TEST(Deferred, SlotsAreReusedOnlyWhenFree) {
  TObject a, b, c;
  TTBDeferredQueue q;
  // Queue returns the slot number that Take later expects.
  EXPECT_EQ(q.Queue(&a), 0);
  EXPECT_EQ(q.Queue(&b), 1);
  EXPECT_EQ(q.Queue(&a), 2);
  // A freed sender leaves marks: its messages do nothing, its slots stay taken.
  q.Cancel(&a);
  EXPECT_EQ(q.Queue(&c), 3);
  EXPECT_EQ(q.Take(0), nullptr);
  // Take(0) returned null but cleared the mark, so the lowest free slot is 0 again, ahead of a new
  // slot 4.
  EXPECT_EQ(q.Queue(&c), 0);  // taken now: free again
  EXPECT_EQ(q.Take(1), &b);
  EXPECT_EQ(q.Take(1), nullptr);  // taken twice
  EXPECT_EQ(q.Take(7), nullptr);  // unknown
  EXPECT_EQ(q.Take(3), &c);
  EXPECT_EQ(q.Size(), 3u);  // the free end is dropped; the mark at 2 stays
  // Clearing the last mark frees the end down to slot 0, since slot 1 was taken before.
  EXPECT_EQ(q.Take(2), nullptr);
  EXPECT_EQ(q.Take(0), &c);
  EXPECT_TRUE(q.Empty());
}
