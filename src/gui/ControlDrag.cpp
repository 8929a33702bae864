#include "gui/ControlDrag.h"

#include <windowsx.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "gui/GdiGuards.h"

namespace {

struct TDragRun {
  TWinControl* Source = nullptr;
  IControlDragSource* Events = nullptr;
  TDragObject* Object = nullptr;
  std::unique_ptr<TDragObject> Own;  // when the source supplied none
  POINT Start{};
  int ThresholdX = 0, ThresholdY = 0;
  bool Dragging = false;
  TControl* Target = nullptr;
  bool Accepted = false;
  TDragKind Kind = dkDrag;
  RECT SourceRect{};  // screen, at the start; a dock drag moves it with the mouse
  bool Captured = false;  // the drag took the mouse, so it gives it back
  HHOOK KeyHook = nullptr;
  // The dock rectangle as drawn on the screen (inverted, so that drawing it
  // again takes it away).
  bool FrameShown = false;
  RECT Frame{};
  bool FrameThick = false;
};
// One drag at a time, on the thread of the controls.
std::optional<TDragRun> run;

LRESULT SendDrag(TControl* target, TDragMessage message, POINT p, TControl** found = nullptr) {
  TDragRec rec;
  rec.Pos = p;
  rec.Source = run->Object;
  rec.Docking = run->Kind == dkDock;
  const LRESULT r = target->Perform(CM_DRAG, static_cast<WPARAM>(message), reinterpret_cast<LPARAM>(&rec));
  if (found) *found = rec.Target;
  return r;
}

// Inverts a frame on the screen through a half-tone pattern: thick while
// the control would float, thin where a dock site takes it.
void InvertFrame(const RECT& r, bool thick) {
  const int w = thick ? 3 : 1;
  const TOwnedBrush brush = HalftoneBrush();
  const TScreenDC dc;
  const TSelectedObject selected(dc, brush);
  const int width = r.right - r.left, height = r.bottom - r.top;
  PatBlt(dc, r.left, r.top, width, w, PATINVERT);
  PatBlt(dc, r.left, r.bottom - w, width, w, PATINVERT);
  PatBlt(dc, r.left, r.top + w, w, height - 2 * w, PATINVERT);
  PatBlt(dc, r.right - w, r.top + w, w, height - 2 * w, PATINVERT);
}

void HideFrame() {
  if (!run->FrameShown) return;
  InvertFrame(run->Frame, run->FrameThick);
  run->FrameShown = false;
}

void ShowFrame(const TDragDockObject& dock) {
  if (run->FrameShown && EqualRect(&run->Frame, &dock.DockRect) && run->FrameThick == dock.Floating) return;
  HideFrame();
  run->Frame = dock.DockRect;
  run->FrameThick = dock.Floating;
  InvertFrame(run->Frame, run->FrameThick);
  run->FrameShown = true;
}

// The control under the screen point that takes drags, or null. A dock
// goes on up to the dock site that holds the controls under the mouse, and
// never into the control it moves.
TControl* FindDragTarget(POINT p) {
  const bool docking = run->Kind == dkDock;
  const HWND moving = run->Source->Handle();
  for (HWND w = WindowFromPoint(p); w; w = GetParent(w)) {
    if (docking && (w == moving || IsChild(moving, w))) continue;
    if (TWinControl* control = TWinControl::FindControl(w)) {
      TControl* target = nullptr;
      SendDrag(control, dmFindTarget, p, &target);
      if (target || !docking) return target;
    }
  }
  return nullptr;
}

void DragTo(POINT p) {
  run->Object->DragPos = p;
  auto* dock = run->Kind == dkDock ? static_cast<TDragDockObject*>(run->Object) : nullptr;
  if (dock) {
    dock->DockRect = run->SourceRect;
    OffsetRect(&dock->DockRect, p.x - run->Start.x, p.y - run->Start.y);
  }
  TControl* target = FindDragTarget(p);
  if (target != run->Target) {
    if (run->Target) SendDrag(run->Target, dmDragLeave, p);
    run->Target = target;
    run->Object->DragTarget = target;
    run->Accepted = target && SendDrag(target, dmDragEnter, p) != 0;
  }
  if (run->Target) run->Accepted = SendDrag(run->Target, dmDragMove, p) != 0;
  if (dock) {
    dock->Floating = !run->Accepted;
    ShowFrame(*dock);
  }
  SetCursor(LoadCursorW(nullptr, run->Accepted ? IDC_ARROW : IDC_NO));
}

POINT ClientOf(TControl* control, POINT screen) {
  const POINT origin = control->ClientOrigin();
  return {screen.x - origin.x, screen.y - origin.y};
}

// Ends the drag: a drop on an accepting target, else a leave; the source
// hears of the end once the drag is over (its handlers may start another).
void Finish(POINT p, bool cancelled) {
  HideFrame();
  TDragRun r = std::move(*run);
  const bool drop = !cancelled && r.Dragging && r.Target && r.Accepted;
  if (r.Target) SendDrag(r.Target, drop ? dmDragDrop : dmDragLeave, p);
  run.reset();
  if (r.KeyHook) UnhookWindowsHookEx(r.KeyHook);
  if (r.Captured && GetCapture() == r.Source->Handle()) ReleaseCapture();
  TControl* target = drop ? r.Target : nullptr;
  const POINT c = ClientOf(target ? target : r.Source, p);
  if (cancelled) r.Events->DragCanceled();
  if (r.Kind == dkDock) r.Events->DoEndDock(target, c.x, c.y);
  else r.Events->DoEndDrag(target, c.x, c.y);
}

// Escape ends the drag wherever the keyboard focus is: the source need not
// have it.
LRESULT CALLBACK EscapeHook(int code, WPARAM w, LPARAM l) {
  auto* msg = reinterpret_cast<MSG*>(l);
  if (code >= 0 && w == PM_REMOVE && run && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    msg->message = WM_NULL;
    CancelControlDrag();
    return 0;
  }
  return CallNextHookEx(nullptr, code, w, l);
}

POINT ScreenOfMessage(TWinControl* source, const TMessage& m) {
  POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  ClientToScreen(source->Handle(), &p);
  return p;
}

}  // namespace

