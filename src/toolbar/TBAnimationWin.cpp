// The popup show animation: a worker thread paces the steps, the window's
// thread paints them.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "gui/GdiGuards.h"
#include "toolbar/TBAnimation.h"

namespace {

// The window's image, captured before it shows, and its DC to paint it back.
struct TCapturedWindow {
  TCapturedWindow(HWND Wnd, int W, int H)
      : WindowDC(Wnd, TDCArea::Window),
        MemDC(WindowDC),
        Bitmap(CreateCompatibleBitmap(WindowDC, std::max(W, 1), std::max(H, 1))),
        Selected(MemDC, Bitmap) {}
  // Members are built in this order, each from the ones before it, and destroyed in reverse, so
  // keep the order.
  TWindowDC WindowDC;
  TMemoryDC MemDC;
  TOwnedBitmap Bitmap;
  TSelectedObject Selected;
};

struct TAnimation {
  bool Running = false;
  // Carried by each step message, so one left in the queue by an earlier animation is recognised
  // and ignored.
  LONG Number = 0;
  HWND Wnd = nullptr;
  bool Fade = false;
  TTBAnimationDirection Direction = 0;
  TTBAnimationSchedule Schedule;
  std::atomic<int> Step{0};
  std::optional<TCapturedWindow> Image;
  int W = 0, H = 0;
  RECT ClientScreen{};
  POINT LastCursor{};
  std::atomic<bool> Stop{false}, Finished{false};
  std::atomic<long> UpdatePending{0};
  ULONGLONG Start = 0;
  HANDLE Thread = nullptr;
};
// One animation per window thread. The worker gets a pointer to this object, since naming t_anim
// on its own thread would give it a different one. Step, Stop, Finished and UpdatePending are
// atomic because both threads use them while the animation runs.
thread_local TAnimation t_anim;
thread_local LONG t_number = 0;

using TUpdateLayeredWindow = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
// Looked up once; when it is null, StartPopupAnimation slides instead of fading.
TUpdateLayeredWindow UpdateLayered() {
  static TUpdateLayeredWindow f = [] {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    return user ? reinterpret_cast<TUpdateLayeredWindow>(
                      reinterpret_cast<void*>(GetProcAddress(user, "UpdateLayeredWindow")))
                : nullptr;
  }();
  return f;
}

void ShowLayered(TAnimation& a, int alpha) {
  RECT wr;
  GetWindowRect(a.Wnd, &wr);
  POINT pos{wr.left, wr.top}, src{0, 0};
  SIZE size{a.W, a.H};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
  UpdateLayered()(a.Wnd, TScreenDC(), &pos, &size, a.Image->MemDC, &src, 0, &blend, ULW_ALPHA);
}

// Paces the animation without painting: about every 10 ms it works out the step from the clock and
// posts a message when the step has grown. It leaves when told to stop, when the schedule is over
// or when the cursor moves into the popup.
DWORD WINAPI Worker(void* p) {
  auto& a = *static_cast<TAnimation*>(p);
  int current = -1;
  ULONGLONG lastFrame = GetTickCount64();
  while (!a.Stop.load()) {
    LONGLONG elapsed = static_cast<LONGLONG>(GetTickCount64() - a.Start);
    int step = AnimationStepAt(a.Schedule, elapsed);
    if (step < 0) break;
    POINT c;
    // Only a moved cursor counts, so a popup that opens under a resting pointer still animates.
    if (GetCursorPos(&c) && (c.x != a.LastCursor.x || c.y != a.LastCursor.y)) {
      a.LastCursor = c;
      if (PtInRect(&a.ClientScreen, c)) break;  // the user is there already
    }
    if (step > current) {
      current = step;
      a.Step.store(step);
      // At most one ordinary step message is outstanding. The handler reads the latest Step, so
      // slow painting skips steps instead of filling the queue.
      if (a.UpdatePending.exchange(1) == 0) PostMessageW(a.Wnd, kTBAnimationStepMessage, a.Number, 0);
    }
    while (!a.Stop.load() && GetTickCount64() - lastFrame < 10) Sleep(5);
    lastFrame = GetTickCount64();
  }
  // Set before posting, so the handler of this last message finds it. The message goes out
  // whatever UpdatePending says, because the window's thread has to do the ending.
  a.Finished.store(true);
  PostMessageW(a.Wnd, kTBAnimationStepMessage, a.Number, 0);
  return 0;
}

}  // namespace

HWND AnimatingWindow() { return t_anim.Running ? t_anim.Wnd : nullptr; }

