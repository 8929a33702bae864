// The windowed control: its window and class, children and z-order,
// focus and tab order, painting, and the message handling every control
// with a window shares.
#include "gui/Controls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "gui/ActnList.h"
#include "gui/ControlDrag.h"
#include "gui/ControlRules.h"
#include "gui/Forms.h"
#include "gui/GdiGuards.h"
#include "gui/GuiStrings.h"
#include "gui/PopupMenus.h"
#include "gui/WindowLifetime.h"
#include "rtl/WinClasses.h"

namespace {

thread_local std::vector<TWindowPosWatch> t_windowPosWatches;
thread_local TWinControl* t_creating = nullptr;
// The control moving to another parent: its window goes along, not away.
thread_local TWinControl* t_reparenting = nullptr;
// The original procedures of the system classes this library extends.
std::map<String, WNDPROC>& SystemProcs() {
  static std::map<String, WNDPROC> m;
  return m;
}
std::map<ATOM, WNDPROC>& AtomProcs() {
  static std::map<ATOM, WNDPROC> m;
  return m;
}

WNDPROC DefaultProcOf(HWND h) {
  ATOM a = static_cast<ATOM>(GetClassWord(h, GCW_ATOM));
  auto it = AtomProcs().find(a);
  return it == AtomProcs().end() ? DefWindowProcW : it->second;
}

// The controls alive now. A window's property is only a raw pointer: one
// that names a control no longer here is never followed.
SRWLOCK g_liveLock = SRWLOCK_INIT;
std::unordered_set<const TWinControl*>& LiveControls() {
  // Never freed: controls may go after the statics.
  static auto* live = new std::unordered_set<const TWinControl*>;
  return *live;
}
std::atomic<int> g_messagesToFreed{0};

// The control each window stands for, kept in the process: a window
// property would be read at every message, and under Wine each read is a
// round trip to the window server (thousands of them in the start alone).
// An entry goes with its window's WM_NCDESTROY; until then it may name a
// control already freed, which is never followed.
std::unordered_map<HWND, TWinControl*>& WindowControls() {
  static auto* windows = new std::unordered_map<HWND, TWinControl*>;
  return *windows;
}

// The control `h` names (nullptr: none), and whether that control is alive.
TWinControl* NamedControl(HWND h, bool& live) {
  AcquireSRWLockShared(&g_liveLock);
  auto it = WindowControls().find(h);
  TWinControl* c = it == WindowControls().end() ? nullptr : it->second;
  live = c && LiveControls().count(c) != 0;
  ReleaseSRWLockShared(&g_liveLock);
  return c;
}

void NameControl(HWND h, TWinControl* c) {
  AcquireSRWLockExclusive(&g_liveLock);
  if (c)
    WindowControls()[h] = c;
  else
    WindowControls().erase(h);
  ReleaseSRWLockExclusive(&g_liveLock);
}

}  // namespace

LRESULT CALLBACK KovWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  bool live = false;
  auto* c = NamedControl(hwnd, live);
  if (c && !live) {
    ++g_messagesToFreed;
    NameControl(hwnd, nullptr);
    return CallWindowProcW(DefaultProcOf(hwnd), hwnd, msg, w, l);
  }
  if (!c) {
    c = t_creating;
    if (!c) return CallWindowProcW(DefaultProcOf(hwnd), hwnd, msg, w, l);
    t_creating = nullptr;
    c->handle_ = hwnd;
    NameControl(hwnd, c);
  }
  TMessage m{msg, w, l, 0};
  try {
    if (msg == WM_WINDOWPOSCHANGED && !t_windowPosWatches.empty())
      for (TWindowPosWatch watch : std::vector<TWindowPosWatch>(t_windowPosWatches)) watch(hwnd);
    c->WindowProc(m);
  } catch (const Exception& e) {
    if (Application) Application->HandleException(&e);
  } catch (const std::exception& e) {
    Exception ex(Utf8ToString(e.what()));
    if (Application) Application->HandleException(&ex);
  }
  if (msg == WM_NCDESTROY) {
    NameControl(hwnd, nullptr);
    if (c->handle_ == hwnd) c->handle_ = nullptr;
  }
  return m.Result;
}

void AddWindowPosWatch(TWindowPosWatch watch) {
  if (std::find(t_windowPosWatches.begin(), t_windowPosWatches.end(), watch) == t_windowPosWatches.end())
    t_windowPosWatches.push_back(watch);
}

void RemoveWindowPosWatch(TWindowPosWatch watch) { std::erase(t_windowPosWatches, watch); }

TWinControl* TWinControl::FindControl(HWND w) {
  bool live = false;
  TWinControl* c = w ? NamedControl(w, live) : nullptr;
  return live ? c : nullptr;
}

int MessagesToFreedControls() { return g_messagesToFreed.load(); }

bool WindowNamesControl(HWND w) {
  bool live = false;
  return w && NamedControl(w, live) != nullptr;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {
  brush_.SetColor(color_);
  AcquireSRWLockExclusive(&g_liveLock);
  LiveControls().insert(this);
  ReleaseSRWLockExclusive(&g_liveLock);
}

TWinControl::~TWinControl() {
  Destroying();
  if (auto* f = ParentForm(); f && f != this) f->ControlDestroyed(this);
  // Children are freed with their parent (owned or not).
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    RemoveControl(c);
    delete c;
  }
  DestroyHandle();
  AcquireSRWLockExclusive(&g_liveLock);
  LiveControls().erase(this);
  ReleaseSRWLockExclusive(&g_liveLock);
}

