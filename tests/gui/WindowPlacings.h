#pragma once
// The windows that were asked, on this thread, to hide, move or change their
// size while a TWindowPlacings lives (a change of parent hides and places a
// window; a layout moves and sizes them).
#include <windows.h>

#include <algorithm>
#include <vector>

namespace guitest {

class TWindowPlacings {
 public:
  TWindowPlacings() {
    seen_.clear();
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
  }
  ~TWindowPlacings() { UnhookWindowsHookEx(hook_); }
  TWindowPlacings(const TWindowPlacings&) = delete;
  TWindowPlacings& operator=(const TWindowPlacings&) = delete;
  int Of(HWND w) const { return static_cast<int>(std::count(seen_.begin(), seen_.end(), w)); }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM w, LPARAM l) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(l);
    if (code == HC_ACTION && m->message == WM_WINDOWPOSCHANGING) {
      const UINT flags = reinterpret_cast<const WINDOWPOS*>(m->lParam)->flags;
      if ((flags & SWP_HIDEWINDOW) || !(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) seen_.push_back(m->hwnd);
    }
    return CallNextHookEx(nullptr, code, w, l);
  }
  static inline std::vector<HWND> seen_;
  HHOOK hook_;
};

}  // namespace guitest
