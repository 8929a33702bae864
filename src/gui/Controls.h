#pragma once
// Components and controls: ownership, the control tree, window creation and
// re-creation, alignment, fonts and colours with parent inheritance, focus,
// keyboard and mouse events, and the library's own notification messages.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "gui/Components.h"
#include "gui/GdiGuards.h"
#include "gui/Graphics.h"
#include "gui/ShortCuts.h"
#include "rtl/Classes.h"

// ---------------------------------------------------------------------------
// Messages.
struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
};

// The library's own notifications, one numbered family.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0, CM_DEACTIVATE = CM_BASE + 1, CM_DIALOGKEY = CM_BASE + 5,
               CM_DIALOGCHAR = CM_BASE + 6, CM_FOCUSCHANGED = CM_BASE + 7, CM_PARENTFONTCHANGED = CM_BASE + 8,
               CM_PARENTCOLORCHANGED = CM_BASE + 9, CM_CURSORCHANGED = CM_BASE + 13,
               CM_ENABLEDCHANGED = CM_BASE + 16, CM_COLORCHANGED = CM_BASE + 17, CM_FONTCHANGED = CM_BASE + 18,
               CM_VISIBLECHANGED = CM_BASE + 20, CM_ENTER = CM_BASE + 21, CM_EXIT = CM_BASE + 22,
               CM_MENUCHANGED = CM_BASE + 23, CM_WANTSPECIALKEY = CM_BASE + 24, CM_SHOWINGCHANGED = CM_BASE + 25,
               CM_TEXTCHANGED = CM_BASE + 30, CM_MOUSEENTER = CM_BASE + 31, CM_MOUSELEAVE = CM_BASE + 32,
               CM_RECREATEWND = CM_BASE + 39, CM_SYSCOLORCHANGE = CM_BASE + 44, CM_CONTROLCHANGE = CM_BASE + 48,
               CM_CHILDKEY = CM_BASE + 51, CM_SYSFONTCHANGED = CM_BASE + 53, CM_UIACTIVATE = CM_BASE + 59,
               CM_BIDIMODECHANGED = CM_BASE + 60, CM_PARENTBIDIMODECHANGED = CM_BASE + 62, CM_ACTIONUPDATE = CM_BASE + 63,
               CM_ACTIONEXECUTE = CM_BASE + 64, CM_INVALIDATE = CM_BASE + 70, CM_SYSFONTSCHANGED = CM_BASE + 85;
// A control's Ctl3D changed; its border (width, bevels) changed.
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 15, CM_BORDERCHANGED = CM_BASE + 61;
// Sent to the application window (and its hooks): a key-down that nothing
// before took (WParam key, LParam key data), a form's key-menu command
// (WParam the command, LParam the key); non-zero: handled.
constexpr UINT CM_APPKEYDOWN = CM_BASE + 40, CM_APPSYSCOMMAND = CM_BASE + 41;
// A control's ShowHint changed.
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 26;
// Asks a control about the hint about to show (LParam: THintInfo*, which it
// may change); non-zero: no hint.
constexpr UINT CM_HINTSHOW = CM_BASE + 71;
// Asks a control how long the mouse must rest before its hint shows
// (WParam: non-zero when a hint was just shown; LParam: int* milliseconds,
// which it may change; 0 shows the hint at once).
constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 72;
// CM_CONTROLCHANGE goes to a parent when a child is inserted (LParam 1) or
// removed (LParam 0); WParam is the child (TControl*).
// Notifications of child windows, reflected to the child's own object.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND, CN_NOTIFY = CN_BASE + WM_NOTIFY,
               CN_DRAWITEM = CN_BASE + WM_DRAWITEM, CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM,
               CN_HSCROLL = CN_BASE + WM_HSCROLL, CN_VSCROLL = CN_BASE + WM_VSCROLL,
               CN_KEYDOWN = CN_BASE + WM_KEYDOWN, CN_KEYUP = CN_BASE + WM_KEYUP, CN_CHAR = CN_BASE + WM_CHAR,
               CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN, CN_SYSCHAR = CN_BASE + WM_SYSCHAR,
               CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT, CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC,
               CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX, CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;

// ---------------------------------------------------------------------------
// Input.
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

// Modifiers from the thread's keyboard state (what SetKeyboardState sets).
TShiftState KeyboardStateToShiftState();
TShiftState KeysToShiftState(WPARAM keys);
TShiftState KeyDataToShiftState(LPARAM keyData);