void TWinControl::InsertControl(TControl* c) {
  if (std::find(controls_.begin(), controls_.end(), c) != controls_.end()) return;
  controls_.push_back(c);
  c->parent_ = this;
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    if (w->tabOrderHint_ >= 0 && w->tabOrderHint_ < static_cast<int>(tabList_.size()))
      tabList_.insert(tabList_.begin() + w->tabOrderHint_, w);
    else
      tabList_.push_back(w);
    if (handle_ && !IsDestroying()) w->HandleNeeded();
  }
  c->UpdateAnchorRules();
  if (c->align_ != alNone) Realign();
  c->Invalidate();
  // The control takes the parent's font and colour before the parent hears
  // of it, so that a parent may hand it another colour (a themed toolbar's
  // own, where its Color says "none").
  if (c->parentFont_) c->Perform(CM_PARENTFONTCHANGED);
  if (c->parentColor_) c->Perform(CM_PARENTCOLORCHANGED);
  if (c->parentBiDiMode_) c->Perform(CM_PARENTBIDIMODECHANGED);
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(c), 1);
}

void TWinControl::RemoveControl(TControl* c) {
  auto it = std::find(controls_.begin(), controls_.end(), c);
  if (it == controls_.end()) return;
  c->Invalidate();
  controls_.erase(it);
  if (captureControl_ == c) captureControl_ = nullptr;
  if (mouseControl_ == c) mouseControl_ = nullptr;
  // By the pointer, not by its class: a control freed on its own comes here
  // from ~TControl, when it is no longer a TWinControl to dynamic_cast, and
  // must not stay in the tab order.
  std::erase_if(tabList_, [c](TWinControl* w) { return static_cast<TControl*>(w) == c; });
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    if (!IsDestroying()) {
      if (auto* f = ParentForm()) f->ControlDestroyed(w);
      if (w != t_reparenting) w->DestroyHandle();
    }
  }
  c->parent_ = nullptr;
  if (c->align_ != alNone && !IsDestroying()) Realign();
  if (!IsDestroying()) Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(c), 0);
}

bool TWinControl::ContainsControl(TControl* c) {
  while (c && c != this) c = c->Parent();
  return c == this;
}

TControl* TWinControl::ControlAtPos(POINT p, bool allowDisabled) {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible() || (!allowDisabled && !c->Enabled())) continue;
    RECT r = c->BoundsRect();
    if (PtInRect(&r, p)) return c;
  }
  return nullptr;
}

void TWinControl::SetParentWindow(HWND w) {
  if (parent_ || w == parentWindow_) return;
  parentWindow_ = w;
  if (handle_) {
    if (w)
      ::SetParent(handle_, w);
    else
      DestroyHandle();
  }
}

void TWinControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (handle_ && !parent) DestroyHandle();
  // Only a window made before is moved: one that the insertion makes lies
  // in its parent already, and moving it there again would hide, show and
  // place it once more (each a burst of window-server round trips).
  const bool hadWindow = handle_ != nullptr;
  // The window moves along with the control (from a dock to a floating
  // frame and back, even while it holds the mouse capture).
  TWinControl* savedMoving = t_reparenting;
  t_reparenting = handle_ && parent ? this : nullptr;
  try {
    TControl::SetParent(parent);
  } catch (...) {
    t_reparenting = savedMoving;
    throw;
  }
  t_reparenting = savedMoving;
  if (handle_ && parent) {
    if (hadWindow) {
      ::SetParent(handle_, parent->Handle());
      ApplyBoundsToWindow();
    } else if (GetWindow(parent->Handle(), GW_CHILD) != handle_) {
      // A child window is made below its siblings; a control put into its
      // parent lies above them, as one moved there does.
      SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
}

void TWinControl::CreateParams(TCreateParams& p) {
  p.Caption = text_;
  p.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (ControlStyle & csAcceptsControls) p.Style |= WS_CLIPCHILDREN;
  if (visible_) p.Style |= WS_VISIBLE;
  if (!enabled_) p.Style |= WS_DISABLED;
  if (tabStop_) p.Style |= WS_TABSTOP;
  p.X = left_;
  p.Y = top_;
  p.Width = width_;
  p.Height = height_;
  p.WndParent = parent_ ? parent_->Handle() : parentWindow_;
  p.WindowClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  p.WinClassName = L"TKovControl";
  if (UseRightToLeftReading()) p.ExStyle |= WS_EX_RTLREADING;
  if (UseRightToLeftScrollBar()) p.ExStyle |= WS_EX_LEFTSCROLLBAR;
  if (UseRightToLeftAlignment()) p.ExStyle |= WS_EX_RIGHT;
}

void TWinControl::RegisterWindowClass(TCreateParams& p) {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(inst, p.WinClassName.c_str(), &existing)) {
    auto it = SystemProcs().find(p.WinClassName);
    defWndProc_ = it == SystemProcs().end() ? nullptr : it->second;
    return;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!p.SubClassOf.empty()) {
    WNDCLASSEXW sys{};
    sys.cbSize = sizeof sys;
    if (!GetClassInfoExW(nullptr, p.SubClassOf.c_str(), &sys) && !GetClassInfoExW(inst, p.SubClassOf.c_str(), &sys))
      throw EOSError(Format(LoadStr(SWindowClassError), {p.SubClassOf}), GetLastError());
    wc = sys;
    wc.cbSize = sizeof wc;
    defWndProc_ = sys.lpfnWndProc;
    wc.style &= ~CS_GLOBALCLASS;
  } else {
    wc.style = p.WindowClassStyle;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = p.Background;
    defWndProc_ = nullptr;
  }
  wc.lpfnWndProc = KovWndProc;
  wc.hInstance = inst;
  wc.lpszClassName = p.WinClassName.c_str();
  wc.lpszMenuName = nullptr;
  ATOM atom = RegisterClassExW(&wc);
  if (!atom) throw EOSError(Format(LoadStr(SWindowClassError), {p.WinClassName}), GetLastError());
  SystemProcs()[p.WinClassName] = defWndProc_;
  AtomProcs()[atom] = defWndProc_ ? defWndProc_ : DefWindowProcW;
}

