// Toolbars: the parts (root item, chevron, view), the view settings of
// each place, the contents' size, control wrappers and the mouse.
#include "toolbar/TBToolbar.h"

#include <windowsx.h>

#include <algorithm>

#include "toolbar/TBCommonWin.h"
#include "toolbar/ToolbarStrings.h"

// ---------------------------------------------------------------------------
// The toolbar view.

TTBToolbarView::TTBToolbarView(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem,
                               TWinControl* AWindow, bool AIsToolbar, bool ACustomizing, bool AUsePriorityList)
    : TTBView(AOwner, AParentView, AParentItem, AWindow, AIsToolbar, ACustomizing, AUsePriorityList),
      FToolbar(dynamic_cast<TTBCustomToolbar*>(AWindow)) {}

// The toolbar keeps its own copy of the base size, refreshed here. While ArrangeContents is
// running it returns the new size to its caller itself, so announcing the change as well would
// start a second resize inside the first.
void TTBToolbarView::AutoSize(int AWidth, int AHeight) {
  if (!FToolbar) return;
  FToolbar->FBaseSize = FBaseSize;
  if (!FToolbar->arranging_) FToolbar->ViewSizeChanged();
  (void)AWidth;
  (void)AHeight;
}

void TTBToolbarView::DoUpdatePositions(TPoint& ASize) {
  if (!FToolbar) {
    TTBView::DoUpdatePositions(ASize);
    return;
  }
  TTBCustomToolbar* t = FToolbar;
  // The settings were made before the layout was asked for: made again
  // here they would lose the length the dock gave (changing them resets it).
  t->FCurrentSize = 0;
  // The size goes into the base layout as a starting value, not as an empty result. The dock's row
  // size sets it across the dock, and a full-size toolbar also starts at the wrap offset along its
  // length. In a horizontal dock with a row size of 26 and a wrap offset of 400, a full-size
  // toolbar starts at (400, 26).
  ASize = MakePoint(0, 0);
  if (t->FDocked && t->FCurrentDock) {
    const int minRow = t->FCurrentDock->GetMinRowSize(t->FEffectiveDockRow, t);
    if (t->FCurrentDock->Vertical())
      ASize.x = minRow;
    else
      ASize.y = minRow;
  }
  if (t->FFullSize) {
    if (FOrientation == tbvoVertical)
      ASize.y = std::max<int>(ASize.y, FWrapOffset);
    else
      ASize.x = std::max<int>(ASize.x, FWrapOffset);
  }
  // While this counter is above zero, AlignControls does not call Arrange, so child controls moved
  // by the layout cannot restart it. The catch block lowers it again, since a count left behind by
  // an exception would switch off that arranging for good.
  ++t->FDisableAlignArrange;
  try {
    TTBView::DoUpdatePositions(ASize);
  } catch (...) {
    --t->FDisableAlignArrange;
    throw;
  }
  --t->FDisableAlignArrange;
}

TPoint TTBToolbarView::LayoutSizeFor(const TTBViewSettings& Settings, TPoint StartSize, int& WrappedLines,
                                     TPoint* ContentSize) {
  // The total begins at the caller's starting size and is updated by the calculation. The base
  // size has to be passed too, but is dropped here and never reaches FBaseSize.
  TPoint base = MakePoint(0, 0), total = StartSize;
  CalculatePositionsOfView(false, Settings.Orientation, Settings.WrapOffset, Settings.ChevronOffset,
                           Settings.ChevronSize, base, total, WrappedLines, ContentSize);
  return total;
}

TTBCustomItem* TTBToolbarView::GetChevronItem() { return FToolbar ? FToolbar->FChevronItem : nullptr; }
TTBCustomItem* TTBToolbarView::GetMDIButtonsItem() { return FToolbar ? FToolbar->FMDIButtonsItem : nullptr; }
TTBCustomItem* TTBToolbarView::GetMDISystemMenuItem() { return FToolbar ? FToolbar->FMDISystemMenuItem : nullptr; }

TFont* TTBToolbarView::GetFont() {
  // The toolbar's own font counts only while FSystemFont is off; otherwise the base view chooses.
  if (FToolbar && !FToolbar->FSystemFont) return FToolbar->Font();
  return TTBView::GetFont();
}

void TTBToolbarView::InvalidatePositions() {
  TTBView::InvalidatePositions();
  // The length given by the dock belongs to the old layout, so it is dropped with the positions.
  // Code that still needs FCurrentSize must read it before calling this.
  if (FToolbar) FToolbar->FCurrentSize = 0;
}

