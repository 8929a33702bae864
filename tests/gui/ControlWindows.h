#pragma once
// The windows of this thread that name a control of the class library,
// top-level and children at any depth. After a form is freed none of its
// windows may be left: a window naming a control that is gone hands its next
// message to freed memory.
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "gui/WindowLifetime.h"
#include "gui/Controls.h"

namespace guitest {

inline std::vector<HWND> ControlWindows() {
  std::vector<HWND> found;
  auto top = [](HWND h, LPARAM l) -> BOOL {
    if (WindowNamesControl(h)) reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
    EnumChildWindows(
        h,
        [](HWND c, LPARAM l2) -> BOOL {
          if (WindowNamesControl(c)) reinterpret_cast<std::vector<HWND>*>(l2)->push_back(c);
          return TRUE;
        },
        l);
    return TRUE;
  };
  EnumThreadWindows(GetCurrentThreadId(), top, reinterpret_cast<LPARAM>(&found));
  std::sort(found.begin(), found.end());
  return found;
}

// Those of `now` not in `before` (both sorted).
inline std::vector<HWND> NewWindows(const std::vector<HWND>& before, const std::vector<HWND>& now) {
  std::vector<HWND> added;
  std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));
  return added;
}

// Watches a scope: windows naming a control that it leaves behind, and
// messages that reached a window naming a freed control while it ran.
class TControlWindowWatch {
 public:
  TControlWindowWatch()
      : before_(ControlWindows()), freedMessages_(::MessagesToFreedControls()) {}
  std::vector<HWND> WindowsLeft() const { return NewWindows(before_, ControlWindows()); }
  // Those left naming a control that is gone.
  std::vector<HWND> StaleWindows() const {
    std::vector<HWND> stale;
    for (HWND w : WindowsLeft())
      if (!TWinControl::FindControl(w)) stale.push_back(w);
    return stale;
  }
  int MessagesToFreedControls() const { return ::MessagesToFreedControls() - freedMessages_; }

 private:
  std::vector<HWND> before_;
  int freedMessages_;
};

}  // namespace guitest
