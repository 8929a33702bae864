// The Windows parts of items: actions, images, popups and their placement,
// popup menus at a point, key messages, deferred clicks; control items.
#include "toolbar/TBCommonWin.h"
#include "toolbar/TBDeferred.h"
#include "toolbar/TBItem.h"
#include "toolbar/TBModal.h"
#include "toolbar/TBPopup.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBView.h"
#include "toolbar/TBViewer.h"

// ---------------------------------------------------------------------------
// Actions.

TBasicAction* TTBCustomItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

TTBActionLinkClass TTBCustomItem::GetActionLinkClass() { return ActionLinkClassOf<TTBCustomItemActionLink>(); }

// Passing null deletes the link but leaves the item with the values it last took from the action.
void TTBCustomItem::SetAction(TBasicAction* Value) {
  if (!Value) {
    delete FActionLink;
    FActionLink = nullptr;
    return;
  }
  // One link serves the item for as long as it has an action; a different action just replaces the
  // one inside it.
  if (!FActionLink) FActionLink = GetActionLinkClass().Create(this);
  FActionLink->SetAction(Value);
  // Later changes arrive with CheckDefaults false, so they overwrite the item's values; a sender
  // that is no longer the link's action is ignored.
  FActionLink->OnChange = [this](TObject* Sender) {
    if (FActionLink && Sender == FActionLink->Action()) ActionChange(Sender, false);
  };
  // While the item or the action is still loading, CheckDefaults is true, so values already set on
  // the item win over the action's.
  ActionChange(Value, (ComponentState() & csLoading) || (Value->ComponentState() & csLoading));
  Value->FreeNotification(this);
}

// Copies the action's properties to the item. With CheckDefaults, a property is taken just where
// the item still has its default: a caption "Open" stays, while an image index of -1 becomes the
// action's 4.
void TTBCustomItem::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TAction*>(Sender);
  if (!a || a != Action()) return;
  if (!CheckDefaults || !FAutoCheck) SetAutoCheck(a->AutoCheck);
  if (!CheckDefaults || FCaption.empty()) SetCaption(a->Caption());
  if (!CheckDefaults || !FChecked) SetChecked(a->Checked());
  // The default here is true, so an item already disabled stays disabled under CheckDefaults;
  // visibility below works the same way.
  if (!CheckDefaults || FEnabled) SetEnabled(a->Enabled());
  if (!CheckDefaults || FHelpContext == 0) SetHelpContext(a->HelpContext);
  if (!CheckDefaults || FHint.empty()) SetHint(a->Hint);
  if (!CheckDefaults || FImageIndex == -1) SetImageIndex(a->ImageIndex);
  if (!CheckDefaults || FShortCut == scNone) SetShortCut(a->ShortCut());
  if (!CheckDefaults || FVisible) SetVisible(a->Visible());
  if (!CheckDefaults || !OnClick) OnClick = TActionExecuteRef{a};
}

// A client of another class becomes null, which IsAutoCheckLinked tests for before it reads the
// item.
void TTBCustomItemActionLink::AssignClient(TObject* AClient) { FClient = dynamic_cast<TTBCustomItem*>(AClient); }

namespace {
TAction* FullAction(TBasicAction* a) { return dynamic_cast<TAction*>(a); }
}  // namespace

