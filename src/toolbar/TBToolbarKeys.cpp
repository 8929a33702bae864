// Toolbars: accelerator keys, shortcuts, the menu bar, the application's
// key-down and key-menu notices, hints and the toolbar's messages.
#include <windowsx.h>

#include <algorithm>

#include "gui/Hints.h"
#include "toolbar/TBCommonWin.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBToolbar.h"

namespace {

// The toolbars that take part in the application's key handling, and the
// token of the one application-window hook they share.
std::vector<TTBCustomToolbar*> g_hookToolbars;
// Zero means that no hook is installed.
int g_hookToken = 0;

bool AskToolbarsOf(TCustomForm* Form, TMessage& Message) {
  // A disabled form, such as one behind a modal dialog, gets no shortcuts.
  if (!Form || !Form->HandleAllocated() || !IsWindowEnabled(Form->Handle())) return false;
  // A shortcut handler may create or destroy toolbars, so the loop walks a copy of the list. Each
  // pointer is looked up in the live list before it is used, because a toolbar destroyed by an
  // earlier handler is still in the copy.
  for (TTBCustomToolbar* t : std::vector<TTBCustomToolbar*>(g_hookToolbars)) {
    if (std::find(g_hookToolbars.begin(), g_hookToolbars.end(), t) == g_hookToolbars.end()) continue;
    if (!t->ProcessShortCuts() || FindHostForm(t) != Form) continue;
    if (t->IsShortCut(Message)) return true;
  }
  return false;
}

// WM_SYSCOMMAND to the visible, enabled docks and toolbars that receive
// menu events, in child order, depth first, until one answers.
bool SendSysCommand(TWinControl* Container, TMessage& Message) {
  for (int i = 0; i < Container->ControlCount(); ++i) {
    auto* c = dynamic_cast<TWinControl*>(Container->Controls(i));
    if (!c || !c->Visible() || !c->Enabled()) continue;
    if ((c->ControlStyle & csMenuEvents) && (dynamic_cast<TTBDock*>(c) || dynamic_cast<TTBCustomToolbar*>(c)) &&
        c->HandleAllocated()) {
      // A nonzero result means the message was answered, which ends the search. HandleWMSysCommand
      // returns 1 both when a menu opens and when it beeps for an unknown key.
      if (c->Perform(WM_SYSCOMMAND, Message.WParam, Message.LParam) != 0) return true;
    }
    // Children are searched even when the container itself does not qualify, so a menu bar inside
    // a plain panel is still found.
    if (SendSysCommand(c, Message)) return true;
  }
  return false;
}

bool ApplicationHook(TMessage& Message) {
  // The forms are asked from the nearest outward: the active MDI child, the active form, then the
  // main form. The first toolbar that takes the key ends the search, so the same shortcut in a
  // child window wins over the main form's.
  if (Message.Msg == CM_APPKEYDOWN) {
    TCustomForm* active = Application->ActiveForm();
    if (!active) active = Screen ? Screen->ActiveForm() : nullptr;
    // The toolbars expect an ordinary key-down message, so the notice is repacked with the same
    // parameters. Its result stays separate, and only success is copied back.
    TMessage key{WM_KEYDOWN, Message.WParam, Message.LParam, 0};
    if (active && active->FormStyle() == fsMDIForm) {
      TCustomForm* child = active->ActiveMDIChild();
      if (child && Screen && child == Screen->ActiveForm() && AskToolbarsOf(child, key)) {
        Message.Result = 1;
        return true;
      }
    }
    if (AskToolbarsOf(active, key)) {
      Message.Result = 1;
      return true;
    }
    TCustomForm* main = Application->MainForm();
    // The main form is skipped when it is also the active form, since it has just been asked.
    if (main && main != active && AskToolbarsOf(main, key)) {
      Message.Result = 1;
      return true;
    }
    return false;
  }
  if (Message.Msg == CM_APPSYSCOMMAND) {
    // Menu keys go to the active form only; there is no second try with the main form.
    TCustomForm* active = Application->ActiveForm();
    if (!active) return false;
    TMessage cmd{WM_SYSCOMMAND, Message.WParam, Message.LParam, 0};
    if (SendSysCommand(active, cmd)) {
      Message.Result = 1;
      return true;
    }
  }
  return false;
}

}  // namespace

