#include "gui/Forms.h"

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <utility>

#include "gui/ActnList.h"
#include "gui/ComCtrls.h"
#include "gui/ControlRules.h"
#include "gui/GdiGuards.h"
#include "gui/GuiStrings.h"
#include "gui/Hints.h"
#include "gui/WindowClass.h"
#include "gui/WindowLifetime.h"
#include "rtl/ScopeExit.h"
#include "rtl/WinClasses.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

constexpr UINT CM_RELEASE = CM_BASE + 33;

// The MDI client whose frame's window is being destroyed on this thread.
// Wine frees the client's list of children when the client gets WM_DESTROY,
// before its children get theirs, and the MDI children's default handling
// reads that list (to take each off the window menu): until the windows are
// gone, the children are handled as plain windows.
thread_local HWND t_goingMDIClient = nullptr;

struct TFormsUnit {
  TFormsUnit() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                              ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    Screen = new TScreen(nullptr);
    Application = new TApplication(nullptr);
  }
  ~TFormsUnit() {
    delete Application;
    Application = nullptr;
    delete Screen;
    Screen = nullptr;
  }
} g_formsUnit;

BOOL CALLBACK DisableProc(HWND w, LPARAM l) {
  auto* ctx = reinterpret_cast<std::pair<HWND, TTaskWindowList*>*>(l);
  if (w != ctx->first && IsWindowVisible(w) && IsWindowEnabled(w)) {
    ctx->second->push_back(w);
    EnableWindow(w, FALSE);
  }
  return TRUE;
}

}  // namespace

TTaskWindowList DisableTaskWindows(HWND active) {
  TTaskWindowList list;
  std::pair<HWND, TTaskWindowList*> ctx{active, &list};
  EnumThreadWindows(GetCurrentThreadId(), DisableProc, reinterpret_cast<LPARAM>(&ctx));
  return list;
}

void EnableTaskWindows(const TTaskWindowList& list) {
  for (HWND w : list)
    if (IsWindow(w)) EnableWindow(w, TRUE);
}

TCustomForm* GetParentForm(TControl* control) { return control ? control->ParentForm() : nullptr; }

// ---------------------------------------------------------------------------
TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TControlCanvas>(this)) {
  visible_ = false;
  ControlStyle |= csAcceptsControls;
  parentFont_ = false;
  parentColor_ = false;
  color_ = clBtnFace;
  brush_.SetColor(color_);
  width_ = 320;
  height_ = 240;
  if (Screen) {
    Screen->forms_.push_back(this);
    PixelsPerInch = Screen->PixelsPerInch();
  }
}

TCustomForm::~TCustomForm() {
  Destroying();
  // A form deleted without Free: OnDestroy still runs, as late as it must.
  if (createCalled_ && !destroyCalled_) {
    destroyCalled_ = true;
    DoDestroy();
  }
  if (Screen) {
    auto& v = Screen->forms_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (Screen->activeForm_ == this) {
      Screen->activeForm_ = nullptr;
      Screen->activeControl_ = nullptr;
    }
  }
  if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
  // Free the children while this object is still a form.
  DestroyComponents();
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    RemoveControl(c);
    delete c;
  }
  DestroyHandle();
}

void TCustomForm::AfterConstruction() {
  if (createCalled_) return;
  createCalled_ = true;
  DoCreate();
}

void TCustomForm::BeforeDestruction() {
  if (createCalled_ && !destroyCalled_) {
    destroyCalled_ = true;
    DoDestroy();
  }
  // From here the form only goes: a part that asks for a window while it is
  // freed (a realign after its removal) gets none, so the form's window,
  // destroyed from now on, is not made again.
  ControlState |= csFreeing;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons v) {
  if (v == borderIcons_) return;
  borderIcons_ = v;
  RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle v) {
  if (v == formStyle_) return;
  formStyle_ = v;
  if (v == fsMDIChild) visible_ = true;
  RecreateWnd();
}

