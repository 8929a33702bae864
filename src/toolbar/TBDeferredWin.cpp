// The thread's hidden window that runs deferred clicks.
#include <memory>

#include "gui/Controls.h"
#include "gui/WindowClass.h"
#include "toolbar/TBDeferred.h"
#include "toolbar/TBItem.h"
#include "toolbar/TBViewer.h"

namespace {

struct TThreadDeferred {
  int Users = 0;
  HWND Wnd = nullptr;
  TTBDeferredQueue Queue;
};
thread_local TThreadDeferred t_deferred;

LRESULT CALLBACK DeferredWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_TB_DEFERRED_CLICK) return DefWindowProcW(w, msg, wp, lp);
  // The entry is released before the click runs, so a handler that queues again can reuse it.
  TObject* sender = t_deferred.Queue.Take(static_cast<int>(lp));
  HandleExceptionsIn([&] {
    // A cancelled entry gives nullptr; both casts then fail and nothing runs.
    if (auto* item = dynamic_cast<TTBCustomItem*>(sender))
      item->Click();
    else if (auto* viewer = dynamic_cast<TTBItemViewer*>(sender))
      viewer->HandleAccSelect(wp != 0);
  });
  return 0;
}

// Created on the thread's first queued click, as a message-only window under HWND_MESSAGE.
HWND DeferredWindow() {
  if (!t_deferred.Wnd) {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    RegisterWindowClass({.Name = L"TTBDeferredClickWindow", .Proc = DeferredWndProc});
    t_deferred.Wnd =
        CreateWindowExW(0, L"TTBDeferredClickWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
  }
  return t_deferred.Wnd;
}

}  // namespace

void TBDeferredUserCreated() { ++t_deferred.Users; }

void TBDeferredUserDestroyed() {
  // The last user takes the window and any entries still pending with it; a later TBQueueDeferred
  // starts with a new window.
  if (--t_deferred.Users > 0) return;
  t_deferred.Users = 0;
  if (t_deferred.Wnd) DestroyWindow(t_deferred.Wnd);
  t_deferred.Wnd = nullptr;
  t_deferred.Queue = TTBDeferredQueue();
}

void TBQueueDeferred(TObject* sender, WPARAM wParam) {
  HWND w = DeferredWindow();
  int index = t_deferred.Queue.Queue(sender);
  // Without a posted message nothing would ever release the entry, so a failed post takes it back
  // at once.
  if (!w || !PostMessageW(w, WM_TB_DEFERRED_CLICK, wParam, index)) t_deferred.Queue.Take(index);
}

void TBCancelDeferred(const TObject* sender) { t_deferred.Queue.Cancel(sender); }