// ---------------------------------------------------------------------------
// The toolbar.

TTBCustomToolbar::TTBCustomToolbar(TComponent* AOwner) : TTBCustomDockableWindow(AOwner) {
  // This clears flags the base class holds, so it can only be done once the base constructor has
  // run.
  FDockableWindowStyles &= static_cast<TTBDockableWindowStyles>(~(tbdsResizeEightCorner | tbdsResizeClipCursor));
  // The idle loop asks action clients to update: the items' actions.
  ControlStyle |= csActionClient;
  SetColor(clBtnFace);
  width_ = 23;
  height_ = 22;
}

// Safe to call repeatedly: FItem is the marker, and once it is set later calls return at once. The
// root item must come first because the chevron links to its subitems and the view is built over
// it. The chevron must exist before its hint is set.
void TTBCustomToolbar::AfterConstruction() {
  if (FItem) return;
  FItem = GetItemClass().Create(this);
  FItem->AssignParentComponent(this);
  FChevronItem = GetChevronItemClass().Create(this);
  SetChevronHint(LoadStr(STBChevronHintDefault));
  FChevronItem->SetLinkSubitems(FItem);
  const bool designing = (ComponentState() & csDesigning) != 0;
  // The last argument turns the priority list off at design time, as SetChevronMoveItems also
  // does.
  TTBView* v = GetViewClass().Create(this, nullptr, FItem, this, true, false, !designing);
  // A derived class may supply another view class, but the toolbar calls LayoutSizeFor, which
  // TTBToolbarView adds. A view of another type is deleted before the exception leaves.
  FView = dynamic_cast<TTBToolbarView*>(v);
  if (!FView) {
    delete v;
    throw EInvalidOperation(L"A toolbar's view must be a TTBToolbarView");
  }
  FView->SetBackgroundColor(clBtnFace);
  FView->SetNewViewersGetHighestPriority(FChevronPriorityForNewItems == tbcpHighest);
}

TTBCustomToolbar::~TTBCustomToolbar() {
  // Marking the toolbar as being destroyed and clearing both flags makes UpdateHooks take it out
  // of the shared key list and the message hook, before any part it needs is gone.
  Destroying();
  const bool wasMenuBar = FMenuBar;
  FMenuBar = false;
  FProcessShortCuts = false;
  UpdateHooks();
  (void)wasMenuBar;
  // The view goes first because it was built over the items. Each field is set to null before its
  // object is deleted, so code reached during the deletion finds null and not a half-destroyed
  // object.
  TTBToolbarView* v = FView;
  FView = nullptr;
  delete v;
  TTBChevronItem* c = FChevronItem;
  FChevronItem = nullptr;
  delete c;
  TTBRootItem* i = FItem;
  FItem = nullptr;
  delete i;
}

TTBChevronItemClass TTBCustomToolbar::GetChevronItemClass() { return ChevronItemClassOf<TTBChevronItem>(); }
TTBRootItemClass TTBCustomToolbar::GetItemClass() { return RootItemClassOf<TTBRootItem>(); }
TTBViewClass TTBCustomToolbar::GetViewClass() { return ViewClassOf<TTBToolbarView>(); }

void TTBCustomToolbar::BeginUpdate() { View()->BeginUpdate(); }
void TTBCustomToolbar::EndUpdate() { View()->EndUpdate(); }

void TTBCustomToolbar::CreateParams(TCreateParams& Params) {
  // The window may be created before anyone has asked for the items or the view, so the parts are
  // made here if needed.
  AfterConstruction();
  TTBCustomDockableWindow::CreateParams(Params);
  Params.WinClassName = L"TTBToolbar";
}

void TTBCustomToolbar::Loaded() {
  AfterConstruction();
  // While loading, CM_CONTROLCHANGE is ignored, so controls read in with the toolbar have no
  // wrappers yet. They get them here in one pass.
  CreateWrappersForAllControls();
  TTBCustomDockableWindow::Loaded();
}

void TTBCustomToolbar::InitiateAction() {
  TTBCustomDockableWindow::InitiateAction();
  if (FUpdateActions && FView) FView->InitiateActions();
}

// ---------------------------------------------------------------------------
// View settings and sizes.

