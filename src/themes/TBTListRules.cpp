/*
 * Works out the scroll bar's zones and the list's rows, keys, wheel steps and text completion from
 * plain numbers. Nothing is stored between calls; the wheel remainder lives in the caller's
 * accumulator. ScrollBarLayout and ScrollBarDragPosition share the 8-pixel thumb minimum and must
 * keep the same rule, or a dragged thumb would part from the pointer.
 */
#include "themes/TBTListRules.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

// Relies on the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

TSBLayout ScrollBarLayout(int Length, int Thickness, int Position, int Range, int Window) {
  TSBLayout l;
  int b = Thickness;
  // On a short bar the buttons shrink to leave 2 pixels between them: length 30 and thickness 17
  // give 14 each.
  if (2 * b >= Length - 2) b = (Length - 2) / 2;
  l.Zones[sbzPrev] = {0, b};
  l.Zones[sbzNext] = {Length - b, Length};
  const int track = Length - 2 * b;
  if (Window < Range && track > 12) {
    // With track 100, window 8, range 20 and position 6, the thumb is 40 long and starts 30 into
    // the track.
    int size = RoundEven(static_cast<double>(Window) * track / Range);
    int offset;
    if (size < 8) {
      size = 8;
      // A raised thumb has only track - 8 pixels to move in, so the last position still ends
      // exactly at the track's end.
      offset = RoundEven(static_cast<double>(track - 8) * Position / (Range - Window));
    } else {
      offset = RoundEven(static_cast<double>(track) * Position / Range);
    }
    offset += b;
    l.Zones[sbzHandle] = {offset, offset + size};
    l.Zones[sbzPagePrev] = {b, offset};
    l.Zones[sbzPageNext] = {offset + size, Length - b};
  } else {
    l.Zones[sbzEmpty] = {b, Length - b};
  }
  return l;
}

int ClampScrollPosition(int P, int Range, int Window) {
  return std::max(0, std::min(P, Range - Window));
}

int ScrollBarDragPosition(int DownPosition, int Offset, int Track, int Range, int Window) {
  if (Range <= 0 || Track <= 0) return DownPosition;
  // Repeats the layout's thumb size to choose the matching scale: track 100, window 8 and range 20
  // turn 25 pixels into 5 positions.
  if (RoundEven(static_cast<double>(Track) * Window / Range) > 7)
    return DownPosition + RoundEven(static_cast<double>(Offset) * Range / Track);
  // No room to move, and the division below needs track - 8 above 0.
  if (Track <= 8) return DownPosition;
  return DownPosition + RoundEven(static_cast<double>(Offset) * (Range - Window) / (Track - 8));
}

TAutoScrollStep ListAutoScrollStep(int Distance) {
  if (Distance < 10) return {1, 150};
  if (Distance < 30) return {1, 100};
  if (Distance <= 50) return {2, 100};
  return {4, 100};
}

int TakeWheelRows(int& Accumulator, int Delta) {
  Accumulator += Delta;
  // Deltas of -100 and -50 add up to -150: one row down, with -30 kept.
  const int rows = Accumulator / 120;  // truncates toward zero: the rest keeps its sign
  Accumulator -= rows * 120;
  return rows;
}

int ListVisibleRows(int Count, int MaxVisible) {
  if (Count > MaxVisible) return MaxVisible;
  return Count <= 0 ? 1 : Count;
}

int ListViewerWidth(int WidestEntry, int ScrollBarWidth, int MinWidth, int MaxWidth) {
  int w = std::max(WidestEntry + ScrollBarWidth, MinWidth);
  if (MaxWidth > MinWidth) w = std::min(w, MaxWidth);
  return w;
}

int ListOffsetShowing(int Index, int Offset, int Visible) {
  if (Index < Offset) return Index;
  if (Index >= Offset + Visible) return Index - Visible + 1;
  return Offset;
}

int ListKeyTarget(TListKey Key, int Hover, int Count, int Visible) {
  if (Count <= 0) return -1;  // nothing to select
  int i = Hover;
  switch (Key) {
    case TListKey::PageUp: i -= Visible; break;
    case TListKey::PageDown: i += Visible; break;
    case TListKey::Home: i = 0; break;
    case TListKey::End: i = Count - 1; break;
    case TListKey::Up: --i; break;
    case TListKey::Down: ++i; break;
  }
  // Without a highlight (-1), Down gives 0, and Up is raised from -2 to 0.
  return std::max(0, std::min(i, Count - 1));
}

bool PrefixMatchIgnoringCase(std::wstring_view Candidate, std::wstring_view Text) {
  if (Candidate.size() < Text.size()) return false;
  for (size_t i = 0; i < Text.size(); ++i)
    if (std::towupper(Candidate[i]) != std::towupper(Text[i])) return false;
  return true;
}

int FindCompletion(int Count, const std::function<std::wstring_view(int)>& Entry, std::wstring_view Text,
                   const TPrefixMatch& Match) {
  if (Text.empty()) return -1;
  int best = -1;
  size_t bestLength = 0;
  for (int i = 0; i < Count; ++i) {
    const std::wstring_view s = Entry(i);
    if (s.size() < Text.size() || !Match(s, Text)) continue;
    if (best < 0 || s.size() < bestLength) {
      best = i;
      bestLength = s.size();
    }
    // No match can be shorter than the text itself.
    if (s.size() == Text.size()) break;
  }
  return best;
}
