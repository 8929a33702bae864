#pragma once
// A control that runs the steps posted to it inside a nested loop (an edit
// item's, a menu's), after the messages queued before them; a step may post
// further steps.
#include <windows.h>

#include <deque>
#include <functional>

#include "gui/Controls.h"

namespace themestest {

class TLoopSteps : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  void Later(std::function<void()> step) {
    steps_.push_back(std::move(step));
    PostMessageW(Handle(), kRunLoopStep, steps_.size() - 1, 0);
  }

 protected:
  static constexpr UINT kRunLoopStep = WM_APP + 42;
  void WndProc(TMessage& m) override {
    if (m.Msg == kRunLoopStep) {
      // A deque: a running step that posts another keeps its place.
      if (m.WParam < steps_.size() && steps_[m.WParam]) steps_[m.WParam]();
      return;
    }
    TCustomControl::WndProc(m);
  }

 private:
  std::deque<std::function<void()>> steps_;
};

}  // namespace themestest