TTBViewSettings TTBCustomToolbar::ViewSettingsFor(TTBDockKind Kind, TTBDock* Dock, bool Floating, bool CurrentDock) {
  TTBViewSettingsInput in;
  in.Kind = Kind;
  in.ShrinkMode = FShrinkMode;
  // The length given by the dock holds only for the place the toolbar is in now. When another
  // place is being measured, zero goes in instead.
  in.CurrentSize = CurrentDock ? FCurrentSize : 0;
  if (Dock && !Floating)
    in.NonClientSize = DockedBorderSize(true, Dock->AllowDrag(),
                                        DragHandleSize(FCloseButtonWhenDocked, FDragHandleStyle), Dock->Vertical());
  in.FloatingWidth = FFloatingWidth;
  // The length is measured along the dock, without its borders: a vertical dock 600 high with a
  // non-client height of 4 gives 596. Without a dock the field keeps its default.
  if (Dock)
    in.DockClientLength = Dock->Vertical() ? Dock->Height() - Dock->NonClientHeight()
                                           : Dock->Width() - Dock->NonClientWidth();
  in.AutoResize = FAutoResize;
  // Both side anchors must be set for this to be true; the width goes in beside it.
  in.AnchoredLeftAndRight = (anchors_ & akLeft) && (anchors_ & akRight);
  in.Width = width_;
  return ToolbarViewSettings(in);
}

void TTBCustomToolbar::UpdateViewSettings() {
  AfterConstruction();
  // All the settings are worked out before the first setter runs, because changing a setting on
  // the view can reset FCurrentSize, which this calculation reads.
  const TTBViewSettings s = ViewSettingsFor(::DockKindOf(FCurrentDock, FFloating), FCurrentDock, FFloating, true);
  FView->SetOrientation(s.Orientation);
  FView->SetChevronSize(s.ChevronSize);
  FView->SetChevronOffset(s.ChevronOffset);
  FView->SetWrapOffset(s.WrapOffset);
}

// With MoveNow the view is really laid out for the current place. Without it the size for the
// given place is only calculated, and the view's settings stay as they are.
TPoint TTBCustomToolbar::ArrangeContents(bool MoveNow, TTBDockKind, bool Floating, TTBDock* Dock) {
  AfterConstruction();
  if (MoveNow) {
    // The settings must be made first: InvalidatePositions clears FCurrentSize, and with it the
    // length they are based on.
    UpdateViewSettings();
    // While this is set, AutoSize and AlignControls do not start another arrangement. It is
    // cleared on the exception path too, or the toolbar would stop following its contents.
    arranging_ = true;
    TPoint s;
    try {
      FView->InvalidatePositions();
      s = FView->UpdatePositions();
    } catch (...) {
      arranging_ = false;
      throw;
    }
    arranging_ = false;
    return s;
  }
  // Only a toolbar already docked in this very dock has a row there to measure and a given length
  // to reuse.
  const bool current = Dock == FCurrentDock && FDocked && !Floating;
  const TTBViewSettings s = ViewSettingsFor(::DockKindOf(Dock, Floating), Dock, Floating, current);
  // The starting size follows the same rules as DoUpdatePositions, so that a measured size matches
  // the one a real layout gives: row size across the dock, wrap offset along it for full size.
  TPoint start = MakePoint(0, 0);
  if (current) {
    const int minRow = Dock->GetMinRowSize(FEffectiveDockRow, this);
    if (Dock->Vertical())
      start.x = minRow;
    else
      start.y = minRow;
  }
  if (FFullSize && Dock && !Floating) {
    if (s.Orientation == tbvoVertical)
      start.y = std::max<int>(start.y, s.WrapOffset);
    else
      start.x = std::max<int>(start.x, s.WrapOffset);
  }
  int lines = 0;
  const TPoint size = FView->LayoutSizeFor(s, start, lines);
  // The measuring path records the line count; the MoveNow path leaves the previous value.
  FLastWrappedLines = lines;
  return size;
}

void TTBCustomToolbar::GetBaseSize(TPoint& ASize) {
  AfterConstruction();
  // FBaseSize is a copy that AutoSize refreshes, so the view is brought up to date before it is
  // read.
  FView->ValidatePositions();
  ASize = FBaseSize;
}

TTBShrinkMode TTBCustomToolbar::GetShrinkMode() { return FShrinkMode; }

void TTBCustomToolbar::GetMinShrinkSize(int& AMinimumSize) {
  AfterConstruction();
  const bool vertical = FCurrentDock && FCurrentDock->Vertical();
  // The smallest useful size is built around the item with the highest priority, measured along
  // the dock. A toolbar with no such item passes an extent of zero, and the border along the same
  // axis goes in beside it.
  int extent = 0;
  if (TTBItemViewer* v = FView->HighestPriorityViewer())
    extent = vertical ? RectHeight(v->BoundsRect()) : RectWidth(v->BoundsRect());
  const TPoint nc = GetDockedBorderSize();
  AMinimumSize = ToolbarMinShrinkSize(extent, vertical ? nc.y : nc.x);
}

