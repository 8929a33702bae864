#include "toolbar/TBModal.h"

#include <imm.h>
#include <oleacc.h>
#include <windowsx.h>

#include <climits>
#include <vector>

#include "gui/CaptureLoop.h"
#include "gui/Forms.h"
#include "gui/WindowClass.h"
#include "toolbar/TBCommonWin.h"
#include "toolbar/TBPopup.h"
#include "toolbar/TBSettings.h"
#include "rtl/ScopeExit.h"

namespace {

// The loop's last mouse position; x = INT_MIN: none held.
POINT g_lastPos{INT_MIN, 0};

using TLockSetForegroundWindow = BOOL(WINAPI*)(UINT);
TLockSetForegroundWindow LockForeground() {
  static TLockSetForegroundWindow f = [] {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    return user ? reinterpret_cast<TLockSetForegroundWindow>(
                      reinterpret_cast<void*>(GetProcAddress(user, "LockSetForegroundWindow")))
                : nullptr;
  }();
  return f;
}

const wchar_t kHandlerClass[] = L"TTBModalHandlerWindow";

// The views of the open menu chain, root first.
std::vector<TTBView*> Chain(TTBView* root) {
  std::vector<TTBView*> c;
  for (TTBView* v = root; v; v = v->OpenViewerView()) c.push_back(v);
  return c;
}

TTBView* Deepest(TTBView* root) {
  TTBView* v = root;
  while (v->OpenViewerView()) v = v->OpenViewerView();
  return v;
}

bool InChain(TTBView* root, TTBView* view) {
  for (TTBView* v = root; v; v = v->OpenViewerView())
    if (v == view) return true;
  return false;
}

bool IsPopupOfChain(TTBView* root, HWND wnd) {
  // Every view past the root lives in a popup window (a chevron's shows
  // as a toolbar, yet in a popup).
  for (TTBView* v = root; v; v = v->OpenViewerView())
    if ((v->IsPopup() || v != root) && v->Window() && v->Window()->HandleAllocated() && v->Window()->Handle() == wnd) return true;
  return false;
}

// Selection at a point: a view that holds the capture alone, else every
// view, deepest first.
void UpdateChainSelection(TTBView* root, POINT p, bool allowNew) {
  std::vector<TTBView*> chain = Chain(root);
  TPoint tp = p;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->Capture()) {
      (*it)->UpdateSelection(&tp, allowNew);
      return;
    }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (InChain(root, *it)) (*it)->UpdateSelection(&tp, allowNew);
}

struct TTarget {
  TTBView* View = nullptr;
  TTBItemViewer* Viewer = nullptr;
};

TTarget FindTarget(TTBView* root) {
  for (TTBView* v = root; v; v = v->OpenViewerView())
    if (v->Capture() && v->Selected()) return {v, v->Selected()};
  for (TTBView* v = root; v; v = v->OpenViewerView())
    if (v->Selected() && v->MouseOverSelected()) return {v, v->Selected()};
  for (TTBView* v = root; v; v = v->OpenViewerView())
    if (v->State() & vsMouseInWindow) return {v, nullptr};
  return {};
}

POINT ScreenPointOf(const MSG& msg) {
  POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  if (msg.hwnd) ClientToScreen(msg.hwnd, &p);
  return p;
}

void MouseMoved(TTBView* root) {
  UpdateChainSelection(root, g_lastPos, true);
  if (!InChain(root, root)) return;
  TTBView* deepest = Deepest(root);
  TTBItemViewer* sel = deepest->Selected();
  if (sel && deepest->Window() && deepest->Window()->HandleAllocated()) {
    HWND w = deepest->Window()->Handle();
    POINT client = g_lastPos;
    ScreenToClient(w, &client);
    if (((deepest->Style() & vsAlwaysShowHints) || (sel->Item()->EffectiveOptions() & tboShowHint)) &&
        !deepest->Capture()) {
      deepest->Window()->Update();
      if (Application) {
        TMessage m{WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y), 0};
        Application->HintMouseMessage(deepest->Window(), m);
      }
    } else if (Application) {
      Application->CancelHint();
    }
    HCURSOR cursor = nullptr;
    sel->GetCursor(sel->ScreenToClient(g_lastPos), cursor);
    SetCursor(cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW));
  } else {
    if (Application) Application->CancelHint();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  }
}

}  // namespace