const std::vector<TTBCustomToolbar*>& ToolbarsInApplicationHook() { return g_hookToolbars; }

// Compares what the toolbar needs now with what is installed and acts only on a difference, so it
// can be called after any change. Design time and destruction always count as needing nothing.
void TTBCustomToolbar::UpdateHooks() {
  const bool designing = (ComponentState() & csDesigning) != 0;
  const bool wantMain = !designing && !IsDestroying() && (FProcessShortCuts || FMenuBar);
  if (wantMain != FMainWindowHookInstalled) {
    FMainWindowHookInstalled = wantMain;
    if (wantMain) {
      g_hookToolbars.push_back(this);
      // All toolbars share one application hook. The first to join installs it and the last to
      // leave removes it: with two in the list, the first removal leaves one entry and the hook
      // stays.
      if (g_hookToolbars.size() == 1 && Application) g_hookToken = Application->HookMainWindow(ApplicationHook);
    } else {
      std::erase(g_hookToolbars, this);
      if (g_hookToolbars.empty() && Application && g_hookToken) {
        Application->UnhookMainWindow(g_hookToken);
        g_hookToken = 0;
      }
    }
  }
  // Only a menu bar needs to see posted messages; shortcut handling alone does not install this
  // hook.
  const bool wantGetMessage = !designing && !IsDestroying() && FMenuBar;
  if (wantGetMessage != getMessageHookInstalled_) {
    getMessageHookInstalled_ = wantGetMessage;
    if (wantGetMessage)
      InstallHookProc(this, GetMessageHook, hkGetMessage);
    else
      UninstallHookProc(this, GetMessageHook);
  }
}

void TTBCustomToolbar::GetMessageHook(TTBHookKind, void*, uintptr_t WParam, intptr_t LParam) {
  auto* msg = reinterpret_cast<MSG*>(LParam);
  // Only a message really being taken from the queue is redirected. One that is merely peeked at
  // will come by again.
  if (WParam != PM_REMOVE || !msg || msg->message != WM_SYSCHAR || !Application) return;
  TCustomForm* main = Application->MainForm();
  if (!main || !main->HandleAllocated() || GetCapture()) return;
  HWND client = main->ClientHandle();
  if (!client) return;
  // Alt+letter meant for the menu bar, met by the empty MDI client (or "-"
  // by a document window), goes to the main form.
  if (msg->hwnd == client || (msg->wParam == L'-' && IsChild(client, msg->hwnd))) msg->hwnd = main->Handle();
}

void TTBCustomToolbar::SetMenuBar(bool Value) {
  if (Value == FMenuBar) return;
  FMenuBar = Value;
  if (Value)
    ControlStyle |= csMenuEvents;
  else
    ControlStyle &= ~csMenuEvents;
  // View() makes the parts if they are missing, so the direct uses of FView below are valid.
  TTBViewStyle style = View()->Style();
  style = Value ? static_cast<TTBViewStyle>(style | vsMenuBar | vsUseHiddenAccels)
                : static_cast<TTBViewStyle>(style & ~(vsMenuBar | vsUseHiddenAccels));
  FView->SetStyle(style);
  // While loading, these related properties have stored values of their own, which must not be
  // replaced by the menu bar's defaults.
  if (!IsLoading()) {
    SetFullSize(Value);
    SetShrinkMode(Value ? tbsmWrap : tbsmChevron);
    SetCloseButton(!Value);
    SetProcessShortCuts(Value);
  }
  // SetProcessShortCuts updates the hooks only if its value changes, and it is not called at all
  // during loading, so the menu bar's own hook needs this call.
  UpdateHooks();
  FView->InvalidatePositions();
  Arrange();
}