// A property counts as linked while the item's value equals the action's. There is no inherited
// test for this one, so the action and the client are checked here.
bool TTBCustomItemActionLink::IsAutoCheckLinked() {
  TAction* a = FullAction(FAction);
  return a && FClient && FClient->FAutoCheck == a->AutoCheck;
}
bool TTBCustomItemActionLink::IsCaptionLinked() {
  // The inherited test must stay first: the action and the client are dereferenced without a check
  // of their own once it passes.
  return TActionLink::IsCaptionLinked() && FClient->FCaption == FullAction(FAction)->Caption();
}
bool TTBCustomItemActionLink::IsCheckedLinked() {
  return TActionLink::IsCheckedLinked() && FClient->FChecked == FullAction(FAction)->Checked();
}
bool TTBCustomItemActionLink::IsEnabledLinked() {
  return TActionLink::IsEnabledLinked() && FClient->FEnabled == FullAction(FAction)->Enabled();
}
bool TTBCustomItemActionLink::IsHelpContextLinked() {
  return TActionLink::IsHelpContextLinked() && FClient->FHelpContext == FullAction(FAction)->HelpContext;
}
bool TTBCustomItemActionLink::IsHintLinked() {
  return TActionLink::IsHintLinked() && FClient->FHint == FullAction(FAction)->Hint;
}
bool TTBCustomItemActionLink::IsImageIndexLinked() {
  return TActionLink::IsImageIndexLinked() && FClient->FImageIndex == FullAction(FAction)->ImageIndex;
}
bool TTBCustomItemActionLink::IsShortCutLinked() {
  return TActionLink::IsShortCutLinked() && FClient->FShortCut == FullAction(FAction)->ShortCut();
}
bool TTBCustomItemActionLink::IsVisibleLinked() {
  return TActionLink::IsVisibleLinked() && FClient->FVisible == FullAction(FAction)->Visible();
}
bool TTBCustomItemActionLink::IsOnExecuteLinked() {
  return TActionLink::IsOnExecuteLinked() && IsActionExecute(FClient->OnClick, FAction);
}

// Writes the field directly instead of going through the item's setter, as the help context, hint
// and shortcut versions below also do.
void TTBCustomItemActionLink::SetAutoCheck(bool Value) {
  if (IsAutoCheckLinked()) FClient->FAutoCheck = Value;
}
// The comparison needs the action's old caption, so this has to run before the action stores the
// new one. With "Save" in both, the item follows to "Store"; an item captioned "Keep" is left
// alone.
void TTBCustomItemActionLink::SetCaption(const String& Value) {
  if (IsCaptionLinked()) FClient->SetCaption(Value);
}
void TTBCustomItemActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked()) FClient->SetChecked(Value);
}
void TTBCustomItemActionLink::SetEnabled(bool Value) {
  if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TTBCustomItemActionLink::SetHelpContext(int Value) {
  if (IsHelpContextLinked()) FClient->FHelpContext = Value;
}
void TTBCustomItemActionLink::SetHint(const String& Value) {
  if (IsHintLinked()) FClient->FHint = Value;
}
void TTBCustomItemActionLink::SetImageIndex(int Value) {
  if (IsImageIndexLinked()) FClient->SetImageIndex(Value);
}
void TTBCustomItemActionLink::SetShortCut(TShortCut Value) {
  if (IsShortCutLinked()) FClient->FShortCut = Value;
}
void TTBCustomItemActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked()) FClient->SetVisible(Value);
}
void TTBCustomItemActionLink::SetOnExecute(const TNotifyEvent& Value) {
  // The client's OnClick refers to the action's handler, whatever it is.
}

// ---------------------------------------------------------------------------
// Images.

void TTBCustomItem::SetImageListField(TImageList*& Field, TTBImageChangeLink*& Link, TImageList* Value) {
  // Field and Link are references to the item's own members, so one routine serves both image
  // lists. The old list must be unregistered before Field is overwritten.
  if (Field) {
    Field->UnRegisterChanges(Link);
    // The same list may still be the other one.
    if (FImages != FSubMenuImages) RemoveFreeNotification(Field);
  }
  Field = Value;
  if (!Value) {
    // Without a list no link is kept, so the handlers that test the link for null do nothing.
    delete Link;
    Link = nullptr;
    return;
  }
  if (!Link) {
    Link = new TTBImageChangeLink();
    // The address of Field tells which list this is. The answer is captured as a bool because the
    // handler outlives the reference parameters.
    bool subMenu = &Field == &FSubMenuImages;
    Link->OnChange = [this, subMenu](TObject*) {
      if (subMenu) {
        if (FSubMenuImagesChangeLink && FSubMenuImages) {
          FSubMenuImagesChangeLink->FLastWidth = FSubMenuImages->Width();
          FSubMenuImagesChangeLink->FLastHeight = FSubMenuImages->Height();
        }
        Notify(tbicSubMenuImagesChanged, -1, nullptr);
      } else if (FImagesChangeLink && FImages) {
        // A change of the images alone gives Change(false); going from 16x16 to 24x24 gives
        // Change(true). The sizes are stored before Change is called, so the next comparison
        // starts from the current ones.
        bool resized = FImagesChangeLink->FLastWidth != FImages->Width() ||
                       FImagesChangeLink->FLastHeight != FImages->Height();
        FImagesChangeLink->FLastWidth = FImages->Width();
        FImagesChangeLink->FLastHeight = FImages->Height();
        Change(resized);
      }
    };
  }
  // Recorded before registering, so that the first change is compared with the size the list has
  // now.
  Link->FLastWidth = Value->Width();
  Link->FLastHeight = Value->Height();
  Value->RegisterChanges(Link);
  Value->FreeNotification(this);
}

