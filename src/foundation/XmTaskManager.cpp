/*
 * Relays progress and state between tasks and displays through one message-only window, whose
 * procedure runs on the thread that called Start. A timer polls the registered tasks, while posted
 * messages carry state changes to the displays and change requests to the tasks. Without the
 * window both kinds of post are dropped, so Start has to come first. The task map and display list
 * have no lock of their own.
 */
#include "foundation/XmTaskManager.h"

#include <algorithm>

#include "gui/WindowClass.h"

namespace {

constexpr UINT WM_TASKSTATE = WM_APP + 1;
constexpr UINT WM_TASKCHANGE = WM_APP + 2;
constexpr UINT_PTR kTimerId = 1;

HWND g_window = nullptr;
std::shared_ptr<IOmniCancellationToken> g_token;
std::map<IXmTask*, IXmTaskExecutionProgressQuery*> g_tasks;
std::vector<IProgressUI*> g_displays;

LRESULT CALLBACK ManagerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  try {
    switch (msg) {
      case WM_TIMER:
        if (w == kTimerId) {
          // Iterating over copies keeps both loops valid when a callback registers or removes a
          // task or display.
          for (auto [task, query] : std::map<IXmTask*, IXmTaskExecutionProgressQuery*>(g_tasks)) {
            if (!query || !task->HasProgressToReport()) continue;
            TTaskProgress p = query->GetProgress();
            for (IProgressUI* d : std::vector<IProgressUI*>(g_displays)) d->ProgressChanged(task, p);
          }
          return 0;
        }
        break;
      case WM_TASKSTATE:
        for (IProgressUI* d : std::vector<IProgressUI*>(g_displays))
          d->StateChanged(reinterpret_cast<IXmTask*>(w), static_cast<TTaskState>(l));
        return 0;
      case WM_TASKCHANGE: {
        auto* task = reinterpret_cast<IXmTask*>(w);
        // The request may have waited in the queue while the task unregistered, so the pointer is
        // only a lookup key until the map confirms it.
        if (!g_tasks.count(task)) return 0;  // a task that is gone
        switch (static_cast<TTaskExecutionChangeMessage>(l)) {
          case tecmAbort: task->Abort(); break;
          case tecmPause: task->Pause(); break;
          case tecmResume: task->Resume(); break;
          case tecmRestart: task->Restart(); break;
          case tecmNone: break;
        }
        return 0;
      }
    }
    return DefWindowProcW(h, msg, w, l);
  } catch (...) {
    return 0;  // a display or task that fails must not break the loop
  }
}

}  // namespace

// Manual reset, initially unsignalled: one Signal releases all waiting threads, and the event
// stays set until Clear.
TOmniCancellationToken::TOmniCancellationToken() : FEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (!FEvent) RaiseLastOSError();
}

TOmniCancellationToken::~TOmniCancellationToken() { CloseHandle(FEvent); }

void TOmniCancellationToken::Signal() {
  // The flag goes first, so a thread woken by the event already reads it as true.
  FIsSignalled = true;
  SetEvent(FEvent);
}

void TOmniCancellationToken::Clear() {
  FIsSignalled = false;
  ResetEvent(FEvent);
}

bool TOmniCancellationToken::IsSignalled() const { return FIsSignalled; }

void TTaskManager::Start() {
  // A repeated call keeps the existing window and token.
  if (g_window) return;
  g_token = std::make_shared<TOmniCancellationToken>();
  HINSTANCE inst = GetModuleHandleW(nullptr);
  RegisterWindowClass({.Name = L"TTaskProgressManager"});
  // Message-only: it only ever gets its timer and posted messages, and a
  // hidden top-level window costs the start a burst of window-server round
  // trips under Wine (and is listed among the desktop's windows).
  g_window = CreateWindowExW(WS_EX_TOOLWINDOW, L"TTaskProgressManager", L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE,
                             nullptr, inst, nullptr);
  if (!g_window) RaiseLastOSError();
  // ManagerProc has to be in place before the timer starts, because it handles the ticks.
  SetWindowLongPtrW(g_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ManagerProc));
  SetTimer(g_window, kTimerId, 15, nullptr);
}

void TTaskManager::Stop() {
  // Tasks are waited for while the window and token still exist, since a task that is ending may
  // still use either.
  WaitForAllTasks();
  if (g_window) {
    KillTimer(g_window, kTimerId);
    DestroyWindow(g_window);
    g_window = nullptr;
  }
  g_tasks.clear();
  g_displays.clear();
  // Drops only the manager's reference; a task that holds the shared pointer keeps the token and
  // its event alive.
  g_token.reset();
}

std::shared_ptr<IOmniCancellationToken> TTaskManager::CancellationToken() { return g_token; }

HWND TTaskManager::Handle() { return g_window; }

// Registering a task again replaces its query.
void TTaskManager::RegisterTask(IXmTask* task, IXmTaskExecutionProgressQuery* query) { g_tasks[task] = query; }
void TTaskManager::UnregisterTask(IXmTask* task) { g_tasks.erase(task); }

void TTaskManager::AddDisplay(IProgressUI* display) {
  if (std::find(g_displays.begin(), g_displays.end(), display) == g_displays.end()) g_displays.push_back(display);
}
void TTaskManager::RemoveDisplay(IProgressUI* display) {
  g_displays.erase(std::remove(g_displays.begin(), g_displays.end(), display), g_displays.end());
}

// Posting returns at once, and the displays are called later on the window's thread, whichever
// thread reports the change.
void TTaskManager::NotifyStateChanged(IXmTask* task, TTaskState oldState) {
  if (g_window)
    PostMessageW(g_window, WM_TASKSTATE, reinterpret_cast<WPARAM>(task), static_cast<LPARAM>(oldState));
}

void TTaskManager::WaitForAllTasks() {
  // Blocks the calling thread on one task after another; the copy stays valid if a task
  // unregisters meanwhile.
  for (auto [task, query] : std::map<IXmTask*, IXmTaskExecutionProgressQuery*>(g_tasks)) task->WaitFor();
}

void TTaskManager::TProgressUIOutChannel::PostMessage(IXmTask* taskId, TTaskExecutionChangeMessage change) {
  if (g_window) ::PostMessageW(g_window, WM_TASKCHANGE, reinterpret_cast<WPARAM>(taskId), static_cast<LPARAM>(change));
}
