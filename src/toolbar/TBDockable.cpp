// Dockable windows: the docking state, changes of parent (the window is
// kept), the arrangement of the contents, showing rules and properties.
#include <algorithm>

#include "toolbar/TBCommonWin.h"
#include "toolbar/TBDock.h"
#include "toolbar/TBPopup.h"
#include "toolbar/ToolbarStrings.h"

namespace {

// The dockable windows of this thread that float (for the thread hook).
thread_local std::vector<TTBCustomDockableWindow*> t_floatingWindows;

}  // namespace

// ---------------------------------------------------------------------------
// Unit-level operations.

TCustomForm* MDIParentOf(TCustomForm* Form) {
  // The parent window of an MDI child is the client window inside the main form, not the form
  // itself, so the main form is found by comparing client handles. A form that is no MDI child,
  // has no handle or finds no match comes back unchanged, and so does null.
  if (!Form || Form->FormStyle() != fsMDIChild || !Form->HandleAllocated() || !Screen) return Form;
  HWND client = GetParent(Form->Handle());
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f->FormStyle() == fsMDIForm && f->ClientHandle() && f->ClientHandle() == client) return f;
  }
  return Form;
}

// The loop does not stop at the first form, so the outermost one wins when forms are nested. A
// floating frame is never returned itself: the form it belongs to stands in for it. The result is
// null when no parent is a form.
TCustomForm* FindHostForm(TControl* Window) {
  TCustomForm* result = nullptr;
  for (TControl* c = Window ? Window->Parent() : nullptr; c; c = c->Parent())
    if (auto* f = dynamic_cast<TCustomForm*>(c)) result = f;
  if (auto* fp = dynamic_cast<TTBFloatingWindowParent*>(result)) return fp->ParentForm();
  return result;
}

TCustomForm* RequireHostForm(TControl* Window) {
  TCustomForm* f = FindHostForm(Window);
  if (!f) throw EInvalidOperation(Format(LoadStr(STBNoParentWindow), {Window->Name()}));
  return f;
}

namespace {

struct TFindActivate {
  HWND Except;
  HWND App;
  HWND First = nullptr, FirstTopmost = nullptr;
};

// The first visible, enabled, non-topmost window ends the enumeration; topmost ones are only
// remembered as a fallback. Returning FALSE means "found" here, not an error.
BOOL CALLBACK FindActivateProc(HWND w, LPARAM l) {
  auto* d = reinterpret_cast<TFindActivate*>(l);
  if (w == d->Except || w == d->App || !IsWindowVisible(w) || !IsWindowEnabled(w)) return TRUE;
  if (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) {
    if (!d->FirstTopmost) d->FirstTopmost = w;
    return TRUE;
  }
  d->First = w;
  return FALSE;
}

}  // namespace

HWND FindWindowToActivate(HWND Except) {
  TFindActivate d{Except, Application ? Application->Handle() : nullptr};
  EnumThreadWindows(GetCurrentThreadId(), FindActivateProc, reinterpret_cast<LPARAM>(&d));
  return d.First ? d.First : d.FirstTopmost;
}

// GetParent answers with the parent of a child window and the owner of a popup, so this walk
// crosses from children to the windows that own them. Start itself counts as part of the chain.
bool IsWindowInOwnerChain(HWND Wnd, HWND Start) {
  for (HWND h = Start; h; h = GetParent(h))
    if (h == Wnd) return true;
  return false;
}

// The system caches the frame of a window. SWP_FRAMECHANGED makes it ask for the non-client size
// again although neither size nor position changes, which a new style or caption needs.
void RecalcFrame(TWinControl* Control) {
  if (!Control->HandleAllocated()) return;
  SetWindowPos(Control->Handle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

void RedrawEntirely(TWinControl* Control) {
  if (!Control->HandleAllocated()) return;
  RedrawWindow(Control->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
}

// ---------------------------------------------------------------------------
TTBCustomDockableWindow::TTBCustomDockableWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  ControlStyle |= csAcceptsControls;
  ControlStyle &= ~csCaptureMouse;
  SetColor(clBtnFace);
}

TTBCustomDockableWindow::~TTBCustomDockableWindow() {
  Destroying();
  // The base destructor's unparenting would not reach this class's SetParent:
  // leave the dock here, or it keeps arranging a freed window.
  if (auto* dock = dynamic_cast<TTBDock*>(parent_); dock && !(dock->ComponentState() & csDestroying) &&
                                                      !(Owner() && (Owner()->ComponentState() & csDestroying)))
    SetParent(nullptr);
  if (hookInstalled_) UninstallHookProc(this, ThreadHookProc);
  // ThreadHookProc looks windows up in this list before it touches them, so a destroyed window
  // must not remain on it.
  std::erase(t_floatingWindows, this);
  // Both links between window and frame are cut before the frame is deleted, and the window is
  // taken out of its children first, so the frame's teardown cannot reach back into this
  // half-destroyed object.
  if (FFloatParent) {
    TTBFloatingWindowParent* fp = FFloatParent;
    FFloatParent = nullptr;
    fp->FDockableWindow = nullptr;
    if (parent_ == fp) fp->RemoveControl(this);
    delete fp;
  }
}

// ---------------------------------------------------------------------------
// Frames and sizes.

TPoint TTBCustomDockableWindow::GetDockedBorderSize() {
  // Without a dock this counts as horizontal and not draggable. While FDocked is false the result
  // is (0, 0) whatever the handle settings are.
  const bool allowDrag = FCurrentDock && FCurrentDock->AllowDrag();
  const bool vertical = FCurrentDock && FCurrentDock->Vertical();
  return DockedBorderSize(FDocked, allowDrag, DragHandleSize(FCloseButtonWhenDocked, FDragHandleStyle), vertical);
}

// Only the dock's position matters: FDockableTo = 3 accepts dpTop (bit 1) and dpBottom (bit 2) and
// refuses the left and right docks.
bool TTBCustomDockableWindow::CanDockTo(TTBDock* ADock) {
  return ADock && (FDockableTo & DockableToBit(ADock->Position()));
}

// ControlExists is only ever set to true, so the caller must start it at false. Hidden and
// transparent children do not count.
void TTBCustomDockableWindow::ControlExistsAtPos(const TPoint& P, bool& ControlExists) {
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible() || IsChildTransparent(c)) continue;
    RECT r = c->BoundsRect();
    if (PtInRect(&r, P)) {
      ControlExists = true;
      return;
    }
  }
}

