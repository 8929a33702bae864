#pragma once
// A scroll bar that is not a window: the list viewer places it in its own
// rectangle, passes it the mouse and asks it to paint. It draws with the
// system's visual styles when they are in use, else with the classic frame
// controls, and runs its repeat and auto-scroll timers on a hidden window.
#include <windows.h>

#include <functional>

#include "gui/Controls.h"
#include "gui/Graphics.h"
#include "themes/TBTListRules.h"

enum class TScrollBarKind : uint8_t { sbHorizontal, sbVertical };
using enum TScrollBarKind;

using TSBAutoScrollEvent = std::function<void(TObject* Sender, int& Direction, int& Interval)>;

class TTBTScrollBar : public TObject {
 public:
  TTBTScrollBar();
  ~TTBTScrollBar() override;
  TTBTScrollBar(const TTBTScrollBar&) = delete;
  TTBTScrollBar& operator=(const TTBTScrollBar&) = delete;

  // The page covers less than the range.
  virtual bool Enabled();
  virtual void MouseDown(TMouseButton Button, int X, int Y);
  virtual void MouseMove(int X, int Y);
  virtual void MouseUp(TMouseButton Button, int X, int Y);
  // Timer 1 repeats a pressed zone, timer 2 auto-scrolls; Interval 0 or less
  // stops the timer, else it runs again with that period.
  virtual void TimerElapsed(int TimerID, int& Interval);
  virtual void Redraw();

  // At the bar's top-left corner of Canvas's current origin.
  void Paint(TCanvas* Canvas);
  // A change made by the user: repaints and reports it.
  void UpdatePosition(int NewPosition);
  void StartAutoScroll(int Direction, int Interval);
  void StopAutoScroll();

  const RECT& Bounds() const { return FBounds; }
  void SetBounds(const RECT& Value);
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Right() const { return FRight; }
  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  int Increment() const { return FIncrement; }
  void SetIncrement(int Value);
  int Position() const { return FPosition; }
  void SetPosition(int Value);
  int Range() const { return FRange; }
  void SetRange(int Value);
  // Visible units; 0 takes the bar's length.
  int Window() const { return FWindow; }
  void SetWindow(int Value) { FWindow = Value; UpdateZones(); }
  HWND Handle() const { return FHandle; }

  TNotifyEvent OnChange, OnRedrawRequest;
  TSBAutoScrollEvent OnAutoScroll;

  int AutoScrollDirection = 0, AutoScrollInterval = 0;
  bool AutoScrolling = false;
  // Relative to the bar.
  RECT Zones[6] = {};
  TSBZone MouseDownZone = sbzEmpty;
  POINT MouseDownPoint = {};
  int MouseDownPosition = 0;
  POINT LastMousePoint = {};
  bool UserChange = false;

 protected:
  int EffectiveWindow() const;
  int Length() const { return FKind == sbVertical ? FHeight : FWidth; }
  void UpdateZones();
  void StepZone(TSBZone Zone);
  TSBZone ZoneAt(int X, int Y) const;
  void StartTimer(int ID, int Interval);
  void StopTimer(int ID);
  void TimerProc(TMessage& M);

  RECT FBounds = {};
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0, FRight = 0;
  HWND FHandle = nullptr;
  int FIncrement = 1;
  TScrollBarKind FKind = sbHorizontal;
  int FPosition = 0, FRange = 0, FWindow = 0;
};