// The two tests are independent: a list used for both purposes triggers both links.
void TTBCustomItem::ImageListChangeHandler(TObject* Sender) {
  if (FImagesChangeLink && Sender == FImages) FImagesChangeLink->Change();
  if (FSubMenuImagesChangeLink && Sender == FSubMenuImages) FSubMenuImagesChangeLink->Change();
}

void TTBCustomItem::SetImages(TImageList* Value) {
  if (Value == FImages) return;
  TImageList* old = FImages;
  // Worked out before the field is replaced. Gaining or losing a list counts as a resize, while
  // swapping one 16x16 list for another does not.
  bool resize = !old || !Value || old->Width() != Value->Width() || old->Height() != Value->Height();
  SetImageListField(FImages, FImagesChangeLink, Value);
  Change(resize);
}

void TTBCustomItem::SetSubMenuImages(TImageList* Value) {
  if (Value == FSubMenuImages) return;
  SetImageListField(FSubMenuImages, FSubMenuImagesChangeLink, Value);
  Notify(tbicSubMenuImagesChanged, -1, nullptr);
}

// ---------------------------------------------------------------------------
// Classes.

TTBView* TTBCustomItem::GetChevronParentView() { return nullptr; }
TTBItemViewerClass TTBCustomItem::GetItemViewerClass(TTBView*) { return ItemViewerClassOf<TTBItemViewer>(); }
TTBPopupWindowClass TTBCustomItem::GetPopupWindowClass() { return PopupWindowClassOf<TTBPopupWindow>(); }
TTBItemViewerClass TTBSeparatorItem::GetItemViewerClass(TTBView*) {
  return ItemViewerClassOf<TTBSeparatorItemViewer>();
}

// ---------------------------------------------------------------------------
// Popups.

void TTBCustomItem::GetPopupPosition(TTBView* ParentView, TTBPopupWindow* PopupWindow, TTBPopupPositionRec& Rec) {
  TTBPopupParent parent;
  if (ParentView) {
    parent.Exists = true;
    parent.Vertical = ParentView->Orientation() == tbvoVertical;
    parent.IsToolbar = ParentView->IsToolbar();
    POINT origin{0, 0};
    // Without a window handle the origin stays at 0,0 and the rectangles below are left unshifted.
    if (ParentView->Window() && ParentView->Window()->HandleAllocated())
      ClientToScreen(ParentView->Window()->Handle(), &origin);
    for (int i = 0; i < ParentView->ViewerCount(); ++i) {
      TTBItemViewer* v = ParentView->Viewers(i);
      if (v->Show()) parent.ShownViewers.push_back(OffsetRectBy(v->BoundsRect(), origin.x, origin.y));
    }
  }
  // FitPopupPosition reports through this flag. It is kept in the popup view's state, where
  // CreatePopup reads it again when a further popup opens from that view.
  bool opposite = false;
  FitPopupPosition(parent, Rec, opposite);
  if (opposite && PopupWindow && PopupWindow->View())
    PopupWindow->View()->SetState(PopupWindow->View()->State() | vsOppositePopup);
}

namespace {
bool g_firstPopupShown = false;
}  // namespace

