#pragma once
// Drives menus the way a user does: a second thread sends real input with
// SendInput while the main thread runs the menu loop (which holds the mouse
// capture). The driver asks the main thread about its state through a
// hidden probe window with SendMessage, so it waits for each step to be
// consumed instead of sleeping.
#include <windows.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "gui/Controls.h"
#include "gui/GuiTestUtil.h"
#include "gui/RealPointer.h"
#include "toolbar/TBDock.h"
#include "toolbar/TBPopup.h"

namespace tbtest {

// How long a wait for what the program does may take at most: a loaded
// machine gives a main thread, and the display, their turns seconds apart.
inline constexpr DWORD kPatience = 30000;

// Registers a window class of the tests' own, once.
inline void RegisterTestWindowClass(const wchar_t* name, WNDPROC proc) {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(inst, name, &existing)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = inst;
  wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

// Answers the driver's questions on the main thread.
class TProbe {
 public:
  TProbe() {
    RegisterTestWindowClass(L"TBTestProbe", Proc);
    Wnd = CreateWindowExW(0, L"TBTestProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                          nullptr);
  }
  ~TProbe() { DestroyWindow(Wnd); }
  HWND Wnd;

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_APP) return (*reinterpret_cast<std::function<intptr_t()>*>(lp))();
    return DefWindowProcW(w, m, wp, lp);
  }
};

class TDriver {
 public:
  explicit TDriver(HWND probe) : probe_(probe) {}