void TCustomForm::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.WinClassName = L"TKovForm";
  p.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  p.ExStyle = 0;
  p.WndParent = nullptr;
  if (formStyle_ == fsMDIChild) {
    p.WinClassName = L"TKovMDIChild";
    p.Style |= WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (visible_) p.Style |= WS_VISIBLE;
    p.ExStyle = WS_EX_MDICHILD;
    if (Application && Application->MainForm()) p.WndParent = Application->MainForm()->ClientHandle();
    if (Position == poDefault || Position == poDefaultPosOnly) p.X = p.Y = CW_USEDEFAULT;
    if (Position == poDefault || Position == poDefaultSizeOnly) p.Width = p.Height = CW_USEDEFAULT;
    return;
  }
  switch (borderStyle_) {
    case bsNone: p.Style |= WS_POPUP; break;
    case bsSingle: p.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: p.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      p.Style |= WS_POPUP | WS_CAPTION | DS_MODALFRAME;
      p.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case bsToolWindow: p.Style |= WS_CAPTION; p.ExStyle |= WS_EX_TOOLWINDOW; break;
    case bsSizeToolWin: p.Style |= WS_CAPTION | WS_THICKFRAME; p.ExStyle |= WS_EX_TOOLWINDOW; break;
  }
  if (borderStyle_ != bsNone) {
    if (borderIcons_ & biSystemMenu) p.Style |= WS_SYSMENU;
    if (borderStyle_ == bsSingle || borderStyle_ == bsSizeable) {
      if (borderIcons_ & biMinimize) p.Style |= WS_MINIMIZEBOX;
      if (borderIcons_ & biMaximize) p.Style |= WS_MAXIMIZEBOX;
    }
  }
  if (formStyle_ == fsStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
  if (formStyle_ == fsMDIForm) p.WinClassName = L"TKovMDIForm";
  if (Position == poDefault || Position == poDefaultPosOnly) p.X = p.Y = CW_USEDEFAULT;
  if (Position == poDefault || Position == poDefaultSizeOnly) p.Width = p.Height = CW_USEDEFAULT;
  // The main form stands on the task bar; other forms are owned.
  bool isMain = Application && Application->MainForm() == this;
  if (!isMain && Application) {
    TCustomForm* mf = Application->MainForm();
    p.WndParent = mf && mf->HandleAllocated() ? mf->Handle() : Application->Handle();
  }
}

void TCustomForm::CreateWindowHandle(const TCreateParams& p) {
  TWinControl::CreateWindowHandle(p);
}

void TCustomForm::CreateHandleDone() {
  if (formStyle_ == fsMDIForm) {
    CLIENTCREATESTRUCT ccs{nullptr, 0xFF00};
    RECT r;
    GetClientRect(handle_, &r);
    // With all child styles a child is shown only when its form says so.
    clientHandle_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                    WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL |
                                        MDIS_ALLCHILDSTYLES,
                                    0, 0, r.right, r.bottom, handle_, nullptr, GetModuleHandleW(nullptr), &ccs);
    if (!clientHandle_) RaiseLastOSError();
    // No child yet, nothing to scroll to: the client hides its bars at its
    // first layout anyway. Hidden now, the frame is never shown with them
    // for a moment (themed, each drawing of them costs dozens of
    // window-server round trips, and the showing frame draws them often).
    ShowScrollBar(clientHandle_, SB_BOTH, FALSE);
  }
  AfterConstruction();
}

void TCustomForm::DestroyWindowHandle() {
  const HWND client = std::exchange(clientHandle_, nullptr);
  if (formStyle_ == fsMDIForm && client) {
    const TScopedValue going{t_goingMDIClient, client};
    TWinControl::DestroyWindowHandle();
    return;
  }
  if (formStyle_ == fsMDIChild && handle_ && GetParent(handle_)) {
    // The client window keeps its own list of children.
    ControlState |= csDestroyingHandle;
    SendMessageW(GetParent(handle_), WM_MDIDESTROY, reinterpret_cast<WPARAM>(handle_), 0);
    ControlState &= ~csDestroyingHandle;
    handle_ = nullptr;
    return;
  }
  TWinControl::DestroyWindowHandle();
}

void TCustomForm::AlignControls(TControl* control, RECT& rect) {
  TWinControl::AlignControls(control, rect);
  // The MDI client window takes what the aligned controls leave.
  if (clientHandle_)
    SetWindowPos(clientHandle_, HWND_BOTTOM, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOACTIVATE);
}

void TCustomForm::DefaultHandler(TMessage& m) {
  if (!handle_) {
    m.Result = 0;
    return;
  }
  if (formStyle_ == fsMDIForm && m.Msg == WM_SIZE && clientHandle_)
    // The frame's own size for the client window would only be replaced
    // by the alignment's (AlignControls): moving it twice redraws it twice.
    m.Result = 0;
  else if (formStyle_ == fsMDIForm)
    m.Result = DefFrameProcW(handle_, clientHandle_, m.Msg, m.WParam, m.LParam);
  else if (formStyle_ == fsMDIChild && !(t_goingMDIClient && GetParent(handle_) == t_goingMDIClient))
    m.Result = DefMDIChildProcW(handle_, m.Msg, m.WParam, m.LParam);
  else
    m.Result = DefWindowProcW(handle_, m.Msg, m.WParam, m.LParam);
}