void TWinControl::CreateWindowHandle(const TCreateParams& p) {
  TWinControl* saved = t_creating;
  t_creating = this;
  HWND h = CreateWindowExW(p.ExStyle, p.WinClassName.c_str(), p.Caption.c_str(), p.Style, p.X, p.Y, p.Width,
                           p.Height, p.WndParent, nullptr, GetModuleHandleW(nullptr), p.Param);
  t_creating = saved;
  if (!h) RaiseLastOSError();
  if (!handle_) {
    handle_ = h;
    NameControl(h, this);
  }
}

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  // Asking for the parent's window can make it, and with it its children's,
  // this one's among them: a second window would take over handle_ and leave
  // the first naming this control after it is gone.
  if (handle_) return;
  if (!p.WndParent && (p.Style & WS_CHILD))
    throw EInvalidOperation(Format(LoadStr(SParentRequired), {Name()}));
  RegisterWindowClass(p);
  ControlState |= csCreating;
  try {
    CreateWindowHandle(p);
  } catch (...) {
    ControlState &= ~csCreating;
    throw;
  }
  ControlState &= ~csCreating;
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), 0);
  CreateHandleDone();
  UpdateBounds();
  for (TWinControl* c : std::vector<TWinControl*>(tabList_)) c->HandleNeeded();
  // Keep the window order the same as the control order.
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->handle_)
      SetWindowPos(w->handle_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Realign();
}

HWND TWinControl::Handle() {
  if (!handle_) {
    // A control being freed, or one of a form being freed (its window went
    // before its parts), gets no new window: it would only be destroyed
    // again, and made while the parts go it is made from half-freed state.
    if (IsDestroying() || (ControlState & csFreeing)) return nullptr;
    // The parent's window first (it makes its children's, this one's among
    // them); where the parent gets none (it is being freed), neither does
    // this control.
    if (parent_ && !parent_->Handle()) return nullptr;
    if (!handle_) CreateWnd();
  }
  return handle_;
}

void TWinControl::DestroyWnd() {
  // Keep the state that lives in the window.
  if (handle_ && (ControlStyle & csSetCaption)) {
    int n = GetWindowTextLengthW(handle_);
    String s(static_cast<size_t>(n), L'\0');
    if (n) GetWindowTextW(handle_, s.data(), n + 1);
    text_ = s;
  }
  DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
  if (!handle_) return;
  ControlState |= csDestroyingHandle;
  HWND h = handle_;
  DestroyWindow(h);
  ControlState &= ~csDestroyingHandle;
  handle_ = nullptr;
}

void TWinControl::DestroyHandle() {
  if (!handle_) return;
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  DestroyWnd();
}

void TWinControl::RecreateWnd() {
  if (!handle_) return;
  bool focused = Focused();
  DestroyHandle();
  HandleNeeded();
  if (focused && CanFocus()) ::SetFocus(handle_);
}

void TWinControl::ApplyBoundsToWindow() {
  if (handle_)
    SetWindowPos(handle_, nullptr, left_, top_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE);
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  if (!controlrules::NormalizeSize(width, height, width_, height_, [this](int& w, int& h) { return CanResize(w, h); }))
    return;
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  if (handle_ && !IsIconic(handle_) && !IsZoomed(handle_)) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE);
    UpdateAnchorRules();
    if (align_ != alNone) RequestAlign();
    return;
  }
  bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  UpdateAnchorRules();
  if (align_ != alNone) RequestAlign();
  if (resized) {
    Realign();
    Resize();
  }
}

void TWinControl::UpdateBounds() {
  if (!handle_ || IsIconic(handle_)) return;
  RECT r;
  GetWindowRect(handle_, &r);
  if (GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD) {
    HWND p = GetParent(handle_);
    if (p) MapWindowPoints(nullptr, p, reinterpret_cast<POINT*>(&r), 2);
  } else if (IsZoomed(handle_)) {
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
    return;
  }
  left_ = r.left;
  top_ = r.top;
  width_ = r.right - r.left;
  height_ = r.bottom - r.top;
}

RECT TWinControl::ClientRect() {
  if (handle_) {
    RECT r;
    GetClientRect(handle_, &r);
    return r;
  }
  TCreateParams p;
  CreateParams(p);
  RECT f{0, 0, 0, 0};
  AdjustWindowRectEx(&f, p.Style & ~WS_VISIBLE, FALSE, p.ExStyle);
  return {0, 0, std::max<LONG>(0, width_ - (f.right - f.left)), std::max<LONG>(0, height_ - (f.bottom - f.top))};
}

