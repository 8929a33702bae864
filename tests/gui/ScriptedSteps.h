#pragma once
// Driving a modal dialog from inside its own message loop.
#include <windows.h>

#include <deque>
#include <functional>

#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"

namespace guitest {

// Steps run one per timer tick from inside a modal loop, each once the one
// before it is done; a step returning false is tried again at the next
// tick. A script that does not finish in time cancels what is open.
class TScript {
 public:
  TScript() {
    timer_.SetInterval(10);
    timer_.OnTimer = [this](TObject*) { Tick(); };
    deadline_ = GetTickCount64() + 20000;
  }
  TScript& Then(std::function<bool()> step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  TScript& Do(std::function<void()> step) {
    return Then([step] {
      step();
      return true;
    });
  }
  bool Finished() const { return steps_.empty(); }
  bool TimedOut() const { return timedOut_; }

 private:
  void Tick() {
    if (running_) return;
    if (GetTickCount64() > deadline_) {
      timedOut_ = true;
      steps_.clear();
      timer_.SetEnabled(false);
      if (HWND box = FindThreadDialog()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
      if (TCustomForm* f = Screen->ActiveForm(); f && f->IsModal()) f->SetModalResult(mrCancel);
      return;
    }
    if (steps_.empty()) return;
    running_ = true;
    bool done = false;
    try {
      done = steps_.front()();
    } catch (...) {
      running_ = false;
      steps_.pop_front();
      throw;
    }
    running_ = false;
    if (done) steps_.pop_front();
  }
  TTimer timer_{nullptr};
  std::deque<std::function<bool()>> steps_;
  uint64_t deadline_;
  bool running_ = false;
  bool timedOut_ = false;
};

}  // namespace guitest