TRect TTBCustomDockableWindow::GetDockedCloseButtonRect(bool LeftRight) {
  return DockedCloseButtonRect(DragHandleSize(FCloseButtonWhenDocked, FDragHandleStyle), LeftRight,
                               width_ - GetDockedBorderSize().x);
}

// The defaults leave the reference parameters alone, so the caller's starting values stand unless
// a subclass overrides these.
void TTBCustomDockableWindow::GetMinShrinkSize(int&) {}
void TTBCustomDockableWindow::GetMinMaxSize(int&, int&, int&, int&) {}
TTBShrinkMode TTBCustomDockableWindow::GetShrinkMode() { return tbsmNone; }
void TTBCustomDockableWindow::SizeChanging(int, int) {}

TPoint TTBCustomDockableWindow::GetFloatingBorderSize() {
  return FResizable ? MakePoint(GetSystemMetrics(SM_CXSIZEFRAME), GetSystemMetrics(SM_CYSIZEFRAME))
                    : MakePoint(GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYFIXEDFRAME));
}

bool TTBCustomDockableWindow::IsChildTransparent(TControl*) { return false; }

void TTBCustomDockableWindow::DoDockChangingHidden(bool NewFloating, TTBDock* DockingTo) {
  if (!IsDestroying() && OnDockChangingHidden) OnDockChangingHidden(this, NewFloating, DockingTo);
}

TTBFloatingWindowParentClass TTBCustomDockableWindow::GetFloatingWindowParentClass() {
  return FloatingWindowParentClassOf<TTBFloatingWindowParent>();
}

void TTBCustomDockableWindow::InitContentsOrder() {}
void TTBCustomDockableWindow::SizingBegin(TTBSizeHandle) {}
void TTBCustomDockableWindow::SizingEnd() {}
void TTBCustomDockableWindow::SizingTrack(TRect&, const TRect&) {}
void TTBCustomDockableWindow::SizingApply() {}
void TTBCustomDockableWindow::DoneReadingPositionData(const TTBReadPositionData&) {}
void TTBCustomDockableWindow::ReadPositionData(const TTBReadPositionData&) {}
void TTBCustomDockableWindow::WritePositionData(const TTBWritePositionData&) {}

// The direction comes from LeftRight and not from the current dock, so the frame can be computed
// for the other direction too. Unlike GetDockedBorderSize this does not look at FDocked, while
// dragging still depends on the current dock.
void TTBCustomDockableWindow::GetDockedNCArea(TPoint& TopLeft, TPoint& BottomRight, bool LeftRight) {
  const bool allowDrag = FCurrentDock && FCurrentDock->AllowDrag();
  DockedNCArea(allowDrag, DragHandleSize(FCloseButtonWhenDocked, FDragHandleStyle), LeftRight, TopLeft, BottomRight);
}

void TTBCustomDockableWindow::AddDockedNCAreaToSize(TPoint& S, bool LeftRight) {
  TPoint tl, br;
  GetDockedNCArea(tl, br, LeftRight);
  S.x += tl.x + br.x;
  S.y += tl.y + br.y;
}

void TTBCustomDockableWindow::GetFloatingNCArea(TPoint& TopLeft, TPoint& BottomRight) {
  FloatingNCArea(GetFloatingBorderSize(), FShowCaption, GetSystemMetrics(SM_CYSMCAPTION), TopLeft, BottomRight);
}

void TTBCustomDockableWindow::AddFloatingNCAreaToSize(TPoint& S) {
  TPoint tl, br;
  GetFloatingNCArea(tl, br);
  S.x += tl.x + br.x;
  S.y += tl.y + br.y;
}

