// The thread's shared hooks.
#include <windows.h>

#include <memory>

#include "toolbar/TBHooks.h"

namespace {

// The destructor removes the hooks while both members still exist, as RemoveHook reads Hooks.
struct TThreadHooks {
  TTBHookRegistry Registry;
  HHOOK Hooks[htCount] = {};
  ~TThreadHooks() { Registry.RemoveAll(); }
};
thread_local std::unique_ptr<TThreadHooks> t_hooks;

LRESULT CALLBACK CallWndProcHook(int code, WPARAM w, LPARAM l) {
  // Fetched before the dispatch, because a callback that uninstalls the last user clears this
  // slot.
  HHOOK self = t_hooks ? t_hooks->Hooks[htCallWndProc] : nullptr;
  if (code == HC_ACTION && t_hooks) {
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
    TTBHookKind kind = cwp->message == WM_ACTIVATE          ? hkActivate
                       : cwp->message == WM_ACTIVATEAPP     ? hkActivateApp
                       : cwp->message == WM_WINDOWPOSCHANGED ? hkWindowPosChanged
                                                             : TTBHookKind(0);
    // Other messages map to 0 and are not dispatched. This hook runs before the window procedure
    // gets the message, so callbacks see it ahead of the window.
    if (kind) t_hooks->Registry.Dispatch(kind, cwp->hwnd, cwp->wParam, cwp->lParam);
  }
  return CallNextHookEx(self, code, w, l);
}

LRESULT CALLBACK CBTHook(int code, WPARAM w, LPARAM l) {
  HHOOK self = t_hooks ? t_hooks->Hooks[htCBT] : nullptr;
  // For this code WParam is the handle of the window about to be destroyed, still valid during the
  // call.
  if (code == HCBT_DESTROYWND && t_hooks) t_hooks->Registry.Dispatch(hkPreDestroy, reinterpret_cast<HWND>(w), 0, 0);
  return CallNextHookEx(self, code, w, l);
}

LRESULT CALLBACK GetMessageHook(int code, WPARAM w, LPARAM l) {
  HHOOK self = t_hooks ? t_hooks->Hooks[htGetMessage] : nullptr;
  // No window is passed; LParam points to the MSG, which holds it. WParam tells whether the
  // message is being removed from the queue, so one that is only peeked at can be seen more than
  // once.
  if (code == HC_ACTION && t_hooks) t_hooks->Registry.Dispatch(hkGetMessage, nullptr, w, l);
  return CallNextHookEx(self, code, w, l);
}

TThreadHooks& ThreadHooks() {
  if (!t_hooks) {
    t_hooks = std::make_unique<TThreadHooks>();
    // The callbacks keep a plain pointer, which holds because the registry storing them is part of
    // the same object.
    TThreadHooks* h = t_hooks.get();
    h->Registry.InstallHook = [h](TTBHookType type) {
      // Both tables are indexed by TTBHookType and must keep its order.
      static const int kinds[htCount] = {WH_CALLWNDPROC, WH_CBT, WH_GETMESSAGE};
      static const HOOKPROC procs[htCount] = {CallWndProcHook, CBTHook, GetMessageHook};
      h->Hooks[type] = SetWindowsHookExW(kinds[type], procs[type], nullptr, GetCurrentThreadId());
      return h->Hooks[type] != nullptr;
    };
    h->Registry.RemoveHook = [h](TTBHookType type) {
      if (h->Hooks[type]) UnhookWindowsHookEx(h->Hooks[type]);
      h->Hooks[type] = nullptr;
    };
  }
  return *t_hooks;
}

}  // namespace

void InstallHookProc(const void* User, TTBHookProc Proc, TTBHookKinds Kinds) {
  ThreadHooks().Registry.Install(User, Proc, Kinds);
}

void UninstallHookProc(const void* User, TTBHookProc Proc) {
  if (!t_hooks) return;
  // The registry stays (a callback may be unregistering from inside a
  // dispatch); its hooks go with their last user.
  t_hooks->Registry.Uninstall(User, Proc);
}

// Asking for the count does not create the thread's registry.
int ThreadHookCount(TTBHookType hook) { return t_hooks ? t_hooks->Registry.HookCount(hook) : 0; }
