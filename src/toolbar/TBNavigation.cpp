/*
 * Picks the viewer that a selection move or accelerator key leads to, maps keys to commands and
 * turns wheel movement into scroll steps. The selection functions share one circular scan and
 * differ in the predicate they pass to it. No state is kept here: the caller owns the wheel
 * accumulator and passes it to each call, and commands are returned, not carried out.
 */
#include "toolbar/TBNavigation.h"

#include <algorithm>

#include "toolbar/TBCommon.h"
#include "toolbar/TBSettings.h"

namespace {

bool Candidate(const TTBNavViewer& v) { return v.ShownOrClipped && v.ItemVisible && v.Selectable; }

wchar_t Fold(wchar_t c) {
  String s = UpperCase(String(1, c));
  return s.empty() ? c : s[0];
}

// Index of the next viewer after `current` (wrapping, `current` itself
// last) for which `ok` holds; -1 when none.
template <class Pred>
int Walk(const std::vector<TTBNavViewer>& v, int current, bool forward, Pred ok) {
  const int n = static_cast<int>(v.size());
  if (n == 0) return -1;
  int i = current;
  for (int step = 0; step < n; ++step) {
    if (i < 0)
      i = forward ? 0 : n - 1;
    else
      i = forward ? (i + 1) % n : (i - 1 + n) % n;
    if (ok(i)) return i;
  }
  return -1;
}

}  // namespace

int NextSelectable(const std::vector<TTBNavViewer>& v, int current, bool goForward) {
  return Walk(v, current, goForward, [&](int i) { return Candidate(v[static_cast<size_t>(i)]); });
}

int FirstSelectable(const std::vector<TTBNavViewer>& v) {
  int r = Walk(v, -1, true, [&](int i) {
    const TTBNavViewer& x = v[static_cast<size_t>(i)];
    return Candidate(x) && !x.DontSelectFirst;
  });
  return r >= 0 ? r : NextSelectable(v, -1, true);
}

int NextSelectableWithAccel(const std::vector<TTBNavViewer>& v, int current, wchar_t key,
                            bool requirePrimaryAccel, bool& isOnly) {
  isOnly = false;
  const wchar_t k = Fold(key);
  for (int pass = 0; pass < 2; ++pass) {
    // The second pass matches first letters of captions, so it is skipped for a space or when a
    // marked accelerator is required.
    if (pass == 1 && (requirePrimaryAccel || key == L' ')) break;
    auto matches = [&](int i) {
      const TTBNavViewer& x = v[static_cast<size_t>(i)];
      if (!Candidate(x) || !x.CaptionShown || x.Caption.empty()) return false;
      wchar_t accel = FindAccelChar(x.Caption);
      if (pass == 0) return accel != 0 && Fold(accel) == k;
      // A caption with its own accelerator answers to that alone, not to its first letter.
      if (accel != 0) return false;
      String plain = StripAccelChars(x.Caption);
      return !plain.empty() && Fold(plain[0]) == k;
    };
    // Enabled viewers win only within a pass: a disabled marked accelerator still beats an enabled
    // first-letter match.
    for (bool enabled : {true, false}) {
      auto ok = [&](int i) { return matches(i) && v[static_cast<size_t>(i)].Enabled == enabled; };
      int found = Walk(v, current, true, ok);
      if (found < 0) continue;
      // The scan tests its starting index last, so it comes back to found only when nothing else
      // matches.
      isOnly = !enabled || Walk(v, found, true, ok) == found;
      return found;
    }
  }
  return -1;
}

TTBKeyCommand ViewKeyCommand(uint16_t key, bool shift, const TTBKeyContext& c) {
  const bool hToolbar = c.IsToolbar && c.Orientation != tbvoVertical;
  const bool vToolbar = c.IsToolbar && c.Orientation == tbvoVertical;
  switch (key) {
    case kTBKeyTab: return shift ? kcSelectPrevious : kcSelectNext;
    case kTBKeyReturn: return kcExecuteSelected;
    case kTBKeyEscape: return kcCloseToParent;
    case kTBKeyMenu:
    case kTBKeyF10: return kcEndLoop;
    case kTBKeyHome: return kcSelectFirst;
    case kTBKeyEnd: return kcSelectLast;
    case kTBKeyUp:
    case kTBKeyDown:
      if (hToolbar) return kcOpenSubmenu;
      return key == kTBKeyUp ? kcSelectPrevious : kcSelectNext;
    case kTBKeyLeft:
    case kTBKeyRight:
      if (vToolbar) return kcOpenSubmenu;
      if (hToolbar) return key == kTBKeyLeft ? kcSelectPrevious : kcSelectNext;
      // Toolbars have returned by now, so the rest is for other views.
      if (key == kTBKeyLeft) return c.ParentIsHorizontalToolbar ? kcPreviousTopLevel : kcCloseToParent;
      if (c.SelectedOpensSubmenu) return kcOpenSubmenu;
      return c.HasToolbarAbove ? kcNextTopLevel : kcNone;
    case kTBKeyF1: return kcHelp;
  }
  return kcNone;
}

TTBWheelSteps WheelSteps(int& accumulator, int delta, uint32_t wheelLines) {
  TTBWheelSteps r;
  if (wheelLines == 0) {
    accumulator = 0;
    return r;
  }
  accumulator += delta;
  // Widened before negating, because the lowest int has no positive int counterpart.
  const int64_t a = accumulator < 0 ? -static_cast<int64_t>(accumulator) : accumulator;
  const int sign = accumulator < 0 ? -1 : 1;
  if (wheelLines == kWheelPageScroll) {
    // Only whole notches count: 300 gives two pages and leaves 60 for the next turn.
    int64_t notches = a / 120;
    accumulator -= static_cast<int>(sign * notches * 120);
    r.Steps = static_cast<int>(sign * notches);
    r.Page = true;
    return r;
  }
  // Many lines per notch: steps are capped, the give-back never 0.
  constexpr int64_t kMaxSteps = 100000;
  const int64_t raw = a * wheelLines / 120;
  const int64_t steps = std::min(raw, kMaxSteps);
  if (steps == 0) return r;
  const int64_t unit = 120 / static_cast<int64_t>(wheelLines);
  // With 3 lines, 50 gives one step, uses 40 and keeps 10. Above 120 lines unit is 0, so the cost
  // is rounded up and limited to what is there.
  int64_t back = unit > 0 ? unit * steps : std::min<int64_t>(a, (steps * 120 + wheelLines - 1) / wheelLines);
  // At the cap everything is used up, or the excess would scroll again on the next turn.
  if (raw > kMaxSteps) back = a;
  accumulator -= static_cast<int>(sign * back);
  r.Steps = static_cast<int>(sign * steps);
  return r;
}