// Before a handle exists the system cannot be asked, so the client size is the stored size minus
// the docked frame. It stops at 0: width 10 with a frame of 13 gives 0, not -3.
RECT TTBCustomDockableWindow::ClientRect() {
  if (HandleAllocated()) return TCustomControl::ClientRect();
  const TPoint b = GetDockedBorderSize();
  return {0, 0, std::max<LONG>(0, width_ - b.x), std::max<LONG>(0, height_ - b.y)};
}

bool TTBCustomDockableWindow::IsMovable() {
  return (FDocked && FCurrentDock && FCurrentDock->AllowDrag()) || FFloating;
}

// The floating frame is a helper made by this class, so neither this nor GetParentComponent
// presents it as the component's parent.
bool TTBCustomDockableWindow::HasParent() const { return !dynamic_cast<TTBFloatingWindowParent*>(parent_); }

TComponent* TTBCustomDockableWindow::GetParentComponent() const {
  return dynamic_cast<TTBFloatingWindowParent*>(parent_) ? nullptr : parent_;
}

// ---------------------------------------------------------------------------
// Arrangement.

void TTBCustomDockableWindow::BeginUpdate() { ++FDisableArrange; }

// Only the outermost EndUpdate arranges, and only if Arrange was asked for meanwhile, so many
// requests cost one run. A surplus call is ignored instead of driving the counter below zero.
void TTBCustomDockableWindow::EndUpdate() {
  if (FDisableArrange <= 0) return;
  if (--FDisableArrange == 0 && FArrangeNeeded) Arrange();
}

// A call that comes too early is remembered in FArrangeNeeded, which EndUpdate picks up; Loaded
// and SetParent call Arrange again themselves. The flag is cleared before the work starts, so a
// request postponed during the work is not lost.
void TTBCustomDockableWindow::Arrange() {
  if (FDisableArrange > 0 || IsLoading() || !parent_) {
    FArrangeNeeded = true;
    return;
  }
  FArrangeNeeded = false;
  ChangeSizeForContents(ArrangeContents(true, ::DockKindOf(FCurrentDock, FFloating), FFloating, FCurrentDock));
}

void TTBCustomDockableWindow::ChangeSizeForContents(const TPoint& ContentSize) {
  if (!(FAutoResize || FDocked || FFloating)) return;
  // In a dock the content size is not applied here: the dock sizes all its windows together, since
  // one window's length affects its neighbours in the row.
  if (FDocked && FCurrentDock) {
    FCurrentDock->ArrangeToolbars();
    return;
  }
  const TPoint b = GetDockedBorderSize();
  int w = ContentSize.x + b.x, h = ContentSize.y + b.y;
  if (!FFloating) {
    // Anchored to both sides, the window gets that length from its parent, so the contents must
    // not change it.
    if ((anchors_ & akLeft) && (anchors_ & akRight)) w = width_;
    if ((anchors_ & akTop) && (anchors_ & akBottom)) h = height_;
  }
  // While this counter is raised SetBounds does not call SizeChanging, because this size already
  // comes from the contents and must not be fed back as a new wish. The catch keeps the counter
  // balanced when SetBounds throws.
  ++FUpdatingBounds;
  try {
    SetBounds(left_, top_, w, h);
  } catch (...) {
    --FUpdatingBounds;
    throw;
  }
  --FUpdatingBounds;
}

void TTBCustomDockableWindow::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (FUpdatingBounds == 0 && (AWidth != width_ || AHeight != height_)) SizeChanging(AWidth, AHeight);
  const bool designing = (ComponentState() & csDesigning) != 0;
  // While floating, the frame takes the size as its client area and the window fills it from (0,
  // 0). ALeft and ATop are ignored here; the frame is moved through SetFloatingPosition.
  if (FFloating && FFloatParent && !designing) {
    FFloatParent->SetClientSize(AWidth, AHeight);
    TCustomControl::SetBounds(0, 0, AWidth, AHeight);
    return;
  }
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// ---------------------------------------------------------------------------
// Parents.

void TTBCustomDockableWindow::UpdateFloatingList() {
  // Erasing before adding keeps the window on the list at most once, however often SetParent calls
  // this.
  std::erase(t_floatingWindows, this);
  if (FFloating) t_floatingWindows.push_back(this);
  // The thread hook serves floating windows only. A window-procedure hook
  // makes every message the thread sends dearer (each is a round trip to
  // the window server under Wine), so it is held only while this window
  // floats.
  const bool wanted = FFloating && !(ComponentState() & csDesigning);
  // hookInstalled_ pairs each install with one uninstall; the destructor relies on it as well.
  if (wanted == hookInstalled_) return;
  if (wanted)
    InstallHookProc(this, ThreadHookProc, hkActivate | hkActivateApp | hkWindowPosChanged | hkPreDestroy);
  else
    UninstallHookProc(this, ThreadHookProc);
  hookInstalled_ = wanted;
}