// Builds, measures, places and shows the popup, in that order, since the position depends on the
// measured size. The caller must delete the returned window unless it was recorded with the parent
// view.
TTBPopupWindow* TTBCustomItem::CreatePopup(TTBView* ParentView, TTBItemViewer* ParentViewer, bool PositionAsSubmenu,
                                           bool SelectFirstItem, bool Customizing, TPoint APopupPoint,
                                           TTBPopupAlignment Alignment) {
  // Both DoPopup calls come before the window is created, so changes they make to the items are in
  // place by then.
  if (FLinkSubitems) FLinkSubitems->DoPopup(this, true);
  DoPopup(this, false);
  TTBView* chevronParent = GetChevronParentView();
  // For a chevron, the popup is built on the parent item of the chevron's view instead of on this
  // item.
  TTBCustomItem* shown = chevronParent ? chevronParent->ParentItem() : this;
  TTBPopupPositionRec rec;
  rec.PositionAsSubmenu = PositionAsSubmenu;
  rec.Alignment = Alignment;
  rec.Opposite = ParentView && (ParentView->State() & vsOppositePopup);
  TTBPopupWindow* w = GetPopupWindowClass().Create(nullptr, ParentView, shown, Customizing);
  bool recorded = false;
  try {
    TTBView* view = w->View();
    if (chevronParent) {
      view->SetChevronParentView(chevronParent);
      view->SetIsToolbar(true);
      view->SetStyle(static_cast<TTBViewStyle>(view->Style() | (chevronParent->Style() & vsAlwaysShowHints)));
      w->SetColor(clBtnFace);
    }
    if (ParentView && ParentViewer) {
      // The viewer's bounds are read just below, so the parent's layout has to be up to date
      // first.
      ParentView->ValidatePositions();
      POINT origin{0, 0};
      ClientToScreen(ParentView->Window()->Handle(), &origin);
      rec.ParentItemRect = OffsetRectBy(ParentViewer->BoundsRect(), origin.x, origin.y);
      rec.MonitorRect = ParentView->MonitorRect();
      // The monitor is looked up from the item's rectangle when the parent view has none recorded.
      if (RectIsEmpty(rec.MonitorRect)) rec.MonitorRect = SystemSettings().MonitorRectFromRect(rec.ParentItemRect, true);
    } else {
      // With no parent item, an empty rectangle at the requested point stands in for it.
      rec.ParentItemRect = MakeRect(APopupPoint.x, APopupPoint.y, APopupPoint.x, APopupPoint.y);
      rec.MonitorRect = SystemSettings().MonitorRectFromPoint(APopupPoint, true);
    }
    view->SetMonitorRect(rec.MonitorRect);
    TPoint nc = w->GetNCSize();
    // A chevron popup wraps at the monitor's width, others are limited by its height. The border
    // counts on both sides: a width of 1920 with nc.x of 3 leaves 1914.
    if (chevronParent)
      view->SetWrapOffset(RectWidth(rec.MonitorRect) - 2 * nc.x);
    else
      view->SetMaxHeight(RectHeight(rec.MonitorRect) - 2 * nc.y);
    if (SelectFirstItem) view->SetSelected(view->FirstSelectable());
    // Must follow the limits set above and precede reading the width and height, which result from
    // this layout.
    view->UpdatePositions();
    rec.W = w->Width();
    rec.H = w->Height();
    rec.NCSizeX = nc.x;
    rec.NCSizeY = nc.y;
    TTBPopupOrigin origin = poBelow;
    // The order of the tests matters: a submenu is placed as one even when its parent is a
    // vertical toolbar, and a chevron is tested before the plain vertical case.
    if (!ParentView)
      origin = poAtPoint;
    else if (PositionAsSubmenu)
      origin = poSubmenu;
    else if (chevronParent)
      origin = ParentView->Orientation() == tbvoVertical ? poChevronVertical : poChevronHorizontal;
    else if (ParentView->IsToolbar() && ParentView->Orientation() == tbvoVertical)
      origin = poBesideVertical;
    FirstPopupPosition(origin, APopupPoint, SystemSettings().MenuDropAlignmentRight(), rec);
    // Set before GetPopupPosition, which receives the record by reference and may change these
    // values along with the position and size.
    rec.PlaySound = true;
    rec.AnimDir = 0;
    GetPopupPosition(ParentView, w, rec);
    w->SetAnimationDirection(rec.AnimDir);
    w->SetBounds(rec.X, rec.Y, rec.W, rec.H);
    if (ParentView && ParentViewer) {
      // From here on the parent view is responsible for closing the window, so the handler below
      // must not delete it directly.
      ParentView->RecordOpenPopup(ParentViewer, w);
      recorded = true;
    }
    view->SetState(view->State() | vsDrawInOrder);
    if (rec.PlaySound && !g_firstPopupShown) {
      // The first popup of the process: shown before the sound loads.
      w->SetVisible(true);
      w->Update();
      SystemSettings().PlaySoundEvent(L"MenuPopup");
    } else {
      if (rec.PlaySound) SystemSettings().PlaySoundEvent(L"MenuPopup");
      w->SetVisible(true);
    }
    g_firstPopupShown = true;
    // Sent after the window is visible; the focus event follows only if an item is selected.
    CallNotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, w->Handle(), OBJID_CLIENT, CHILDID_SELF);
    if (view->Selected()) view->NotifyFocusEvent();
  } catch (...) {
    // Ownership decides the cleanup: a recorded popup is closed through its parent view, an
    // unrecorded one is deleted here.
    if (recorded)
      ParentView->CloseChildPopups();
    else
      delete w;
    throw;
  }
  return w;
}

