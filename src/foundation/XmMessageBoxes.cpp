/*
 * Shows message boxes over the active form, asks questions whose answer can be remembered, and
 * picks the owner for popups. ShowMessageBox saves the state it changes, runs the box with a
 * thread hook that counts quit messages, and puts windows, position and focus back on both the
 * normal and the exception path. The remembered answer lives in the caller's variable, where 0
 * means that the question is still open; its dialog is a standard message dialog with a check box
 * fitted in above the buttons.
 */
#include "foundation/XmMessageBoxes.h"

#include <memory>

#include "foundation/FormsStrings.h"
#include "gui/GdiGuards.h"

namespace {

// Each open box holds its own hook (a box opened from inside another's loop
// must not take the outer one's); a box sees a quit by the count rising
// while it is open.
thread_local unsigned t_quitsSeen = 0;
thread_local int t_openHooks = 0;

// Must pass each message on to the next hook. With two boxes open both hooks count the same
// WM_QUIT, so TQuitWatch asks only whether the count changed: when it goes from 0 to 2, both boxes
// see the quit.
LRESULT CALLBACK QuitWatch(int code, WPARAM w, LPARAM l) {
  if (code >= 0 && l) {
    auto* msg = reinterpret_cast<MSG*>(l);
    if (msg->message == WM_QUIT) ++t_quitsSeen;
  }
  return CallNextHookEx(nullptr, code, w, l);
}

// The quit watch for one box's lifetime.
class TQuitWatch {
 public:
  // start_ is declared before hook_, so the count is read before this hook can change it. If the
  // hook cannot be installed the box still runs.
  TQuitWatch() : start_(t_quitsSeen), hook_(SetWindowsHookExW(WH_GETMESSAGE, QuitWatch, nullptr, GetCurrentThreadId())) {
    if (hook_) ++t_openHooks;
  }
  ~TQuitWatch() {
    if (hook_ && UnhookWindowsHookEx(hook_)) --t_openHooks;
  }
  TQuitWatch(const TQuitWatch&) = delete;
  TQuitWatch& operator=(const TQuitWatch&) = delete;
  bool QuitSeen() const { return t_quitsSeen != start_; }