TTBFloatingWindowParent* TTBCustomDockableWindow::CreateFloatingParentFor(TCustomForm* HostForm) {
  // A frame kept from an earlier float to the same form is used again at the stored position,
  // which is what smooth dragging relies on when the window leaves a dock once more.
  if (FFloatParent && FFloatParent->ParentForm() == HostForm) {
    FFloatParent->SetBounds(FFloatingPosition.x, FFloatingPosition.y, FFloatParent->Width(), FFloatParent->Height());
    return FFloatParent;
  }
  if (FFloatParent && parent_ != FFloatParent) FreeFloatingParent();
  TTBFloatingWindowParent* fp = GetFloatingWindowParentClass().Create(nullptr);
  fp->FDockableWindow = this;
  fp->SetCaption(GetText());
  fp->SetParentForm(HostForm);
  // Lets Notification react when the host form is destroyed before the frame.
  FreeNotification(HostForm);
  fp->SetBounds(FFloatingPosition.x, FFloatingPosition.y, fp->Width(), fp->Height());
  fp->HandleNeeded();
  fp->SetClientSize(ClientWidth(), ClientHeight());
  FFloatParent = fp;
  return fp;
}

// Does nothing while the window still sits in the frame, so SetParent calls it only after the
// window has moved out.
void TTBCustomDockableWindow::FreeFloatingParent() {
  if (!FFloatParent || parent_ == FFloatParent) return;
  TTBFloatingWindowParent* fp = FFloatParent;
  FFloatParent = nullptr;
  fp->FDockableWindow = nullptr;
  delete fp;
}

// Moves the window between dock, floating frame and form without recreating it. Visibility, move
// events and both docks are held back by counters until parent_, FDocked, FCurrentDock and
// FFloating agree again; then everything is arranged and shown. A step that needs the new state
// belongs after TCustomControl::SetParent, one that needs the old dock before it.
void TTBCustomDockableWindow::SetParent(TWinControl* AParent) {
  auto* oldDock = dynamic_cast<TTBDock*>(parent_);
  auto* newDock = dynamic_cast<TTBDock*>(AParent);
  auto* newFloat = dynamic_cast<TTBFloatingWindowParent*>(AParent);
  auto* oldFloat = dynamic_cast<TTBFloatingWindowParent*>(parent_);
  // With the same parent only the state fields are brought in line; no event is raised and nothing
  // is arranged.
  if (AParent == parent_) {
    FDocked = newDock != nullptr;
    FCurrentDock = newDock;
    FFloating = newFloat != nullptr;
    UpdateFloatingList();
    return;
  }
  // These handlers run before anything has changed and still see the old state. They are skipped
  // when the window is left without a parent.
  if (!IsDestroying() && AParent) {
    if (OnDockChanging) OnDockChanging(this, newFloat != nullptr, newDock);
    if (OnRecreating) OnRecreating(this);
  }
  // A window that holds the capture (dragged) is not hidden meanwhile.
  const bool holdingCapture = HandleAllocated() && GetCapture() == handle_;
  // A raised FHidden makes ShouldBeVisible answer false, so the UpdateVisibility below hides the
  // window during the move.
  ++FHidden;
  ++FDisableOnMove;
  if (!holdingCapture) UpdateVisibility();
  if (oldDock) oldDock->BeginUpdate();
  if (newDock && newDock != oldDock) newDock->BeginUpdate();
  ++FUpdatingBounds;
  bool finished = false;
  // Releases the counters once, on the normal path or from the catch, so a failed move leaves
  // neither the window hidden nor a dock locked.
  auto finish = [&] {
    if (finished) return;
    finished = true;
    --FUpdatingBounds;
    --FHidden;
    --FDisableOnMove;
    if (newDock && newDock != oldDock) newDock->EndUpdate();
    if (oldDock) oldDock->EndUpdate();
  };
  try {
    DoDockChangingHidden(newFloat != nullptr, newDock);
    BeginUpdate();
    FCurrentSize = 0;
    if (oldDock) {
      // The last dock keeps the window as a member while it is away, so that it can come back;
      // other docks forget it.
      if (oldDock != FLastDock) oldDock->ChangeMembership(false, this);
      oldDock->UpdateVisibleList(this, true);
    }
    const bool wasDocked = FDocked;
    TCustomControl::SetParent(AParent);
    FDocked = newDock != nullptr;
    FCurrentDock = newDock;
    FFloating = newFloat != nullptr;
    // The docked frame exists only while docked, so the client area changes when this state flips.
    if (wasDocked != FDocked) RecalcNCArea();
    FEffectiveDockRow = -1;
    if (oldFloat && oldFloat == FFloatParent) {
      // During smooth dragging the frame is hidden rather than freed, because the window may leave
      // the dock again in the same drag and CreateFloatingParentFor can then reuse it.
      if (!FSmoothDragging)
        FreeFloatingParent();
      else
        oldFloat->ShowWithoutActivation(false);
    }
    if (newDock) {
      // During smooth dragging the dock is only a member's dock for now: FLastDock stays as it
      // was, so docks that are merely passed over are not remembered.
      if (FUseLastDock && !FSmoothDragging)
        SetLastDock(newDock);
      else
        newDock->ChangeMembership(true, this);
    }
    UpdateFloatingList();
    if (newFloat && newFloat->HandleAllocated()) {
      // The stored position is read back from the real window, so it matches where the frame
      // actually stands.
      RECT r;
      GetWindowRect(newFloat->Handle(), &r);
      FFloatingPosition = MakePoint(r.left, r.top);
    }
    // Arranging is still disabled by BeginUpdate, so this only marks the need; EndUpdate then does
    // the work once.
    Arrange();
    EndUpdate();
  } catch (...) {
    finish();
    throw;
  }
  finish();
  // These two must follow finish(): before it, FHidden would keep the window hidden and
  // FDisableOnMove would swallow the move event.
  UpdateVisibility();
  MovedEvent();
  if (!IsDestroying()) {
    if (OnRecreated) OnRecreated(this);
    if (OnDockChanged) OnDockChanged(this);
  }
}

