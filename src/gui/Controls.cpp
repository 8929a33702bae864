/*
 * Gives controls their shared behaviour: bounds, fonts and colours taken from a parent, mouse
 * events, actions, and canvases for controls that paint themselves. Many setters store the new
 * value first and then send a CM_ message through Perform and WindowProc, so a hook sees it before
 * WndProc reacts, often by repainting. A control without a window lives on its parent's:
 * Invalidate marks its rectangle there, and WM_PAINT reaches it with a device context in WParam. A
 * canvas either fetches a window DC on demand or borrows one for a paint, and the fetched one is
 * released before the borrowed one is bound.
 */
#include "gui/Controls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <map>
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

// ---------------------------------------------------------------------------
TShiftState KeyboardStateToShiftState() {
  TShiftState s = 0;
  // GetKeyState sets the top bit of its SHORT while a key is down, hence the test for a negative
  // value; the low bit is only the toggle state.
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  if (GetKeyState(VK_LBUTTON) < 0) s |= ssLeft;
  if (GetKeyState(VK_RBUTTON) < 0) s |= ssRight;
  if (GetKeyState(VK_MBUTTON) < 0) s |= ssMiddle;
  return s;
}

TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  // The key flags of a mouse message have no bit for Alt, so it is asked from the keyboard state.
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