  // Runs `fn` on the main thread and returns its answer.
  intptr_t OnMain(const std::function<intptr_t()>& fn) {
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutW(probe_, WM_APP, 0, reinterpret_cast<LPARAM>(&fn), SMTO_NORMAL, kPatience, &r)) {
      Problem("the main thread did not answer");
      return 0;
    }
    return static_cast<intptr_t>(r);
  }
  POINT OnMainPoint(const std::function<POINT()>& fn) {
    POINT p{};
    OnMain([&] {
      p = fn();
      return 0;
    });
    return p;
  }
  // Polls the main thread until `cond` holds there. The deadline only ends
  // a wait for what never comes: a loaded machine gives the main thread its
  // turns seconds apart.
  bool WaitFor(const std::function<bool()>& cond, const char* what) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < kPatience) {
      if (OnMain([&] { return static_cast<intptr_t>(cond()); })) return true;
      SwitchToThread();
    }
    Problem(std::string("timed out waiting for: ") + what + " (" + State() + ")");
    return false;
  }
  // Waits until the system finds `window` at the screen point `at`, with
  // nothing in front of it there, and its own hit test answers `hit`: a
  // press that came sooner could land on something else. While another
  // window is found there, `hidden` runs on the main thread (for a floating
  // frame: its own reaction to an activation, which a late restacking by
  // Wine's X driver can have undone after FloatingFrameInFront).
  bool WaitForHit(const std::function<HWND()>& window, POINT at, int hit, const char* what,
                  const std::function<void()>& hidden = {}) {
    return WaitFor([&] {
      const HWND w = window();
      if (WindowFromPoint(at) != w) {
        if (hidden) hidden();
        return false;
      }
      return SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(static_cast<short>(at.x), static_cast<short>(at.y))) == hit;
    }, what);
  }
  // What the main thread's input state is, for a wait that timed out: the
  // capture, the active and foreground windows and what is under the pointer.
  std::string State() {
    std::string s;
    OnMain([&] {
      auto name = [](HWND w) {
        if (!w) return std::string("none");
        wchar_t cls[64] = L"", text[64] = L"";
        GetClassNameW(w, cls, 64);
        GetWindowTextW(w, text, 64);
        return StringToUtf8(cls) + " \"" + StringToUtf8(text) + "\"" + (GetWindowThreadProcessId(w, nullptr) ==
                                                                        GetCurrentThreadId() ? "" : " (other thread)");
      };
      POINT p{};
      GetCursorPos(&p);
      s = "capture " + name(GetCapture()) + ", active " + name(GetActiveWindow()) + ", foreground " +
          name(GetForegroundWindow()) + ", pointer " + std::to_string(p.x) + "," + std::to_string(p.y) + " over " +
          name(WindowFromPoint(p)) + ", left button " + (GetKeyState(VK_LBUTTON) < 0 ? "down" : "up");
      return 0;
    });
    return s;
  }
  // Waits until the main thread has taken every input message.
  void Settle() {
    WaitFor([] { return HIWORD(GetQueueStatus(QS_INPUT)) == 0; }, "input consumed");
  }

  // Moves the pointer and waits until the system has it there: a drag
  // that reads the pointer before then works on where it was.
  void MoveTo(POINT p) {
    guitest::MovePointerTo(p, [this] { Settle(); });
    WaitFor([&] {
      POINT now{};
      return GetCursorPos(&now) && now.x == p.x && now.y == p.y;
    }, "the pointer moved");
    Settle();
  }
  void Button(DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof in);
    Settle();
  }
  void LeftDown() { Button(MOUSEEVENTF_LEFTDOWN); }
  void LeftUp() { Button(MOUSEEVENTF_LEFTUP); }
  void Click(POINT p) {
    MoveTo(p);
    LeftDown();
    LeftUp();
  }
  // The four button events given at once: the system stamps each with the
  // time it gets it, and a main thread that reads them later than the
  // double-click time still reads a double click.
  void DoubleClick(POINT p) {
    MoveTo(p);
    INPUT in[4] = {};
    for (int i = 0; i < 4; ++i) {
      in[i].type = INPUT_MOUSE;
      in[i].mi.dwFlags = i % 2 ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
    }
    if (SendInput(4, in, sizeof in[0]) != 4) Problem("the double click was not sent");
    Settle();
  }
  void Key(WORD vk, bool up = true) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    SendInput(1, &in, sizeof in);
    if (up) {
      in.ki.dwFlags = KEYEVENTF_KEYUP;
      SendInput(1, &in, sizeof in);
    }
    Settle();
  }

  // Releases a key pressed with Key(vk, false).
  void KeyUp(WORD vk) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof in);
    Settle();
  }
  // Moves in steps, as a hand does (a drag sees each position).
  void Glide(POINT from, POINT to, int steps = 6) {
    for (int i = 1; i <= steps; ++i)
      MoveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  }

  void Problem(const std::string& text) { Problems.push_back(text); }
  void Check(bool ok, const std::string& text) {
    if (!ok) Problem(text);
  }
  std::vector<std::string> Problems;

 private:
  HWND probe_;
};

// Runs `script` on a driver thread while the main thread pumps messages
// (and runs whatever menu loop the input starts); the problems it met.
inline std::vector<std::string> Drive(const std::function<void(TDriver&)>& script,
                                      const std::function<void()>& mainWork = nullptr) {
  TProbe probe;
  TDriver driver(probe.Wnd);
  std::atomic<bool> done{false};
  const DWORD mainThread = GetCurrentThreadId();
  std::thread t([&] {
    script(driver);
    done = true;
    PostThreadMessageW(mainThread, WM_NULL, 0, 0);
  });
  if (mainWork) mainWork();
  // Until the script ends, however long: its own waits are bounded.
  while (!done.load()) guitest::WaitFor([&] { return done.load(); }, 1000);
  t.join();
  return driver.Problems;
}

