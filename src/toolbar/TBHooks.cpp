/*
 * Keeps the table of hook procedures with their users and derives from it which system hooks have
 * to exist. Install and Uninstall move a count per hook, and the installer callbacks run as a
 * count leaves or returns to zero. Dispatch only reads the table, so it depends on Install having
 * been called first.
 */
#include "toolbar/TBHooks.h"

#include <algorithm>

TTBHookType HookTypeOf(TTBHookKind kind) {
  switch (kind) {
    case hkPreDestroy: return htCBT;
    case hkGetMessage: return htGetMessage;
    default: return htCallWndProc;
  }
}

namespace {

// Several kinds can share a hook: hkActivate with hkActivateApp gives 1, hkActivate with
// hkPreDestroy gives 3.
uint8_t HooksFor(TTBHookKinds kinds) {
  uint8_t h = 0;
  for (TTBHookKind k : {hkActivate, hkActivateApp, hkWindowPosChanged, hkPreDestroy, hkGetMessage})
    if (kinds & k) h |= static_cast<uint8_t>(1u << HookTypeOf(k));
  return h;
}

}  // namespace

void TTBHookRegistry::Install(const void* user, TTBHookProc proc, TTBHookKinds kinds) {
  auto e = std::find_if(entries_.begin(), entries_.end(), [&](const TEntry& x) { return x.Proc == proc; });
  if (e == entries_.end()) {
    entries_.push_back(TEntry{proc, kinds, {}});
    e = entries_.end() - 1;
  } else {
    e->Kinds |= kinds;
  }
  auto u = std::find_if(e->Users.begin(), e->Users.end(), [&](const TUser& x) { return x.User == user; });
  if (u == e->Users.end()) u = e->Users.insert(e->Users.begin(), TUser{user, 0});
  const uint8_t need = HooksFor(kinds);
  for (int h = 0; h < htCount; ++h) {
    const uint8_t bit = static_cast<uint8_t>(1u << h);
    // A user counts once per hook however often it installs, so a single Uninstall balances all
    // its calls.
    if (!(need & bit) || (u->Hooks & bit)) continue;
    u->Hooks |= bit;
    if (counts_[h]++ == 0 && !installed_[h])
      installed_[h] = InstallHook ? InstallHook(static_cast<TTBHookType>(h)) : true;
  }
}

void TTBHookRegistry::Uninstall(const void* user, TTBHookProc proc) {
  auto e = std::find_if(entries_.begin(), entries_.end(), [&](const TEntry& x) { return x.Proc == proc; });
  if (e == entries_.end()) return;
  auto u = std::find_if(e->Users.begin(), e->Users.end(), [&](const TUser& x) { return x.User == user; });
  if (u == e->Users.end()) return;
  // Copied first, because the erasures below destroy the user record.
  const uint8_t hooks = u->Hooks;
  e->Users.erase(u);
  if (e->Users.empty()) entries_.erase(e);
  for (int h = 0; h < htCount; ++h) {
    if (!(hooks & (1u << h))) continue;
    if (--counts_[h] == 0 && installed_[h]) {
      if (RemoveHook) RemoveHook(static_cast<TTBHookType>(h));
      installed_[h] = false;
    }
  }
}

void TTBHookRegistry::Dispatch(TTBHookKind kind, void* wnd, uintptr_t wParam, intptr_t lParam) {
  // Works on a copy, since a procedure may install or uninstall during the call and so change
  // entries_ under the loop.
  std::vector<TTBHookProc> procs;
  for (const TEntry& e : entries_)
    if (e.Kinds & kind) procs.push_back(e.Proc);
  for (TTBHookProc p : procs) {
    try {
      p(kind, wnd, wParam, lParam);
    } catch (...) {
    }
  }
}

void TTBHookRegistry::RemoveAll() {
  for (int h = 0; h < htCount; ++h) {
    if (installed_[h] && RemoveHook) RemoveHook(static_cast<TTBHookType>(h));
    installed_[h] = false;
    counts_[h] = 0;
  }
  entries_.clear();
}