void ForgetModalMousePosition() { g_lastPos.x = INT_MIN; }

LRESULT CALLBACK TTBModalHandler::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_CANCELMODE) {
    auto* h = reinterpret_cast<TTBModalHandler*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
    if (h && h->RootPopup && h->RootPopup->View()) HandleExceptionsIn([&] { h->RootPopup->View()->CancelMode(); });
  }
  return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

TTBModalHandler::TTBModalHandler(HWND AExistingWnd) {
  DWORD pos = GetMessagePos();
  g_lastPos = {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
  if (AExistingWnd) {
    FWnd = AExistingWnd;
  } else {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    // Double clicks in menus reach the loop.
    RegisterWindowClass({.Name = kHandlerClass, .Proc = WndProc, .Style = CS_DBLCLKS});
    FWnd = CreateWindowExW(0, kHandlerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, inst, nullptr);
    if (!FWnd) RaiseLastOSError();
    SetWindowLongPtrW(FWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    FCreatedWnd = true;
  }
  if (LockForeground()) LockForeground()(LSFW_LOCK);
  ::SetCapture(FWnd);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  CallNotifyWinEvent(EVENT_SYSTEM_MENUSTART, FWnd, OBJID_CLIENT, CHILDID_SELF);
  FInited = true;
}

TTBModalHandler::~TTBModalHandler() {
  if (LockForeground()) LockForeground()(LSFW_UNLOCK);
  if (FWnd && GetCapture() == FWnd) ReleaseCapture();
  if (FInited) CallNotifyWinEvent(EVENT_SYSTEM_MENUEND, FWnd, OBJID_CLIENT, CHILDID_SELF);
  if (FCreatedWnd && FWnd) DestroyWindow(FWnd);
}

namespace {

// A left or right press outside the menu chain ends the loop and stays
// queued for its window, except on the root toolbar's client area; a left
// press there ends it too when the toolbar itself takes the press.
bool PressEndsLoop(TTBView* RootView, const MSG& msg) {
  const UINT m = msg.message;
  if (m != WM_LBUTTONDOWN && m != WM_LBUTTONDBLCLK && m != WM_RBUTTONDOWN && m != WM_RBUTTONDBLCLK) return false;
  POINT p = ScreenPointOf(msg);
  HWND under = WindowFromPoint(p);
  if (IsPopupOfChain(RootView, under)) return false;
  bool onRootToolbar = false;
  if (RootView->IsToolbar() && RootView->Window() && RootView->Window()->HandleAllocated()) {
    HWND rw = RootView->Window()->Handle();
    POINT c = p;
    ScreenToClient(rw, &c);
    RECT cr;
    GetClientRect(rw, &cr);
    onRootToolbar = PtInRect(&cr, c) && (under == rw || IsChild(rw, under));
  }
  if (!onRootToolbar) return true;
  if (m == WM_LBUTTONDOWN) {
    TPoint tp = p;
    RootView->UpdateSelection(&tp, true);
    TTBItemViewer* s = RootView->Selected();
    if (!s || !RootView->MouseOverSelected() || (s->Item()->ItemStyle() & tbisClicksTransparent)) return true;
  }
  return false;
}

// The framework's view timers go to their view; other timers are dispatched.
void HandleTimer(MSG& msg) {
  auto* pw = dynamic_cast<TTBPopupWindow*>(TWinControl::FindControl(msg.hwnd));
  if (pw && pw->View() && msg.wParam >= kTBViewTimerBase && msg.wParam <= kTBViewTimerBase + tiScrollDown)
    pw->View()->TimerFired(static_cast<int>(msg.wParam - kTBViewTimerBase));
  else
    DispatchMessageW(&msg);
}

// The key goes to the deepest view's selection, then to the view; a key
// neither consumed is translated so that its character follows.
void HandleKeyDown(TTBView* RootView, MSG& msg, bool mouseDown) {
  if (Application) Application->CancelHint();
  WORD key = static_cast<WORD>(msg.wParam);
  if (key == VK_PROCESSKEY) key = static_cast<WORD>(ImmGetVirtualKey(msg.hwnd));
  if (mouseDown && key != VK_F1) return;
  TTBView* deepest = Deepest(RootView);
  TShiftState shift = KeyDataToShiftState(msg.lParam);
  if (TTBItemViewer* sel = deepest->Selected()) sel->KeyDown(key, shift);
  if (RootView->IsModalEnding()) return;
  if (key != 0) deepest->KeyDown(key, shift);
  if (RootView->IsModalEnding()) return;
  if (key != 0) TranslateMessage(&msg);
}

// A character selects the item with that accelerator (and runs it when it
// is the only one); space or minus on a menu bar opens the system menu.
void HandleChar(TTBView* RootView, const MSG& msg, bool mouseDown) {
  if (Application) Application->CancelHint();
  if (mouseDown) return;
  TTBView* deepest = Deepest(RootView);
  const wchar_t ch = static_cast<wchar_t>(msg.wParam);
  bool only = false;
  if (TTBItemViewer* v = deepest->NextSelectableWithAccel(deepest->Selected(), ch, false, only)) {
    deepest->Select(v, false);
    deepest->ScrollSelectedIntoView();
    if (only) deepest->ExecuteSelected(true);
  } else if ((ch == L' ' || ch == L'-') && deepest == RootView && RootView->IsToolbar() && GetActiveWindow()) {
    RootView->EndModalWithSystemMenu(GetActiveWindow(), ch);
  } else {
    SystemSettings().Beep();
  }
}

void HandleMouseMove(TTBView* RootView, const MSG& msg) {
  POINT p = ScreenPointOf(msg);
  if (p.x != g_lastPos.x || p.y != g_lastPos.y) {
    g_lastPos = p;
    MouseMoved(RootView);
  }
  TTarget t = FindTarget(RootView);
  if (t.Viewer) {
    TPoint vp = t.Viewer->ScreenToClient(p);
    t.Viewer->MouseMove(vp.x, vp.y);
  }
}

void HandleButtonDown(TTBView* RootView, const MSG& msg, bool& mouseDownOnMenu) {
  if (Application) Application->CancelHint();
  mouseDownOnMenu = false;
  RootView->SetState(RootView->State() & ~vsIgnoreFirstMouseUp);
  POINT p = ScreenPointOf(msg);
  UpdateChainSelection(RootView, p, true);
  TTarget t = FindTarget(RootView);
  if (t.Viewer) {
    TPoint vp = t.Viewer->ScreenToClient(p);
    t.Viewer->MouseDown(msg.message == WM_LBUTTONDBLCLK ? TShiftState{ssDouble} : 0, vp.x, vp.y, mouseDownOnMenu);
  }
  g_lastPos = p;
}

// A release over no viewer, outside the menus or on the root toolbar, ends
// the loop (unless it is the release of the press that opened the menu).
void HandleButtonUp(TTBView* RootView, const MSG& msg, bool mouseDownOnMenu) {
  POINT p = ScreenPointOf(msg);
  UpdateChainSelection(RootView, p, false);
  TTarget t = FindTarget(RootView);
  if (t.Viewer) {
    TPoint vp = t.Viewer->ScreenToClient(p);
    t.Viewer->MouseUp(vp.x, vp.y, mouseDownOnMenu);
  } else if (!t.View || (t.View == RootView && RootView->IsToolbar())) {
    if (RootView->State() & vsIgnoreFirstMouseUp)
      RootView->SetState(RootView->State() & ~vsIgnoreFirstMouseUp);
    else
      RootView->EndModal();
  }
}

void HandleWheel(TTBView* RootView, const MSG& msg) {
  POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};  // screen already
  TTarget t = FindTarget(RootView);
  bool handled = false;
  const int delta = GET_WHEEL_DELTA_WPARAM(msg.wParam);
  if (t.Viewer) {
    TPoint vp = t.Viewer->ScreenToClient(p);
    t.Viewer->MouseWheel(delta, vp.x, vp.y, handled);
  }
  if (!handled && t.View && t.View->Window() && t.View->Window()->HandleAllocated()) {
    POINT c = p;
    ScreenToClient(t.View->Window()->Handle(), &c);
    t.View->MouseWheel(delta, c.x, c.y);
  }
}

// After each message: a forgotten mouse position is taken again, and the
// application's hint is the selected item's of the deepest view.
void AfterMessage(TTBView* RootView) {
  if (g_lastPos.x == INT_MIN) {
    DWORD pos = GetMessagePos();
    g_lastPos = {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
    MouseMoved(RootView);
  }
  String hint;
  std::vector<TTBView*> chain = Chain(RootView);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->Selected()) {
      hint = GetLongHint((*it)->Selected()->Item()->Hint());
      break;
    }
  if (Application) Application->SetHint(hint);
}

}  // namespace

void TTBModalHandler::Loop(TTBView* RootView, bool AMouseDown, bool AExecuteSelected, bool AFromMSAA,
                           bool TrackRightButton, const POINT* PressAt) {
  TScopeExit onExit{[RootView] {
    RootView->CancelCapture();
    RootView->SetCaptureWnd(nullptr);
    if (Application) Application->SetHint(String());
    RemoveMessages(WM_CHAR, WM_DEADCHAR);
    RemoveMessages(WM_SYSCHAR, WM_SYSDEADCHAR);
    RemoveMessages(WM_HELP, WM_HELP);
  }};
  bool mouseDownOnMenu = false;
  RootView->FDoneActionData.DoneAction = tbdaNone;
  RootView->ValidatePositions();
  RootView->SetCaptureWnd(FWnd);
  if (AMouseDown) {
    if (TTBItemViewer* sel = RootView->Selected()) {
      // The press's own point chose the viewer: the pointer may be
      // elsewhere by now (and on a spin button, a press there steps it).
      const DWORD pos = GetMessagePos();
      const POINT at = PressAt ? *PressAt : POINT{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
      TPoint p = sel->ScreenToClient(MakePoint(at.x, at.y));
      sel->MouseDown(0, p.x, p.y, mouseDownOnMenu);
      if (RootView->IsModalEnding()) return;
    }
    mouseDownOnMenu = false;
  } else if (AExecuteSelected) {
    RootView->ExecuteSelected(!AFromMSAA);
    if (RootView->IsModalEnding()) return;
  }
  const HWND active = GetActiveWindow();
  auto goOn = [&] { return GetCapture() == FWnd && GetActiveWindow() == active && !RootView->IsModalEnding(); };
  TCaptureLoopPolicy policy;
  policy.While = goOn;
  // A press that ends the menu stays queued for the window under it.
  policy.Look = [&](const MSG& msg) { return PressEndsLoop(RootView, msg) ? TCaptureStep::End : TCaptureStep::Skip; };
  const TCaptureLoopEnd end = RunCaptureLoop(
      FWnd,
      [&](const MSG& taken) {
        MSG msg = taken;
        const UINT m = msg.message;
        const bool mouseDown = GetKeyState(VK_LBUTTON) < 0 || (TrackRightButton && GetKeyState(VK_RBUTTON) < 0);
        const bool rightIgnored = !TrackRightButton;
        switch (m) {
          case WM_TIMER: HandleTimer(msg); break;
          case WM_KEYDOWN:
          case WM_SYSKEYDOWN: HandleKeyDown(RootView, msg, mouseDown); break;
          case WM_CHAR:
          case WM_SYSCHAR: HandleChar(RootView, msg, mouseDown); break;
          case WM_HELP:
          case WM_CONTEXTMENU: break;
          case WM_MOUSEMOVE: HandleMouseMove(RootView, msg); break;
          case WM_RBUTTONDOWN:
          case WM_RBUTTONDBLCLK:
            if (rightIgnored) break;
            [[fallthrough]];
          case WM_LBUTTONDOWN:
          case WM_LBUTTONDBLCLK: HandleButtonDown(RootView, msg, mouseDownOnMenu); break;
          case WM_RBUTTONUP:
            if (rightIgnored) break;
            [[fallthrough]];
          case WM_LBUTTONUP: HandleButtonUp(RootView, msg, mouseDownOnMenu); break;
          case WM_MOUSEWHEEL: HandleWheel(RootView, msg); break;
          default:
            if (m >= WM_KEYFIRST && m <= WM_KEYLAST) {
              if (Application) Application->CancelHint();
              break;  // other key messages
            }
            if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || m == 0x0118) break;  // other mouse messages, system timer
            DispatchMessageW(&msg);
            break;
        }
        if (goOn()) AfterMessage(RootView);
        return TCaptureStep::Skip;
      },
      policy);
  // The program is ending: the menu goes as cancelled and the quit, posted
  // again, reaches the loop outside with its code.
  if (end == TCaptureLoopEnd::Quit) RootView->EndModal();
}