POINT TWinControl::ClientOrigin() {
  POINT p{0, 0};
  if (handle_) {
    ::ClientToScreen(handle_, &p);
    return p;
  }
  return TControl::ClientOrigin();
}

void TWinControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Perform(CM_VISIBLECHANGED, v);
  UpdateShowing();
  if (parent_ && align_ != alNone) parent_->Realign();
}

void TWinControl::UpdateShowing() {
  if (!handle_ && visible_ && (parent_ ? parent_->HandleAllocated() : parentWindow_ != nullptr)) HandleNeeded();
  if (handle_) ShowWindow(handle_, visible_ ? SW_SHOWNA : SW_HIDE);
}

bool TWinControl::Showing() {
  return handle_ && IsWindowVisible(handle_);
}

void InvalidateShown(HWND window, const RECT* rect, bool erase) {
  if (window && IsWindowVisible(window)) InvalidateRect(window, rect, erase);
}

bool TrackMouseLeave(HWND window, DWORD flags) {
  TRACKMOUSEEVENT t{sizeof t, flags, window, 0};
  if (!TrackMouseEvent(&t)) return false;
  TRACKMOUSEEVENT now{sizeof now, TME_QUERY, nullptr, 0};
  if (TrackMouseEvent(&now) && now.hwndTrack == window && (now.dwFlags & TME_LEAVE)) return true;
  PostMessageW(window, (flags & TME_NONCLIENT) ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
  return true;
}

void TWinControl::Invalidate() { InvalidateShown(handle_, nullptr, !(ControlStyle & csOpaque)); }

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

String TWinControl::GetText() {
  if (!handle_) return text_;
  int n = GetWindowTextLengthW(handle_);
  String s(static_cast<size_t>(n), L'\0');
  if (n) s.resize(GetWindowTextW(handle_, s.data(), n + 1));
  return s;
}

void TWinControl::SetTextBuf(const String& v) {
  if (handle_) {
    if (GetText() == v) return;
    text_ = v;
    SetWindowTextW(handle_, v.c_str());
    Perform(CM_TEXTCHANGED);
    return;
  }
  TControl::SetTextBuf(v);
}

void TWinControl::SetTabStop(bool v) {
  tabStop_ = v;
  if (handle_) {
    LONG s = GetWindowLongW(handle_, GWL_STYLE);
    SetWindowLongW(handle_, GWL_STYLE, v ? (s | WS_TABSTOP) : (s & ~WS_TABSTOP));
  }
}

int TWinControl::TabOrder() {
  if (!parent_) return tabOrderHint_;
  auto& l = parent_->tabList_;
  auto it = std::find(l.begin(), l.end(), this);
  return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

void TWinControl::SetTabOrder(int v) {
  tabOrderHint_ = v;
  if (!parent_) return;
  auto& l = parent_->tabList_;
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  v = std::clamp(v, 0, static_cast<int>(l.size()));
  l.insert(l.begin() + v, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
  for (TWinControl* c : tabList_) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

bool TWinControl::CanFocus() {
  TControl* c = this;
  while (c) {
    if (!c->Visible() || !c->Enabled()) return false;
    if (!c->Parent()) break;
    c = c->Parent();
  }
  return true;
}

bool TWinControl::Focused() { return handle_ && GetFocus() == handle_; }

void TWinControl::SetFocus() {
  if (auto* f = ParentForm(); f && f != this) {
    f->FocusControl(this);
    return;
  }
  if (!CanFocus()) throw EInvalidOperation(LoadStr(SCannotFocus));
  ::SetFocus(Handle());
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int n = static_cast<int>(list.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (list[i] == current) start = i;
  if (start < 0) start = goForward ? n - 1 : 0;
  int i = start;
  for (int k = 0; k < n; ++k) {
    i = goForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[i];
    if (c == current) break;
    if ((!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this || true) && c->CanFocus() &&
        c->Showing())
      return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  if (TWinControl* c = FindNextControl(current, goForward, checkTabStop, false)) c->SetFocus();
}

void TWinControl::EnableAlign() {
  if (--alignDisabled_ == 0 && alignPending_) {
    alignPending_ = false;
    Realign();
  }
}

void TWinControl::ScaleControls(int m, int d) {
  for (TControl* c : std::vector<TControl*>(controls_)) c->ChangeScale(m, d);
}

void TWinControl::ChangeScale(int m, int d) {
  // Its own size first: the children's anchors then measure against the
  // scaled size, and alignment waits until all are scaled.
  TAlignHold hold(this);
  TControl::ChangeScale(m, d);
  ScaleControls(m, d);
}

void TWinControl::Realign() {
  if (alignDisabled_ > 0 || IsDestroying()) {
    alignPending_ = true;
    return;
  }
  RECT r = ClientRect();
  AlignControls(nullptr, r);
}

void TWinControl::AlignControls(TControl* control, RECT& rect) {
  ControlState |= csAlignmentNeeded;
  RECT full = ClientRect();
  int cw = full.right - full.left, ch = full.bottom - full.top;
  // Anchored controls follow the parent's right and bottom edges.
  for (TControl* c : controls_) {
    if (c->align_ != alNone || !c->anchorRulesValid_) continue;
    int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
    if (c->anchors_ & akRight) {
      if (c->anchors_ & akLeft)
        w = std::max(0, cw - c->anchorRight_ - l);
      else
        l = cw - c->anchorRight_ - w;
    }
    if (c->anchors_ & akBottom) {
      if (c->anchors_ & akTop)
        h = std::max(0, ch - c->anchorBottom_ - t);
      else
        t = ch - c->anchorBottom_ - h;
    }
    c->SetBounds(l, t, w, h);
  }
  for (TControl* c : controls_)
    if (c->align_ == alCustom) c->SetBounds(c->left_, c->top_, c->width_, c->height_);
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : controls_) {
      if (c->align_ != a || !c->visible_) continue;
      int w = rect.right - rect.left, h = rect.bottom - rect.top;
      switch (a) {
        case alTop:
          c->SetBounds(rect.left, rect.top, w, c->height_);
          rect.top += c->height_;
          break;
        case alBottom:
          c->SetBounds(rect.left, rect.bottom - c->height_, w, c->height_);
          rect.bottom -= c->height_;
          break;
        case alLeft:
          c->SetBounds(rect.left, rect.top, c->width_, h);
          rect.left += c->width_;
          break;
        case alRight:
          c->SetBounds(rect.right - c->width_, rect.top, c->width_, h);
          rect.right -= c->width_;
          break;
        default:
          c->SetBounds(rect.left, rect.top, w, h);
          break;
      }
    }
  }
  ControlState &= ~csAlignmentNeeded;
}

void TWinControl::PaintControls(HDC dc, TControl* first) {
  for (TControl* c : controls_) {
    if (dynamic_cast<TWinControl*>(c) || !c->visible_) continue;
    const TSavedDC saved(dc);
    POINT org;
    GetWindowOrgEx(dc, &org);
    SetWindowOrgEx(dc, org.x - c->left_, org.y - c->top_, nullptr);
    IntersectClipRect(dc, 0, 0, c->width_, c->height_);
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc));
  }
}

void TWinControl::PaintWindow(HDC dc) {
  TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
  DefaultHandler(m);
}

namespace {

// Draws a window's client area and, over it, its child windows, into `dc`
// with the window's top-left corner at (x, y).
void PrintWindowTree(HWND w, HDC dc, int x, int y, COLORREF background) {
  RECT wr, cr;
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  POINT co{0, 0};
  ClientToScreen(w, &co);
  int cx = x + co.x - wr.left, cy = y + co.y - wr.top;
  {
    const TSavedDC saved(dc);
    POINT org;
    GetViewportOrgEx(dc, &org);
    SetViewportOrgEx(dc, org.x + cx, org.y + cy, nullptr);
    IntersectClipRect(dc, 0, 0, cr.right, cr.bottom);
    // Controls without a class background leave erasing to their painting.
    FillSolidRect(dc, cr, background);
    SendMessageW(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  }
  // Children from the bottom of the z-order up.
  HWND child = GetWindow(w, GW_CHILD);
  if (!child) return;
  for (HWND c = GetWindow(child, GW_HWNDLAST); c; c = GetWindow(c, GW_HWNDPREV)) {
    if (!IsWindowVisible(c)) continue;
    RECT r;
    GetWindowRect(c, &r);
    const TSavedDC saved(dc);
    IntersectClipRect(dc, cx, cy, cx + cr.right, cy + cr.bottom);
    TWinControl* own = TWinControl::FindControl(c);
    COLORREF childBack = own ? ColorToRGB(own->Color()) : GetSysColor(COLOR_WINDOW);
    PrintWindowTree(c, dc, x + r.left - wr.left, y + r.top - wr.top, childBack);
  }
}

}  // namespace

void TWinControl::PaintTo(HDC dc, int x, int y) {
  if (!handle_) HandleNeeded();
  PrintWindowTree(handle_, dc, x, y, ColorToRGB(color_));
}

bool TWinControl::DoKeyDown(TMessage& m) {
  TCustomForm* form = ParentForm();
  if (form && form != this && form->KeyPreview && form->DoKeyDown(m)) return true;
  return controlrules::RunKeyMessage(
      m, [this](WORD& key, TShiftState shift) { KeyDown(key, shift); },
      [this](WORD& key, TShiftState shift) { KeyUp(key, shift); });
}

bool TWinControl::DoKeyPress(TMessage& m) {
  TCustomForm* form = ParentForm();
  if (form && form != this && form->KeyPreview && form->DoKeyPress(m)) return true;
  wchar_t ch = static_cast<wchar_t>(m.WParam);
  KeyPress(ch);
  m.WParam = ch;
  return ch == 0;
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TWinControl::KeyUp(WORD& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}
void TWinControl::KeyPress(wchar_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}
void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::DefaultHandler(TMessage& m) {
  if (!handle_) {
    m.Result = 0;
    return;
  }
  m.Result = CallWindowProcW(defWndProc_ ? defWndProc_ : DefWindowProcW, handle_, m.Msg, m.WParam, m.LParam);
}

namespace {

TWinControl* ReflectTarget(HWND child) { return TWinControl::FindControl(child); }

void BroadcastTo(TWinControl* w, TMessage& m) {
  for (int i = 0; i < w->ControlCount(); ++i) {
    w->Controls(i)->WindowProc(m);
    if (m.Result) return;
  }
}

}  // namespace

// Painting: the window and its controls without windows, double-buffered
// when asked, and the background.
bool TWinControl::PaintMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      bool ownClass = defWndProc_ == nullptr;
      bool hasGraphic = std::any_of(controls_.begin(), controls_.end(),
                                    [](TControl* c) { return !dynamic_cast<TWinControl*>(c); });
      if (!ownClass && !hasGraphic && !(ControlState & csCustomPaint)) {
        DefaultHandler(m);
        return true;
      }
      HDC given = reinterpret_cast<HDC>(m.WParam);
      PAINTSTRUCT ps{};
      HDC dc = given ? given : BeginPaint(handle_, &ps);
      try {
        if (DoubleBuffered && !given) {
          // Only what is to be painted goes through the buffer: a window
          // whose children cover it has next to nothing to paint, and a
          // client-sized buffer is filled and copied whole.
          const RECT& r = ps.rcPaint;
          const int w = std::max<int>(r.right - r.left, 1), h = std::max<int>(r.bottom - r.top, 1);
          TBitmap buf(w, h);
          HDC mem = buf.Canvas()->Handle();
          SetWindowOrgEx(mem, r.left, r.top, nullptr);
          SendMessageW(handle_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), 0);
          PaintWindow(mem);
          PaintControls(mem, nullptr);
          BitBlt(dc, r.left, r.top, w, h, mem, r.left, r.top, SRCCOPY);
        } else {
          PaintWindow(dc);
          PaintControls(dc, nullptr);
        }
      } catch (...) {
        if (!given) EndPaint(handle_, &ps);
        throw;
      }
      if (!given) EndPaint(handle_, &ps);
      return true;
    }
    case WM_ERASEBKGND:
      if (defWndProc_) {
        DefaultHandler(m);
        return true;
      }
      if (!(ControlStyle & csOpaque)) {
        RECT r;
        GetClientRect(handle_, &r);
        brush_.SetColor(color_);
        FillRect(reinterpret_cast<HDC>(m.WParam), &r, brush_.Handle());
      }
      m.Result = 1;
      return true;
  }
  return false;
}