 private:
  unsigned start_;
  HHOOK hook_;
};

HMONITOR MonitorOf(HWND w) {
  return w ? MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST) : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

bool IsToolWindow(HWND w) { return (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0; }

}  // namespace

// Starts from the active window, else the last active popup; one that is minimized, hidden or
// disabled gives way to the application window. From a tool window it climbs the owners to the
// first ordinary window, then tries the main form, so a tool window is never returned unless it is
// the application window.
HWND GetPopupOwnerWindow() {
  HWND app = Application->Handle();
  HWND w = GetActiveWindow();
  if (!w) w = GetLastActivePopup(app);
  if (w && (IsIconic(w) || !IsWindowVisible(w) || !IsWindowEnabled(w))) w = nullptr;
  if (w && IsToolWindow(w)) {
    HWND up = GetWindow(w, GW_OWNER);
    while (up && IsToolWindow(up)) up = GetWindow(up, GW_OWNER);
    if (up) {
      w = up;
    } else {
      TCustomForm* main = Application->MainForm();
      w = main && main->HandleAllocated() && !IsToolWindow(main->Handle()) ? main->Handle() : app;
    }
  }
  return w ? w : app;
}

int ShowMessageBox(const String& text, const String& caption, UINT flags) {
  if (Application->UseRightToLeftReading()) flags |= MB_RTLREADING;
  HWND app = Application->Handle();
  TCustomForm* activeForm = Screen->ActiveForm();
  HWND active = activeForm && activeForm->HandleAllocated() ? activeForm->Handle() : nullptr;
  if (active && !IsWindow(active)) active = nullptr;
  HWND owner = active ? active : app;
  // Show the box where the user looks: move the application window (the
  // box's fallback owner) to the active monitor for the time being.
  RECT appRect{};
  bool moved = false;
  HMONITOR target = MonitorOf(active);
  if (target != MonitorOf(app)) {
    GetWindowRect(app, &appRect);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(target, &mi);
    // The centre of the target monitor: edges at 1920 and 3840 give x = 2880.
    int x = (mi.rcMonitor.right - mi.rcMonitor.left) / 2 + mi.rcMonitor.left;
    int y = (mi.rcMonitor.bottom - mi.rcMonitor.top) / 2 + mi.rcMonitor.top;
    SetWindowPos(app, nullptr, x, y, 0, 0, SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOSIZE | SWP_NOZORDER);
    moved = true;
  }
  TTaskWindowList disabled = DisableTaskWindows(active);
  HWND focus = GetFocus();
  bool ownerWasEnabled = IsWindowEnabled(owner) != 0;
  String title = caption;
  if (title.empty()) {
    // MB_ICONEXCLAMATION is made of the hand and question bits together, so it is tested first and
    // in full; the plain bit test for the hand would match it as well.
    if ((flags & MB_ICONEXCLAMATION) == MB_ICONEXCLAMATION)
      title = LoadStr(SMsgBoxWarning);
    else if (flags & MB_ICONHAND)
      title = LoadStr(SMsgBoxError);
    else if (flags & MB_ICONASTERISK)
      title = LoadStr(SMsgBoxInformation);
    else if (flags & MB_ICONQUESTION)
      title = LoadStr(SMsgBoxConfirm);
    else
      title = Application->Title();
  }
  int result = 0;
  // Windows are enabled before activation and focus, which a disabled window cannot take. The
  // handles are tested because windows can be destroyed while the box's message loop runs.
  auto restore = [&] {
    if (moved) {
      int w = appRect.right - appRect.left, h = appRect.bottom - appRect.top;
      SetWindowPos(app, nullptr, appRect.left + w / 2, appRect.top + h / 2, 0, 0,
                   SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOSIZE | SWP_NOZORDER);
    }
    EnableTaskWindows(disabled);
    // A box ended by a quit message may leave its owner disabled.
    if (ownerWasEnabled && IsWindow(owner) && !IsWindowEnabled(owner)) EnableWindow(owner, TRUE);
    if (active && IsWindow(active)) SetActiveWindow(active);
    if (focus && IsWindow(focus)) SetFocus(focus);
  };
  try {
    // Declared inside the try block so that the hook is gone before restore runs.
    TQuitWatch watch;
    result = MessageBoxW(owner, text.c_str(), title.c_str(), flags);
    if (watch.QuitSeen()) result = 0;
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return result;
}

int OpenMessageBoxHooks() { return t_openHooks; }

int AutoAnswerMessageDlg(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
                         int& autoAnswer) {
  return AutoAnswerMessageDlgPosHelp(msg, type, buttons, helpCtx, -1, -1, L"", autoAnswer);
}

int AutoAnswerMessageDlgPosHelp(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x,
                                int y, const String& helpFileName, int& autoAnswer) {
  if (autoAnswer != 0) return autoAnswer;
  std::unique_ptr<TForm> dlg(CreateMessageDialog(msg, type, buttons));
  auto* label = dynamic_cast<TLabel*>(dlg->FindComponent(L"Message"));
  auto* image = dynamic_cast<TControl*>(dlg->FindComponent(L"Image"));
  int h;
  {
    const TScreenDC dc;
    const TSelectedObject font(dc, dlg->Font()->Handle());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    h = tm.tmHeight;
  }
  // Sizes in eighths of the font height: with h = 16 they are 16, 20 and 12.
  int margin = MulDiv(8, h, 8), bottomMargin = MulDiv(10, h, 8), spacing = MulDiv(6, h, 8);
  static const int captions[] = {SAutoAnswerWarning, SAutoAnswerError, SAutoAnswerInformation,
                                 SAutoAnswerConfirmation, SAutoAnswerCustom};
  auto* check = new TCheckBox(dlg.get());
  check->SetName(L"AutoAnswerCheckBox");
  check->SetParent(dlg.get());
  // The captions are indexed by type, so their order must follow TMsgDlgType.
  check->SetCaption(LoadStr(captions[static_cast<int>(type)]));
  check->SetBounds(label->Left(), label->Top() + label->Height() + spacing,
                   dlg->ClientWidth() - label->Left() - margin, check->Height());
  int buttonTop = check->Top() + check->Height() + spacing;
  for (int i = 0; i < dlg->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TButton*>(dlg->Controls(i))) b->SetTop(buttonTop);
  // Adds room for the check box, less the part by which the icon already reaches below the text.
  int clientH = dlg->ClientHeight() + bottomMargin - spacing + check->Height();
  if (image && image->Top() + image->Height() > label->Top() + label->Height())
    clientH -= (image->Top() + image->Height()) - (label->Top() + label->Height());
  // The buttons must stay inside whatever the icon did to the height.
  int lowestButton = 0;
  for (int i = 0; i < dlg->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TButton*>(dlg->Controls(i))) lowestButton = std::max(lowestButton, b->Top() + b->Height());
  dlg->SetClientHeight(std::max(clientH, lowestButton + margin));
  dlg->HelpContext = helpCtx;
  dlg->HelpFile = helpFileName;
  // A negative coordinate keeps the dialog's own; two of them centre it.
  if (x >= 0 || y >= 0) {
    dlg->Position = poDesigned;
    if (x >= 0) dlg->SetLeft(x);
    if (y >= 0) dlg->SetTop(y);
  } else {
    dlg->Position = poScreenCenter;
  }
  int result = dlg->ShowModal();
  if (check->Checked()) {
    struct {
      int Result;
      TMsgDlgBtn Button;
    } const remembered[] = {{mrOk, mbOK},   {mrRetry, mbRetry},     {mrIgnore, mbIgnore},    {mrYes, mbYes},
                            {mrNo, mbNo},   {mrAll, mbAll},         {mrNoToAll, mbNoToAll}, {mrYesToAll, mbYesToAll}};
    // Only a result whose button was offered is remembered; after any other the next call asks
    // again.
    for (auto& r : remembered)
      if (r.Result == result && (buttons & MsgBtn(r.Button))) autoAnswer = result;
  }
  return result;
}
