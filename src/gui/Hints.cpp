/*
 * Shows a control's hint in a small popup window after the mouse has rested on it, and takes it
 * away again. Mouse messages enter through the application's hook, which picks the control and
 * starts the show timer. When that timer fires, the control is asked for text and area, and the
 * window is sized, placed and shown until the hide timer, a cancelling message or a move out of
 * the area ends it. Both timers arrive at the manager's own window, whose WndProc passes them
 * back. InstallHintManager must run first; without a manager the hooks and the message check do
 * nothing.
 */
#include "gui/Hints.h"

#include <algorithm>

#include "gui/Forms.h"
#include "gui/GdiGuards.h"

namespace {

constexpr UINT_PTR kShowTimer = 1, kHideTimer = 2;

// "Save|Saves the file" gives "Saves the file"; without a bar the whole hint serves as both the
// short and the long text.
String LongHintOf(const String& hint) {
  const size_t bar = hint.find(L'|');
  return bar == String::npos ? hint : hint.substr(bar + 1);
}

TOwnedFont CreateHintFont() {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) return {};
  return TOwnedFont(CreateFontIndirectW(&ncm.lfStatusFont));
}

// The application's hint machinery: which control the mouse rests on, the
// area its hint belongs to, and the two timers.
class THintManager : public TComponent {
 public:
  // The window is made when a hint is first waited for: most starts never
  // show one, and a top-level window is a burst of window-server round trips
  // under Wine.
  explicit THintManager(TApplication* app) : TComponent(nullptr), App(app) { Window = new THintWindow(nullptr); }
  // SetControl(nullptr) withdraws the free notification while the manager is still whole, so the
  // control keeps no link to it.
  ~THintManager() override {
    Destroying();
    SetControl(nullptr);
    delete Custom;
    delete Window;
  }