// Notifications of child windows go back to the child's own control as
// CN_ messages; the CN_CTLCOLOR ones answer with the control's colours.
bool TWinControl::ReflectMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_COMMAND:
      if (m.LParam) {
        if (TWinControl* c = ReflectTarget(reinterpret_cast<HWND>(m.LParam))) {
          m.Result = c->Perform(CN_COMMAND, m.WParam, m.LParam);
          return true;
        }
      }
      break;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
      if (TWinControl* c = ReflectTarget(hdr->hwndFrom); c && c != this) {
        m.Result = c->Perform(CN_NOTIFY, m.WParam, m.LParam);
        return true;
      }
      break;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
      if (d->CtlType != ODT_MENU)
        if (TWinControl* c = ReflectTarget(d->hwndItem)) {
          m.Result = c->Perform(CN_DRAWITEM, m.WParam, m.LParam);
          return true;
        }
      break;
    }
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
      if (mi->CtlType != ODT_MENU) {
        TWinControl* c = ReflectTarget(GetDlgItem(handle_, static_cast<int>(mi->CtlID)));
        if (!c) c = t_creating;
        if (!c)
          for (TControl* k : controls_)
            if (auto* w = dynamic_cast<TWinControl*>(k); w && (w->ControlState & csCreating)) c = w;
        if (c) {
          m.Result = c->Perform(CN_MEASUREITEM, m.WParam, m.LParam);
          return true;
        }
      }
      break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      if (TWinControl* c = ReflectTarget(reinterpret_cast<HWND>(m.LParam)); c && c != this) {
        m.Result = c->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
        return true;
      }
      break;
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(m.WParam);
      SetTextColor(dc, ColorToRGB(font_.Color()));
      SetBkColor(dc, ColorToRGB(color_));
      brush_.SetColor(color_);
      m.Result = reinterpret_cast<LRESULT>(brush_.Handle());
      return true;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (m.LParam)
        if (TWinControl* c = ReflectTarget(reinterpret_cast<HWND>(m.LParam)); c && c != this) {
          m.Result = c->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
          return true;
        }
      break;
  }
  return false;
}