using TMouseEvent = std::function<void(TObject*, TMouseButton, TShiftState, int, int)>;
using TMouseMoveEvent = std::function<void(TObject*, TShiftState, int, int)>;
using TKeyEvent = std::function<void(TObject*, WORD&, TShiftState)>;
using TKeyPressEvent = std::function<void(TObject*, wchar_t&)>;
// One notch of the wheel; the point is in screen coordinates. Setting
// Handled stops the control's own scrolling.
using TMouseWheelUpDownEvent = std::function<void(TObject*, TShiftState, POINT, bool& handled)>;
// Context menu, whole wheel message and size requests.
// The whole wheel message before it is split into notches; the point is in
// screen coordinates, and Handled stops the notches and the scrolling.
using TMouseWheelEvent = std::function<void(TObject*, TShiftState, int wheelDelta, POINT, bool& handled)>;
// The point is in client coordinates, (-1, -1) when asked from the keyboard;
// Handled shows no menu and stops the request going to the parent.
using TContextPopupEvent = std::function<void(TObject*, POINT mousePos, bool& handled)>;
// The new size may be changed; Resize false keeps the control as it is.
using TCanResizeEvent = std::function<void(TObject*, int& newWidth, int& newHeight, bool& resize)>;

// A control's frame: none, or a single border (sunken with Ctl3D). The
// names are the form border's too, so they are written qualified.
enum class TBorderStyle : uint8_t { bsNone, bsSingle };
// Bevels drawn in a control's non-client area.
enum class TBevelKind : uint8_t { bkNone, bkTile, bkSoft, bkFlat };
using enum TBevelKind;
enum class TBevelEdge : uint8_t { beLeft, beTop, beRight, beBottom };
using enum TBevelEdge;
using TBevelEdges = uint8_t;  // bit n: TBevelEdge n
constexpr TBevelEdges AllBevelEdges = 0xF;
constexpr bool HasBevelEdge(TBevelEdges edges, TBevelEdge e) { return (edges >> static_cast<int>(e)) & 1; }

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
using enum TAlign;
enum TAnchorKind : uint32_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = uint32_t;

enum TControlStyleFlag : uint32_t {
  csAcceptsControls = 1, csCaptureMouse = 2, csDesignInteractive = 4, csClickEvents = 8, csFramed = 16,
  csSetCaption = 32, csOpaque = 64, csDoubleClicks = 128, csFixedWidth = 256, csFixedHeight = 512,
  csNoDesignVisible = 1024, csReplicatable = 2048, csNoStdEvents = 4096, csDisplayDragImage = 8192,
  csReflector = 16384, csActionClient = 32768, csMenuEvents = 65536, csNeedsBorderPaint = 1u << 17,
  csParentBackground = 1u << 18, csPannable = 1u << 19
};
enum TControlStateFlag : uint32_t {
  csLButtonDown = 1, csClicked = 2, csPalette = 4, csReadingState = 8, csAlignmentNeeded = 16, csFocusing = 32,
  csCreating = 64, csPaintCopy = 128, csCustomPaint = 256, csDestroyingHandle = 512, csDocking = 1024
};

// Cursor indexes of TScreen.
using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSize = -22,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                  crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22;

enum TScalingFlag : uint8_t { sfLeft = 1, sfTop = 2, sfWidth = 4, sfHeight = 8, sfFont = 16 };

class TWinControl;
class TBasicAction;
class TCustomForm;
class TCustomPopupMenu;