TTBCustomItem* TTBCustomItem::Popup(int X, int Y, bool TrackRightButton, TTBPopupAlignment Alignment,
                                    bool ReturnClickedItemOnly) {
  // Declared outside the block so that the result survives the popup, whose view it is copied
  // from.
  TTBDoneActionData done;
  {
    TTBModalHandler handler(nullptr);
    TTBPopupWindow* popup = CreatePopup(nullptr, nullptr, false, false, false, MakePoint(X, Y), Alignment);
    // Declared after the handler, so it is destroyed first, also when the loop throws. It detaches
    // the popup from the handler before deleting it.
    struct TFree {
      TTBModalHandler& Handler;
      TTBPopupWindow* Popup;
      ~TFree() {
        Handler.RootPopup = nullptr;
        Popup->View()->SetState(Popup->View()->State() & ~vsModal);
        delete Popup;
      }
    } release{handler, popup};
    TTBView* view = popup->View();
    view->SetState(view->State() | vsIgnoreFirstMouseUp);
    handler.RootPopup = popup;
    handler.Loop(view, false, false, false, TrackRightButton);
    done = view->DoneActionData();
  }
  // Runs after the popup and the modal handler are gone, so the chosen item's action does not
  // execute inside the modal loop.
  return ProcessDoneAction(done, ReturnClickedItemOnly);
}

// Joins the key code in WParam with the modifier state derived from LParam, then leaves the search
// to the shortcut overload.
bool TTBCustomItem::IsShortCut(TMessage& Message) {
  TShortCut sc = ::ShortCut(static_cast<uint16_t>(Message.WParam), KeyDataToShiftState(Message.LParam));
  return IsShortCut(sc);
}

void TTBCustomItem::PostClick() { TBQueueDeferred(this, 0); }

// ---------------------------------------------------------------------------
TTBControlItem::TTBControlItem(TComponent* AOwner) : TTBCustomItem(AOwner) {
  FItemStyle = static_cast<TTBItemStyle>((FItemStyle & ~tbisSelectable) | tbisClicksTransparent);
}

TTBControlItem::TTBControlItem(TComponent* AOwner, TControl* AControl) : TTBControlItem(AOwner) {
  FControl = AControl;
  if (AControl) AControl->FreeNotification(this);
}

// FControl is cleared before the control is freed, so the removal notice that follows finds
// nothing to match. FDontFreeControl leaves the control alive.
TTBControlItem::~TTBControlItem() {
  Destroying();
  TControl* c = FControl;
  FControl = nullptr;
  if (c && !FDontFreeControl && !c->IsDestroying()) c->Free();
}

// The previous control is released from notification but not freed; it is the caller's concern
// from then on.
void TTBControlItem::SetControl(TControl* Value) {
  if (Value == FControl) return;
  if (FControl) RemoveFreeNotification(FControl);
  FControl = Value;
  if (Value) Value->FreeNotification(this);
  Change(true);
}

void TTBControlItem::Notification(TComponent* AComponent, TOperation Operation) {
  TTBCustomItem::Notification(AComponent, Operation);
  // Clearing the field when the control is destroyed elsewhere keeps the destructor from freeing
  // it a second time.
  if (Operation == opRemove && AComponent && AComponent == static_cast<TComponent*>(FControl)) FControl = nullptr;
}
