#pragma once
// The modal loop of a drag or sizing that holds the mouse capture, shared by
// the toolbars' floating frames and docks and the dockable panels.
#include <windows.h>

#include <functional>

enum class TCaptureStep { Dispatch, Skip, End };

// How the loop waits and dispatches. The defaults are the toolbars' loops;
// the dockable panels block in GetMessage and translate what they dispatch,
// so that keys typed into other windows meanwhile still give characters.
struct TCaptureLoopPolicy {
  // Wait in GetMessage (a message taken after the capture was lost is still
  // handled) instead of peeking and waiting while the queue is empty.
  bool BlockInGetMessage = false;
  // TranslateMessage before dispatching.
  bool Translate = false;
  // When set, each message is shown to Look while it is still in the queue
  // (peeked without removing): End leaves it there for the loop outside
  // (a press that closes a menu, a key for the menu bar); otherwise it is
  // taken and Step decides. Not with BlockInGetMessage.
  std::function<TCaptureStep(const MSG& Msg)> Look = nullptr;
  // Whether the loop goes on, asked before each message; by default while
  // the window has the capture.
  std::function<bool()> While = nullptr;
};

// How a capture loop ended.
enum class TCaptureLoopEnd { Step, Quit, Stopped };

// While Wnd has the capture (or Policy.While holds): takes each message and
// asks Step whether to dispatch it, skip it or end the loop. A WM_QUIT is
// posted again and ends the loop (Quit). The capture is not released here.
TCaptureLoopEnd RunCaptureLoop(HWND Wnd, const std::function<TCaptureStep(const MSG& Msg)>& Step,
                               const TCaptureLoopPolicy& Policy = {});

// What a drag's capture loop does with the mouse: the left button pressed,
// double-clicked or released ends it (a release accepts the drag), the right
// and middle buttons are swallowed, and Moved hears of each new cursor
// position. Other messages go to Other (Dispatch when it is empty).
struct TDragCapture {
  std::function<void(POINT Cursor)> Moved;
  std::function<TCaptureStep(const MSG& Msg)> Other;
  // The position a move reports: the message's point, or the cursor's
  // position when the move is taken (later moves may already be queued).
  bool MoveFromCursorPos = false;
  // Moved hears of every move, not only of those to a new position.
  bool EveryMove = false;
  TCaptureLoopPolicy Policy;
};
struct TDragCaptureResult {
  bool Accepted = false;  // ended by releasing the left button
  POINT ReleasedAt{};     // where it was released
};
// Runs the loop of a drag; Start is the position moves are compared with.
TDragCaptureResult RunDragCapture(HWND Wnd, POINT Start, const TDragCapture& Drag);

// Whether a drag loop runs on the calling thread, and the point the
// innermost one last followed (Start until a move has been handled), so
// that a window can tell another program how far a drag has come.
struct TDragCaptureState {
  bool Running = false;
  POINT Followed{};
};
TDragCaptureState CurrentDragCapture();