void TTBCustomDockableWindow::SetFloating(bool Value) {
  if (Value == FFloating) return;
  if (Value && !(ComponentState() & csDesigning)) {
    TCustomForm* host = RequireHostForm(this);
    // The client size is taken while the window is still in its old place, and applied again after
    // SetParent, whose arrangement may have changed it.
    const int w = ClientWidth(), h = ClientHeight();
    TTBFloatingWindowParent* fp = CreateFloatingParentFor(host);
    fp->SetClientSize(w, h);
    SetParent(fp);
    TCustomControl::SetBounds(0, 0, w, h);
    Arrange();
  } else {
    SetParent(RequireHostForm(this));
  }
}

// A null dock puts the window on its host form, which throws when there is none. While loading,
// the value is ignored.
void TTBCustomDockableWindow::SetCurrentDock(TTBDock* Value) {
  if (IsLoading() || Value == FCurrentDock) return;
  if (Value)
    SetParent(Value);
  else
    SetParent(RequireHostForm(this));
}

void TTBCustomDockableWindow::SetDefaultDock(TTBDock* Value) {
  if (Value == FDefaultDock) return;
  FDefaultDock = Value;
  if (Value) Value->FreeNotification(this);
}

void TTBCustomDockableWindow::SetLastDock(TTBDock* Value) {
  // While the window is docked and FUseLastDock is set, the last dock is the current one by
  // definition, whatever was passed in.
  if (FUseLastDock && FDocked) Value = FCurrentDock;
  if (Value == FLastDock) return;
  TTBDock* old = FLastDock;
  FLastDock = Value;
  // The previous dock drops the window only if the window is not sitting in it.
  if (old && old != parent_) old->ChangeMembership(false, this);
  if (Value) {
    // Naming a dock switches FUseLastDock on; clearing the dock leaves the flag as it is.
    FUseLastDock = true;
    Value->FreeNotification(this);
    Value->ChangeMembership(true, this);
  }
}

void TTBCustomDockableWindow::SetUseLastDock(bool Value) {
  if (Value == FUseLastDock) return;
  // The flag must change before SetLastDock: were it still true, a docked window would have the
  // null replaced by its current dock and the last dock would never be cleared.
  FUseLastDock = Value;
  SetLastDock(Value ? FCurrentDock : nullptr);
}

void TTBCustomDockableWindow::DoubleClick() {
  if (FDocked) {
    if (FDblClickUndock && FDockMode == dmCanFloat) {
      SetFloating(true);
      MoveOnScreen(true);
    }
  } else if (FFloating) {
    if (FLastDock) {
      SetParent(FLastDock);
    } else if (FDefaultDock) {
      // The requested place is written before SetParent, because that call already makes the dock
      // arrange its windows.
      FDockRow = 0;
      FDockPos = -8;
      SetParent(FDefaultDock);
    }
  }
}

// The window is hidden, not destroyed. OnCloseQuery can refuse by clearing canClose, and OnClose
// comes after the hiding.
void TTBCustomDockableWindow::RequestClose() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) return;
  SetVisible(false);
  if (OnClose) OnClose(this);
}

// Needs a real frame window, since the rectangle is read from the system and not from stored
// fields. The stored position follows the frame, so a later float starts from the corrected place.
void TTBCustomDockableWindow::MoveOnScreen(bool OnlyIfFullyOffscreen) {
  if (!FFloating || !FFloatParent || !FFloatParent->HandleAllocated()) return;
  RECT r;
  GetWindowRect(FFloatParent->Handle(), &r);
  const TRect work = GetRectOfMonitorContainingRect(r, true);
  const TRect n = MoveRectOnScreen(r, work, OnlyIfFullyOffscreen);
  if (RectsEqual(n, r)) return;
  FFloatParent->SetBounds(n.left, n.top, RectWidth(n), RectHeight(n));
  FFloatingPosition = MakePoint(n.left, n.top);
}

void TTBCustomDockableWindow::Loaded() {
  TCustomControl::Loaded();
  if (FFloating && !FSavedAtRunTime) MoveOnScreen(true);
  // The order of the contents must be set up before Arrange lays them out.
  InitContentsOrder();
  Arrange();
}