void TTBCustomToolbar::ViewSizeChanged() {
  // During loading the contents are still incomplete, and without a parent there is nothing to fit
  // into, so the change is not passed on.
  if (IsLoading() || !parent_) return;
  ChangeSizeForContents(MakePoint(FView->BaseSize().x, FView->BaseSize().y));
}

void TTBCustomToolbar::AlignControls(TControl*, RECT&) {
  // Each guard marks a time when a child's move is the result of work already under way: a view
  // layout, a bounds update or an arrangement. Calling Arrange then would re-enter it.
  if (FDisableAlignArrange == 0 && FUpdatingBounds == 0 && !arranging_ && FView) Arrange();
}

void TTBCustomToolbar::ControlExistsAtPos(const TPoint& P, bool& ControlExists) {
  TTBCustomDockableWindow::ControlExistsAtPos(P, ControlExists);
  // At run time a selectable item counts as a control although it has no window. Items that let
  // clicks through do not, and at design time this test is left out.
  if (ControlExists || (ComponentState() & csDesigning) || !FView) return;
  if (TTBItemViewer* v = FView->ViewerFromPoint(P)) {
    const TTBItemStyle s = v->Item()->ItemStyle();
    if (IsMouseSelectable(s) && !(s & tbisClicksTransparent)) ControlExists = true;
  }
}

// ---------------------------------------------------------------------------
// Control wrappers.

TTBControlItem* TTBCustomToolbar::CreateControlWrapper(int Index, TControl* Control) {
  // The wrapper is owned by the toolbar's owner, not by the toolbar.
  auto* item = new TTBControlItem(Owner(), Control);
  if (ComponentState() & csDesigning) {
    // Only design time needs a name. The number climbs until the owner has no such component: with
    // TBControlItem1 and TBControlItem2 taken, the result is TBControlItem3. Without an owner the
    // first name is used.
    for (int n = 1;; ++n) {
      const String name = L"TBControlItem" + IntToStr(n);
      if (!Owner() || !Owner()->FindComponent(name)) {
        item->SetName(name);
        break;
      }
    }
  }
  Items()->Insert(Index, item);
  return item;
}

void TTBCustomToolbar::CreateWrappersForAllControls() {
  AfterConstruction();
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    bool wrapped = false;
    // Each control is looked up among the items first, so calling this again adds no second
    // wrapper.
    for (int j = 0; j < FItem->Count() && !wrapped; ++j)
      if (auto* ci = dynamic_cast<TTBControlItem*>(FItem->GetItem(j)); ci && ci->Control() == c) wrapped = true;
    if (!wrapped) CreateControlWrapper(FItem->Count(), c);
  }
}

void TTBCustomToolbar::GetTabOrderList(std::vector<TWinControl*>& List) {
  TTBCustomDockableWindow::GetTabOrderList(List);
  if (!FView) return;
  std::vector<TControl*> offEdge;
  FView->GetOffEdgeControlList(offEdge);
  // A window is dropped when it is an off-edge control itself or sits anywhere inside one, so the
  // tab key cannot move the focus to something out of view.
  std::erase_if(List, [&](TWinControl* w) {
    for (TControl* c : offEdge)
      if (c == w || (dynamic_cast<TWinControl*>(c) && static_cast<TWinControl*>(c)->ContainsControl(w))) return true;
    return false;
  });
}

// ---------------------------------------------------------------------------
// Properties.

void TTBCustomToolbar::SetChevronHint(const String& Value) {
  FChevronItem->SetHint(Value);
  // The caption uses the short part of the hint. Its ampersands are escaped so that they show as
  // text and do not mark an accelerator.
  FChevronItem->SetCaption(EscapeAmpersands(GetShortHint(Value)));
}

void TTBCustomToolbar::SetChevronMoveItems(bool Value) {
  if (Value == FChevronMoveItems) return;
  FChevronMoveItems = Value;
  // At design time the value is stored but the view keeps its priority list off.
  if (!(ComponentState() & csDesigning)) View()->SetUsePriorityList(Value);
}

void TTBCustomToolbar::SetChevronPriorityForNewItems(TTBChevronPriorityForNewItems Value) {
  FChevronPriorityForNewItems = Value;
  View()->SetNewViewersGetHighestPriority(Value == tbcpHighest);
}