void TCustomForm::PaintWindow(HDC dc) {
  if (!OnPaint) return;
  TCanvasPaintScope scope(static_cast<TControlCanvas*>(canvas_.get()), dc);
  canvas_->Font()->Assign(font_);
  canvas_->Brush()->SetColor(color_);
  OnPaint(this);
}

TWindowState TCustomForm::WindowState() {
  if (handle_) {
    if (IsIconic(handle_)) return wsMinimized;
    if (IsZoomed(handle_)) return wsMaximized;
    if (IsWindowVisible(handle_)) return wsNormal;
  }
  return windowState_;
}

void TCustomForm::SetWindowState(TWindowState v) {
  windowState_ = v;
  if (handle_ && IsWindowVisible(handle_)) {
    ShowWindow(handle_, v == wsMinimized ? SW_MINIMIZE : v == wsMaximized ? SW_MAXIMIZE : SW_RESTORE);
  }
}

void TCustomForm::ApplyPosition() {
  if (positioned_) return;
  positioned_ = true;
  if (formStyle_ == fsMDIChild) return;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT center = work;
  if (Position == poMainFormCenter || Position == poOwnerFormCenter) {
    TCustomForm* ref = Position == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
    if (!ref && Application) ref = Application->MainForm();
    if (ref && ref != this && ref->HandleAllocated() && IsWindowVisible(ref->Handle()))
      GetWindowRect(ref->Handle(), &center);
  } else if (Position != poScreenCenter && Position != poDesktopCenter) {
    return;
  }
  int l = center.left + (center.right - center.left - width_) / 2;
  int t = center.top + (center.bottom - center.top - height_) / 2;
  l = std::max<int>(work.left, std::min<int>(l, work.right - width_));
  t = std::max<int>(work.top, std::min<int>(t, work.bottom - height_));
  SetBounds(l, t, width_, height_);
}

void TCustomForm::SetVisible(bool v) {
  if (formStyle_ == fsMDIChild && !v && handle_) {
    visible_ = false;
    ShowWindow(handle_, SW_HIDE);
    return;
  }
  if (v == visible_ && (handle_ ? (IsWindowVisible(handle_) != 0) == v : !v)) return;
  visible_ = v;
  if (v) {
    HandleNeeded();
    // Subclasses settle placement and state before the window appears.
    Perform(CM_SHOWINGCHANGED, 1);
    ApplyPosition();
    int cmd = windowState_ == wsMinimized ? SW_SHOWMINIMIZED
              : windowState_ == wsMaximized ? SW_SHOWMAXIMIZED
                                            : SW_SHOWNORMAL;
    ShowWindow(handle_, cmd);
    if (formStyle_ == fsMDIChild && clientHandle_ == nullptr && GetParent(handle_))
      SendMessageW(GetParent(handle_), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(handle_), 0);
  } else if (handle_) {
    ShowWindow(handle_, SW_HIDE);
  }
}

bool TCustomForm::Showing() { return handle_ && IsWindowVisible(handle_); }

void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::BringToFront() {
  if (!handle_) return;
  if (formStyle_ == fsMDIChild) {
    SendMessageW(GetParent(handle_), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(handle_), 0);
    return;
  }
  SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(handle_);
}