void TTBCustomToolbar::SetProcessShortCuts(bool Value) {
  if (Value == FProcessShortCuts) return;
  FProcessShortCuts = Value;
  UpdateHooks();
}

bool TTBCustomToolbar::IsShortCut(TMessage& Message) {
  bool handled = false;
  // The event handler comes first, and if it handles the key the items are not asked.
  if (OnShortCut) OnShortCut(Message, handled);
  return handled || Items()->IsShortCut(Message);
}

bool TTBCustomToolbar::KeyboardOpen(wchar_t Key, bool RequirePrimaryAccel) {
  TTBView* v = View();
  v->SetAccelsVisibility(true);
  TTBItemViewer* found = nullptr;
  bool only = false;
  if (Key == 0)
    found = v->FirstSelectable();
  else
    found = v->NextSelectableWithAccel(nullptr, Key, RequirePrimaryAccel, only);
  const TTBKeyboardOpen action =
      KeyboardOpenAction(Key, found != nullptr, found && found->Item()->Enabled(), only, FMenuBar);
  // The destructor hides the accelerator marks again on every way out, including an exception in
  // the loop. If no item was found, the marks stay visible.
  struct THide {
    TTBView* V;
    bool Found;
    ~THide() {
      if (Found) V->SetAccelsVisibility(false);
    }
  } hide{v, found != nullptr};
  if (action == koNothing) return false;
  // The item has to be selected before the loop starts, since tbetExecuteSelected acts on the
  // selection.
  v->Select(found, false);
  v->EnterToolbarLoop(action == koEnterLoopExecute ? tbetExecuteSelected : 0);
  return true;
}

void TTBCustomToolbar::HandleWMSysCommand(TMessage& Message) {
  Message.Result = 0;
  // Windows uses the low four bits of the command itself, so they are masked off before comparing:
  // 0xF102 becomes 0xF100, which is SC_KEYMENU. A captured mouse means another operation is
  // running, and the key is left alone.
  if (!FMenuBar || !Enabled() || !Showing() || GetCapture() || (Message.WParam & 0xFFF0) != SC_KEYMENU) return;
  const wchar_t key = static_cast<wchar_t>(Message.LParam);
  // Alt+Space belongs to the window's system menu, so it stays unanswered.
  if (key == L' ') return;
  if (KeyboardOpen(key, false)) {
    Message.Result = 1;
    return;
  }
  // Nothing opened: "-" is the system's (a document window's menu).
  if (key == L'-') return;
  // An unknown letter beeps but still counts as answered, so no other toolbar is tried.
  SystemSettings().Beep();
  Message.Result = 1;
}

void TTBCustomToolbar::HandleHintShow(TMessage& Message) {
  auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
  if (!info || !FView) return;
  TTBItemViewer* v = FView->ViewerFromPoint(MakePoint(info->CursorPos.x, info->CursorPos.y));
  if (!v) {
    // No item here: no hint, and the empty area counts as one place.
    info->CursorRect = {0, 0, 0, 0};
    Message.Result = 1;
    return;
  }
  // The hint stays valid while the cursor is within this item, so moving to a neighbour asks
  // again.
  info->CursorRect = v->BoundsRect();
  // Any one of the three is enough to show the hint: the view's style, the item's option or the
  // toolbar's ShowHint. A result of 1 suppresses it, as an empty text does below.
  if (!(FView->Style() & vsAlwaysShowHints) && !(v->Item()->EffectiveOptions() & tboShowHint) && !ShowHint) {
    Message.Result = 1;
    return;
  }
  info->HintStr = v->GetHintText();
  Message.Result = info->HintStr.empty() ? 1 : 0;
}