void TTBCustomToolbar::SetFloatingWidth(int Value) {
  if (Value == FFloatingWidth) return;
  FFloatingWidth = Value;
  // The width matters only while floating. Otherwise it is just stored, and ViewSettingsFor picks
  // it up the next time it is asked.
  if (FFloating) {
    UpdateViewSettings();
    Arrange();
  }
}

void TTBCustomToolbar::SetShrinkMode(TTBShrinkMode Value) {
  if (Value == FShrinkMode) return;
  FShrinkMode = Value;
  // A docked toolbar shares its dock with others, so the whole dock is arranged again. A floating
  // one is left as it is.
  if (FDocked && FCurrentDock)
    FCurrentDock->ArrangeToolbars();
  else if (!FFloating)
    Arrange();
}

void TTBCustomToolbar::SetSystemFont(bool Value) {
  if (Value == FSystemFont) return;
  FSystemFont = Value;
  // Another font can change the size of every item, so the old positions are dropped before
  // arranging.
  View()->InvalidatePositions();
  Arrange();
}

void TTBCustomToolbar::SetMDIButtonsItem(TTBCustomItem* Value) {
  if (Value == FMDIButtonsItem) return;
  FMDIButtonsItem = Value;
  // The view asks for this item through GetMDIButtonsItem, so the field must be set before the
  // viewers are made again.
  View()->RecreateAllViewers();
  View()->TryValidatePositions();
}

void TTBCustomToolbar::SetMDISystemMenuItem(TTBCustomItem* Value) {
  if (Value == FMDISystemMenuItem) return;
  FMDISystemMenuItem = Value;
  View()->RecreateAllViewers();
  View()->TryValidatePositions();
}

// ---------------------------------------------------------------------------
// Painting and the mouse.

void TTBCustomToolbar::Paint() {
  if (FView) FView->DrawSubitems(Canvas());
}

void TTBCustomToolbar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The inherited handler can run a whole drag before it returns, so the parent is noted
  // beforehand to tell a drag from a click.
  TWinControl* before = Parent();
  TTBCustomDockableWindow::MouseDown(Button, Shift, X, Y);
  // The press moved the toolbar to another dock (or floating): it was a
  // drag, not a press on an item.
  if (Parent() != before) return;
  if (Button != mbLeft || (ComponentState() & csDesigning) || !FView || (FView->State() & vsModal)) return;
  if (!HandleAllocated()) return;
  POINT p{X, Y};
  ::ClientToScreen(handle_, &p);
  // The selection is updated from a screen point, hence the conversion from client coordinates.
  TPoint tp = p;
  FView->UpdateSelection(&tp, true);
  TTBItemViewer* sel = FView->Selected();
  if (!sel) return;
  const TTBItemStyle s = sel->Item()->ItemStyle();
  if (!IsMouseSelectable(s) || (s & tbisClicksTransparent)) return;
  // The toolbar loop handles the mouse until it ends. A leave message arriving meanwhile must not
  // clear the selection, so MouseLeft ignores it while this is set, and both ways out reset it.
  FIgnoreMouseLeave = true;
  try {
    FView->EnterToolbarLoop(tbetMouseDown, &p);
  } catch (...) {
    FIgnoreMouseLeave = false;
    throw;
  }
  FIgnoreMouseLeave = false;
}

void TTBCustomToolbar::MouseMove(TShiftState Shift, int X, int Y) {
  TTBCustomDockableWindow::MouseMove(Shift, X, Y);
  if (!FView || (FView->State() & vsModal) || !HandleAllocated()) return;
  POINT p{X, Y};
  ::ClientToScreen(handle_, &p);
  TPoint tp = p;
  FView->UpdateSelection(&tp, true);
  // The hint starts empty, so moving off an item also removes that item's hint. An item that keeps
  // its long hint for menus leaves it empty too.
  String hint;
  if (TTBItemViewer* sel = FView->Selected()) {
    if (!(sel->Item()->EffectiveOptions() & tboLongHintInMenuOnly)) hint = sel->Item()->Hint();
    const TPoint vp = sel->ScreenToClient(tp);
    sel->MouseHover(vp.x, vp.y);
  }
  Hint = hint;
  // Windows reports a leave only once per request, so tracking is asked for again only after
  // MouseLeft has cleared the flag.
  if (!trackingLeave_) trackingLeave_ = CallTrackMouseEvent(handle_, TME_LEAVE);
}

void TTBCustomToolbar::MouseLeft() {
  // Cleared before the early return, so that the next move asks for tracking again even if this
  // leave is ignored.
  trackingLeave_ = false;
  if (FIgnoreMouseLeave || !FView || (FView->State() & vsModal)) return;
  FView->UpdateSelection(nullptr, true);
}