bool TCustomForm::CloseQuery() {
  bool can = true;
  // MDI children are asked first.
  if (formStyle_ == fsMDIForm)
    for (int i = 0; i < MDIChildCount(); ++i)
      if (!MDIChildren(i)->CloseQuery()) return false;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Close() {
  if (modal_) {
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
  if (Application && Application->MainForm() == this) action = caFree;
  DoClose(action);
  if (action == caNone) return;
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}

void TCustomForm::Release() {
  if (handle_)
    PostMessageW(handle_, CM_RELEASE, 0, 0);
  else
    Free();
}

TModalResult TCustomForm::ShowModal() {
  if (modal_ || (handle_ && IsWindowVisible(handle_)) || !enabled_)
    throw EInvalidOperation(LoadStr(SCannotShowModal));
  if (GetCapture()) SendMessageW(GetCapture(), WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  HWND prevActive = GetActiveWindow();
  HWND prevFocus = GetFocus();
  HandleNeeded();
  TTaskWindowList disabled = DisableTaskWindows(handle_);
  modal_ = true;
  modalResult_ = mrNone;
  Application->ModalStarted();
  bool quit = false;
  try {
    Show();
    SetActiveWindow(handle_);
    for (;;) {
      Application->HandleMessage();
      if (Application->Terminated()) {
        quit = true;
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
      }
      if (modalResult_ != mrNone) {
        // A handler that fails keeps the dialog open; the error is shown.
        bool close = quit;
        if (!close) {
          try {
            close = CloseQuery();
            if (close) {
              TCloseAction action = caHide;
              DoClose(action);
              close = action != caNone;
            }
          } catch (const Exception& e) {
            Application->HandleException(&e);
            close = false;
          }
        }
        if (close) break;
        modalResult_ = mrNone;
      }
    }
  } catch (...) {
    modal_ = false;
    Application->ModalFinished();
    EnableTaskWindows(disabled);
    if (handle_) SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                              SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    visible_ = false;
    throw;
  }
  modal_ = false;
  Application->ModalFinished();
  EnableTaskWindows(disabled);
  if (prevActive && IsWindow(prevActive)) SetActiveWindow(prevActive);
  if (handle_) SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                            SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  visible_ = false;
  if (prevFocus && IsWindow(prevFocus)) ::SetFocus(prevFocus);
  return modalResult_;
}

void TCustomForm::SetActiveControl(TWinControl* c) {
  activeControl_ = c;
  if (c && handle_ && active_ && c->CanFocus()) ::SetFocus(c->Handle());
}

void TCustomForm::FocusControl(TWinControl* c) {
  if (!c->CanFocus()) throw EInvalidOperation(LoadStr(SCannotFocus));
  activeControl_ = c;
  if (handle_ && IsWindowVisible(handle_)) ::SetFocus(c->Handle());
}

void TCustomForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation(LoadStr(SCannotFocus));
  if (activeControl_ && activeControl_->CanFocus())
    ::SetFocus(activeControl_->Handle());
  else
    ::SetFocus(Handle());
}

namespace {

TCustomTabControl* FirstShowingTabControl(TWinControl* parent) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* c = dynamic_cast<TWinControl*>(parent->Controls(i));
    if (!c || !c->Showing() || !c->Enabled()) continue;
    if (auto* tabs = dynamic_cast<TCustomTabControl*>(c)) return tabs;
    if (TCustomTabControl* inner = FirstShowingTabControl(c)) return inner;
  }
  return nullptr;
}

}  // namespace

bool TCustomForm::SetFocusedControl(TWinControl* c) {
  if (c && formStyle_ == fsMDIChild && handle_) {
    // The keyboard is in the MDI client now: the frame forgets its own
    // control, or its next focus would take the keys from the document.
    HWND client = GetParent(handle_);
    auto* frame = dynamic_cast<TCustomForm*>(client ? FindControl(GetParent(client)) : nullptr);
    if (frame && frame->formStyle_ == fsMDIForm) frame->SetFocusedControl(nullptr);
  }
  if (focusedControl_ == c) return true;
  TWinControl* old = focusedControl_;
  focusedControl_ = c;
  activeControl_ = c;
  if (Screen) {
    Screen->activeControl_ = c;
    Screen->activeForm_ = this;
  }
  if (old) old->Perform(CM_EXIT);
  if (c && focusedControl_ == c) c->Perform(CM_ENTER);
  Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(c));
  return true;
}

void TCustomForm::ControlDestroyed(TWinControl* c) {
  if (activeControl_ && (activeControl_ == c || c->ContainsControl(activeControl_))) activeControl_ = nullptr;
  if (focusedControl_ && (focusedControl_ == c || c->ContainsControl(focusedControl_))) focusedControl_ = nullptr;
  if (Screen && Screen->activeControl_ == c) Screen->activeControl_ = nullptr;
}

int TCustomForm::MDIChildCount() {
  int n = 0;
  if (formStyle_ != fsMDIForm || !clientHandle_) return 0;
  for (int i = 0; Screen && i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f->formStyle_ == fsMDIChild && f->handle_ && GetParent(f->handle_) == clientHandle_) ++n;
  }
  return n;
}

TCustomForm* TCustomForm::MDIChildren(int index) {
  if (formStyle_ != fsMDIForm || !clientHandle_) return nullptr;
  for (int i = 0; Screen && i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f->formStyle_ == fsMDIChild && f->handle_ && GetParent(f->handle_) == clientHandle_ && index-- == 0) return f;
  }
  return nullptr;
}

TCustomForm* TCustomForm::ActiveMDIChild() {
  if (!clientHandle_) return nullptr;
  HWND h = reinterpret_cast<HWND>(SendMessageW(clientHandle_, WM_MDIGETACTIVE, 0, 0));
  return dynamic_cast<TCustomForm*>(FindControl(h));
}

