// Views: the selection, child popups, timers, keys, the wheel, and the
// entry to and end of the menu loop.
#include <oleacc.h>

#include <algorithm>

#include "gui/Forms.h"
#include "toolbar/TBCommonWin.h"
#include "toolbar/TBModal.h"
#include "toolbar/TBPopup.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBView.h"

namespace {

// Moves the selection within a view and along its chain of parents and child popups, and starts
// and ends the menu loop. Mouse positions arrive through UpdateSelection and keys through KeyDown;
// both lead to Select, which opens and closes child popups at once or through the popup timers.
// The EndModal methods do not leave the loop themselves: they record an outcome on the root view,
// and EnterToolbarLoop carries it out after the loop has returned and the popups are closed. The
// three FOpenViewer fields describe one open popup and are set and cleared together.
bool ItemOpensSubmenu(TTBItemViewer* v) {
  return v && v->Item()->Enabled() && (v->Item()->ItemStyle() & tbisSubmenu);
}

}  // namespace

// ---------------------------------------------------------------------------
// Selection.

bool TTBView::MouseIsOverSelected() {
  if (!FSelected || !FWindow || !FWindow->HandleAllocated()) return false;
  // This is the position of the last message retrieved, not of the cursor now, so the answer fits
  // the event being handled. The casts to short keep coordinates negative on monitors left of or
  // above the primary one: 0xFFF6 becomes -10.
  DWORD pos = GetMessagePos();
  POINT p{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
  if (WindowFromPoint(p) != FWindow->Handle()) return false;
  ::ScreenToClient(FWindow->Handle(), &p);
  if (ViewerFromPoint(p) != FSelected) return false;
  if (FCapture) {
    TPoint vp = MakePoint(p.x - FSelected->FBoundsRect.left, p.y - FSelected->FBoundsRect.top);
    return FSelected->IsPtInButtonPart(vp.x, vp.y);
  }
  return true;
}

// Works in a fixed order: the parent is brought into line, popups are closed or timed, the capture
// is dropped, the selection changes, and a submenu opens last. Value may be null for no selection.
// Selecting the same viewer again only refreshes the mouse-over state.
void TTBView::Select(TTBItemViewer* Value, bool ViaMouse) {
  const bool modal = (FState & vsModal) != 0;
  TTBItemViewer* old = FSelected;
  if (Value != old) {
    // On its way into this popup the mouse may have selected another item of the parent. Selecting
    // the open item there again and stopping both timers keeps the parent from closing this popup.
    if (Value && FParentView && FParentView->FOpenViewer && FParentView->FOpenViewer != FParentView->FSelected) {
      FParentView->Select(FParentView->FOpenViewer, false);
      FParentView->StopTimer(tiOpen);
      FParentView->StopTimer(tiClose);
    }
    if (modal) {
      // Toolbars and keyboard moves close the old popup at once. A mouse move in a popup gives it
      // the menu delay, so the pointer can cross neighboring items on its way to the submenu.
      if (FIsToolbar || !ViaMouse) {
        StopTimer(tiClose);
        if (Value != FOpenViewer) CloseChildPopups();
      } else if (FIsPopup && FOpenViewer && !(FActiveTimers & (1u << tiClose))) {
        // A running timer is not started again, so moving over further items does not put off the
        // closing.
        StartTimer(tiClose, GetMenuShowDelay());
      }
    }
    // LosingCapture goes to FSelected, so this must run while that is still the old viewer.
    CancelCapture();
    if (old) old->Leaving();
    FSelected = Value;
    FSelectedViaMouse = ViaMouse;
  }
  // Asked only after FSelected has changed, because the test is made against it.
  const bool mouseOver = MouseIsOverSelected();
  if (Value == old) {
    if (mouseOver != FMouseOverSelected) {
      FMouseOverSelected = mouseOver;
      if (FSelected && FCapture && (FSelected->FItem->ItemStyle() & tbisRedrawOnMouseOverChange))
        Invalidate(FSelected);
    }
    return;
  }
  FMouseOverSelected = mouseOver;
  if (old && (old->FItem->ItemStyle() & tbisRedrawOnSelChange)) Invalidate(old);
  if (Value && (Value->FItem->ItemStyle() & tbisRedrawOnSelChange)) Invalidate(Value);
  if (Value) Value->Entering();
  NotifyFocusEvent();
  if (!modal) return;
  if (FIsPopup) {
    StopTimer(tiOpen);
    // Each newly selected item starts the delay afresh. Keyboard moves in a popup open nothing by
    // themselves.
    if (ViaMouse && Value && (Value->FItem->ItemStyle() & tbisSubmenu)) StartTimer(tiOpen, GetMenuShowDelay());
  }
  if (FIsToolbar) {
    if (ViaMouse && FParentView) FState |= vsDropDownMenus;
    // Once the toolbar is dropping menus, moving to a neighbor opens its menu directly. A keyboard
    // move passes over items with tbisNoAutoOpen, and selects the first item of a menu it opens.
    if ((FState & vsDropDownMenus) && Value &&
        (ViaMouse || !(Value->FItem->ItemStyle() & tbisNoAutoOpen)))
      OpenChildPopup(!ViaMouse);
  }
}

// A null P counts as the mouse being outside the window. Outside the loop the selection ends when
// the mouse leaves; inside it a toolbar keeps its selection.
void TTBView::UpdateSelection(const TPoint* P, bool AllowNewSelection) {
  ValidatePositions();
  TTBItemViewer* next = (FState & vsModal) ? FSelected : nullptr;
  // Read before the flag is rewritten: it tells a popup the mouse has just left from one it was
  // not in, whose keyboard selection must stay.
  const bool wasIn = (FState & vsMouseInWindow) != 0;
  bool inWindow = false;
  POINT client{};
  if (P && FWindow && FWindow->HandleAllocated()) {
    POINT sp = *P;
    if (WindowFromPoint(sp) == FWindow->Handle()) {
      inWindow = true;
      client = sp;
      ::ScreenToClient(FWindow->Handle(), &client);
    }
  }
  if (inWindow) {
    FState |= vsMouseInWindow;
    if (FIsPopup) next = nullptr;
    // Without leave for a new selection, an existing one still follows the mouse, but an empty one
    // stays empty.
    if (AllowNewSelection || FSelected) {
      TTBItemViewer* v = ViewerFromPoint(client);
      next = (v && IsMouseSelectable(v->FItem->ItemStyle())) ? v : nullptr;
    }
  } else {
    FState &= ~vsMouseInWindow;
    // A popup the mouse just left keeps only an open submenu's item.
    if (FIsPopup && wasIn && !(next && next == FOpenViewer)) next = nullptr;
  }
  // The capture pins the selection, so Select then only updates the mouse-over state.
  if (FCapture) next = FSelected;
  Select(next, true);
  if ((FState & vsModal) && inWindow)
    UpdateScrollTimers(client);
  else {
    StopTimer(tiScrollUp);
    StopTimer(tiScrollDown);
  }
}

// At most one scroll timer is left running. A running one is not set again, since that would
// restart its interval and steady mouse moves could hold the scrolling back.
void TTBView::UpdateScrollTimers(const TPoint& ClientPoint) {
  RECT cr{};
  if (FWindow && FWindow->HandleAllocated()) GetClientRect(FWindow->Handle(), &cr);
  if (FShowUpArrow && ClientPoint.y < kTBScrollArrowBand) {
    StopTimer(tiScrollDown);
    if (!(FActiveTimers & (1u << tiScrollUp))) StartTimer(tiScrollUp, kTBScrollTimerInterval);
  } else if (FShowDownArrow && ClientPoint.y >= cr.bottom - kTBScrollArrowBand) {
    StopTimer(tiScrollUp);
    if (!(FActiveTimers & (1u << tiScrollDown))) StartTimer(tiScrollDown, kTBScrollTimerInterval);
  } else {
    StopTimer(tiScrollUp);
    StopTimer(tiScrollDown);
  }
}

// Builds one entry per viewer at the same index, so an index returned by the navigation functions
// leads straight back into FViewers; a negative one means nothing was found.
std::vector<TTBNavViewer> TTBView::NavViewers() {
  std::vector<TTBNavViewer> v;
  v.reserve(FViewers.size());
  for (TTBItemViewer* x : FViewers) {
    TTBNavViewer n;
    // Clipped viewers count as well, so keys can reach items scrolled out of a tall popup;
    // ScrollSelectedIntoView then brings them into sight.
    n.ShownOrClipped = x->FShow || x->FClipped;
    n.ItemVisible = x->FItem->Visible();
    n.Selectable = (x->FItem->ItemStyle() & tbisSelectable) != 0;
    n.Enabled = x->FItem->Enabled();
    n.DontSelectFirst = (x->FItem->ItemStyle() & tbisDontSelectFirst) != 0;
    n.CaptionShown = x->CaptionShown();
    n.Caption = x->GetCaptionText();
    v.push_back(std::move(n));
  }
  return v;
}

TTBItemViewer* TTBView::FirstSelectable() {
  ValidatePositions();
  int i = ::FirstSelectable(NavViewers());
  return i >= 0 ? FViewers[static_cast<size_t>(i)] : nullptr;
}

TTBItemViewer* TTBView::NextSelectable(TTBItemViewer* CurViewer, bool GoForward) {
  ValidatePositions();
  int i = ::NextSelectable(NavViewers(), IndexOf(CurViewer), GoForward);
  return i >= 0 ? FViewers[static_cast<size_t>(i)] : nullptr;
}

TTBItemViewer* TTBView::NextSelectableWithAccel(TTBItemViewer* CurViewer, wchar_t Key, bool RequirePrimaryAccel,
                                                bool& IsOnlyItemWithAccel) {
  ValidatePositions();
  int i = ::NextSelectableWithAccel(NavViewers(), IndexOf(CurViewer), Key, RequirePrimaryAccel, IsOnlyItemWithAccel);
  return i >= 0 ? FViewers[static_cast<size_t>(i)] : nullptr;
}

void TTBView::SetCapture() {
  FCapture = true;
  if (HWND w = GetCaptureWnd(); w && GetCapture() != w) ::SetCapture(w);
}

// Clears only the view's own flag and does not release the window's mouse capture. It does nothing
// without the flag, so Select can call it on each change.
void TTBView::CancelCapture() {
  if (!FCapture) return;
  FCapture = false;
  ForgetModalMousePosition();
  if (FSelected) FSelected->LosingCapture();
}

void TTBView::NotifyFocusEvent() {
  TTBView* root = GetRootView();
  if (!(FState & vsModal) || !(root->FState & vsModal) || IsModalEnding()) return;
  if (!FWindow || !FWindow->HandleAllocated() || !IsWindowVisible(FWindow->Handle())) return;
  // A viewer that is not accessible has no child number to report, so the parent view reports its
  // own focus instead.
  if (FSelected && !FSelected->IsAccessible()) {
    if (FParentView) FParentView->NotifyFocusEvent();
    return;
  }
  // Child numbers start at 1 and count accessible viewers only: if the second of three is not
  // accessible, selecting the third gives 2. With no selection, 0 stands for the view itself.
  LONG child = 0;
  if (FSelected) {
    for (TTBItemViewer* v : FViewers) {
      if (v->IsAccessible()) ++child;
      if (v == FSelected) break;
    }
  }
  CallNotifyWinEvent(EVENT_OBJECT_FOCUS, FWindow->Handle(), OBJID_CLIENT, child);
}

void TTBView::ScrollSelectedIntoView() {
  if (!FSelected || !(FShowUpArrow || FShowDownArrow || FSelected->FClipped)) return;
  ValidatePositions();
  // Stored rectangles are relative to the window. Adding the scroll offset gives the place in the
  // whole content: a top of 20 at an offset of 100 becomes 120.
  TRect content = OffsetRectBy(FSelected->FBoundsRect, 0, FScrollOffset);
  if (!FSelected->FShow && !FSelected->FClipped) return;
  int next = ScrollIntoViewOffset(content, FContentHeight, FMaxHeight, FScrollOffset);
  if (next != FScrollOffset) ApplyScrollOffset(next);
}

// Scrolls by laying out again with the new offset, so the rectangles and arrows are current before
// the next step.
void TTBView::ApplyScrollOffset(int Offset) {
  FScrollOffset = Offset;
  FValidated = false;
  UpdatePositions();
  if (FWindow) FWindow->Invalidate();
}

bool TTBView::Scroll(bool Down) {
  if (Down ? !FShowDownArrow : !FShowUpArrow) return false;
  ValidatePositions();
  std::vector<TRect> content;
  for (TTBItemViewer* v : FViewers)
    if (v->FShow || v->FClipped) content.push_back(OffsetRectBy(v->FBoundsRect, 0, FScrollOffset));
  int next = ScrollStepOffset(content, FContentHeight, FMaxHeight, FScrollOffset, Down);
  // An unchanged offset also counts as failure, which makes TimerFired stop its timer and
  // MouseWheel leave its loop.
  if (next == FScrollOffset) return false;
  ApplyScrollOffset(next);
  return true;
}

// ---------------------------------------------------------------------------
// Child popups.

void TTBView::RecordOpenPopup(TTBItemViewer* AViewer, TTBPopupWindow* AWindow) {
  FOpenViewer = AViewer;
  FOpenViewerWindow = AWindow;
  FOpenViewerView = AWindow->View();
  // Asks for a notice in case the window is freed elsewhere; CloseChildPopups withdraws the
  // request before it deletes the window itself.
  AWindow->FreeNotification(this);
  if (FIsToolbar) {
    FState |= vsDropDownMenus;
    Invalidate(AViewer);
    if (FWindow) FWindow->Update();
  }
}

// Closes another viewer's popup but keeps one that is already open for the selected viewer, in
// which case SelectFirstItem has no effect.
bool TTBView::OpenChildPopup(bool SelectFirstItem) {
  StopTimer(tiOpen);
  StopTimer(tiClose);
  if (FOpenViewer && FOpenViewer != FSelected) CloseChildPopups();
  if (!FOpenViewer && ItemOpensSubmenu(FSelected)) {
    TTBItemViewer* v = FSelected;
    v->FItem->CreatePopup(this, v, !FIsToolbar, SelectFirstItem, FCustomizing, MakePoint(0, 0), tbpaLeft);
  }
  FWheelAccumulator = 0;
  return FOpenViewer != nullptr;
}

// Closes the deepest popup first, by recursion. The fields are cleared before the delete, so code
// run by the window's destruction finds no popup open here.
void TTBView::CloseChildPopups() {
  if (FOpenViewerView) FOpenViewerView->CloseChildPopups();
  StopTimer(tiClose);
  if (!FOpenViewerWindow) return;
  TTBPopupWindow* w = FOpenViewerWindow;
  TTBItemViewer* v = FOpenViewer;
  FOpenViewerWindow = nullptr;
  FOpenViewerView = nullptr;
  FOpenViewer = nullptr;
  RemoveFreeNotification(w);
  delete w;
  // The viewer may have left the view meanwhile, so it is looked up before it is touched.
  if (IndexOf(v) >= 0) Invalidate(v);
}

void TTBView::CancelChildPopups() {
  // With the flag cleared, moving along the toolbar no longer opens menus; CloseChildPopups alone
  // would leave that on.
  if (FIsToolbar) FState &= ~vsDropDownMenus;
  CloseChildPopups();
}

// A chevron popup passes the request to the same item's viewer on its toolbar and stops there.
// Other views go on to the parent's open viewer, so using an item deep in a submenu also raises
// the items that led to it.
void TTBView::GivePriority(TTBItemViewer* AViewer) {
  if (FChevronParentView) {
    for (TTBItemViewer* v : FChevronParentView->FViewers)
      if (v->FItem == AViewer->FItem) {
        FChevronParentView->GivePriority(v);
        break;
      }
    return;
  }
  if (FUsePriorityList) {
    auto it = std::find(FPriorityList.begin(), FPriorityList.end(), AViewer);
    if (it != FPriorityList.end() && it != FPriorityList.begin()) {
      FPriorityList.erase(it);
      FPriorityList.insert(FPriorityList.begin(), AViewer);
      if (!FValidated || AViewer->FOffEdge) {
        InvalidatePositions();
        TryValidatePositions();
      }
    }
  }
  if (FParentView && FParentView->FOpenViewer) FParentView->GivePriority(FParentView->FOpenViewer);
}

// A submenu opens, another selectable item is executed, and anything else, including no selection
// or a disabled item, ends the loop. A combo item is executed even though it has a submenu.
void TTBView::ExecuteSelected(bool AGivePriority) {
  if (FSelected && FSelected->FItem->Enabled()) {
    TTBItemStyle s = FSelected->FItem->ItemStyle();
    if ((s & tbisSubmenu) && !(s & tbisCombo)) {
      OpenChildPopup(true);
      return;
    }
    if (s & tbisSelectable) {
      FSelected->Execute(AGivePriority);
      return;
    }
  }
  EndModal();
}

// ---------------------------------------------------------------------------
// Timers (on popup windows only).

void TTBView::StartTimer(int ATimer, int Interval) {
  if (!FIsPopup || !FWindow || !FWindow->HandleAllocated()) return;
  FActiveTimers |= 1u << ATimer;
  ::SetTimer(FWindow->Handle(), kTBViewTimerBase + ATimer, static_cast<UINT>(std::max(Interval, 1)), nullptr);
}

void TTBView::StopTimer(int ATimer) {
  if (!(FActiveTimers & (1u << ATimer))) return;
  FActiveTimers &= ~(1u << ATimer);
  if (FWindow && FWindow->HandleAllocated()) ::KillTimer(FWindow->Handle(), kTBViewTimerBase + ATimer);
}

void TTBView::StopAllTimers() {
  for (int t = 0; t < 8; ++t) StopTimer(t);
}

// Windows timers repeat, so the open and close timers are stopped before they act and fire just
// once. The scroll timers run on until Scroll reports that nothing moved.
void TTBView::TimerFired(int ATimer) {
  switch (ATimer) {
    case tiOpen:
      StopTimer(tiOpen);
      CloseChildPopups();
      OpenChildPopup(false);
      break;
    case tiClose:
      StopTimer(tiClose);
      CloseChildPopups();
      break;
    case tiScrollUp:
      if (!Scroll(false)) StopTimer(tiScrollUp);
      break;
    case tiScrollDown:
      if (!Scroll(true)) StopTimer(tiScrollDown);
      break;
  }
}

// ---------------------------------------------------------------------------
// Keys and the wheel.

TTBKeyContext TTBView::KeyContext() {
  TTBKeyContext c;
  c.IsPopup = FIsPopup;
  c.IsToolbar = FIsToolbar;
  c.Orientation = FOrientation;
  c.ParentIsHorizontalToolbar = FParentView && FParentView->FIsToolbar && FParentView->FOrientation != tbvoVertical;
  c.HasToolbarAbove = FParentView && FParentView->GetParentToolbarView();
  c.SelectedOpensSubmenu = ItemOpensSubmenu(FSelected);
  return c;
}

void TTBView::KeyDown(WORD& Key, TShiftState Shift) {
  const TTBKeyCommand cmd = ViewKeyCommand(Key, (Shift & ssShift) != 0, KeyContext());
  if (cmd == kcNone) return;
  // A recognized key is used up even if the command then finds nothing to move to.
  Key = 0;
  // Commands that close this view return at once: it is gone then.
  switch (cmd) {
    case kcSelectNext:
    case kcSelectPrevious:
      if (TTBItemViewer* v = NextSelectable(FSelected, cmd == kcSelectNext)) Select(v, false);
      ScrollSelectedIntoView();
      return;
    case kcSelectFirst:
    case kcSelectLast:
      // With no current viewer the search starts from an end: forward gives the first selectable
      // viewer, backward the last.
      if (TTBItemViewer* v = NextSelectable(nullptr, cmd == kcSelectFirst)) Select(v, false);
      ScrollSelectedIntoView();
      return;
    case kcExecuteSelected:
      ExecuteSelected(true);
      return;
    case kcCloseToParent:
      if (FParentView)
        FParentView->CancelChildPopups();
      else
        EndModal();
      return;
    case kcEndLoop:
      EndModal();
      return;
    case kcOpenSubmenu:
      if (FIsToolbar) FState |= vsDropDownMenus;
      OpenChildPopup(true);
      return;
    case kcPreviousTopLevel:
    case kcNextTopLevel: {
      TTBView* bar = FParentView ? FParentView->GetParentToolbarView() : nullptr;
      if (!bar) return;
      // If the toolbar is dropping menus, this Select also closes the current menu and opens the
      // neighbor's, so this view must not be used afterwards.
      if (TTBItemViewer* v = bar->NextSelectable(bar->FSelected, cmd == kcNextTopLevel)) bar->Select(v, false);
      return;
    }
    case kcHelp:
      // Searches from this view upward, so the innermost selected item with a help context wins; 0
      // is passed when there is none.
      for (TTBView* v = this; v; v = v->FParentView)
        if (v->FSelected && v->FSelected->FItem->HelpContext() != 0) {
          EndModalWithHelp(v->FSelected->FItem->HelpContext());
          return;
        }
      EndModalWithHelp(0);
      return;
    case kcNone:
      return;
  }
}

void TTBView::MouseWheel(int WheelDelta, int X, int Y) {
  if (!FShowUpArrow && !FShowDownArrow) return;
  TTBWheelSteps s = WheelSteps(FWheelAccumulator, WheelDelta, SystemSettings().WheelScrollLines());
  int steps = s.Steps;
  // A page becomes one step per shown viewer and at least one: with 12 shown, -1 becomes -12,
  // which is twelve steps down.
  if (s.Page) {
    int rows = 0;
    for (TTBItemViewer* v : FViewers)
      if (v->FShow) ++rows;
    steps *= std::max(1, rows);
  }
  const bool up = steps > 0;
  if (steps == 0 || (up ? !FShowUpArrow : !FShowDownArrow)) return;
  // The items are about to move away from an open child popup, so it closes, but only once a step
  // in this direction is possible.
  CloseChildPopups();
  for (int i = std::abs(steps); i > 0; --i)
    if (!Scroll(!up)) break;
}

// ---------------------------------------------------------------------------
// The loop.

void TTBView::EndModal() { GetRootView()->FDoneActionData.DoneAction = tbdaCancel; }

void TTBView::EndModalWithClick(TTBItemViewer* AViewer) {
  TTBDoneActionData& d = GetRootView()->FDoneActionData;
  d = TTBDoneActionData();
  d.DoneAction = tbdaClickItem;
  // The item is kept and not its viewer, because EnterToolbarLoop deletes the popups before the
  // outcome is processed.
  d.ClickItem = AViewer->FItem;
  d.Sound = AViewer->FView && AViewer->FView->FIsPopup;
}

void TTBView::EndModalWithHelp(int AContextID) {
  TTBDoneActionData& d = GetRootView()->FDoneActionData;
  d = TTBDoneActionData();
  d.DoneAction = tbdaHelpContext;
  d.ContextID = AContextID;
}

void TTBView::EndModalWithSystemMenu(HWND AWnd, int AKey) {
  TTBDoneActionData& d = GetRootView()->FDoneActionData;
  d = TTBDoneActionData();
  d.DoneAction = tbdaOpenSystemMenu;
  d.Wnd = AWnd;
  d.Key = AKey;
}

// Hides the whole chain at once, deepest popup first, without waiting for the loop to end. The
// windows are only hidden here; CloseChildPopups deletes them later.
void TTBView::CancelMode() {
  EndModal();
  std::vector<TTBView*> chain;
  for (TTBView* v = this; v; v = v->FOpenViewerView) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*it)->StopAllTimers();
    if ((*it)->FIsPopup && (*it)->FWindow) (*it)->FWindow->SetVisible(false);
  }
}

