#pragma once
// The menu loop: while a menu is open it runs instead of the application's
// loop, holds the mouse capture on one window, routes mouse, key and timer
// messages to the views and viewers of the open menu chain, keeps hints and
// the cursor current, and ends when a view records how it ends, when the
// capture or the active window changes, or when the user clicks outside.
#include <windows.h>

#include "toolbar/TBView.h"

class TTBPopupWindow;

class TTBModalHandler {
 public:
  // Holds the capture on AExistingWnd, or on a hidden window of its own.
  explicit TTBModalHandler(HWND AExistingWnd);
  ~TTBModalHandler();
  TTBModalHandler(const TTBModalHandler&) = delete;
  TTBModalHandler& operator=(const TTBModalHandler&) = delete;

  // PressAt: the screen point of the press that starts the loop (AMouseDown),
  // when known; otherwise the position of the last message is taken.
  void Loop(TTBView* RootView, bool AMouseDown, bool AExecuteSelected, bool AFromMSAA, bool TrackRightButton,
            const POINT* PressAt = nullptr);
  HWND Wnd() const { return FWnd; }
  // The popup of a popup menu, cancelled on WM_CANCELMODE.
  TTBPopupWindow* RootPopup = nullptr;

 private:
  static LRESULT CALLBACK WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
  bool FCreatedWnd = false;
  bool FInited = false;
  HWND FWnd = nullptr;
};

// The loop's last mouse position (screen); forgotten when a view loses its
// capture.
void ForgetModalMousePosition();