void TCustomForm::Cascade() {
  if (clientHandle_) SendMessageW(clientHandle_, WM_MDICASCADE, 0, 0);
}
void TCustomForm::Tile() {
  if (clientHandle_) SendMessageW(clientHandle_, WM_MDITILE, MDITILE_HORIZONTAL, 0);
}
void TCustomForm::ArrangeIcons() {
  if (clientHandle_) SendMessageW(clientHandle_, WM_MDIICONARRANGE, 0, 0);
}
void TCustomForm::Next() {
  if (clientHandle_) SendMessageW(clientHandle_, WM_MDINEXT, 0, 0);
}
void TCustomForm::Previous() {
  if (clientHandle_) SendMessageW(clientHandle_, WM_MDINEXT, 0, 1);
}

bool TCustomForm::IsShortCut(WORD key, TShiftState shift) {
  for (TActionList* l : std::vector<TActionList*>(TActionList::All())) {
    TComponent* o = l->Owner();
    while (o && o != this) o = o->Owner();
    if (o == this && l->IsShortCut(key, shift)) return true;
  }
  return false;
}

bool TCustomForm::DoKeyDown(TMessage& m) {
  // The form's own events, without the parent form's preview of its
  // controls' keys.
  return controlrules::RunKeyMessage(
      m, [this](WORD& key, TShiftState shift) { KeyDown(key, shift); },
      [this](WORD& key, TShiftState shift) { KeyUp(key, shift); });
}

bool TCustomForm::DoKeyPress(TMessage& m) {
  wchar_t ch = static_cast<wchar_t>(m.WParam);
  KeyPress(ch);
  m.WParam = ch;
  return ch == 0;
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}
void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}
void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}
void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}
void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}
void TCustomForm::Resizing(TWindowState state) { windowState_ = state; }

void TCustomForm::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_CLOSE:
      Close();
      m.Result = 0;
      return;
    case CM_RELEASE:
      Free();
      return;
    case WM_SHOWWINDOW:
      DefaultHandler(m);
      if (m.WParam)
        DoShow();
      else
        DoHide();
      return;
    case WM_SIZE:
      if (m.WParam == SIZE_MINIMIZED)
        Resizing(wsMinimized);
      else if (m.WParam == SIZE_MAXIMIZED)
        Resizing(wsMaximized);
      else if (m.WParam == SIZE_RESTORED)
        Resizing(wsNormal);
      break;
    case WM_ACTIVATE: {
      bool activating = LOWORD(m.WParam) != WA_INACTIVE;
      active_ = activating;
      if (activating) {
        if (Screen) Screen->activeForm_ = this;
        if (formStyle_ != fsMDIForm || !ActiveMDIChild()) {
          TWinControl* c = activeControl_;
          if (!c || !c->CanFocus()) c = FindNextControl(nullptr, true, true, false);
          if (c && c->CanFocus() && !HIWORD(m.WParam)) {
            ::SetFocus(c->Handle());
            Activate();
            m.Result = 0;
            return;
          }
        }
        DefaultHandler(m);
        Activate();
      } else {
        DefaultHandler(m);
        Deactivate();
      }
      return;
    }
    case WM_MDIACTIVATE:
      DefaultHandler(m);
      if (reinterpret_cast<HWND>(m.LParam) == handle_) {
        active_ = true;
        if (activeControl_ && activeControl_->CanFocus()) ::SetFocus(activeControl_->Handle());
        Activate();
      } else if (reinterpret_cast<HWND>(m.WParam) == handle_) {
        active_ = false;
        Deactivate();
      }
      return;
    case WM_ACTIVATEAPP:
      DefaultHandler(m);
      if (Application) {
        Application->SetActive(m.WParam != 0);
        TNotifyEvent& e = m.WParam ? Application->OnActivate : Application->OnDeactivate;
        if (e) e(Application);
      }
      return;
    case CM_DIALOGKEY: {
      WORD key = static_cast<WORD>(m.WParam);
      TShiftState shift = KeyboardStateToShiftState();
      if (key == VK_TAB && !(shift & (ssCtrl | ssAlt))) {
        SelectNext(activeControl_, !(shift & ssShift), true);
        m.Result = 1;
        return;
      }
      TWinControl::WndProc(m);
      if (m.Result) return;
      if (key == VK_TAB && (shift & ssCtrl) && !(shift & ssAlt) && formStyle_ != fsMDIForm &&
          formStyle_ != fsMDIChild) {
        // A tabbed dialog turns its pages wherever its focus is (a tab
        // control holding the focus took the key above).
        if (TCustomTabControl* tabs = FirstShowingTabControl(this)) {
          tabs->SelectNextTab(!(shift & ssShift));
          m.Result = 1;
          return;
        }
      }
      if ((key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) && activeControl_ &&
          activeControl_->Parent()) {
        TWinControl* next = activeControl_->Parent()->FindNextControl(
            activeControl_, key == VK_RIGHT || key == VK_DOWN, false, false);
        if (next && next->Parent() == activeControl_->Parent()) {
          next->SetFocus();
          m.Result = 1;
        }
      }
      return;
    }
    case WM_SETFOCUS: {
      TWinControl* c = activeControl_;
      if (formStyle_ == fsMDIForm && c && c != this && c->CanFocus()) {
        // The frame's own control had the keyboard last: straight back to
        // it, not through the active document (which would take it).
        ::SetFocus(c->Handle());
        return;
      }
      DefaultHandler(m);
      // An MDI child is given the focus by its client when it is activated;
      // one never focused before hands it to its first control.
      if ((!c || !c->CanFocus()) && formStyle_ == fsMDIChild) c = FindNextControl(nullptr, true, true, false);
      if (c && c != this && c->CanFocus()) ::SetFocus(c->Handle());
      return;
    }
    case WM_NCCREATE:
      DefaultHandler(m);
      if (borderStyle_ == bsDialog && formStyle_ != fsMDIChild) {
        // A dialog's system menu offers only Move and Close.
        if (HMENU menu = GetSystemMenu(handle_, FALSE)) {
          for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
            UINT id = GetMenuItemID(menu, i);
            if (id != SC_MOVE && id != SC_CLOSE) DeleteMenu(menu, i, MF_BYPOSITION);
          }
        }
      }
      return;
    case CM_SHOWINGCHANGED:
      return;
    case WM_SYSCOMMAND:
      // A key-menu command goes to the application's hooks first (a menu
      // bar opens its menu); an MDI child's goes on to its frame anyway.
      if ((m.WParam & 0xFFF0) == SC_KEYMENU && formStyle_ != fsMDIChild && Application &&
          !(ComponentState() & csDesigning) &&
          SendMessageW(Application->Handle(), CM_APPSYSCOMMAND, m.WParam, m.LParam) != 0) {
        m.Result = 0;
        return;
      }
      break;
  }
  TWinControl::WndProc(m);
}