void BeginControlDrag(TWinControl* source, IControlDragSource* events, bool immediate, int threshold,
                      TDragKind kind) {
  if (run || !source || !events) return;
  run.emplace();
  run->Source = source;
  run->Events = events;
  run->Kind = kind;
  GetCursorPos(&run->Start);
  run->ThresholdX = threshold < 0 ? GetSystemMetrics(SM_CXDRAG) : threshold;
  run->ThresholdY = threshold < 0 ? GetSystemMetrics(SM_CYDRAG) : threshold;
  TDragObject* object = nullptr;
  if (kind == dkDock) {
    TDragDockObject* dock = nullptr;
    events->DoStartDock(dock);
    if (!run) return;  // the handler cancelled it
    if (!dock) {
      run->Own = std::make_unique<TDragDockObject>(source);
      dock = static_cast<TDragDockObject*>(run->Own.get());
    }
    GetWindowRect(source->Handle(), &run->SourceRect);
    dock->DockRect = run->SourceRect;
    object = dock;
  } else {
    events->DoStartDrag(object);
    if (!run) return;  // the handler cancelled it
    if (!object) {
      run->Own = std::make_unique<TDragControlObject>(source);
      object = run->Own.get();
    }
  }
  run->Object = object;
  run->Object->DragPos = run->Start;
  run->KeyHook = SetWindowsHookExW(WH_GETMESSAGE, EscapeHook, nullptr, GetCurrentThreadId());
  if (GetCapture() != source->Handle()) {
    SetCapture(source->Handle());
    run->Captured = true;
  }
  if (immediate) {
    run->Dragging = true;
    DragTo(run->Start);
  }
}

bool ControlDragMessage(TWinControl* source, TMessage& m) {
  if (!run || run->Source != source) return false;
  switch (m.Msg) {
    case WM_MOUSEMOVE: {
      const POINT p = ScreenOfMessage(source, m);
      if (!run->Dragging) {
        if (std::abs(p.x - run->Start.x) < run->ThresholdX && std::abs(p.y - run->Start.y) < run->ThresholdY)
          return true;
        run->Dragging = true;
      }
      DragTo(p);
      m.Result = 0;
      return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      Finish(ScreenOfMessage(source, m), false);
      m.Result = 0;
      return true;
    case WM_KEYDOWN:
      if (m.WParam != VK_ESCAPE) return run->Dragging;  // keys do nothing while dragging
      CancelControlDrag();
      m.Result = 0;
      return true;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the drag cannot go on.
      if (reinterpret_cast<HWND>(m.LParam) != source->Handle()) CancelControlDrag();
      return false;
    case WM_CANCELMODE:
      CancelControlDrag();
      return false;
    default: return false;
  }
}

TDragObject* ControlDragObject() { return run ? run->Object : nullptr; }

bool ControlDragging() { return run && run->Dragging; }

void ForgetControlDragTarget(TControl* control) {
  if (!run || run->Target != control) return;
  run->Target = nullptr;
  run->Accepted = false;
  if (run->Object && run->Object->DragTarget == control) run->Object->DragTarget = nullptr;
}

void CancelControlDrag() {
  if (!run) return;
  POINT p;
  GetCursorPos(&p);
  Finish(p, true);
}
