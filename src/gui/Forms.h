#pragma once
// Forms, frames, the application object and the screen.
#include <windows.h>

#include <deque>
#include <functional>
#include <vector>

#include "gui/Controls.h"

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using enum TFormBorderStyle;
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
using enum TFormStyle;
enum class TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
                       poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
using enum TPosition;
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
using enum TWindowState;
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using enum TCloseAction;
enum TBorderIcon : uint32_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = uint32_t;

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
                       mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO, mrClose = 8, mrHelp = 9, mrTryAgain = 10,
                       mrContinue = 11, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14;

using TCloseEvent = std::function<void(TObject*, TCloseAction&)>;
using TCloseQueryEvent = std::function<void(TObject*, bool&)>;

class TActionList;

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons v);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle v);
  TPosition Position = poDesigned;
  // The help file of this form's help requests ("" : the application's).
  String HelpFile;
  TWindowState WindowState();
  void SetWindowState(TWindowState v);
  bool KeyPreview = false;

  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  virtual TModalResult ShowModal();
  bool IsModal() const { return modal_; }
  void Show();
  void Hide();
  // Asks OnCloseQuery, then OnClose decides: hide, free (later), minimise or nothing.
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the messages now queued have been handled.
  void Release();
  void BringToFront();

  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* c);
  void FocusControl(TWinControl* c);
  bool SetFocusedControl(TWinControl* c);
  void ControlDestroyed(TWinControl* c);
  bool Active() const { return active_; }
  void SetFocus() override;

  // MDI.
  HWND ClientHandle() const { return clientHandle_; }
  int MDIChildCount();
  TCustomForm* MDIChildren(int index);
  TCustomForm* ActiveMDIChild();
  void Cascade();
  void Tile();
  void ArrangeIcons();
  void Next();
  void Previous();

  // Shortcuts of the action lists the form owns.
  virtual bool IsShortCut(WORD key, TShiftState shift);
  bool DoKeyDown(TMessage& m) override;
  bool DoKeyPress(TMessage& m) override;

  bool Showing() override;
  void SetVisible(bool v) override;
  void AlignControls(TControl* control, RECT& rect) override;
  int PixelsPerInch = 96;

  TNotifyEvent OnCreate, OnDestroy, OnShow, OnHide, OnActivate, OnDeactivate, OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TCanvas* Canvas() { return canvas_.get(); }

  // Finishes construction once (runs OnCreate); CreateForm calls it, and
  // making the window does when nobody did.
  virtual void AfterConstruction();
  // OnDestroy runs here, while the whole form still exists.
  void BeforeDestruction() override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWindowHandle(const TCreateParams& p) override;
  void CreateHandleDone() override;
  void DestroyWindowHandle() override;
  void WndProc(TMessage& m) override;
  void DefaultHandler(TMessage& m) override;
  void PaintWindow(HDC dc) override;
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  virtual void Activate();
  virtual void Deactivate();
  // The window state changes to `state` (after restoring, minimising, maximising).
  virtual void Resizing(TWindowState state);
  // Places a form with a screen or owner position before it is first shown.
  void ApplyPosition();

  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  TFormStyle formStyle_ = fsNormal;
  TWindowState windowState_ = wsNormal;
  TModalResult modalResult_ = mrNone;
  bool modal_ = false;
  bool active_ = false;
  bool positioned_ = false;
  bool createCalled_ = false;
  bool destroyCalled_ = false;
  HWND clientHandle_ = nullptr;
  WNDPROC clientDefProc_ = nullptr;
  TWinControl* activeControl_ = nullptr;
  TWinControl* focusedControl_ = nullptr;
  std::unique_ptr<TCanvas> canvas_;

 private:
  static LRESULT CALLBACK ClientWndProc(HWND, UINT, WPARAM, LPARAM);
};

// A form: the class the program's windows derive from. Subclasses build
// their controls in the constructor and call DoCreate through Loaded-like
// AfterConstruction (done automatically the first time the window is made).
class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// A group of controls reused on several forms.
class TFrame : public TWinControl {
 public:
  explicit TFrame(TComponent* owner);

 protected:
  void CreateParams(TCreateParams& p) override;
};

using TExceptionEvent = std::function<void(TObject*, const Exception&)>;
using TIdleEvent = std::function<void(TObject*, bool& done)>;
using TMessageEvent = std::function<void(MSG&, bool& handled)>;