void StartPopupAnimation(HWND wnd, bool fade, TTBAnimationDirection direction) {
  // The previous worker still uses this thread's t_anim, so it must be gone before the fields are
  // refilled.
  EndPopupAnimation(nullptr);
  TAnimation& a = t_anim;
  a.Number = ++t_number;
  a.Wnd = wnd;
  a.Fade = fade && UpdateLayered();
  a.Direction = direction;
  a.Stop = false;
  a.Finished = false;
  a.UpdatePending = 0;
  a.Step = 0;
  GetCursorPos(&a.LastCursor);
  GetClientRect(wnd, &a.ClientScreen);
  MapWindowPoints(wnd, nullptr, reinterpret_cast<POINT*>(&a.ClientScreen), 2);
  RECT wr;
  GetWindowRect(wnd, &wr);
  a.W = wr.right - wr.left;
  a.H = wr.bottom - wr.top;
  a.Image.emplace(wnd, a.W, a.H);
  // The window draws itself into the bitmap before it is shown; every later step copies from this
  // image.
  SendMessageW(wnd, WM_PRINT, reinterpret_cast<WPARAM>(a.Image->MemDC.Handle()),
               PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
  a.Running = true;
  a.Schedule = AnimationSchedule(a.Fade);
  if (a.Fade) {
    SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    ShowLayered(a, a.Schedule.StartStep);
  } else {
    // With an empty region the window can be shown while nothing of it is visible yet; the steps
    // then uncover it.
    SetWindowRgn(wnd, CreateRectRgn(0, 0, 0, 0), FALSE);  // the window owns the region now
  }
  SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW |
                   SWP_ASYNCWINDOWPOS);
  // Taken after the capture, so the time spent drawing the image does not shorten the animation.
  a.Start = GetTickCount64();
  a.Thread = CreateThread(nullptr, 0, Worker, &a, CREATE_SUSPENDED, nullptr);
  if (!a.Thread || ResumeThread(a.Thread) == static_cast<DWORD>(-1)) EndPopupAnimation(wnd);
}

void EndPopupAnimation(HWND wnd) {
  TAnimation& a = t_anim;
  if (!a.Running || (wnd && wnd != a.Wnd)) return;
  a.Running = false;
  a.Stop = true;
  if (a.Thread) {
    // The worker checks Stop between sleeps of 5 ms, so this wait is short. Afterwards nothing
    // else uses the fields, and they can be reused.
    WaitForSingleObject(a.Thread, INFINITE);
    CloseHandle(a.Thread);
    a.Thread = nullptr;
  }
  // The window may have been destroyed during the animation. If it still exists, the layered style
  // or region is removed without a redraw, so the full image is copied on to it.
  if (IsWindow(a.Wnd)) {
    if (a.Fade)
      SetWindowLongW(a.Wnd, GWL_EXSTYLE, GetWindowLongW(a.Wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
    else
      SetWindowRgn(a.Wnd, nullptr, FALSE);
    BitBlt(a.Image->WindowDC, 0, 0, a.W, a.H, a.Image->MemDC, 0, 0, SRCCOPY);
  }
  a.Image.reset();
  if (IsWindow(a.Wnd)) PostMessageW(a.Wnd, kTBAnimationEndMessage, 0, 0);
}

bool HandlePopupAnimationMessage(HWND wnd, UINT msg, WPARAM wParam) {
  if (msg != kTBAnimationStepMessage) return false;
  TAnimation& a = t_anim;
  // A stale message still counts as handled, but paints nothing.
  if (!a.Running || a.Wnd != wnd || static_cast<LONG>(wParam) != a.Number) return true;
  if (a.Finished.load()) {
    EndPopupAnimation(wnd);
    return true;
  }
  const int step = a.Step.load();
  if (a.Fade) {
    ShowLayered(a, step);
  } else {
    TPoint off = SlideOffset(a.Direction, a.W, a.H, step);
    // Region and image move together: sliding right at width 200 and step 51, off.x is 40 - 200 =
    // -160, so the image's last 40 columns show at the window's left edge.
    SetWindowRgn(wnd, CreateRectRgn(off.x, off.y, off.x + a.W, off.y + a.H), FALSE);  // the window owns it now
    BitBlt(a.Image->WindowDC, off.x, off.y, a.W, a.H, a.Image->MemDC, 0, 0, SRCCOPY);
  }
  // Cleared only after painting, which lets the worker post the next step.
  a.UpdatePending = 0;
  return true;
}