void TTBView::EnterToolbarLoop(TTBEnterToolbarLoopOptions Options, const POINT* PressAt) {
  if (FState & vsModal) return;
  {
    TTBModalHandler handler(FWindow->Handle());
    // Only the accelerator state is carried over; flags left from an earlier loop, such as
    // vsDropDownMenus, are dropped.
    FState = static_cast<TTBViewState>((FState & vsShowAccels) | vsModal);
    FDoneActionData = TTBDoneActionData();
    NotifyFocusEvent();
    try {
      handler.Loop(this, Options & tbetMouseDown, Options & tbetExecuteSelected, Options & tbetFromMSAA, false, PressAt);
    } catch (...) {
      FState &= ~vsModal;
      StopAllTimers();
      CloseChildPopups();
      throw;
    }
  }
  // Cleared first, so that the selection calls below neither start timers nor open popups.
  FState &= ~vsModal;
  StopAllTimers();
  CloseChildPopups();
  POINT p;
  GetCursorPos(&p);
  UpdateSelection(&p, true);
  SetAccelsVisibility(false);
  Select(nullptr, false);
  // Copied and cleared before it is processed, since the action could start another loop on this
  // view and overwrite the field.
  TTBDoneActionData done = FDoneActionData;
  FDoneActionData = TTBDoneActionData();
  ProcessDoneAction(done, false);
}

// ---------------------------------------------------------------------------
// Accelerators.

void TTBView::SetAccelsVisibility(bool AShowAccels) {
  const bool shown = (FState & vsShowAccels) != 0;
  if (AShowAccels == shown) return;
  // Hiding needs the vsUseHiddenAccels style and keyboard cues turned off in the system; showing
  // has no such condition.
  if (!AShowAccels && (!(FStyle & vsUseHiddenAccels) || AreKeyboardCuesEnabled())) return;
  if (AShowAccels)
    FState |= vsShowAccels;
  else
    FState &= ~vsShowAccels;
  for (TTBItemViewer* v : FViewers)
    if (v->FShow && FindAccelChar(v->GetCaptionText()) != 0) Invalidate(v);
}
