#pragma once
// The class library's own drag and drop between the controls of one
// program. A control starts a drag with BeginControlDrag from its
// button-down handling and hands its mouse and key messages to
// ControlDragMessage while the drag runs (the mouse stays captured by it).
// The control under the mouse is asked through CM_DRAG whether it is a
// target (dmFindTarget sets TDragRec::Target) and whether it accepts (enter
// and move answer non-zero); at release an accepting target gets the drop,
// and the source learns where the drag ended. The dock form of a drag moves
// the control itself: targets see TDragRec::Docking and only dock sites
// answer it.
#include <windows.h>

#include <cstdint>

#include "gui/Controls.h"

// WParam: the TDragMessage; LParam: the TDragRec.
constexpr UINT CM_DRAG = CM_BASE + 47;

enum class TDragMessage : uint8_t { dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel, dmFindTarget };
using enum TDragMessage;

// What is dragged. A source may supply its own (derived) object when the
// drag starts; otherwise the drag carries the source control.
class TDragObject {
 public:
  virtual ~TDragObject() = default;
  POINT DragPos{};  // screen, the last mouse position
  TControl* DragTarget = nullptr;
};

// What a drag moves: what the control shows, or the control itself.
enum class TDragKind : uint8_t { dkDrag, dkDock };
using enum TDragKind;

class TDragControlObject : public TDragObject {
 public:
  explicit TDragControlObject(TControl* control) : Control(control) {}
  TControl* const Control;
};

// The control on its way to a dock site. DockRect (screen) is where it would
// land: its own window rectangle following the mouse, unless the dock site
// under the mouse proposes another while it answers an enter or a move.
class TDragDockObject : public TDragObject {
 public:
  explicit TDragDockObject(TControl* control) : Control(control) {}
  TControl* const Control;
  RECT DockRect{};
  bool Floating = true;  // no dock site takes it where the mouse is
};

struct TDragRec {
  POINT Pos{};  // screen
  TDragObject* Source = nullptr;
  TControl* Target = nullptr;  // dmFindTarget answers here
  bool Docking = false;
};

// The source's side of a drag.
class IControlDragSource {
 public:
  // The source may set `dragObject` (it stays the source's to free).
  virtual void DoStartDrag(TDragObject*& dragObject) = 0;
  // Target null when nothing took the drop; (x, y) in the target's client
  // coordinates, else in the source's.
  virtual void DoEndDrag(TControl* target, int x, int y) = 0;
  virtual void DragCanceled() = 0;
  // The dock form's start and end, as above.
  virtual void DoStartDock(TDragDockObject*& dragObject) {}
  virtual void DoEndDock(TControl* target, int x, int y) {}

 protected:
  ~IControlDragSource() = default;
};

// Starts a drag from `source`: at once, or once the mouse has moved
// `threshold` pixels with the button down (negative: the system's drag
// threshold). Nothing when a drag runs already. The source keeps the mouse
// captured until the drag ends (the drag takes it when the source has not).
void BeginControlDrag(TWinControl* source, IControlDragSource* events, bool immediate, int threshold,
                      TDragKind kind = dkDrag);
// Mouse moves, the release, Escape and a capture taken away, while a drag
// from `source` runs or waits for its threshold; true when the drag took
// the message.
bool ControlDragMessage(TWinControl* source, TMessage& m);
// The drag now running or waiting, or null.
TDragObject* ControlDragObject();
// True once the drag has passed its threshold.
bool ControlDragging();
// Ends the running drag as cancelled (the target sees a leave).
void CancelControlDrag();
// A control going: a running drag no longer has it as its target (the
// control's destructor calls this).
void ForgetControlDragTarget(TControl* control);
