#pragma once
// Shared window hooks: any number of objects on a thread share three
// thread-local hooks (window procedure calls, window destruction, message
// retrieval). The registry counts users per hook; the bookkeeping is
// portable, the hooks themselves are installed through a hook installer.
#include <cstdint>
#include <functional>
#include <vector>

enum TTBHookKind : uint8_t {
  hkActivate = 1 << 0,
  hkActivateApp = 1 << 1,
  hkWindowPosChanged = 1 << 2,
  hkPreDestroy = 1 << 3,
  hkGetMessage = 1 << 4
};
using TTBHookKinds = uint8_t;

// The three system hooks that serve the kinds.
enum TTBHookType { htCallWndProc, htCBT, htGetMessage, htCount };

// (kind, window, WParam, LParam) as the hook saw them.
using TTBHookProc = void (*)(TTBHookKind Kind, void* Wnd, uintptr_t WParam, intptr_t LParam);

class TTBHookRegistry {
 public:
  // Installs or removes one system hook (true when installed).
  std::function<bool(TTBHookType)> InstallHook;
  std::function<void(TTBHookType)> RemoveHook;

  void Install(const void* user, TTBHookProc proc, TTBHookKinds kinds);
  void Uninstall(const void* user, TTBHookProc proc);
  // Calls every procedure registered for `kind`; exceptions are swallowed.
  void Dispatch(TTBHookKind kind, void* wnd, uintptr_t wParam, intptr_t lParam);
  // Users of a system hook (0 when it is not installed).
  int HookCount(TTBHookType hook) const { return counts_[hook]; }
  bool Empty() const { return entries_.empty(); }
  // Removes every hook regardless of counts (the thread is ending).
  void RemoveAll();

 private:
  struct TUser {
    const void* User;
    uint8_t Hooks;  // bit per TTBHookType installed for it
  };
  struct TEntry {
    TTBHookProc Proc;
    TTBHookKinds Kinds;
    std::vector<TUser> Users;
  };
  std::vector<TEntry> entries_;
  int counts_[htCount] = {};
  bool installed_[htCount] = {};
};

// The hook that serves a kind.
TTBHookType HookTypeOf(TTBHookKind kind);

#ifdef _WIN32
// The registry of the calling thread, with the system's hooks.
void InstallHookProc(const void* User, TTBHookProc Proc, TTBHookKinds Kinds);
void UninstallHookProc(const void* User, TTBHookProc Proc);
// Users of the calling thread's system hook (0 when it is not installed).
int ThreadHookCount(TTBHookType hook);
#endif
