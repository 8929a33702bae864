/*
 * Delays refreshes with the help of an invisible window: a request invalidates it, and Windows
 * produces WM_PAINT only when the thread's queue holds nothing more urgent. The first paint starts
 * a short timer, and the next paint or the timer, whichever comes first, runs the stored method.
 * The second component replaces the window procedure of an MDI client and finds its object for
 * each message in a shared map. Unhooking puts the old procedure back.
 */
#include "foundation/XmRefreshLimiter.h"

#include "gui/ExtCtrls.h"
#include "gui/Forms.h"

#include <unordered_map>

namespace {
// The hooked MDI clients, each to its object. Kept in the process, not as a
// window property: the client's procedure reads it at every message, and
// under Wine a property read is a round trip to the window server. Only the
// thread of the clients' windows reaches it.
std::unordered_map<HWND, TMDIClientWindow*>& HookedClients() {
  // Never deleted, so the map is still usable by messages and destructors that run during static
  // destruction.
  static auto* clients = new std::unordered_map<HWND, TMDIClientWindow*>;
  return *clients;
}
}  // namespace

TRefreshLimiter::TRefreshLimiter(TComponent* owner) : TComponent(owner) {
  FWindowHandle = AllocateHWnd([this](TMessage& m) { WindowMessage(m); });
  SetWindowPos(FWindowHandle, nullptr, 0, 0, 1, 1, SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
  // Nothing of it is ever visible, but a shown window gets WM_PAINT.
  SetWindowRgn(FWindowHandle, CreateRectRgn(0, 0, 0, 0), FALSE);
  ShowWindow(FWindowHandle, SW_SHOWNA);
}

TRefreshLimiter::~TRefreshLimiter() {
  Destroying();
  DeallocateHWnd(FWindowHandle);
}

void TRefreshLimiter::ScheduleRefresh(const void* key, TRefreshMethod method) {
  // With an unchanged key the method passed in is dropped and the stored one stays, so a key must
  // stand for one fixed action.
  if (key != FRefreshKey) {
    DoRefresh();
    FRefreshKey = key;
    FRefreshProc = std::move(method);
  }
  InvalidateRect(FWindowHandle, nullptr, FALSE);
  FPending = true;
}

void TRefreshLimiter::DoRefresh() {
  // The timer repeats until it is killed; left running, it would refresh again after a refresh
  // made by a paint.
  KillTimer(FWindowHandle, 1);
  FRefreshNo = FRefreshSkipCount;
  // The state is reset before the call, so a request the method makes under the same key stays
  // pending and is served later.
  FPending = false;
  if (FRefreshProc) FRefreshProc();
}

void TRefreshLimiter::DefaultHandler(TMessage& m) {
  m.Result = DefWindowProcW(FWindowHandle, m.Msg, m.WParam, m.LParam);
}

void TRefreshLimiter::WindowMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT:
      // With a count of 1, the first paint arms the 10 ms timer and lowers the count to 0; a
      // further request within that time paints again and refreshes directly.
      if (FRefreshNo != 0) {
        SetTimer(FWindowHandle, 1, 10, nullptr);
        --FRefreshNo;
      } else {
        DoRefresh();
      }
      break;  // the default handling validates the window
    case WM_TIMER:
      if (m.WParam == 1) {
        DoRefresh();
        m.Result = 0;
        return;
      }
      break;
  }
  DefaultHandler(m);
}

// ---------------------------------------------------------------------------
TMDIClientWindow::TMDIClientWindow(TComponent* owner) : TComponent(owner) {
  auto* form = dynamic_cast<TCustomForm*>(owner);
  if (!form) throw EInvalidOperation(L"Invalid class typecast");
  if (form->FormStyle() == fsMDIForm && form->HandleAllocated() && form->ClientHandle()) {
    FMDIClientHandle = form->ClientHandle();
    // Registered before the procedure is replaced, because ClientProc hands messages of an unknown
    // window to DefWindowProcW.
    HookedClients()[FMDIClientHandle] = this;
    FOldWinProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(FMDIClientHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ClientProc)));
  }
  form->FreeNotification(this);
}

TMDIClientWindow::~TMDIClientWindow() {
  Destroying();
  Unhook();
}

void TMDIClientWindow::Unhook() {
  // The old procedure doubles as the hooked mark, so the destructor does nothing after the owner's
  // removal has already unhooked.
  if (!FOldWinProc) return;
  if (IsWindow(FMDIClientHandle))
    SetWindowLongPtrW(FMDIClientHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOldWinProc));
  auto it = HookedClients().find(FMDIClientHandle);
  if (it != HookedClients().end() && it->second == this) HookedClients().erase(it);
  FOldWinProc = nullptr;
}

void TMDIClientWindow::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  if (op == opRemove && c == Owner()) Unhook();
}

void TMDIClientWindow::DefaultHandler(TMessage& m) {
  m.Result = CallWindowProcW(FOldWinProc, FMDIClientHandle, m.Msg, m.WParam, m.LParam);
}

LRESULT CALLBACK TMDIClientWindow::ClientProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  auto it = HookedClients().find(h);
  if (it == HookedClients().end()) return DefWindowProcW(h, msg, w, l);
  TMDIClientWindow* self = it->second;
  TMessage m{msg, w, l, 0};
  // Stays false when a handler throws, and the message is then answered with 0 instead of a
  // half-made result.
  bool ok = false;
  HandleExceptionsIn([&] {
    self->WindowMessage(m);
    ok = true;
  });
  return ok ? m.Result : 0;
}