// Size, position and focus from outside the class library.
bool TWinControl::BoundsMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_WINDOWPOSCHANGING: {
      // A size from outside (the user's frame, the system): the handler of
      // OnCanResize has its say as for SetBounds.
      auto* pos = reinterpret_cast<WINDOWPOS*>(m.LParam);
      if (pos && !(pos->flags & SWP_NOSIZE) && (pos->cx != width_ || pos->cy != height_)) {
        int w = pos->cx, h = pos->cy;
        if (CanResize(w, h)) pos->cx = w, pos->cy = h;
        else pos->flags |= SWP_NOSIZE;
      }
      break;
    }
    case WM_SIZE:
    case WM_MOVE:
      DefaultHandler(m);
      UpdateBounds();
      if (m.Msg == WM_SIZE) {
        Realign();
        Resize();
      }
      return true;
    case WM_SETFOCUS:
      if (auto* f = ParentForm(); f && f != this) f->SetFocusedControl(this);
      break;
  }
  return false;
}

// Keys, characters and the wheel; shortcuts and dialog keys.
bool TWinControl::KeyMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (DoKeyDown(m)) return true;
      break;
    case WM_CHAR:
      if (DoKeyPress(m)) return true;
      break;
    case WM_MOUSEWHEEL: {
      // Unhandled, the default procedure passes the wheel on to the parent.
      POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      if (DoMouseWheel(KeysToShiftState(GET_KEYSTATE_WPARAM(m.WParam)), GET_WHEEL_DELTA_WPARAM(m.WParam), p)) {
        m.Result = 0;
        return true;
      }
      break;
    }
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: {
      WORD key = static_cast<WORD>(m.WParam);
      TShiftState shift = KeyDataToShiftState(m.LParam);
      if (key == VK_MENU) {
        // The form hears of Alt (a menu bar shows its accelerators), which
        // then goes on as usual.
        if (TCustomForm* f = ParentForm()) f->Perform(CM_DIALOGKEY, key, m.LParam);
        m.Result = 0;
        return true;
      }
      m.Result = 1;
      if (Application && Application->IsShortCut(key, shift, this)) return true;
      bool dialogKey = false;
      UINT mask = 0;
      switch (key) {
        case VK_TAB: mask = DLGC_WANTTAB; dialogKey = true; break;
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; dialogKey = true; break;
        case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; dialogKey = true; break;
      }
      if (dialogKey && !(shift & ssAlt)) {
        UINT code = static_cast<UINT>(SendMessageW(handle_, WM_GETDLGCODE, 0, 0));
        if (!(code & mask) && !(code & DLGC_WANTALLKEYS && key != VK_TAB) && !Perform(CM_WANTSPECIALKEY, key)) {
          if (TCustomForm* f = ParentForm(); f && f->Perform(CM_DIALOGKEY, key, m.LParam)) return true;
        }
      }
      m.Result = 0;
      return true;
    }
    case CN_CHAR:
    case CN_SYSCHAR:
      if (m.Msg == CN_SYSCHAR || (GetKeyState(VK_MENU) < 0))
        if (TCustomForm* f = ParentForm(); f && f->Perform(CM_DIALOGCHAR, m.WParam, m.LParam)) {
          m.Result = 1;
          return true;
        }
      m.Result = 0;
      return true;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      BroadcastTo(this, m);
      return true;
  }
  return false;
}

