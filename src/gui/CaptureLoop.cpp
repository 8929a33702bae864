#include "gui/CaptureLoop.h"

namespace {

// Takes the next message; false when the loop must end (WM_QUIT, posted
// again, or an error).
bool NextMessage(MSG& msg, const TCaptureLoopPolicy& policy, bool& taken) {
  taken = false;
  if (policy.BlockInGetMessage) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) return false;
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
  } else {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      WaitMessage();
      return true;
    }
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
  }
  taken = true;
  return true;
}

}  // namespace

void RunCaptureLoop(HWND Wnd, const std::function<TCaptureStep(const MSG& Msg)>& Step, TCaptureLoopPolicy Policy) {
  while (GetCapture() == Wnd) {
    MSG msg;
    bool taken = false;
    if (!NextMessage(msg, Policy, taken)) return;
    if (!taken) continue;
    switch (Step(msg)) {
      case TCaptureStep::Dispatch:
        if (Policy.Translate) TranslateMessage(&msg);
        DispatchMessageW(&msg);
        break;
      case TCaptureStep::Skip: break;
      case TCaptureStep::End: return;
    }
  }
}

TDragCaptureResult RunDragCapture(HWND Wnd, POINT Start, const TDragCapture& Drag) {
  TDragCaptureResult result;
  POINT last = Start;
  RunCaptureLoop(
      Wnd,
      [&](const MSG& msg) {
        switch (msg.message) {
          case WM_MOUSEMOVE: {
            POINT p = msg.pt;
            if (Drag.MoveFromCursorPos) GetCursorPos(&p);
            if (Drag.EveryMove || p.x != last.x || p.y != last.y) {
              last = p;
              if (Drag.Moved) Drag.Moved(p);
            }
            return TCaptureStep::Skip;
          }
          case WM_LBUTTONUP:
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