// ---------------------------------------------------------------------------
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  virtual RECT ClientRect();
  int ClientWidth() { RECT r = ClientRect(); return r.right - r.left; }
  int ClientHeight() { RECT r = ClientRect(); return r.bottom - r.top; }
  void SetClientSize(int width, int height);
  void SetClientWidth(int w) { SetClientSize(w, ClientHeight()); }
  void SetClientHeight(int h) { SetClientSize(ClientWidth(), h); }
  virtual POINT ClientOrigin();
  POINT ClientToScreen(POINT p);
  POINT ScreenToClient(POINT p);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign v);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors v);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible and every parent up to a window that is shown.
  virtual bool Showing();
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);

  String Caption() { return GetText(); }
  void SetCaption(const String& v) { SetTextBuf(v); }
  virtual String GetText();
  void SetText(const String& v) { SetTextBuf(v); }
  // The text (caption) store; controls with a window keep it there.
  virtual void SetTextBuf(const String& v);

  TFont* Font() { return &font_; }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v);
  String Hint;
  bool ShowHint = false;
  // Sets ShowHint and tells the control (CM_SHOWHINTCHANGED).
  void SetShowHint(bool Value);
  // Reading order and alignment: right-to-left modes mirror what a control
  // draws (its window gets the reading-order styles, not a mirrored
  // layout). A control with ParentBiDiMode follows its parent's mode.
  TBiDiMode BiDiMode() const { return bidiMode_; }
  void SetBiDiMode(TBiDiMode v);
  bool ParentBiDiMode() const { return parentBiDiMode_; }
  void SetParentBiDiMode(bool v);
  bool UseRightToLeftAlignment() const { return bidiMode_ == bdRightToLeft; }
  bool UseRightToLeftReading() const { return bidiMode_ != bdLeftToRight; }
  bool UseRightToLeftScrollBar() const { return bidiMode_ == bdRightToLeft || bidiMode_ == bdRightToLeftNoAlign; }
  bool IsRightToLeft() const { return UseRightToLeftReading() || UseRightToLeftScrollBar(); }
  // DT_RTLREADING when the control reads right to left, else 0.
  UINT DrawTextBiDiModeFlagsReadingOnly() const { return UseRightToLeftReading() ? DT_RTLREADING : 0; }

  // What a change of scale touches (TScalingFlag bits); made while a
  // description is read, cleared by ChangeScale.
  uint8_t ScalingFlags = sfLeft | sfTop | sfWidth | sfHeight | sfFont;
  // Multiplies position, size and (unless the control follows its parent's
  // font) the font height by m / d, as far as ScalingFlags allow; a window
  // control scales its children too.
  virtual void ChangeScale(int m, int d);

  uint32_t ControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  uint32_t ControlState = 0;

  // The window procedure: hook it by keeping the old value and calling it.
  std::function<void(TMessage&)> WindowProc;
  LRESULT Perform(UINT msg, WPARAM w = 0, LPARAM l = 0);
  virtual void WndProc(TMessage& m);
  virtual void DefaultHandler(TMessage& m);

  virtual void Invalidate();
  virtual void Update();
  void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();

  TBasicAction* Action() const { return action_; }
  void SetAction(TBasicAction* action);
  // An action without a handler of its own offers itself to the focused
  // control (then its parents): true when this control ran it. The base
  // runs an action that says it handles the control (HandlesTarget).
  virtual bool ExecuteAction(TBasicAction* action);
  // Called by the action when its properties change.
  virtual void ActionChanged();
  // Updates the control's action; the idle loop calls it for the visible
  // controls of the shown forms that have csActionClient (a control whose
  // parts have actions of their own updates those too).
  virtual void InitiateAction();

  TCustomForm* ParentForm();
  // The nearest control up the parent chain (not this one) of class T.
  template <class T>
  T* FindParentOfClass() const;
  template <class T>
  bool HasParentOfClass() const { return FindParentOfClass<T>() != nullptr; }

  // ---- Context menu ----
  // Shown on a context-menu request over the control (not owned).
  TCustomPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TCustomPopupMenu* menu);
  void Notification(TComponent* component, TOperation operation) override;

  TNotifyEvent OnClick, OnDblClick, OnResize, OnMouseEnter, OnMouseLeave;
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelUpDownEvent OnMouseWheelDown, OnMouseWheelUp;
  // Context menu, whole wheel message, size requests and help.
  TContextPopupEvent OnContextPopup;
  TMouseWheelEvent OnMouseWheel;
  TCanResizeEvent OnCanResize;
  int HelpContext = 0;

  virtual void Click();

 protected:
  friend class TWinControl;
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // A wheel message: whole notches (of WHEEL_DELTA, the rest carried to the
  // next message) become DoMouseWheelDown/Up calls; true when handled.
  virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, POINT mousePos);
  virtual bool DoMouseWheelDown(TShiftState shift, POINT mousePos);
  virtual bool DoMouseWheelUp(TShiftState shift, POINT mousePos);
  // Context menu and size requests: OnContextPopup and OnCanResize.
  virtual void DoContextPopup(POINT mousePos, bool& handled);
  virtual bool CanResize(int& newWidth, int& newHeight);
  virtual void Resize();
  virtual void FontChanged();
  virtual void Changed() {}

 protected:
  virtual void RequestAlign();
  // Mouse and paint handling of controls without a window.
  void DispatchMouse(TMessage& m);
  virtual bool CanAutoSize(int& width, int& height) { return false; }
  void UpdateAnchorRules();
  bool settingParentFont_ = false;

  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TWinControl* parent_ = nullptr;
  TAlign align_ = alNone;
  TAnchors anchors_ = akLeft | akTop;
  bool visible_ = true, enabled_ = true;
  bool parentFont_ = true, parentColor_ = true;
  TBiDiMode bidiMode_ = bdLeftToRight;
  bool parentBiDiMode_ = true;
  TColor color_ = clWindow;
  TCursor cursor_ = crDefault;
  String text_;
  TFont font_;
  TBasicAction* action_ = nullptr;
  // Distances to the parent's right and bottom for right/bottom anchors.
  int anchorRight_ = 0, anchorBottom_ = 0;
  bool anchorRulesValid_ = false;
  bool mouseInControl_ = false;
  int wheelAccumulator_ = 0;
  TCustomPopupMenu* popupMenu_ = nullptr;
};