// ---------------------------------------------------------------------------
TFrame::TFrame(TComponent* owner) : TWinControl(owner) {
  ControlStyle |= csAcceptsControls;
  color_ = clBtnFace;
  brush_.SetColor(color_);
  width_ = 320;
  height_ = 240;
  tabStop_ = true;
}

void TFrame::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.WinClassName = L"TKovFrame";
  p.ExStyle |= WS_EX_CONTROLPARENT;
}

// ---------------------------------------------------------------------------
TApplication::TApplication(TComponent* owner) : TComponent(owner) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  String s = path;
  size_t slash = s.find_last_of(L"\\/");
  if (slash != String::npos) s.erase(0, slash + 1);
  size_t dot = s.rfind(L'.');
  if (dot != String::npos) s.erase(dot);
  title_ = s;
}

TApplication::~TApplication() {
  Destroying();
  SetShowHint(false);
  DestroyComponents();
  hooks_.clear();
  if (handle_) DestroyWindow(handle_);
  WakeMainThread = nullptr;
  if (comInitialized_) CoUninitialize();
}

void TApplication::Initialize() {
  Handle();
  if (!comInitialized_) comInitialized_ = SUCCEEDED(CoInitialize(nullptr));
  SetShowHint(true);
}

int TApplication::HookMainWindow(const TWindowHook& Hook) {
  const int token = nextHookToken_++;
  hooks_.push_back({token, Hook});
  return token;
}

void TApplication::UnhookMainWindow(int Token) {
  std::erase_if(hooks_, [Token](const THookEntry& e) { return e.Token == Token; });
}

void TApplication::SetShowHint(bool Value) {
  if (Value == showHint_) return;
  showHint_ = Value;
  if (Value)
    InstallHintManager(this);
  else
    RemoveHintManager(this);
}

LRESULT CALLBACK TApplication::AppWndProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (Application && !Application->hooks_.empty()) {
    TMessage m{msg, w, l, 0};
    std::vector<THookEntry> hooks = Application->hooks_;
    for (const THookEntry& e : hooks) {
      bool alive = false;
      for (const THookEntry& x : Application->hooks_) alive = alive || x.Token == e.Token;
      if (alive && e.Hook(m)) return m.Result;
    }
  }
  switch (msg) {
    case WM_NULL:
      CheckSynchronize();
      return 0;
    case WM_CLOSE:
      if (Application && Application->MainForm()) Application->MainForm()->Close();
      return 0;
  }
  return DefWindowProcW(h, msg, w, l);
}