void TTBCustomToolbar::WndProc(TMessage& Message) {
  // A message may arrive before the parts exist, so they are made here. The destroy messages are
  // left out, or a window going away would build them anew.
  if (!FView && !IsDestroying() && Message.Msg != WM_NCDESTROY && Message.Msg != WM_DESTROY) AfterConstruction();
  const bool modal = FView && (FView->State() & vsModal);
  switch (Message.Msg) {
    case WM_SYSCOMMAND:
      // Never the system's: a toolbar that does not open a menu answers 0.
      HandleWMSysCommand(Message);
      return;
    case CM_DIALOGKEY:
      if (Message.WParam == VK_MENU && FMenuBar && FView) FView->SetAccelsVisibility(true);
      break;
    case CM_DIALOGCHAR:
      // A menu bar gets its letters through WM_SYSCOMMAND, so only other toolbars answer here, and
      // only for a primary accelerator.
      if (!FMenuBar && Enabled() && Showing() && KeyboardOpen(static_cast<wchar_t>(Message.WParam), true)) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_MOUSELEAVE:
      TTBCustomDockableWindow::WndProc(Message);
      MouseLeft();
      return;
    // Over the toolbar's border the pointer has left the items, so this is treated like a leave.
    case WM_NCMOUSEMOVE:
      TTBCustomDockableWindow::WndProc(Message);
      MouseLeft();
      return;
    case WM_CONTEXTMENU:
      if (!modal) MouseLeft();
      break;
    case WM_CANCELMODE:
      if (modal) FView->CancelMode();
      break;
    case WM_SETCURSOR:
      // An item's cursor applies only in the client area. A null cursor from the item falls
      // through to the inherited handling.
      if (FView && LOWORD(Message.LParam) == HTCLIENT && FView->Selected()) {
        POINT p;
        GetCursorPos(&p);
        HCURSOR cursor = nullptr;
        TTBItemViewer* sel = FView->Selected();
        sel->GetCursor(sel->ScreenToClient(p), cursor);
        if (cursor) {
          ::SetCursor(cursor);
          Message.Result = 1;
          return;
        }
      }
      break;
    case WM_GETOBJECT:
      if (FView && FView->HandleWMGetObject(Message)) return;
      break;
    case CM_HINTSHOW:
      HandleHintShow(Message);
      return;
    case CM_SHOWHINTCHANGED:
      if (FView) {
        TTBViewStyle s = FView->Style();
        FView->SetStyle(ShowHint ? static_cast<TTBViewStyle>(s | vsAlwaysShowHints)
                                 : static_cast<TTBViewStyle>(s & ~vsAlwaysShowHints));
      }
      return;
    case CM_COLORCHANGED:
      if (FView) FView->SetBackgroundColor(Color());
      break;
    case CM_FONTCHANGED:
      TTBCustomDockableWindow::WndProc(Message);
      // With the system font in use, a change of the toolbar's own font does not affect the
      // layout.
      if (!FSystemFont && FView) {
        FView->InvalidatePositions();
        Arrange();
      }
      return;
    case CM_SYSFONTCHANGED:
      TTBCustomDockableWindow::WndProc(Message);
      if (FView) {
        FView->InvalidatePositions();
        Arrange();
      }
      return;
    case CM_CONTROLCHANGE: {
      auto* c = reinterpret_cast<TControl*>(Message.WParam);
      if (!FItem || !c || IsLoading() || IsDestroying()) return;
      // A nonzero LParam means the control was added, zero that it was removed. An added control
      // may already have a wrapper, so that is checked first.
      if (Message.LParam) {
        bool wrapped = false;
        for (int i = 0; i < FItem->Count() && !wrapped; ++i)
          if (auto* ci = dynamic_cast<TTBControlItem*>(FItem->GetItem(i)); ci && ci->Control() == c) wrapped = true;
        if (!wrapped) CreateControlWrapper(FItem->Count(), c);
      } else {
        // Freeing a wrapper can shorten the list, so the loop runs from the end and the remaining
        // indexes stay valid.
        for (int i = FItem->Count() - 1; i >= 0; --i)
          if (auto* ci = dynamic_cast<TTBControlItem*>(FItem->GetItem(i)); ci && ci->Control() == c) {
            // The control is already leaving by itself, so the wrapper is told not to free it as
            // well.
            ci->SetDontFreeControl(true);
            ci->Free();
          }
      }
      return;
    }
  }
  TTBCustomDockableWindow::WndProc(Message);
}