TShiftState KeyDataToShiftState(LPARAM keyData) {
  TShiftState s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  // Bit 29 of the key data is set when Alt was down as the key message was made. Windows leaves it
  // clear in WM_KEYDOWN, so the key state is asked as well.
  if ((keyData & 0x20000000) || GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

// A std::exception is wrapped in the library's own Exception, its text read as UTF-8, because
// HandleException is given that type. With no Application the exception ends here unreported.
void HandleExceptionsIn(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Exception& e) {
    if (Application) Application->HandleException(&e);
  } catch (const std::exception& e) {
    Exception ex(Utf8ToString(e.what()));
    if (Application) Application->HandleException(&ex);
  }
}

// ---------------------------------------------------------------------------
TControl::TControl(TComponent* owner) : TComponent(owner) {
  WindowProc = [this](TMessage& m) { WndProc(m); };
  // A font change from outside makes the font the control's own. The flag is up only while WndProc
  // copies the parent's font, so that copy does not cut the tie to the parent.
  font_.OnChange = [this](TObject*) {
    if (!settingParentFont_) parentFont_ = false;
    Perform(CM_FONTCHANGED);
  };
}

TControl::~TControl() {
  Destroying();
  ForgetControlDragTarget(this);
  if (action_) {
    action_->UnregisterClient(this);
    action_ = nullptr;
  }
  // Comes last, while the TControl part is still whole. The derived parts are gone by now, so
  // virtual calls made on this control during the removal reach TControl's versions.
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // Checked before the old parent lets go, so a refused call leaves the control where it was.
  if (parent == this) throw EInvalidOperation(L"A control cannot be its own parent");
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

void TControl::SetBiDiMode(TBiDiMode v) {
  // Cleared even when the value stays the same: setting a mode explicitly ends the following of
  // the parent. SetColor does the same with parentColor_.
  parentBiDiMode_ = false;
  if (v == bidiMode_) return;
  bidiMode_ = v;
  Perform(CM_BIDIMODECHANGED);
}

void TControl::SetParentBiDiMode(bool v) {
  if (v == parentBiDiMode_) return;
  parentBiDiMode_ = v;
  if (v && parent_) Perform(CM_PARENTBIDIMODECHANGED);
}

void TControl::ChangeScale(int m, int d) {
  if (m != d && d != 0) {
    int l = left_, t = top_, w = width_, h = height_;
    if (ScalingFlags & sfLeft) l = MulDiv(left_, m, d);
    if (ScalingFlags & sfTop) t = MulDiv(top_, m, d);
    // The far edge is scaled, so that neighbours keep touching.
    if (ScalingFlags & sfWidth) w = MulDiv(left_ + width_, m, d) - MulDiv(left_, m, d);
    // With top 3, height 5 and a scale of 3/2, the edge at 8 goes to 12 and the top to 5 (4.5
    // rounded up), so the height is 7 and a neighbour at 8 also lands on 12. Scaling the height
    // alone would give 8, one pixel of overlap.
    if (ScalingFlags & sfHeight) h = MulDiv(top_ + height_, m, d) - MulDiv(top_, m, d);
    SetBounds(l, t, w, h);
    // An inherited font is left alone: it follows the parent's, and changing it here would count
    // as giving the control a font of its own.
    if (!parentFont_ && (ScalingFlags & sfFont)) font_.SetHeight(MulDiv(font_.Height(), m, d));
  }
  // Cleared even when nothing was scaled, so a second call changes nothing until the flags are set
  // again.
  ScalingFlags = 0;
}

// A size refused by CanResize drops the whole call, the new position included.
void TControl::SetBounds(int left, int top, int width, int height) {
  if (!controlrules::NormalizeSize(width, height, width_, height_, [this](int& w, int& h) { return CanResize(w, h); }))
    return;
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  bool resized = width != width_ || height != height_;
  // Invalidate works from the current fields, so it is called before they change for the old
  // rectangle and again afterwards for the new one.
  Invalidate();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
  UpdateAnchorRules();
  if (align_ != alNone) RequestAlign();
  // Runs last, so that an OnResize handler sees the new bounds with the anchors and alignment
  // already dealt with.
  if (resized) Resize();
}

RECT TControl::ClientRect() { return {0, 0, width_, height_}; }

// Adds the difference between the wanted and the present client size, which keeps the frame. A
// control 100 wide with a client width of 96 becomes 204 wide when 200 is asked for.
void TControl::SetClientSize(int width, int height) {
  RECT r = ClientRect();
  SetBounds(left_, top_, width_ + width - (r.right - r.left), height_ + height - (r.bottom - r.top));
}

POINT TControl::ClientOrigin() {
  if (!parent_) return {left_, top_};
  // Climbs the parents and adds up the offsets; TWinControl overrides this method, so a windowed
  // parent answers in its own way.
  POINT p = parent_->ClientOrigin();
  return {p.x + left_, p.y + top_};
}

POINT TControl::ClientToScreen(POINT p) {
  POINT o = ClientOrigin();
  return {p.x + o.x, p.y + o.y};
}

POINT TControl::ScreenToClient(POINT p) {
  POINT o = ClientOrigin();
  return {p.x - o.x, p.y - o.y};
}

void TControl::SetAlign(TAlign v) {
  if (v == align_) return;
  align_ = v;
  // Alignment and free anchors exclude each other, so the anchors fall back to left and top. They
  // are not restored when the alignment is removed.
  if (v != alNone) anchors_ = akLeft | akTop;
  // Asked for alNone too, so that the parent can share out the space this control gave up.
  RequestAlign();
}

void TControl::SetAnchors(TAnchors v) {
  anchors_ = v;
  UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
  // While the parent still has an alignment outstanding, the distances stay as they were;
  // measuring now would record a layout that is about to change.
  if (!parent_ || (parent_->ControlState & csAlignmentNeeded)) return;
  RECT r = parent_->ClientRect();
  // In a client area 300 wide, a control at left 200 with width 80 records 20.
  anchorRight_ = (r.right - r.left) - (left_ + width_);
  anchorBottom_ = (r.bottom - r.top) - (top_ + height_);
  anchorRulesValid_ = true;
}

void TControl::RequestAlign() {
  if (parent_) parent_->Realign();
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Perform(CM_VISIBLECHANGED, v);
  if (parent_) {
    if (align_ != alNone) parent_->Realign();
    Invalidate();
    // Once visible_ is false, TControl's Invalidate does nothing, so the parent is asked to
    // repaint the area left behind.
    if (!v) parent_->Invalidate();
  }
}

bool TControl::Showing() { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Perform(CM_ENABLEDCHANGED);
}

String TControl::GetText() { return text_; }

void TControl::SetTextBuf(const String& v) {
  if (v == text_) return;
  text_ = v;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetParentFont(bool v) {
  // No test for an unchanged value: setting true again fetches the parent's font anew. Setting
  // false keeps the present font.
  parentFont_ = v;
  if (v && parent_) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetColor(TColor v) {
  parentColor_ = false;
  if (v == color_) return;
  color_ = v;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v) {
  parentColor_ = v;
  if (v && parent_) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetShowHint(bool Value) {
  if (Value == ShowHint) return;
  ShowHint = Value;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetCursor(TCursor v) {
  if (v == cursor_) return;
  cursor_ = v;
  Perform(CM_CURSORCHANGED);
}

// Runs at once, not through the message queue, and by way of WindowProc, so hooks take part.
// Result starts at 0, which is the answer when nobody sets one.
LRESULT TControl::Perform(UINT msg, WPARAM w, LPARAM l) {
  TMessage m{msg, w, l, 0};
  WindowProc(m);
  return m.Result;
}

void TControl::DefaultHandler(TMessage& m) {}

void TControl::DispatchMouse(TMessage& m) {
  // The macros keep the sign: with the mouse captured, positions left of or above the control are
  // negative.
  int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
  TShiftState shift = KeysToShiftState(m.WParam);
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // DblClick comes before MouseDown. Without csDoubleClicks the second press counts as an
      // ordinary one. Either way it can arm csClicked again, so a double-click can give Click,
      // DblClick, Click.
      if (m.Msg == WM_LBUTTONDBLCLK && (ControlStyle & csDoubleClicks)) {
        DblClick();
        shift |= ssDouble;
      }
      if (ControlStyle & csClickEvents) ControlState |= csClicked;
      ControlState |= csLButtonDown;
      MouseDown(mbLeft, shift, x, y);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: MouseDown(mbRight, shift, x, y); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: MouseDown(mbMiddle, shift, x, y); break;
    case WM_MOUSEMOVE: MouseMove(shift, x, y); break;
    case WM_LBUTTONUP: {
      // Remembered before the flags are cleared, because MouseUp should already find the button
      // state reset.
      bool clicked = (ControlState & csClicked) != 0;
      ControlState &= ~(csClicked | csLButtonDown);
      MouseUp(mbLeft, shift, x, y);
      RECT r = ClientRect();
      POINT p{x, y};
      // A click needs both press and release on the control; dragging off before the release
      // cancels it. PtInRect leaves out the right and bottom edges.
      if (clicked && PtInRect(&r, p)) Click();
      break;
    }
    case WM_RBUTTONUP: MouseUp(mbRight, shift, x, y); break;
    case WM_MBUTTONUP: MouseUp(mbMiddle, shift, x, y); break;
  }
}

void TControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_PARENTFONTCHANGED:
      if (parentFont_ && parent_) {
        // Assign fires OnChange, which sends CM_FONTCHANGED; the flag keeps parentFont_ set
        // meanwhile.
        settingParentFont_ = true;
        font_.Assign(*parent_->Font());
        settingParentFont_ = false;
      }
      return;
    case CM_PARENTCOLORCHANGED:
      // WParam 1: the parent hands down the colour it shows (LParam), which
      // may differ from its Color (a themed window's clNone).
      if (parentColor_ && parent_) {
        const TColor c = m.WParam ? static_cast<TColor>(m.LParam) : parent_->Color();
        if (color_ != c) {
          color_ = c;
          Perform(CM_COLORCHANGED);
        }
      }
      return;
    case CM_FONTCHANGED:
      FontChanged();
      Invalidate();
      return;
    case CM_COLORCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_BIDIMODECHANGED:
      Invalidate();
      return;
    case CM_PARENTBIDIMODECHANGED:
      if (parentBiDiMode_ && parent_ && parent_->BiDiMode() != bidiMode_) {
        bidiMode_ = parent_->BiDiMode();
        Perform(CM_BIDIMODECHANGED);
      }
      return;
    case CM_MOUSEENTER:
      if (OnMouseEnter) OnMouseEnter(this);
      return;
    case CM_MOUSELEAVE:
      if (OnMouseLeave) OnMouseLeave(this);
      return;
    case CM_ACTIONUPDATE:
    case CM_ACTIONEXECUTE:
      // Result stays untouched, so a sender using Perform reads 0 unless a hook or derived class
      // answered.
      return;
  }
  // The range ends before the wheel messages, which go on to DefaultHandler.
  if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MBUTTONDBLCLK) {
    DispatchMouse(m);
    return;
  }
  DefaultHandler(m);
}

void TControl::Invalidate() {
  // Tests HandleAllocated first, because asking for Handle could create the parent's window merely
  // to invalidate it.
  if (parent_ && visible_ && parent_->HandleAllocated()) {
    RECT r = BoundsRect();
    InvalidateShown(parent_->Handle(), &r, !(ControlStyle & csOpaque));
  }
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (!parent_) return;
  auto& v = parent_->controls_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  // The end of controls_ is the front and its start the back. A control with a window must also
  // move among the sibling windows, or the two orders would disagree.
  v.push_back(this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

void TControl::SendToBack() {
  if (!parent_) return;
  auto& v = parent_->controls_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.insert(v.begin(), this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->handle_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

void TControl::SetAction(TBasicAction* action) {
  if (action == action_) return;
  if (action_) action_->UnregisterClient(this);
  action_ = action;
  if (action_) {
    action_->RegisterClient(this);
    // Takes over the action's properties at once. Removing an action leaves the values it last
    // gave.
    ActionChanged();
  }
}

void TControl::ActionChanged() {
  // Only a TAction has a caption and states to copy; another kind of action leaves the control as
  // it is.
  auto* a = dynamic_cast<TAction*>(action_);
  if (!a) return;
  SetCaption(a->Caption());
  SetEnabled(a->Enabled());
  SetVisible(a->Visible());
  Hint = a->Hint;
}

void TControl::SetPopupMenu(TCustomPopupMenu* menu) {
  if (menu == popupMenu_) return;
  // The menu is not owned. The notification lets Notification clear popupMenu_ when the menu is
  // freed, and the old menu's is dropped before the pointer changes.
  if (popupMenu_) RemoveFreeNotification(popupMenu_);
  popupMenu_ = menu;
  if (menu) FreeNotification(menu);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

void TControl::InitiateAction() {
  if (action_) action_->Update();
}

TCustomForm* TControl::ParentForm() {
  TControl* c = this;
  while (c->parent_) c = c->parent_;
  // Null when the topmost parent is not a form; a form without a parent gives itself.
  return dynamic_cast<TCustomForm*>(c);
}

void TControl::Click() {
  // An OnClick handler takes precedence over the action, except while csDestroyingHandle is set,
  // when the action runs instead.
  if (action_ && (!OnClick || ControlState & csDestroyingHandle)) {
    action_->Execute();
    return;
  }
  if (OnClick)
    OnClick(this);
  else if (action_)
    action_->Execute();
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, b, s, x, y);
}
void TControl::MouseMove(TShiftState s, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, s, x, y);
}
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, b, s, x, y);
}
bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, POINT mousePos) {
  bool handled = false;
  if (OnMouseWheel) {
    OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    // Leaves before the delta is added, so a message handled whole carries nothing over to the
    // next.
    if (handled) return true;
  }
  wheelAccumulator_ += wheelDelta;
  // Three deltas of 50 add up to 150: one notch up (120), with 30 kept. A single -300 gives two
  // notches down and keeps -60.
  while (wheelAccumulator_ <= -WHEEL_DELTA || wheelAccumulator_ >= WHEEL_DELTA) {
    if (wheelAccumulator_ < 0) {
      wheelAccumulator_ += WHEEL_DELTA;
      // The call stands left of the ||, so a notch already handled does not keep the later ones
      // from being delivered.
      handled = DoMouseWheelDown(shift, mousePos) || handled;
    } else {
      wheelAccumulator_ -= WHEEL_DELTA;
      handled = DoMouseWheelUp(shift, mousePos) || handled;
    }
  }
  return handled;
}
bool TControl::DoMouseWheelDown(TShiftState shift, POINT mousePos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, shift, mousePos, handled);
  return handled;
}
bool TControl::DoMouseWheelUp(TShiftState shift, POINT mousePos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, shift, mousePos, handled);
  return handled;
}
void TControl::Resize() {
  if (OnResize) OnResize(this);
}
void TControl::DoContextPopup(POINT mousePos, bool& handled) {
  if (OnContextPopup) OnContextPopup(this, mousePos, handled);
}
bool TControl::CanResize(int& newWidth, int& newHeight) {
  bool resize = true;
  // The handler may rewrite both sizes through the references; SetBounds raises negative results
  // to 0 afterwards.
  if (OnCanResize) OnCanResize(this, newWidth, newHeight, resize);
  return resize;
}
void TControl::FontChanged() {}

