/*
 * Runs a nested message loop for as long as a mouse capture or a caller's condition lasts, and
 * builds a drag tracker on it. Each message is fetched as the policy says, optionally shown to
 * Look, then passed to Step, which has it dispatched, dropped or made the last. The drag tracker
 * supplies a Step that turns mouse messages into moves and an ending. The innermost drag's state
 * is kept per thread, where CurrentDragCapture reads it.
 */
#include "gui/CaptureLoop.h"

namespace {

enum class TNext { Taken, Empty, Quit, Failed };

// The innermost drag loop of the thread; an outer one is put back when it
// ends, however it ends.
thread_local TDragCaptureState* currentDrag = nullptr;
class TCurrentDrag {
 public:
  explicit TCurrentDrag(POINT start) : outer_(currentDrag) {
    state_.Running = true;
    state_.Followed = start;
    currentDrag = &state_;
  }
  ~TCurrentDrag() { currentDrag = outer_; }
  // currentDrag points into this object, so it must not be copied.
  TCurrentDrag(const TCurrentDrag&) = delete;
  TCurrentDrag& operator=(const TCurrentDrag&) = delete;
  void Followed(POINT p) { state_.Followed = p; }

 private:
  TDragCaptureState state_;
  TDragCaptureState* outer_;
};

// Takes the next message (with Look, peeks it first). A WM_QUIT is taken
// and posted again.
TNext NextMessage(MSG& msg, const TCaptureLoopPolicy& policy) {
  if (policy.BlockInGetMessage) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns -1 on an error, which a plain truth test would take for a message.
    if (got == -1) return TNext::Failed;
    if (got == 0) {
      // Posted again so that the enclosing message loop ends too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return TNext::Quit;
    }
    return TNext::Taken;
  }
  if (!PeekMessageW(&msg, nullptr, 0, 0, policy.Look ? PM_NOREMOVE : PM_REMOVE)) {
    // Sleeps until new input arrives instead of spinning; Empty then makes the caller test its
    // condition again.
    WaitMessage();
    return TNext::Empty;
  }
  if (msg.message == WM_QUIT) {
    // Look mode left the message in the queue, so it is removed before being posted again.
    if (policy.Look) PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    PostQuitMessage(static_cast<int>(msg.wParam));
    return TNext::Quit;
  }
  return TNext::Taken;
}

}  // namespace

TCaptureLoopEnd RunCaptureLoop(HWND Wnd, const std::function<TCaptureStep(const MSG& Msg)>& Step,
                               const TCaptureLoopPolicy& Policy) {
  // By default Wnd must hold the capture before the call, and losing it ends the loop as Stopped.
  auto goOn = [&] { return Policy.While ? Policy.While() : GetCapture() == Wnd; };
  while (goOn()) {
    MSG msg;
    switch (NextMessage(msg, Policy)) {
      case TNext::Taken: break;
      case TNext::Empty: continue;
      case TNext::Quit: return TCaptureLoopEnd::Quit;
      case TNext::Failed: return TCaptureLoopEnd::Stopped;
    }
    if (Policy.Look) {
      if (Policy.Look(msg) == TCaptureStep::End) return TCaptureLoopEnd::Step;
      const UINT m = msg.message;
      // Look may have let the message be taken already; then the loop starts over.
      if (!PeekMessageW(&msg, nullptr, m, m, PM_REMOVE)) continue;
    }
    switch (Step(msg)) {
      case TCaptureStep::Dispatch:
        if (Policy.Translate) TranslateMessage(&msg);
        DispatchMessageW(&msg);
        break;
      case TCaptureStep::Skip: break;
      case TCaptureStep::End: return TCaptureLoopEnd::Step;
    }
  }
  return TCaptureLoopEnd::Stopped;
}

TDragCaptureResult RunDragCapture(HWND Wnd, POINT Start, const TDragCapture& Drag) {
  TDragCaptureResult result;
  POINT last = Start;
  TCurrentDrag current(Start);
  RunCaptureLoop(
      Wnd,
      [&](const MSG& msg) {
        switch (msg.message) {
          case WM_MOUSEMOVE: {
            POINT p = msg.pt;
            if (Drag.MoveFromCursorPos) GetCursorPos(&p);
            // With a start of (100, 50), a move message at the same point is ignored unless
            // EveryMove is set, while (101, 50) is reported.
            if (Drag.EveryMove || p.x != last.x || p.y != last.y) {
              last = p;
              // Runs before the state is updated, so CurrentDragCapture called from inside Moved
              // still gives the previous point.
              if (Drag.Moved) Drag.Moved(p);
              current.Followed(p);
            }
            return TCaptureStep::Skip;
          }
          case WM_LBUTTONUP:
            // Only releasing the left button sets Accepted; a new left press ends the drag without
            // it.
            result.Accepted = true;
            result.ReleasedAt = msg.pt;
            return TCaptureStep::End;
          case WM_LBUTTONDOWN:
          case WM_LBUTTONDBLCLK: return TCaptureStep::End;
          case WM_RBUTTONDOWN:
          case WM_RBUTTONUP:
          case WM_RBUTTONDBLCLK:
          case WM_MBUTTONDOWN:
          case WM_MBUTTONUP:
          case WM_MBUTTONDBLCLK: return TCaptureStep::Skip;
        }
        return Drag.Other ? Drag.Other(msg) : TCaptureStep::Dispatch;
      },
      Drag.Policy);
  return result;
}

// Returns a copy, or a default state when this thread has no drag.
TDragCaptureState CurrentDragCapture() { return currentDrag ? *currentDrag : TDragCaptureState{}; }