// The class library's notifications of changed properties and focus.
bool TWinControl::ChangeMessage(TMessage& m) {
  switch (m.Msg) {
    case CM_FOCUSCHANGED:
      BroadcastTo(this, m);
      m.Result = 0;
      return true;
    case CM_ENTER:
      DoEnter();
      return true;
    case CM_EXIT:
      DoExit();
      return true;
    case CM_FONTCHANGED:
      if (handle_) {
        SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), 0);
        InvalidateShown(handle_, nullptr, true);
      }
      FontChanged();
      for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(CM_PARENTFONTCHANGED);
      return true;
    case CM_COLORCHANGED:
      brush_.SetColor(color_);
      Invalidate();
      for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(CM_PARENTCOLORCHANGED);
      return true;
    case CM_ENABLEDCHANGED:
      if (handle_) EnableWindow(handle_, enabled_);
      Invalidate();
      return true;
    case CM_SYSCOLORCHANGE:
    case CM_SYSFONTCHANGED:
      for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(m.Msg, m.WParam, m.LParam);
      Invalidate();
      return true;
    case CM_PARENTBIDIMODECHANGED:
      TControl::WndProc(m);
      return true;
    case CM_BIDIMODECHANGED:
      // The reading-order styles live in the window; the children follow.
      RecreateWnd();
      for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(CM_PARENTBIDIMODECHANGED);
      Invalidate();
      return true;
  }
  return false;
}

// Cursor, mouse leaving, context menus and system changes.
bool TWinControl::SystemMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_SETCURSOR:
      if (LOWORD(m.LParam) == HTCLIENT && reinterpret_cast<HWND>(m.WParam) == handle_) {
        POINT p;
        GetCursorPos(&p);
        ::ScreenToClient(handle_, &p);
        TCursor cur = cursor_;
        if (TControl* c = ControlAtPos(p)) cur = c->Cursor() != crDefault ? c->Cursor() : cur;
        if (cur != crDefault && Screen) {
          ::SetCursor(Screen->Cursors(cur));
          m.Result = 1;
          return true;
        }
      }
      break;
    case WM_MOUSELEAVE:
      trackingMouse_ = false;
      if (mouseControl_) {
        mouseControl_->mouseInControl_ = false;
        mouseControl_->Perform(CM_MOUSELEAVE);
        mouseControl_ = nullptr;
      }
      if (mouseInControl_) {
        mouseInControl_ = false;
        Perform(CM_MOUSELEAVE);
      }
      return true;
    case WM_CONTEXTMENU: {
      // The control under the point (a child without a window, or this one)
      // shows its menu; without one the request goes on to the parent.
      POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      bool fromKeyboard = p.x == -1 && p.y == -1;
      TControl* target = this;
      if (!fromKeyboard && handle_) {
        POINT c = p;
        ::ScreenToClient(handle_, &c);
        if (TControl* child = ControlAtPos(c); child && !dynamic_cast<TWinControl*>(child)) target = child;
      }
      // A handler of the control (or of this one, when the control has no
      // menu) may take the request.
      bool handled = false;
      target->DoContextPopup(fromKeyboard ? POINT{-1, -1} : target->ScreenToClient(p), handled);
      TCustomPopupMenu* menu = handled ? nullptr : target->PopupMenu();
      if (!handled && !menu && target != this) {
        target = this;
        DoContextPopup(fromKeyboard ? POINT{-1, -1} : ScreenToClient(p), handled);
        if (!handled) menu = popupMenu_;
      }
      if (handled) {
        m.Result = 1;
        return true;
      }
      if (menu && menu->AutoPopup) {
        if (fromKeyboard) p = target->ClientToScreen({0, 0});
        SendMessageW(handle_, WM_CANCELMODE, 0, 0);
        menu->PopupComponent = target;
        menu->Popup(p.x, p.y);
        m.Result = 1;
        return true;
      }
      break;
    }
    case WM_SETTINGCHANGE:
      DefaultHandler(m);
      if (m.WParam == SPI_SETNONCLIENTMETRICS || m.WParam == SPI_SETICONTITLELOGFONT || m.WParam == 0) {
        // The menu and message fonts first: the controls told next use them.
        if (Screen) Screen->UpdateFonts();
        Perform(CM_SYSFONTCHANGED);
      }
      return true;
    case WM_SYSCOMMAND:
      // A key-menu command met in a child control goes to its form, where
      // the program's menu bar and the system menu are.
      if ((m.WParam & 0xFFF0) == SC_KEYMENU && (GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD)) {
        static thread_local bool forwarding = false;
        TCustomForm* f = ParentForm();
        if (f && f != this && f->HandleAllocated() && !forwarding) {
          forwarding = true;
          m.Result = SendMessageW(f->Handle(), WM_SYSCOMMAND, m.WParam, m.LParam);
          forwarding = false;
          return true;
        }
        if (forwarding) {
          // Asked again from the form's own handling: not for this control.
          m.Result = 0;
          return true;
        }
      }
      break;
    case WM_SYSCOLORCHANGE:
      DefaultHandler(m);
      Perform(CM_SYSCOLORCHANGE);
      return true;
    case WM_UPDATEUISTATE:
      DefaultHandler(m);
      // Controls without a window hear of keyboard-cue changes too.
      for (TControl* c : std::vector<TControl*>(controls_))
        if (!dynamic_cast<TWinControl*>(c)) c->Perform(m.Msg, m.WParam, m.LParam);
      return true;
  }
  return false;
}