// Another application's window, as far as activation goes: a window of a
// thread of its own (the system keeps the active window per thread input),
// hidden until asked to come to the front. Activating it takes the active
// window from this thread, as switching to another program does.
class TOtherApplication {
 public:
  TOtherApplication() {
    std::promise<HWND> made;
    std::future<HWND> window = made.get_future();
    thread_ = std::thread([made = std::move(made)]() mutable { Run(made); });
    wnd_ = window.get();
  }
  ~TOtherApplication() {
    if (wnd_) PostMessageW(wnd_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  TOtherApplication(const TOtherApplication&) = delete;
  TOtherApplication& operator=(const TOtherApplication&) = delete;
  // Shows the window and makes it the foreground window (from any thread).
  void Activate() {
    ++asked_;
    PostMessageW(wnd_, WM_APP, 0, reinterpret_cast<LPARAM>(&done_));
  }
  // Activates the window and waits, pumping this thread's messages, until
  // it is the foreground window, this thread has no active window and
  // `then` holds. Wine with no window manager takes the X server's report
  // that a window got the focus for an activation of that window: the report
  // of this program's own earlier activation, when it comes late, gives the
  // foreground back to this program once. So while the window is not in
  // front and its last activation has been done, it is activated again.
  bool ActivateAndWait(const std::function<bool()>& then = [] { return true; }) {
    Activate();
    return guitest::WaitFor(
        [&] {
          if (GetForegroundWindow() == wnd_ && !GetActiveWindow()) return then();
          if (done_ == asked_) Activate();
          return false;
        },
        kPatience);
  }
  HWND Window() const { return wnd_; }

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
      case WM_APP:
        ShowWindow(w, SW_SHOW);
        SetForegroundWindow(w);
        ++*reinterpret_cast<std::atomic<int>*>(lp);
        return 0;
      case WM_CLOSE:
        DestroyWindow(w);
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
  }
  static void Run(std::promise<HWND>& made) {
    RegisterTestWindowClass(L"TBTestOtherApplication", Proc);
    HWND w = CreateWindowExW(0, L"TBTestOtherApplication", L"Another application", WS_OVERLAPPEDWINDOW, 620, 420, 160,
                             100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    made.set_value(w);
    if (!w) return;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  std::thread thread_;
  HWND wnd_ = nullptr;
  std::atomic<int> asked_{0};
  std::atomic<int> done_{0};
};

// Makes `form` (of this thread) the foreground window and waits, pumping
// this thread's messages, until it is and `then` holds; while it is not in
// front it asks again, for the reason TOtherApplication::ActivateAndWait
// gives.
inline bool ForegroundAndWait(HWND form, const std::function<bool()>& then) {
  return guitest::WaitFor(
      [&] {
        if (GetForegroundWindow() == form) return then();
        SetForegroundWindow(form);
        return false;
      },
      kPatience);
}

// The center of a rectangle.
inline POINT Center(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Brings a shown form's floating frame in front of the form, where Windows
// keeps a window owned by the form. Wine's X driver without a window
// manager may put the form above its frame when it handles the form's first
// exposure, and tells no window: the framework then gets no message to
// react to. This is the framework's own reaction to an activation; the frame
// is in front once it is the window under its own centre.
inline bool FloatingFrameInFront(TTBCustomDockableWindow* w) {
  if (!w->Floating() || !w->FloatingWindowParent()) return false;
  const HWND frame = w->FloatingWindowParent()->Handle();
  return guitest::WaitFor([&] {
    RECT r;
    GetWindowRect(frame, &r);
    if (GetAncestor(WindowFromPoint(Center(r)), GA_ROOT) == frame) return true;
    w->UpdateVisibility();
    return false;
  });
}

// Counts the visible popup windows of this thread.
inline int VisiblePopups() {
  int n = 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM l) -> BOOL {
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (std::wstring(cls) == L"TTBPopupWindow" && IsWindowVisible(w)) ++*reinterpret_cast<int*>(l);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

// The view of the first visible popup window of this thread.
inline TTBView* FirstPopupView() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM l) -> BOOL {
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (std::wstring(cls) != L"TTBPopupWindow" || !IsWindowVisible(w)) return TRUE;
        *reinterpret_cast<HWND*>(l) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  auto* w = dynamic_cast<TTBPopupWindow*>(TWinControl::FindControl(found));
  return w ? w->View() : nullptr;
}

}  // namespace tbtest