  void MouseMessage(TControl* c, TMessage& m) {
    if (m.Msg == WM_MOUSEMOVE) {
      // Two separate walks up the parents: the popup follows ShowHint, the application's hint text
      // the nearest non-empty Hint, so they may end at different controls.
      TControl* withHint = c;
      while (withHint && !withHint->ShowHint) withHint = withHint->Parent();
      TControl* described = c;
      while (described && described->Hint.empty()) described = described->Parent();
      App->SetHint(described ? LongHintOf(described->Hint) : String());
      POINT p;
      GetCursorPos(&p);
      if (withHint != Control) {
        // Read before Hide clears it: a hint already on screen earns the next one the short pause.
        const bool wasShown = Shown;
        Hide();
        SetControl(withHint);
        CursorRect = {0, 0, 0, 0};
        if (Control) Restart(wasShown);
      } else if (Control && !Waiting && !PtInRect(&CursorRect, p)) {
        // Same control, but outside the area of its last answer, so it is asked again. While
        // Waiting is true moves don't come here, and the running timer is not put off.
        const bool wasShown = Shown;
        Hide();
        Restart(wasShown);
      }
      return;
    }
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_RBUTTONDOWN || m.Msg == WM_MBUTTONDOWN ||
        m.Msg == WM_LBUTTONDBLCLK || m.Msg == WM_MOUSEWHEEL)
      Cancel();
  }

  // Forgetting the control makes the next mouse move over it count as a new arrival, which starts
  // the full pause.
  void Cancel() {
    Hide();
    StopTimer(kShowTimer);
    Waiting = false;
    SetControl(nullptr);
  }

  void Timer(UINT_PTR id) {
    // System timers repeat until killed; each of these is meant to fire once.
    KillTimer(Window->Handle(), id);
    if (id == kHideTimer) {
      Hide();
      return;
    }
    Waiting = false;
    if (!Control) return;
    POINT p;
    GetCursorPos(&p);
    const POINT origin = Control->ClientToScreen({0, 0});
    RECT area{origin.x, origin.y, origin.x + Control->Width(), origin.y + Control->Height()};
    // A window's hint may belong to its non-client parts (a header) too.
    if (auto* w = dynamic_cast<TWinControl*>(Control); w && w->HandleAllocated()) GetWindowRect(w->Handle(), &area);
    // The mouse may have left with no move message seen here. CursorRect is then not updated.
    if (!PtInRect(&area, p)) return;
    THintInfo info;
    info.HintControl = Control;
    info.HintPos = {p.x, p.y + GetSystemMetrics(SM_CYCURSOR) - 8};
    info.HintMaxWidth = GetSystemMetrics(SM_CXSCREEN);
    info.CursorRect = Control->ClientRect();
    info.CursorPos = Control->ScreenToClient(p);
    info.HintStr = GetShortHint(Control->Hint);
    // The handler may free the control; Notification then clears Control, which is why it is
    // tested again below.
    const LRESULT refused = Control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    if (!Control) return;  // freed meanwhile
    const POINT o = Control->ClientToScreen({0, 0});
    // From client to screen coordinates: left 10 with the origin at 200 becomes 210. Stored even
    // when the hint is refused, so the control is not asked again until the mouse leaves this
    // area.
    CursorRect = {info.CursorRect.left + o.x, info.CursorRect.top + o.y, info.CursorRect.right + o.x,
                  info.CursorRect.bottom + o.y};
    if (refused || info.HintStr.empty()) return;
    THintWindow* window = WindowOfClass(info.HintWindowClass);
    RECT r = window->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    if (IsRectEmpty(&r)) return;
    OffsetRect(&r, info.HintPos.x, info.HintPos.y);
    HMONITOR mon = MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(mon, &mi)) {
      const RECT& w = mi.rcWork;
      if (r.right > w.right) OffsetRect(&r, w.right - r.right, 0);
      // Flips the hint above the cursor instead of pushing it up over it: with the mouse at y 1000
      // and a height of 20, it spans 978 to 998. Left and top are corrected last, so an oversized
      // hint keeps its beginning visible.
      if (r.bottom > w.bottom) OffsetRect(&r, 0, (p.y - 2 - (r.bottom - r.top)) - r.top);
      if (r.left < w.left) OffsetRect(&r, w.left - r.left, 0);
      if (r.top < w.top) OffsetRect(&r, 0, w.top - r.top);
    }
    window->SetColor(info.HintColor);
    ShownWindow = window;
    Shown = true;
    window->ActivateHint(r, info.HintStr);
    // Runs on the manager's window even when a custom one shows the hint, since WndProc forwards
    // timers from that window only.
    SetTimer(Window->Handle(), kHideTimer, static_cast<UINT>(info.HideTimeout > 0 ? info.HideTimeout : App->HintHidePause),
             nullptr);
  }

  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == static_cast<TComponent*>(Control)) {
      // A show timer may still be running; Timer finds no control, clears Waiting and returns.
      Control = nullptr;
      Hide();
    }
  }

  TApplication* App;
  THintWindow* Window;
  // The window of a control's own kind, and the window last shown.
  THintWindow* Custom = nullptr;
  THintWindowClass CustomClass = nullptr;
  // Either Window or Custom; it stays set after Hide, so Shown tells whether a hint is up.
  THintWindow* ShownWindow = nullptr;
  TControl* Control = nullptr;
  // Screen coordinates, unlike the client rectangle in THintInfo.
  RECT CursorRect{0, 0, 0, 0};
  bool Shown = false;
  bool Waiting = false;

 private:
  // Keeps one free notification for the current control, so that Control never dangles.
  void SetControl(TControl* c) {
    if (c == Control) return;
    if (Control) RemoveFreeNotification(Control);
    Control = c;
    if (c) FreeNotification(c);
  }
  // A timer is only ever started on the window, which makes it.
  void StopTimer(UINT_PTR id) {
    if (Window->HandleAllocated()) KillTimer(Window->Handle(), id);
  }
  void Restart(bool quick) {
    StopTimer(kShowTimer);
    Waiting = true;
    int pause = quick ? App->HintShortPause : App->HintShowPause;
    // The control may change the pause through the pointer; zero or less becomes 1 ms below.
    if (Control) Control->Perform(CM_HINTSHOWPAUSE, quick ? 1 : 0, reinterpret_cast<LPARAM>(&pause));
    SetTimer(Window->Handle(), kShowTimer, static_cast<UINT>(std::max(1, pause)), nullptr);
  }
  void Hide() {
    StopTimer(kHideTimer);
    if (Shown && ShownWindow) ShownWindow->ReleaseHint();
    Shown = false;
  }
  // Keeps one custom window and reuses it while the same kind is asked for. ShownWindow is cleared
  // before the old one is deleted, or Hide would reach a freed window.
  THintWindow* WindowOfClass(THintWindowClass kind) {
    if (!kind) return Window;
    if (kind != CustomClass) {
      if (ShownWindow == Custom) ShownWindow = nullptr;
      delete Custom;
      Custom = kind(nullptr);
      CustomClass = kind;
    }
    return Custom;
  }
};

THintManager* g_manager = nullptr;

}  // namespace

// Acts only on a hint already shown; one still waiting is left to its timer.
void CancelHintOnMessage(const MSG& msg) {
  if (g_manager && g_manager->Shown && g_manager->ShownWindow && g_manager->ShownWindow->IsHintMsg(msg))
    g_manager->Cancel();
}