// The application object: hidden application window, message loop with idle
// handling, exception box, task-window disabling.
class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  void Initialize();
  // Creates a form owned by the application; the first one becomes the main form.
  template <class T>
  T* CreateForm() {
    T* f = new T(this);
    if (!mainForm_) mainForm_ = f;
    f->AfterConstruction();
    return f;
  }
  void SetMainForm(TCustomForm* f) { mainForm_ = f; }
  TCustomForm* MainForm() const { return mainForm_; }
  bool ShowMainForm = true;
  bool MainFormOnTaskBar = true;
  // Shows the main form and runs the message loop until it closes or
  // Terminate; returns the quit code.
  int Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Lets the message loop run again after a quit was consumed (a host that
  // goes on, such as a test program).
  void ResetTerminated() { terminated_ = false; }
  void ProcessMessages();
  // Waits for and handles one message (idle handling when none is waiting).
  void HandleMessage();
  // Runs one message through shortcuts and dialog keys, then dispatches it.
  void DispatchOne(MSG& msg);
  bool IsShortCut(WORD key, TShiftState shift, TWinControl* focused);

  HWND Handle();
  const String& Title() const { return title_; }
  void SetTitle(const String& v);
  // Whether one of the program's windows is the active one (its forms report
  // WM_ACTIVATEAPP here).
  bool Active() const { return active_; }
  void SetActive(bool v) { active_ = v; }
  HWND ActiveFormHandle();
  TCustomForm* ActiveForm();

  // Shows an exception that reached the application (OnException, else the
  // error box). One raised while another is shown (the box runs a message
  // loop of its own) waits and is shown after it.
  void HandleException(const Exception* e);
  void ShowException(const Exception& e);
  int MessageBox(const String& text, const String& caption, UINT flags);

  int ModalLevel() const { return modalLevel_; }
  void ModalStarted() { ++modalLevel_; }
  void ModalFinished() { --modalLevel_; }

  TExceptionEvent OnException;
  TIdleEvent OnIdle;
  TMessageEvent OnMessage;
  TNotifyEvent OnActivate, OnDeactivate;
  // The wait of the idle loop in ms when nothing is to do (0 waits forever).
  int HintPause = 500;
  // Idle work: action updates of every visible form, OnIdle, synchronised calls.
  bool DoIdle();

  // ---- Hints ----
  // The long hint of what the mouse is over (status bars show it).
  const String& Hint() const { return hint_; }
  void SetHint(const String& v);
  TNotifyEvent OnHint;
  // Hints carry the command's shortcut: "Open (Ctrl+O)".
  bool HintShortCuts = true;
  // Hides a shown hint and forgets the hint control (until the mouse moves).
  void CancelHint();
  // A mouse message for the hint machinery (menus and toolbars pass their
  // own); the hint window subscribes through OnHintMouseMessage.
  void HintMouseMessage(TControl* control, TMessage& message);
  std::function<void(TControl*, TMessage&)> OnHintMouseMessage;
  std::function<void()> OnCancelHint;

  // ---- Hooks of the application window ----
  // A hook sees every message sent to the application window before the
  // application does (CM_APPKEYDOWN, CM_APPSYSCOMMAND among them); true:
  // handled, with the message's Result as the answer. Any number of hooks;
  // the token removes one.
  using TWindowHook = std::function<bool(TMessage&)>;
  int HookMainWindow(const TWindowHook& Hook);
  void UnhookMainWindow(int Token);

  // ---- Hint windows ----
  // Hints show for controls with ShowHint (Initialize turns them on).
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool Value);
  // Milliseconds before a hint shows, before the next one shows while one
  // was just shown, and before a shown hint goes.
  int HintShowPause = 500;
  int HintShortPause = 50;
  int HintHidePause = 2500;

  // COM is initialised for the main thread (once, by Initialize).
  bool ComInitialized() const { return comInitialized_; }

  // ---- Help ----
  // Help requests go to OnHelp (the program's help system); without one
  // nothing happens and the result is false.
  using THelpEvent = std::function<bool(WORD command, intptr_t data, bool& callHelp)>;
  THelpEvent OnHelp;
  bool HelpContext(int context) { return HelpCommand(HELP_CONTEXT, context); }
  bool HelpCommand(WORD command, intptr_t data);
  // The program's help file, and the one a help request now refers to: the
  // active form's when it names one, else the program's.
  String HelpFile;
  String CurrentHelpFile();

  // Reading order of the whole program (message boxes read right to left
  // when it is not left to right).
  TBiDiMode BiDiMode = bdLeftToRight;
  bool UseRightToLeftReading() const { return BiDiMode != bdLeftToRight; }

 private:
  static LRESULT CALLBACK AppWndProc(HWND, UINT, WPARAM, LPARAM);
  bool ProcessMessage(MSG& msg);
  HWND handle_ = nullptr;
  String title_;
  TCustomForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool active_ = true;
  int modalLevel_ = 0;
  bool handlingException_ = false;
  // Exceptions raised while one was shown, oldest first (the message is what
  // is shown of them).
  std::deque<Exception> pendingExceptions_;
  String hint_;
  struct THookEntry {
    int Token;
    TWindowHook Hook;
  };
  std::vector<THookEntry> hooks_;
  int nextHookToken_ = 1;
  bool showHint_ = false;
  bool comInitialized_ = false;
};

extern TApplication* Application;

// Screen metrics, fonts and cursors.
class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* owner);
  ~TScreen() override;
  int PixelsPerInch() const { return pixelsPerInch_; }
  int Width() const { return GetSystemMetrics(SM_CXSCREEN); }
  int Height() const { return GetSystemMetrics(SM_CYSCREEN); }
  RECT WorkAreaRect() const;
  HCURSOR Cursors(TCursor index);
  void SetCursors(TCursor index, HCURSOR cursor);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v);
  // The system's icon-title font (the desktop font).
  TFont* IconFont() { return &iconFont_; }
  TFont* MessageFont() { return &messageFont_; }
  TFont* MenuFont() { return &menuFont_; }
  // Re-reads the system fonts (after a settings change).
  void UpdateFonts();
  const TStringList& Fonts();
  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int i) const { return forms_.at(i); }
  TCustomForm* ActiveForm() const { return activeForm_; }
  TWinControl* ActiveControl() const { return activeControl_; }

 private:
  friend class TCustomForm;
  int pixelsPerInch_ = 96;
  std::vector<std::pair<TCursor, HCURSOR>> cursors_;
  TCursor cursor_ = crDefault;
  TFont iconFont_, messageFont_, menuFont_;
  std::unique_ptr<TStringList> fonts_;
  std::vector<TCustomForm*> forms_;
  TCustomForm* activeForm_ = nullptr;
  TWinControl* activeControl_ = nullptr;
};

extern TScreen* Screen;

// Disables every enabled, visible top-level window of this thread except
// `active`; returns them for EnableTaskWindows.
using TTaskWindowList = std::vector<HWND>;
TTaskWindowList DisableTaskWindows(HWND active);
void EnableTaskWindows(const TTaskWindowList& list);

// The form a window belongs to, or nullptr.
TCustomForm* GetParentForm(TControl* control);