HWND TApplication::Handle() {
  if (!handle_) {
    RegisterWindowClass({.Name = L"TApplication", .Proc = AppWndProc});
    handle_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"TApplication", title_.c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!handle_) RaiseLastOSError();
    HWND h = handle_;
    WakeMainThread = [h] { PostMessageW(h, WM_NULL, 0, 0); };
  }
  return handle_;
}

void TApplication::SetTitle(const String& v) {
  title_ = v;
  if (handle_) SetWindowTextW(handle_, v.c_str());
}

HWND TApplication::ActiveFormHandle() {
  HWND w = GetActiveWindow();
  if (w && (w == handle_ || TWinControl::FindControl(w) || GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId())) return w;
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated()) return Screen->ActiveForm()->Handle();
  return nullptr;
}

TCustomForm* TApplication::ActiveForm() {
  return dynamic_cast<TCustomForm*>(TWinControl::FindControl(GetActiveWindow()));
}

void TApplication::Terminate() {
  if (!terminated_) PostQuitMessage(0);
}

bool TApplication::IsShortCut(WORD key, TShiftState shift, TWinControl* focused) {
  TCustomForm* form = focused ? focused->ParentForm() : nullptr;
  if (form && form->IsShortCut(key, shift)) return true;
  // Then whoever hooked the application window (toolbars and menu bars).
  if (!hooks_.empty() &&
      SendMessageW(Handle(), CM_APPKEYDOWN, key, (shift & ssAlt) ? static_cast<LPARAM>(0x20000000) : 0) != 0)
    return true;
  // A document window's keys also reach the commands of its frame.
  if (form && form->FormStyle() == fsMDIChild && mainForm_ && mainForm_ != form && mainForm_->IsShortCut(key, shift))
    return true;
  return false;
}

void TApplication::DispatchOne(MSG& msg) {
  CancelHintOnMessage(msg);
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
    HWND h = msg.hwnd;
    TWinControl* c = nullptr;
    while (h && !(c = TWinControl::FindControl(h))) {
      if (!(GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) break;
      h = GetParent(h);
    }
    if (c && c->Perform(CN_BASE + msg.message, msg.wParam, msg.lParam)) return;
  }
  // Ctrl+Tab and Ctrl+F4 switch and close documents only from the frame's
  // own windows, never from a dialog in front of it.
  if (mainForm_ && mainForm_->FormStyle() == fsMDIForm && mainForm_->ClientHandle() &&
      (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
      GetAncestor(msg.hwnd, GA_ROOT) == mainForm_->Handle() && TranslateMDISysAccel(mainForm_->ClientHandle(), &msg))
    return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

bool TApplication::ProcessMessage(MSG& msg) {
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    // Outer loops (a modal loop's caller, the main loop) see it too.
    if (modalLevel_ > 0) PostQuitMessage(static_cast<int>(msg.wParam));
    return true;
  }
  bool handled = false;
  if (OnMessage) OnMessage(msg, handled);
  if (!handled) DispatchOne(msg);
  return true;
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
    if (msg.message == WM_QUIT) break;
  }
  CheckSynchronize();
}

namespace {

// The action clients among the visible controls of a shown container.
void InitiateClientActions(TWinControl* container) {
  for (int i = 0; i < container->ControlCount(); ++i) {
    TControl* c = container->Controls(i);
    if (!c->Visible()) continue;
    if (c->ControlStyle & csActionClient) c->InitiateAction();
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->ControlCount() > 0) InitiateClientActions(w);
  }
}

}  // namespace

bool TApplication::DoIdle() {
  bool done = true;
  for (int i = 0; Screen && i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (!f->HandleAllocated() || !IsWindowVisible(f->Handle())) continue;
    for (TActionList* l : std::vector<TActionList*>(TActionList::All())) {
      TComponent* o = l->Owner();
      while (o && o != f) o = o->Owner();
      if (o == f) l->UpdateActions();
    }
    InitiateClientActions(f);
  }
  if (OnIdle) OnIdle(this, done);
  if (CheckSynchronize()) done = false;
  return done;
}

void TApplication::HandleMessage() {
  MSG msg;
  try {
    if (!ProcessMessage(msg)) {
      bool done = DoIdle();
      if (done && !terminated_) {
        HANDLE ev = SyncEvent();
        MsgWaitForMultipleObjectsEx(ev ? 1 : 0, ev ? &ev : nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      }
    }
  } catch (const Exception& e) {
    HandleException(&e);
  }
}

int TApplication::Run() {
  Handle();
  if (mainForm_ && ShowMainForm) mainForm_->Show();
  int code = 0;
  while (!terminated_) {
    // This look at the queue costs a round trip per message, yet taking it
    // away made a typed byte and its save slower under Wine (20 ms against
    // 15.5, measured): it stays.
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == WM_QUIT) code = static_cast<int>(msg.wParam);
    HandleMessage();
  }
  return code;
}

