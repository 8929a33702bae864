#pragma once
// Finding the edit boxes on one of Kov.exe's toolbars from another process:
// an enabled box is drawn in the window colour, so its left edge is read
// from the screen (another process's window surface is not ours to read).
#include <windows.h>

#include <vector>

#include "KovDriver.h"

namespace e2e {

// The left edges (client x) of the toolbar's enabled boxes. A box's edge is
// a column starting at least two columns with a tall run of the window
// colour, whose left neighbour has (nearly) none of it in those rows: not
// the thin light lines of grips and separators, nor a column right after a
// letter typed in a box (the letter's column has the colour above and
// below it).
inline std::vector<int> BoxLefts(HWND toolbar) {
  RECT r{};
  GetClientRect(toolbar, &r);
  const int w = r.right, h = r.bottom;
  std::vector<int> lefts;
  if (w <= 0 || h <= 0) return lefts;
  POINT origin{0, 0};
  ClientToScreen(toolbar, &origin);
  const TScreenCopy pixels(origin.x, origin.y, w, h);
  const COLORREF c = GetSysColor(COLOR_WINDOW);
  const uint32_t window = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  auto at = [&](int x, int y) { return pixels.Pixel(x, y) == window; };
  struct Run {
    int top = 0, length = 0;
  };
  std::vector<Run> runs(w);
  for (int x = 0; x < w; ++x)
    for (int y = 0, start = 0; y <= h; ++y)
      if (y == h || !at(x, y)) {
        if (y - start > runs[x].length) runs[x] = {start, y - start};
        start = y + 1;
      }
  for (int x = 1; x + 1 < w; ++x) {
    if (runs[x].length < 10 || runs[x + 1].length < 10) continue;
    int before = 0;
    for (int y = runs[x].top; y < runs[x].top + runs[x].length; ++y) before += at(x - 1, y);
    if (before < 3) lefts.push_back(x);
  }
  return lefts;
}

// The toolbar of the main window with that caption and the left edges of
// its boxes, once the program has been idle (a message, as a mouse move of
// the user's would be, brings that about) and shows `count` of them. The
// toolbar is looked up each time: its window may be made anew meanwhile.
struct TToolbarBoxes {
  HWND Toolbar = nullptr;
  std::vector<int> Lefts;
};
inline TToolbarBoxes WaitForBoxes(HWND main, const wchar_t* caption, size_t count) {
  TToolbarBoxes boxes;
  WaitUntil([&] {
    PostMessageW(main, WM_NULL, 0, 0);
    boxes.Toolbar = ChildWindow(main, L"", caption);
    boxes.Lefts = boxes.Toolbar ? BoxLefts(boxes.Toolbar) : std::vector<int>{};
    return boxes.Lefts.size() == count;
  });
  return boxes;
}

// A click into the toolbar at x, on its middle row. The pointer goes there
// too, as a user's would: the press acts where it was made, but the menu loop
// it starts follows the pointer from then on.
// False, with no click, when the pointer did not get there.
inline bool ClickToolbarAt(HWND toolbar, int x) {
  RECT r{};
  GetClientRect(toolbar, &r);
  POINT at{x, r.bottom / 2};
  ClientToScreen(toolbar, &at);
  SetCursorPos(at.x, at.y);
  // The pointer moves on its own time: wait for it, so that the loop does
  // not start over whatever it was left over (a spin button, say).
  if (!WaitForPointerAt(at)) return false;
  PostMessageW(toolbar, WM_MOUSEMOVE, 0, MAKELPARAM(x, r.bottom / 2));
  PostMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, r.bottom / 2));
  PostMessageW(toolbar, WM_LBUTTONUP, 0, MAKELPARAM(x, r.bottom / 2));
  return true;
}

// A click into box `index` of the `count` boxes on the toolbar; for an edit
// box this starts editing: its in-place control.
inline HWND ClickToolbarBox(HWND main, const wchar_t* caption, size_t index, size_t count) {
  const TToolbarBoxes boxes = WaitForBoxes(main, caption, count);
  if (boxes.Lefts.size() != count || !ClickToolbarAt(boxes.Toolbar, boxes.Lefts[index] + 6)) return nullptr;
  return boxes.Toolbar;
}
inline HWND EditToolbarBox(HWND main, const wchar_t* caption, size_t index, size_t count) {
  HWND toolbar = ClickToolbarBox(main, caption, index, count);
  HWND edit = nullptr;
  if (toolbar) WaitUntil([&] { return (edit = ChildWindow(toolbar, L"Edit")) != nullptr; });
  return edit;
}

// The open drop-down list of a box: a visible topmost window of the
// program other than `main` and its message boxes (null when closed).
inline HWND DroppedListOf(HWND main) {
  return TopWindowOf(ProcessOf(main), [main](HWND w, const String& cls) {
    return w != main && cls != L"#32770" && (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
  });
}

// Clicks list box `index` of the `count` boxes and answers its open list,
// or null. Under load a click can be lost before the toolbar tracks it (the
// list never opens; cause not found): a second click is what a user does.
inline HWND OpenDropDownBox(HWND main, const wchar_t* caption, size_t index, size_t count) {
  HWND list = nullptr;
  for (int attempt = 0; attempt < 2 && !list; ++attempt) {
    if (!ClickToolbarBox(main, caption, index, count)) return nullptr;
    WaitUntil([&] { return (list = DroppedListOf(main)) != nullptr; });
  }
  return list;
}

// The control's text (asked of it: the window's own caption is not kept
// for another process).
inline String TextOf(HWND w) {
  wchar_t text[64] = {};
  SendMessageW(w, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
  return text;
}

}  // namespace e2e