void TTBCustomDockableWindow::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  // Only addresses are compared, as the component is being destroyed and must not be used any
  // more.
  if (AComponent == static_cast<TComponent*>(FDefaultDock)) FDefaultDock = nullptr;
  if (AComponent == static_cast<TComponent*>(FLastDock)) FLastDock = nullptr;
  // A dock that is still the parent stays recorded here; SetParent resets the field when the
  // window leaves it.
  if (AComponent == static_cast<TComponent*>(FCurrentDock) && parent_ != FCurrentDock) FCurrentDock = nullptr;
  // When the host form goes, an unused frame is freed. A frame on top of all forms lives on
  // without a form; any other window leaves its frame through SetParent(nullptr), as its frame has
  // nothing to stay in front of.
  if (FFloatParent && AComponent == static_cast<TComponent*>(FFloatParent->ParentForm())) {
    if (parent_ != FFloatParent)
      FreeFloatingParent();
    else if (FFloatingMode == fmOnTopOfAllForms)
      FFloatParent->FParentForm = nullptr;
    else if (!IsDestroying())
      SetParent(nullptr);
  }
}

// ---------------------------------------------------------------------------
// Showing.

namespace {

// A floating frame stays in front of the form it belongs to: when it lies
// behind it (the form came to the front), it goes just above it, and above
// the other windows in front of the form that it does not own.
void KeepAboveOwner(HWND Frame, HWND Owner) {
  // GW_HWNDNEXT walks towards the back, so finding the owner there means the frame is already in
  // front and nothing is moved.
  for (HWND h = GetWindow(Frame, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT))
    if (h == Owner) return;
  HWND front = GetWindow(Owner, GW_HWNDPREV);
  while (front && (front == Frame || GetWindow(front, GW_OWNER) == Frame)) front = GetWindow(front, GW_HWNDPREV);
  // SetWindowPos places a window behind the one it is given, so the target is one step above
  // `front`. From front to back, A, B, Owner, Frame becomes A, Frame, B, Owner. With nothing
  // above, HWND_TOP is used.
  HWND after = front ? GetWindow(front, GW_HWNDPREV) : GetWindow(Owner, GW_HWNDPREV);
  if (after == Frame) after = GetWindow(Frame, GW_HWNDPREV);
  SetWindowPos(Frame, after ? after : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

bool TTBCustomDockableWindow::ShouldBeVisible() {
  if (!visible_ || FHidden > 0) return false;
  if (!FFloating || (ComponentState() & csDesigning)) return true;
  if (FFloatingMode == fmOnTopOfParentForm) {
    TCustomForm* host = FFloatParent ? FFloatParent->ParentForm() : nullptr;
    if (!host || !host->HandleAllocated()) return false;
    // GetParent also climbs from a popup to its owner, so one hidden or minimized window anywhere
    // above the host hides the floating window as well.
    for (HWND h = host->Handle(); h; h = GetParent(h))
      if (!(GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) || IsIconic(h)) return false;
  }
  // Reached only by floating windows outside the designer; docked ones were answered above and
  // ignore FHideWhenInactive.
  if (FHideWhenInactive && !ApplicationIsActive()) return false;
  return true;
}

void TTBCustomDockableWindow::UpdateVisibility() {
  if (!HandleAllocated()) return;
  const bool should = ShouldBeVisible();
  // The window's own style, not IsWindowVisible: every child of a form not
  // yet shown reads as invisible, so one hidden then would keep its style
  // and appear with the form.
  auto ownStyle = [](HWND h) { return (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != 0; };
  bool is = ownStyle(handle_);
  // While floating, it is the frame that gets shown and hidden, so its style is the one to
  // compare.
  if (FFloating && FFloatParent) is = FFloatParent->HandleAllocated() && ownStyle(FFloatParent->Handle());
  if (is != should) {
    // Even when nothing is to be shown or hidden, an activation may have changed the active window
    // or the stacking order, so a visible frame still refreshes both.
    ShowingChanged();
  } else if (FFloating && is) {
    UpdateCaptionState();
    HWND fw = FFloatParent->Handle();
    if (HWND owner = GetWindow(fw, GW_OWNER); owner && FFloatingMode != fmOnTopOfAllForms) KeepAboveOwner(fw, owner);
  }
}

void TTBCustomDockableWindow::ShowingChanged() {
  if (!HandleAllocated()) return;
  const bool show = ShouldBeVisible();
  if (FFloating && FFloatParent) {
    TTBFloatingWindowParent* fp = FFloatParent;
    HWND fw = fp->Handle();
    if (show) {
      HWND owner = Application ? Application->Handle() : nullptr;
      if (FFloatingMode != fmOnTopOfAllForms) {
        // An MDI child cannot own a top-level window, so the main form around it becomes the
        // owner. A frame on top of all forms belongs to the application's window instead.
        if (TCustomForm* host = MDIParentOf(fp->ParentForm()); host && host->HandleAllocated()) owner = host->Handle();
      }
      // For a top-level window GWLP_HWNDPARENT sets the owner, not the parent. It is written only
      // when it differs.
      if (reinterpret_cast<HWND>(GetWindowLongPtrW(fw, GWLP_HWNDPARENT)) != owner)
        SetWindowLongPtrW(fw, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
      if (owner && FFloatingMode != fmOnTopOfAllForms) KeepAboveOwner(fw, owner);
    }
    // Caption state and topmost flag are settled before the frame is shown, so it appears in its
    // final look and place.
    UpdateCaptionState();
    UpdateTopmostFlag();
    fp->FShouldShow = show;
    // Only showing touches the inner window; hiding the frame hides it along with it, and its own
    // style stays set.
    if (show) ShowWindow(handle_, SW_SHOWNA);
    fp->ShowWithoutActivation(show);
    // Hiding the active window leaves the choice of the next one to the system, which may pick
    // another program; choosing here keeps activation among this thread's windows.
    if (!show && GetActiveWindow() == fw) SetActiveWindow(FindWindowToActivate(fw));
    return;
  }
  // A window that holds the capture keeps it: it is not hidden meanwhile.
  if (!show && GetCapture() == handle_) return;
  // Read before hiding, because hiding the window changes which one is active.
  const bool wasActive = GetActiveWindow() == handle_;
  ShowWindow(handle_, show ? SW_SHOWNA : SW_HIDE);
  if (!show && wasActive) SetActiveWindow(FindWindowToActivate(handle_));
}

void TTBCustomDockableWindow::UpdateCaptionState() {
  if (!FFloating || !FFloatParent || !FFloatParent->HandleAllocated()) return;
  HWND fw = FFloatParent->Handle();
  HWND active = GetActiveWindow();
  bool inactive = FInactiveCaption;
  if (active && dynamic_cast<ITBPopupWindow*>(TWinControl::FindControl(active))) {
    // A menu in front keeps the caption as it is.
  } else if (active) {
    HWND owner = GetWindow(fw, GW_OWNER);
    HWND a = active;
    // An active floating frame is replaced by the form it belongs to, so frames of one form keep
    // active captions together when the user clicks one of them.
    if (auto* afp = dynamic_cast<TTBFloatingWindowParent*>(TWinControl::FindControl(active));
        afp && afp->ParentForm() && afp->ParentForm()->HandleAllocated())
      a = afp->ParentForm()->Handle();
    bool chain = false;
    // The outer loop follows GW_OWNER and the inner walk GetParent, because GetParent alone stops
    // at a top-level window without the popup style.
    for (HWND h = fw; h && !chain; h = GetWindow(h, GW_OWNER)) chain = IsWindowInOwnerChain(a, h);
    inactive = !(FFloatingMode == fmOnTopOfAllForms || (Application && owner == Application->Handle()) || chain);
  } else {
    // GetActiveWindow knows only this thread's windows, so null means that none of them is active.
    inactive = true;
  }
  if (inactive == FInactiveCaption) return;
  FInactiveCaption = inactive;
  FFloatParent->RedrawNCArea(7);
}

// On top of all forms, a disabled window gives up its topmost place. Otherwise the frame follows
// its owner, since a normal window could not stay in front of a topmost one.
void TTBCustomDockableWindow::UpdateTopmostFlag() {
  if (!FFloatParent || !FFloatParent->HandleAllocated()) return;
  HWND fw = FFloatParent->Handle();
  bool topmost;
  if (FFloatingMode == fmOnTopOfAllForms) {
    topmost = enabled_;
  } else {
    HWND owner = GetWindow(fw, GW_OWNER);
    topmost = owner && (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST);
  }
  const bool is = (GetWindowLongW(fw, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  if (is != topmost)
    SetWindowPos(fw, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TTBCustomDockableWindow::ThreadHookProc(TTBHookKind Kind, void* Wnd, uintptr_t, intptr_t LParam) {
  // UpdateVisibility can run handlers that dock or destroy windows and so change the list. The
  // loops therefore walk a copy and check each pointer against the live list before using it.
  std::vector<TTBCustomDockableWindow*> list = t_floatingWindows;
  auto alive = [](TTBCustomDockableWindow* w) {
    return std::find(t_floatingWindows.begin(), t_floatingWindows.end(), w) != t_floatingWindows.end();
  };
  HWND wnd = static_cast<HWND>(Wnd);
  switch (Kind) {
    case hkActivate:
    case hkActivateApp:
      for (TTBCustomDockableWindow* w : list)
        if (alive(w) && !w->IsDestroying()) w->UpdateVisibility();
      break;
    case hkWindowPosChanged: {
      auto* wp = reinterpret_cast<const WINDOWPOS*>(LParam);
      // Shown, hidden, sized or moved in front: the frames follow.
      if (!wp || ((wp->flags & SWP_NOSIZE) && (wp->flags & SWP_NOZORDER) &&
                  !(wp->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED))))
        break;
      for (TTBCustomDockableWindow* w : list) {
        if (!alive(w) || w->IsDestroying() || w->FFloatingMode != fmOnTopOfParentForm || !w->FFloatParent) continue;
        TCustomForm* host = w->FFloatParent->ParentForm();
        if (!host || !host->HandleAllocated()) continue;
        // The host may be nested, so a change to any window that contains it counts too.
        if (host->Handle() == wnd || IsChild(wnd, host->Handle())) w->UpdateVisibility();
      }
      break;
    }
    case hkPreDestroy:
      for (TTBCustomDockableWindow* w : list) {
        if (!alive(w) || !w->FFloatParent || !w->FFloatParent->HandleAllocated()) continue;
        HWND fw = w->FFloatParent->Handle();
        // The system destroys owned windows together with their owner. Handing the frame to the
        // application's window beforehand lets it outlive the window that is going away.
        if (fw != wnd && GetWindow(fw, GW_OWNER) == wnd && Application)
          SetWindowLongPtrW(fw, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Application->Handle()));
      }
      break;
    default:
      break;
  }
}

void TTBCustomDockableWindow::MovedEvent() {
  if (FDisableOnMove > 0 || IsLoading()) return;
  FMoved = true;
  if (OnMove) OnMove(this);
}

// ---------------------------------------------------------------------------
// Properties.

void TTBCustomDockableWindow::SetAutoResize(bool Value) {
  if (Value == FAutoResize) return;
  FAutoResize = Value;
  if (Value) Arrange();
}

void TTBCustomDockableWindow::SetDockPos(int Value) {
  if (Value == FDockPos) return;
  FDockPos = Value;
  // An undocked window only stores the value, which then applies when it is docked.
  if (FDocked && FCurrentDock) FCurrentDock->ArrangeToolbars();
}

void TTBCustomDockableWindow::SetDockRow(int Value) {
  if (Value == FDockRow) return;
  FDockRow = Value;
  if (FDocked && FCurrentDock) FCurrentDock->ArrangeToolbars();
}

void TTBCustomDockableWindow::SetFullSize(bool Value) {
  if (Value == FFullSize) return;
  FFullSize = Value;
  if (FDocked && FCurrentDock) FCurrentDock->ArrangeToolbars();
}

void TTBCustomDockableWindow::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  if (FDocked && FCurrentDock) FCurrentDock->ArrangeToolbars();
}

void TTBCustomDockableWindow::SetHideWhenInactive(bool Value) {
  if (Value == FHideWhenInactive) return;
  FHideWhenInactive = Value;
  UpdateVisibility();
}

void TTBCustomDockableWindow::SetCloseButton(bool Value) {
  if (Value == FCloseButton) return;
  FCloseButton = Value;
  // The button lies inside the caption and leaves the frame's size alone, so a repaint is enough.
  if (FFloatParent) FFloatParent->RedrawNCArea(6);
}

void TTBCustomDockableWindow::SetCloseButtonWhenDocked(bool Value) {
  if (Value == FCloseButtonWhenDocked) return;
  FCloseButtonWhenDocked = Value;
  // The docked button can change the handle's thickness, from 6 to 14 with dhSingle, so the frame
  // must be measured again and not just repainted.
  if (FDocked) RecalcNCArea();
}

void TTBCustomDockableWindow::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  if (FDocked) RecalcNCArea();
}

void TTBCustomDockableWindow::SetDragHandleStyle(TTBDragHandleStyle Value) {
  if (Value == FDragHandleStyle) return;
  FDragHandleStyle = Value;
  if (FDocked) RecalcNCArea();
}

void TTBCustomDockableWindow::SetResizable(bool Value) {
  if (Value == FResizable) return;
  FResizable = Value;
  if (FFloating && FFloatParent && FFloatParent->HandleAllocated()) {
    // The frame's style changes in place: the window inside is kept.
    HWND fw = FFloatParent->Handle();
    LONG style = GetWindowLongW(fw, GWL_STYLE);
    SetWindowLongW(fw, GWL_STYLE, Value ? (style | WS_THICKFRAME) : (style & ~WS_THICKFRAME));
    // A style set by SetWindowLongW does not reach the cached frame by itself. The border also
    // gets another thickness from GetFloatingBorderSize, so the contents are arranged after this.
    RecalcFrame(FFloatParent);
    Arrange();
  }
}

void TTBCustomDockableWindow::SetShowCaption(bool Value) {
  if (Value == FShowCaption) return;
  FShowCaption = Value;
  if (FFloating && FFloatParent) {
    RecalcFrame(FFloatParent);
    Arrange();
  }
}

void TTBCustomDockableWindow::SetFloatingMode(TTBFloatingMode Value) {
  if (Value == FFloatingMode) return;
  FFloatingMode = Value;
  // UpdateVisibility would not do here: the window may stay visible, and then the owner and the
  // topmost flag, which depend on the mode, would not be updated.
  if (FFloating) ShowingChanged();
}

void TTBCustomDockableWindow::SetFloatingPosition(const TPoint& Value) {
  // Stored even while docked, as CreateFloatingParentFor places the frame there the next time the
  // window floats.
  FFloatingPosition = Value;
  if (FFloating && FFloatParent)
    FFloatParent->SetBounds(Value.x, Value.y, FFloatParent->Width(), FFloatParent->Height());
}