// The mouse over the window: entering and leaving, hints, and the controls
// without windows under it (which get it from here).
bool TWinControl::MouseMessage(TMessage& m) {
  if (!(m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MBUTTONDBLCLK && handle_)) return false;
  POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  if (m.Msg == WM_MOUSEMOVE) {
    if (!trackingMouse_) trackingMouse_ = TrackMouseLeave(handle_, TME_LEAVE);
    if (!mouseInControl_) {
      mouseInControl_ = true;
      Perform(CM_MOUSEENTER);
    }
  }
  // Controls without a window get the mouse from their parent.
  TControl* target = captureControl_;
  if (!target) {
    TControl* c = ControlAtPos(p);
    if (c && !dynamic_cast<TWinControl*>(c)) target = c;
  }
  if (Application) Application->HintMouseMessage(target ? target : this, m);
  if (m.Msg == WM_MOUSEMOVE) {
    TControl* hover = target;
    if (hover != mouseControl_) {
      if (mouseControl_) {
        mouseControl_->mouseInControl_ = false;
        mouseControl_->Perform(CM_MOUSELEAVE);
      }
      mouseControl_ = hover;
      if (hover) {
        hover->mouseInControl_ = true;
        hover->Perform(CM_MOUSEENTER);
      }
    }
  }
  if (target) {
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) {
      captureControl_ = target;
      SetCapture(handle_);
    }
    TMessage cm = m;
    cm.LParam = MAKELPARAM(p.x - target->Left(), p.y - target->Top());
    TControl* t = target;
    if (m.Msg == WM_LBUTTONUP) {
      captureControl_ = nullptr;
      if (GetCapture() == handle_) ReleaseCapture();
    }
    t->WindowProc(cm);
    m.Result = 0;
    return true;
  }
  if (defWndProc_) {
    // Standard controls handle the mouse themselves; events still fire.
    TShiftState s = KeysToShiftState(m.WParam);
    switch (m.Msg) {
      case WM_LBUTTONDOWN: MouseDown(mbLeft, s, p.x, p.y); break;
      case WM_RBUTTONDOWN: MouseDown(mbRight, s, p.x, p.y); break;
      case WM_MOUSEMOVE: MouseMove(s, p.x, p.y); break;
      case WM_LBUTTONUP: MouseUp(mbLeft, s, p.x, p.y); break;
      case WM_RBUTTONUP: MouseUp(mbRight, s, p.x, p.y); break;
      case WM_LBUTTONDBLCLK: DblClick(); break;
    }
    DefaultHandler(m);
    return true;
  }
  if ((m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) && (ControlStyle & csCaptureMouse)) {
    SetCapture(handle_);
  }
  if (m.Msg == WM_LBUTTONDOWN && tabStop_ && CanFocus() && GetFocus() != handle_) SetFocus();
  DispatchMouse(m);
  if (m.Msg == WM_LBUTTONUP && GetCapture() == handle_) ReleaseCapture();
  // The system turns a right-button release into WM_CONTEXTMENU: without it
  // a right click never opens a context menu.
  if (m.Msg == WM_RBUTTONUP) DefaultHandler(m);
  return true;
}

void TWinControl::WndProc(TMessage& m) {
  if (PaintMessage(m) || ReflectMessage(m) || BoundsMessage(m) || KeyMessage(m) || ChangeMessage(m) ||
      SystemMessage(m) || MouseMessage(m))
    return;
  TControl::WndProc(m);
}