// A control drawn on its parent's window.
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;
  TCanvas* Canvas() { return canvas_.get(); }
  // Draws into `dc`, whose origin is the control's top-left corner.
  void PaintInto(HDC dc);

 protected:
  virtual void Paint() {}
  void WndProc(TMessage& m) override;

 private:
  std::unique_ptr<TCanvas> canvas_;
};

struct TCreateParams {
  String Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  void* Param = nullptr;
  UINT WindowClassStyle = 0;
  HBRUSH Background = nullptr;
  String WinClassName;
  // A system class this control's class extends ("BUTTON", "EDIT"...).
  String SubClassOf;
};

// ---------------------------------------------------------------------------
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded() { Handle(); }
  void DestroyHandle();
  // Destroys the window (keeping its state in the object); it is made again
  // when next needed.
  void RecreateWnd();
  // A foreign window this control lives in (instead of a parent control).
  HWND ParentWindow() const { return parentWindow_; }
  void SetParentWindow(HWND w);
  // The object of a window made by this library, or nullptr.
  static TWinControl* FindControl(HWND w);

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(index); }
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  bool ContainsControl(TControl* c);
  TControl* ControlAtPos(POINT p, bool allowDisabled = false);
  // The first direct child, in child order, of class T.
  template <class T>
  T* FindChildControlOfClass() const {
    for (TControl* c : controls_)
      if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <class T>
  bool HasChildControlOfClass() const { return FindChildControlOfClass<T>() != nullptr; }

  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  int TabOrder();
  void SetTabOrder(int v);
  virtual bool CanFocus();
  bool Focused();
  virtual void SetFocus();
  // The next control in tab order after `current` that can take focus.
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
  void GetTabOrderList(std::vector<TWinControl*>& list);

  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();
  void Realign();
  virtual void AlignControls(TControl* control, RECT& rect);
  // ChangeScale of every child.
  void ScaleControls(int m, int d);
  void ChangeScale(int m, int d) override;

  TBrush* Brush() { return &brush_; }
  bool DoubleBuffered = false;
  bool ParentBackground() const { return (ControlStyle & csParentBackground) != 0; }

  // Draws the control and its children into `dc` at (x, y) without touching
  // the screen.
  void PaintTo(HDC dc, int x, int y);

  void SetBounds(int left, int top, int width, int height) override;
  RECT ClientRect() override;
  POINT ClientOrigin() override;
  void SetVisible(bool v) override;
  bool Showing() override;
  void Invalidate() override;
  void Update() override;
  String GetText() override;
  void SetTextBuf(const String& v) override;
  void SetParent(TWinControl* parent) override;
  void WndProc(TMessage& m) override;
  void DefaultHandler(TMessage& m) override;

  TNotifyEvent OnEnter, OnExit;
  TKeyEvent OnKeyDown, OnKeyUp;
  TKeyPressEvent OnKeyPress;

  // Key handling entry points (also used by the message loop).
  virtual bool DoKeyDown(TMessage& m);
  virtual bool DoKeyPress(TMessage& m);

 protected:
  friend class TControl;
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& params);
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  // Called once the window exists (state is pushed into it here).
  virtual void CreateHandleDone() {}
  virtual void KeyDown(WORD& key, TShiftState shift);
  virtual void KeyUp(WORD& key, TShiftState shift);
  virtual void KeyPress(wchar_t& key);
  virtual void DoEnter();
  virtual void DoExit();
  virtual void PaintWindow(HDC dc);
  void PaintControls(HDC dc, TControl* first);
  virtual void ShowControl(TControl* c) {}
  void UpdateShowing();
  void ApplyBoundsToWindow();
  // The window procedure a standard class used before this library's.
  WNDPROC defWndProc_ = nullptr;
  HWND handle_ = nullptr;
  HWND parentWindow_ = nullptr;
  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tabList_;
  TBrush brush_;
  bool tabStop_ = false;
  int alignDisabled_ = 0;
  bool alignPending_ = false;
  int tabOrderHint_ = -1;

 private:
  friend LRESULT CALLBACK KovWndProc(HWND, UINT, WPARAM, LPARAM);
  friend class TApplication;
  void RegisterWindowClass(TCreateParams& p);
  void UpdateBounds();
  // The steps of WndProc by kind of message; true when the message was
  // handled there and goes no further.
  bool PaintMessage(TMessage& m);
  bool ReflectMessage(TMessage& m);
  bool BoundsMessage(TMessage& m);
  bool KeyMessage(TMessage& m);
  bool ChangeMessage(TMessage& m);
  bool SystemMessage(TMessage& m);
  bool MouseMessage(TMessage& m);
  TControl* captureControl_ = nullptr;
  TControl* mouseControl_ = nullptr;
  bool trackingMouse_ = false;
};