// ---------------------------------------------------------------------------
TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner), canvas_(std::make_unique<TControlCanvas>(this)) {}

// Called here while canvas_ still exists; by the time TControl's destructor runs, the member is
// gone.
TGraphicControl::~TGraphicControl() { Destroying(); }

void TGraphicControl::PaintInto(HDC dc) {
  TCanvasPaintScope scope(static_cast<TControlCanvas*>(canvas_.get()), dc);
  // Copied at each paint, so changes to the control's font need no separate step to reach the
  // canvas.
  canvas_->Font()->Assign(font_);
  Paint();
}

void TGraphicControl::WndProc(TMessage& m) {
  if (m.Msg == WM_PAINT) {
    PaintInto(reinterpret_cast<HDC>(m.WParam));
    return;
  }
  TControl::WndProc(m);
}

void TControlCanvas::CreateHandle() {
  auto* w = dynamic_cast<TWinControl*>(control_);
  HWND h = nullptr;
  POINT origin{0, 0};
  if (w) {
    h = w->Handle();
  } else if (control_->Parent()) {
    h = control_->Parent()->Handle();
    origin = {control_->Left(), control_->Top()};
  }
  if (!h) return;
  ownDc_.emplace(h);
  // Shifts the parent's DC so that (0, 0) is the control's corner: for a control at (30, 12) the
  // window origin becomes (-30, -12), and logical (0, 0) falls on pixel (30, 12).
  SetWindowOrgEx(*ownDc_, -origin.x, -origin.y, nullptr);
  SetHandle(*ownDc_);
}

void TControlCanvas::FreeHandle() {
  // Without a DC of its own the canvas may be holding one lent for a paint, which is not this
  // method's to drop.
  if (!ownDc_) return;
  SetHandle(nullptr);
  ownDc_.reset();
}

// ---------------------------------------------------------------------------
TCustomControl::TCustomControl(TComponent* owner)
    : TWinControl(owner), canvas_(std::make_unique<TControlCanvas>(this)) {}

TCustomControl::~TCustomControl() { Destroying(); }

// A locked canvas is in use by a paint, whose scope released the window DC when it began and takes
// its own DC back at the end.
void TCustomControl::DestroyWnd() {
  // A DC of a window that is gone measures nothing: the next one is the new window's.
  if (canvas_->LockCount() == 0) static_cast<TControlCanvas*>(canvas_.get())->FreeHandle();
  TWinControl::DestroyWnd();
}

void TCustomControl::PaintWindow(HDC dc) {
  TCanvasPaintScope scope(static_cast<TControlCanvas*>(canvas_.get()), dc);
  canvas_->Font()->Assign(font_);
  // Read from color_ at each paint, which is why a colour change needs no more than an Invalidate.
  canvas_->Brush()->SetColor(color_);
  Paint();
}