// "|Saves the file" gives an empty short hint, so no window appears unless the control supplies
// text.
String GetShortHint(const String& hint) {
  const size_t bar = hint.find(L'|');
  return bar == String::npos ? hint : hint.substr(0, bar);
}

// ---------------------------------------------------------------------------
THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  visible_ = false;
  ControlStyle &= ~csCaptureMouse;
  SetColor(clInfoBk);
  // The font's attributes are copied, so the temporary handle can be freed right after this
  // statement.
  if (const TOwnedFont f(CreateHintFont()); f) Font()->SetHandle(f);
  Font()->SetColor(clInfoText);
}

// Plain client moves are left out, or the hint would close at the first one; MouseMessage judges
// those by area.
bool THintWindow::IsHintMsg(const MSG& Msg) {
  const UINT m = Msg.message;
  return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m > WM_MOUSEMOVE && m <= WM_MOUSELAST) ||
         (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK) || m == WM_COMMAND;
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // A popup rather than a child, so the hint can reach beyond the form; the parent given below
  // becomes its owner.
  Params.Style = (Params.Style & ~(WS_CHILD | WS_VISIBLE | WS_TABSTOP)) | WS_POPUP | WS_BORDER;
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WindowClassStyle |= CS_SAVEBITS;
  Params.WndParent = Application ? Application->Handle() : nullptr;
  Params.WinClassName = L"THintWindow";
}

RECT THintWindow::CalcHintRect(int MaxWidth, const String& Hint) {
  RECT r{0, 0, std::max(1, MaxWidth), 0};
  {
    const TScreenDC dc;
    TSelectedObject selected(dc, Font()->Handle());
    DrawTextW(dc, Hint.c_str(), static_cast<int>(Hint.size()), &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  }
  // Room for the text's margins and the border.
  r.right += 8;
  // Text of 100 by 13 gives 108 by 17. A one-pixel border and Paint's inset of 2 and 1 a side
  // leave 102 by 13, enough for the measured text.
  r.bottom += 4;
  return r;
}

void THintWindow::ActivateHint(RECT Rect, const String& Hint) {
  SetCaption(Hint);
  HWND h = Handle();
  // The fields are set directly, so the single SetWindowPos below moves, sizes and shows the
  // window at once.
  left_ = Rect.left;
  top_ = Rect.top;
  width_ = Rect.right - Rect.left;
  height_ = Rect.bottom - Rect.top;
  SetWindowPos(h, HWND_TOPMOST, Rect.left, Rect.top, width_, height_, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  visible_ = true;
  // A window already shown at the same size would otherwise keep the old text.
  InvalidateRect(h, nullptr, TRUE);
}

void THintWindow::ReleaseHint() {
  if (HandleAllocated()) ShowWindow(handle_, SW_HIDE);
  visible_ = false;
}

bool THintWindow::HintShown() { return HandleAllocated() && IsWindowVisible(handle_); }

void THintWindow::Paint() {
  RECT r;
  GetClientRect(handle_, &r);
  HDC dc = Canvas()->Handle();
  // DrawTextW works on the raw DC, so the font measured in CalcHintRect has to be selected first.
  // The draw flags match the measuring ones too.
  Canvas()->SelectObjects();
  InflateRect(&r, -2, -1);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(clInfoText));
  const String text = GetText();
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

void THintWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_TIMER:
      if (g_manager && g_manager->Window == this) {
        // Timer takes any id but kHideTimer for the show timer, so this window can't carry other
        // timers.
        g_manager->Timer(Message.WParam);
        return;
      }
      break;
    case WM_NCHITTEST:
      // Mouse input passes through to the window of the same thread beneath, so the control still
      // gets its moves when the hint covers it.
      Message.Result = HTTRANSPARENT;
      return;
    case WM_MOUSEACTIVATE:
      Message.Result = MA_NOACTIVATE;
      return;
  }
  TCustomControl::WndProc(Message);
}

THintWindow* ApplicationHintWindow() { return g_manager ? g_manager->Window : nullptr; }

void InstallHintManager(TApplication* App) {
  // A second call changes nothing, even with another application.
  if (g_manager) return;
  g_manager = new THintManager(App);
  App->OnHintMouseMessage = [](TControl* c, TMessage& m) {
    if (g_manager) g_manager->MouseMessage(c, m);
  };
  App->OnCancelHint = [] {
    if (g_manager) g_manager->Cancel();
  };
}

void RemoveHintManager(TApplication* App) {
  if (!g_manager) return;
  App->OnHintMouseMessage = nullptr;
  App->OnCancelHint = nullptr;
  THintManager* m = g_manager;
  // Cleared before the delete, so messages sent while the windows are destroyed don't reach a
  // half-destroyed manager.
  g_manager = nullptr;
  delete m;
}
