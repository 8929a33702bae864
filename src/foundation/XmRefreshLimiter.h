#pragma once
// Turns a burst of refresh requests into one call, made once the main
// thread's message queue has run dry.
#include <functional>

#include "gui/Controls.h"

class TRefreshLimiter : public TComponent {
 public:
  using TRefreshMethod = std::function<void()>;
  explicit TRefreshLimiter(TComponent* owner);
  ~TRefreshLimiter() override;
  // `key` names the method (object and member): a request for another key
  // runs the stored method at once and stores the new one.
  void ScheduleRefresh(const void* key, TRefreshMethod method);
  void DoRefresh();
  // A request has not been served yet.
  bool Pending() const { return FPending; }
  HWND WindowHandle() const { return FWindowHandle; }

 protected:
  void DefaultHandler(TMessage& m);
  void WindowMessage(TMessage& m);

 private:
  HWND FWindowHandle = nullptr;
  bool FPending = false;
  int FRefreshSkipCount = 1;
  int FRefreshNo = 1;
  const void* FRefreshKey = nullptr;
  TRefreshMethod FRefreshProc;
};

// Routes the messages of an MDI form's client window through this
// component; subclasses add handlers in WindowMessage.
class TMDIClientWindow : public TComponent {
 public:
  explicit TMDIClientWindow(TComponent* owner);
  ~TMDIClientWindow() override;
  HWND MDIClientHandle() const { return FMDIClientHandle; }
  bool Subclassed() const { return FOldWinProc != nullptr; }
  void Notification(TComponent* c, TOperation op) override;

 protected:
  virtual void WindowMessage(TMessage& m) { DefaultHandler(m); }
  void DefaultHandler(TMessage& m);

 private:
  static LRESULT CALLBACK ClientProc(HWND, UINT, WPARAM, LPARAM);
  void Unhook();
  HWND FMDIClientHandle = nullptr;
  WNDPROC FOldWinProc = nullptr;
};