// Asks for (part of) a window to be painted again, unless it is not shown:
// a window not shown, or inside one not shown, keeps no region to paint and
// is painted whole when shown, so asking would only cost a window-server
// round trip.
void InvalidateShown(HWND window, const RECT* rect, bool erase);

// Asks for a leave message (`flags`: TME_LEAVE, with TME_NONCLIENT for the
// frame's WM_NCMOUSELEAVE) and makes sure one comes; false when the window
// is gone. A move message can be handled after the pointer has left the
// window: Windows then posts the leave at once, but Wine starts no tracking
// and posts nothing, and a window waiting for its leave (a button shown
// hot) would wait for ever. Then the leave is posted here.
bool TrackMouseLeave(HWND window, DWORD flags);

// A window control's alignment held for a scope (or until Release) and done
// once at its end. The control must outlive the hold: it is a local of the
// code that lays the control out.
class TAlignHold {
 public:
  explicit TAlignHold(TWinControl* control) : control_(control) {
    if (control_) control_->DisableAlign();
  }
  ~TAlignHold() {
    // Left by a failure: the layout is put right, and a second failure
    // while the first is reported must not end the program.
    try {
      Release();
    } catch (...) {
    }
  }
  TAlignHold(const TAlignHold&) = delete;
  TAlignHold& operator=(const TAlignHold&) = delete;
  void Release() {
    if (control_) std::exchange(control_, nullptr)->EnableAlign();
  }

 private:
  TWinControl* control_;
};

template <class T>
T* TControl::FindParentOfClass() const {
  for (TWinControl* p = parent_; p; p = p->Parent())
    if (auto* t = dynamic_cast<T*>(p)) return t;
  return nullptr;
}

// A windowed control that paints itself on its own canvas.
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  TCanvas* Canvas() { return canvas_.get(); }

 protected:
  virtual void Paint() {}
  void PaintWindow(HDC dc) override;
  // The canvas lets go of the window's DC before the window goes.
  void DestroyWnd() override;

 private:
  std::unique_ptr<TCanvas> canvas_;
};

// A canvas bound to a control: a window DC while no paint DC is given.
class TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TControl* control) : control_(control) {}
  ~TControlCanvas() override { FreeHandle(); }
  void FreeHandle();
  // Called before painting: refresh the text flags (right-to-left reading).
  void UpdateTextFlags() {}

 protected:
  void CreateHandle() override;

 private:
  TControl* control_;
  std::optional<TWindowDC> ownDc_;
};

// Binds a control's canvas to a device context Windows hands over for one
// paint: locked while it lasts and released on every way out.
class TCanvasPaintScope {
 public:
  TCanvasPaintScope(TControlCanvas* canvas, HDC dc) : canvas_(canvas) {
    canvas_->FreeHandle();
    canvas_->Lock();
    canvas_->SetHandle(dc);
  }
  ~TCanvasPaintScope() {
    canvas_->SetHandle(nullptr);
    canvas_->Unlock();
  }
  TCanvasPaintScope(const TCanvasPaintScope&) = delete;
  TCanvasPaintScope& operator=(const TCanvasPaintScope&) = delete;

 private:
  TControlCanvas* canvas_;
};

// The library's window procedure (one per window class it registers).
LRESULT CALLBACK KovWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);

// Watchers of the position changes (WM_WINDOWPOSCHANGED) of this library's
// windows on the calling thread, told before the window handles them: what
// a window-procedure hook sees of them, without the hook's cost on every
// message the thread sends.
using TWindowPosWatch = void (*)(HWND wnd);
void AddWindowPosWatch(TWindowPosWatch watch);
void RemoveWindowPosWatch(TWindowPosWatch watch);

// Runs `fn` and hands any exception to the application; for code that
// Windows calls back.
void HandleExceptionsIn(const std::function<void()>& fn);
