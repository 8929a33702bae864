#pragma once
// The arithmetic of the themed list items and their scroll bar, portable:
// the bar's zones and thumb, dragging the thumb, the list's rows, keys,
// wheel and auto-scroll, and the combo box's completion of typed text.
#include <cstdint>
#include <functional>
#include <string_view>

#include "rtl/SysUtils.h"

enum TSBZone : uint8_t { sbzEmpty, sbzPrev, sbzPagePrev, sbzHandle, sbzPageNext, sbzNext };

// A stretch along the bar, [Start, End).
struct TSBSpan {
  int Start = 0, End = 0;
  bool Empty() const { return End <= Start; }
  bool Contains(int p) const { return p >= Start && p < End; }
};

// The zones of a bar of Length pixels along and Thickness across, indexed by
// TSBZone. Window is the effective page size (the length when the bar's own
// window is 0); the bar is enabled when it is below Range.
struct TSBLayout {
  TSBSpan Zones[6];
  // The track the thumb moves in: from the start of the page-up zone to the
  // end of the page-down zone.
  int Track() const { return Zones[sbzPageNext].End - Zones[sbzPagePrev].Start; }
};
TSBLayout ScrollBarLayout(int Length, int Thickness, int Position, int Range, int Window);

// Nearest integer, halves to even.
int RoundEven(double v);

// P within [0, Range - Window] (0 when the page covers the range).
int ClampScrollPosition(int P, int Range, int Window);

// The position while the thumb is dragged Offset pixels from where it was
// pressed at DownPosition, over a track of Track pixels. A thumb raised to
// its 8-pixel minimum maps the rest of the track onto the scrollable units.
int ScrollBarDragPosition(int DownPosition, int Offset, int Track, int Range, int Window);

// One step of the list's auto-scroll at Distance pixels beyond its rows.
struct TAutoScrollStep {
  int Rows, Interval;  // rows per step (unsigned) and milliseconds
};
TAutoScrollStep ListAutoScrollStep(int Distance);

// Adds a wheel delta to Accumulator and takes the whole rows out of it
// (120 per row, positive = up); the remainder keeps its sign.
int TakeWheelRows(int& Accumulator, int Delta);

// Rows shown for Count entries, at most MaxVisible, at least 1.
int ListVisibleRows(int Count, int MaxVisible);

// The viewer's width from its widest entry: plus the bar, at least MinWidth,
// at most MaxWidth when that lies above MinWidth.
int ListViewerWidth(int WidestEntry, int ScrollBarWidth, int MinWidth, int MaxWidth);

// The first shown row after Index is brought into view (Offset unchanged when
// it already is).
int ListOffsetShowing(int Index, int Offset, int Visible);

enum class TListKey : uint8_t { PageUp, PageDown, Home, End, Up, Down };
// The entry a navigation key selects from Hover, within [0, Count - 1]
// (-1 for an empty list).
int ListKeyTarget(TListKey Key, int Hover, int Count, int Visible);

// Whether Text starts Candidate, ignoring letter case as the user's locale does.
using TPrefixMatch = std::function<bool(std::wstring_view Candidate, std::wstring_view Text)>;
// Plain case folding of each character (the platform's locale comparison
// replaces it in the combo box).
bool PrefixMatchIgnoringCase(std::wstring_view Candidate, std::wstring_view Text);

// The entry typed Text completes to: the shortest of those it starts, the
// first of equally short ones; an entry exactly as long ends the search.
// -1 when Text is empty or starts none.
int FindCompletion(int Count, const std::function<std::wstring_view(int)>& Entry, std::wstring_view Text,
                   const TPrefixMatch& Match = PrefixMatchIgnoringCase);