void TApplication::SetHint(const String& v) {
  if (v == hint_) return;
  hint_ = v;
  if (OnHint) OnHint(this);
}

void TApplication::CancelHint() {
  if (OnCancelHint) OnCancelHint();
}

void TApplication::HintMouseMessage(TControl* control, TMessage& message) {
  if (OnHintMouseMessage) OnHintMouseMessage(control, message);
}

String TApplication::CurrentHelpFile() {
  TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
  return active && !active->HelpFile.empty() ? active->HelpFile : HelpFile;
}

bool TApplication::HelpCommand(WORD command, intptr_t data) {
  if (!OnHelp) return false;
  bool callHelp = true;
  return OnHelp(command, data, callHelp);
}

void TApplication::HandleException(const Exception* e) {
  if (!e || dynamic_cast<const EAbort*>(e)) return;
  if (handlingException_) {
    // A failure repeating while the box is up (a timer's) is told once.
    for (const Exception& waiting : pendingExceptions_)
      if (waiting.Message == e->Message) return;
    pendingExceptions_.push_back(*e);
    return;
  }
  handlingException_ = true;
  auto show = [this](const Exception& shown) {
    try {
      if (OnException)
        OnException(this, shown);
      else
        ShowException(shown);
    } catch (...) {
    }
  };
  show(*e);
  while (!pendingExceptions_.empty()) {
    const Exception next = std::move(pendingExceptions_.front());
    pendingExceptions_.pop_front();
    show(next);
  }
  handlingException_ = false;
}

void TApplication::ShowException(const Exception& e) {
  String msg = e.Message;
  if (!msg.empty() && msg.back() > L'.') msg += L'.';
  MessageBox(msg, title_, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const String& text, const String& caption, UINT flags) {
  HWND owner = ActiveFormHandle();
  if (!owner) owner = Handle();
  TTaskWindowList list = DisableTaskWindows(nullptr);
  int r = ::MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
  EnableTaskWindows(list);
  return r;
}

// ---------------------------------------------------------------------------
TScreen::TScreen(TComponent* owner) : TComponent(owner) {
  pixelsPerInch_ = ScreenPixelsPerInch();
  UpdateFonts();
}

TScreen::~TScreen() { Destroying(); }

void TScreen::UpdateFonts() {
  SystemFontsChanged();
  LOGFONTW lf{};
  if (SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0)) {
    iconFont_.SetHandle(TOwnedFont(CreateFontIndirectW(&lf)));
  }
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
    messageFont_.SetHandle(TOwnedFont(CreateFontIndirectW(&ncm.lfMessageFont)));
    menuFont_.SetHandle(TOwnedFont(CreateFontIndirectW(&ncm.lfMenuFont)));
  }
}

RECT TScreen::WorkAreaRect() const {
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

HCURSOR TScreen::Cursors(TCursor index) {
  for (auto& c : cursors_)
    if (c.first == index) return c.second;
  const wchar_t* id = IDC_ARROW;
  switch (index) {
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS: case crVSplit: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE: case crHSplit: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass: case crSQLWait: id = IDC_WAIT; break;
    case crNoDrop: case crNo: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    case crNone: return nullptr;
    default: break;
  }
  return LoadCursorW(nullptr, id);
}

void TScreen::SetCursors(TCursor index, HCURSOR cursor) {
  for (auto& c : cursors_)
    if (c.first == index) {
      c.second = cursor;
      return;
    }
  cursors_.emplace_back(index, cursor);
}

void TScreen::SetCursor(TCursor v) {
  cursor_ = v;
  ::SetCursor(Cursors(v == crDefault ? crArrow : v));
}

namespace {
int CALLBACK EnumFontsProc(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM l) {
  auto* list = reinterpret_cast<TStringList*>(l);
  if (lf->lfFaceName[0] != L'@' && list->IndexOf(lf->lfFaceName) < 0) list->Add(lf->lfFaceName);
  return 1;
}
}  // namespace

const TStringList& TScreen::Fonts() {
  if (!fonts_) {
    fonts_ = std::make_unique<TStringList>();
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(TScreenDC(), &lf, EnumFontsProc, reinterpret_cast<LPARAM>(fonts_.get()), 0);
    fonts_->Sort();
  }
  return *fonts_;
}
